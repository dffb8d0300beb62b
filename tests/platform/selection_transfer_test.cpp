// The fetch of the clipboard's content from its owner, driven by hand through a fake link:
// every answer an owner can give, in every order that matters.
#include "platform/x11/selection_transfer.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

using namespace velamo;
using State = SelectionTransfer::State;

namespace {

// The tests compare these ids and look them up, so what matters is that they differ from one
// another and from 0, which as a property in selectionNotify means a refusal.
constexpr XAtom kTargets = 100, kIncr = 101, kAtom = 4, kProp = 200, kOtherProp = 201;
constexpr XAtom kPng = 300, kUtf8 = 301, kJpeg = 302, kFiles = 303, kBogusType = 999;
// The timestamp sent with the requests. An answer has to carry the same one to be accepted.
constexpr XTime kTime = 5000;

// Plays the X server and the clipboard's owner without answering by itself: convert merely records
// the request. A test puts the answer into properties and then calls selectionNotify or
// propertyNewValue, so it decides the order and the time of events.
class FakeLink : public SelectionLink {
  public:
    struct Conversion {
        XAtom target, property;
        XTime time;
    };
    // Requests in the order they were made, so index 0 is TARGETS once a transfer has begun.
    std::vector<Conversion> conversions;
    std::map<XAtom, PropertyValue> properties;
    // Grows even when the property was not there, so tests can see the attempt to clear it.
    std::vector<XAtom> discarded;
    std::map<XAtom, QString> atomNames{{kPng, "image/png"},
                                       {kUtf8, "UTF8_STRING"},
                                       {kJpeg, "image/jpeg"},
                                       {kFiles, "text/uri-list"},
                                       {kTargets, "TARGETS"}};
    // Counts atoms and not calls, which lets a test bound the work caused by a huge list.
    std::size_t namesAsked = 0;

    // The sequence number is the new size of the list: 1 for the first request, 2 for the second.
    // Clearing conversions starts the numbers at 1 again, and the tests of replacedAfter depend on
    // that.
    RequestSequence convert(XAtom target, XAtom property, XTime time) override {
        conversions.push_back({target, property, time});
        return RequestSequence(conversions.size());
    }
    // Reads and deletes in one step, so the same piece cannot be read twice. For an absent
    // property, operator[] makes a default PropertyValue, which is returned as the sign that
    // nothing was there, and the erase removes the entry again.
    PropertyValue take(XAtom property) override {
        PropertyValue v = properties[property];
        properties.erase(property);
        return v;
    }
    void discard(XAtom property) override {
        discarded.push_back(property);
        properties.erase(property);
    }
    // Returns one string for each atom, in the same order; an atom without a name gives an empty
    // string and keeps its place.
    std::vector<QString> names(const std::vector<XAtom>& atoms) override {
        namesAsked += atoms.size();
        std::vector<QString> out;
        for (XAtom a : atoms)
            out.push_back(atomNames.count(a) ? atomNames[a] : QString());
        return out;
    }

    void setAtoms(XAtom property, const std::vector<XAtom>& atoms, XAtom type = kAtom,
                  int format = 32) {
        // Four bytes are copied for an atom, the unit of format 32, so this relies on XAtom being
        // that wide.
        QByteArray bytes(int(atoms.size() * 4), '\0');
        std::memcpy(bytes.data(), atoms.data(), atoms.size() * 4);
        properties[property] = {true, type, format, bytes};
    }
    // Marks the data as bytes, format 8. The type defaults to kPng, also for the pieces of an
    // incremental answer; a test with another picture format has to pass its own type.
    void setBytes(XAtom property, const QByteArray& bytes, XAtom type = kPng) {
        properties[property] = {true, type, 8, bytes};
    }
};

QStringList firstPicture(const QStringList& formats) {
    for (const QString& f : formats) {
        if (f == "text/plain")
            return {};
    }
    for (const QString& f : formats) {
        if (f.startsWith("image/"))
            return {f};
    }
    return {};
}

class Transfer : public testing::Test {
  protected:
    Transfer() : transfer(link, {kTargets, kIncr, kAtom}, limits()) {
        transfer.setChooser(firstPicture);
    }
    static TransferLimits limits() {
        TransferLimits l;
        l.ownerWaitMs = 1000;
        l.replacedGraceMs = 1000;
        l.maxBytes = 64;
        l.maxTargets = 8;
        return l;
    }
    // Starts, answers TARGETS with these atoms.
    void offer(const std::vector<XAtom>& targets) {
        transfer.begin({42, 7}, kProp, kTime, 0);
        link.setAtoms(kProp, targets);
        transfer.selectionNotify(kTargets, kProp, kTime, 10);
    }

    // Declared before transfer because members are built in that order and transfer's constructor
    // is given the link.
    FakeLink link;
    SelectionTransfer transfer;
};

} // namespace

TEST_F(Transfer, AsksTargetsThenTheChosenFormatAndKeepsTheOwnersOrder) {
    offer({kTargets, kFiles, kJpeg, kPng});
    ASSERT_EQ(transfer.state(), State::Data);
    ASSERT_EQ(link.conversions.size(), 2u);
    EXPECT_EQ(link.conversions[0].target, kTargets);
    EXPECT_EQ(link.conversions[1].target, kJpeg);
    EXPECT_EQ(link.conversions[1].time, kTime);

    link.setBytes(kProp, "jpeg bytes", kJpeg);
    transfer.selectionNotify(kJpeg, kProp, kTime, 20);
    ASSERT_EQ(transfer.state(), State::Done);
    const ClipboardHolding& s = transfer.content();
    EXPECT_EQ(s.formats, (QStringList{"text/uri-list", "image/jpeg", "image/png"}));
    EXPECT_EQ(s.fetchedFormat, "image/jpeg");
    EXPECT_EQ(s.bytes, QByteArray("jpeg bytes"));
    EXPECT_EQ(transfer.ownership(), (Ownership{42, 7}));
}

TEST_F(Transfer, TextTargetsCountAsPlainTextOnceAndFetchNothing) {
    offer({kUtf8, kPng, kUtf8});
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().formats, (QStringList{"text/plain", "image/png"}));
    EXPECT_TRUE(transfer.content().fetchedFormat.isEmpty());
    EXPECT_EQ(link.conversions.size(), 1u);
}

TEST_F(Transfer, IncrPiecesAreJoinedUntilTheEmptyOne) {
    offer({kPng});
    link.properties[kProp] = {true, kIncr, 32, QByteArray(4, '\0')};
    transfer.selectionNotify(kPng, kProp, kTime, 20);
    ASSERT_EQ(transfer.state(), State::Incremental);

    // Our own deletion of the property is no piece.
    transfer.propertyNewValue(kProp, 30);
    EXPECT_EQ(transfer.state(), State::Incremental);
    for (const char* piece : {"abc", "def", "g"}) {
        link.setBytes(kProp, piece);
        transfer.propertyNewValue(kProp, 40);
    }
    // A piece on another property belongs to some other transfer.
    link.setBytes(kOtherProp, "zzz");
    transfer.propertyNewValue(kOtherProp, 50);
    EXPECT_EQ(transfer.state(), State::Incremental);

    link.setBytes(kProp, "");
    transfer.propertyNewValue(kProp, 60);
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().bytes, QByteArray("abcdefg"));
}

TEST_F(Transfer, TheTimeoutCountsFromTheLastProgressNotFromTheStart) {
    offer({kPng});
    link.properties[kProp] = {true, kIncr, 32, QByteArray(4, '\0')};
    transfer.selectionNotify(kPng, kProp, kTime, 0);
    // A slow owner: a piece every 900 ms, far past the timeout in total.
    std::int64_t now = 0;
    for (int i = 0; i < 10; ++i) {
        // The tick comes before the piece, so it sees 900 ms since the last progress, under the
        // limit of 1000. After ten rounds the time is 9000.
        now += 900;
        transfer.tick(now);
        ASSERT_EQ(transfer.state(), State::Incremental) << "piece " << i;
        link.setBytes(kProp, "x");
        transfer.propertyNewValue(kProp, now);
    }
    // At 10001 the last piece is 1001 ms old, just over the limit.
    transfer.tick(now + 1001);
    EXPECT_EQ(transfer.state(), State::Failed);
    // A failed transfer also clears its property, so nothing the owner left there remains.
    EXPECT_EQ(link.discarded.back(), kProp);
}

// One way for an owner to go wrong. act receives a transfer that has begun and waits for TARGETS,
// and must bring it to Failed.
struct Misbehaviour {
    const char* name;
    // The name becomes part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    std::function<void(FakeLink&, SelectionTransfer&)> act;
};
// The test runner names a failing case by this rather than by its bytes.
void PrintTo(const Misbehaviour& c, std::ostream* os) {
    *os << c.name;
}

class MisbehavingOwner : public testing::TestWithParam<Misbehaviour> {};

TEST_P(MisbehavingOwner, EndsTheTransferAsFailed) {
    FakeLink link;
    TransferLimits limits;
    limits.ownerWaitMs = 1000;
    limits.replacedGraceMs = 1000;
    limits.maxBytes = 64;
    SelectionTransfer transfer(link, {kTargets, kIncr, kAtom}, limits);
    transfer.setChooser(firstPicture);
    transfer.begin({42, 7}, kProp, kTime, 0);
    GetParam().act(link, transfer);
    EXPECT_EQ(transfer.state(), State::Failed);
    EXPECT_FALSE(transfer.running());
    // Nothing gathered is kept.
    EXPECT_TRUE(transfer.content().bytes.isEmpty());
    EXPECT_EQ(transfer.content().bytes.capacity(), 0);
}

namespace {

// Offers PNG alone, which the chooser takes, so on return the transfer has asked for the picture
// and waits for it.
void answerTargets(FakeLink& link, SelectionTransfer& t) {
    link.setAtoms(kProp, {kPng});
    t.selectionNotify(kTargets, kProp, kTime, 10);
}

// Takes the transfer to the point where pieces are expected. announced is the size the owner gives
// in its kIncr answer, stored as four bytes in host order.
void startIncr(FakeLink& link, SelectionTransfer& t, quint32 announced = 0) {
    answerTargets(link, t);
    link.properties[kProp] = {true, kIncr, 32,
                              QByteArray(reinterpret_cast<const char*>(&announced), 4)};
    t.selectionNotify(kPng, kProp, kTime, 20);
}

// The first bytes of a PNG whose header claims this size (big-endian, as PNG has it).
QByteArray pngHeader(quint32 width, quint32 height) {
    // The length 16 is passed because the literal contains zero bytes, at which a plain conversion
    // would stop. The width and height therefore start at offset 16.
    QByteArray b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (quint32 v : {width, height}) {
        // Writes the highest byte first: 16384 is 0x4000, so the bytes are 00 00 40 00.
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
    }
    return b + QByteArray(8, '\0');
}

// The first bytes of a BMP whose file header claims this many bytes.
QByteArray bmpHeader(quint32 fileSize) {
    QByteArray b("BM");
    // Copied in memory order, which is the order BMP uses on a little-endian machine.
    b.append(reinterpret_cast<const char*>(&fileSize), 4);
    b.append(QByteArray(8, '\0'));
    const quint32 info[3] = {40, 2, 2};
    b.append(reinterpret_cast<const char*>(info), 12);
    return b;
}

} // namespace

// Each entry becomes a test of its own, named by the function in the last argument. An ASSERT
// inside an act ends that act, and the common checks still run.
INSTANTIATE_TEST_SUITE_P(
    Answers, MisbehavingOwner,
    testing::Values(Misbehaviour{"Silent", [](FakeLink&, SelectionTransfer& t) { t.tick(1001); }},
                    Misbehaviour{"RefusesTargets",
                                 [](FakeLink&, SelectionTransfer& t) {
                                     // Property 0 is how an owner refuses a request.
                                     t.selectionNotify(kTargets, 0, kTime, 1);
                                 }},
                    Misbehaviour{"TargetsAsText",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     // A list of names in bytes is not a list of atoms, even
                                     // though the name in it is a real format.
                                     l.setBytes(kProp, "image/png", kUtf8);
                                     t.selectionNotify(kTargets, kProp, kTime, 1);
                                 }},
                    Misbehaviour{"TargetsOfWrongType",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     // Here the content has the right shape and only the type is
                                     // wrong.
                                     l.setAtoms(kProp, {kPng}, kBogusType);
                                     t.selectionNotify(kTargets, kProp, kTime, 1);
                                 }},
                    Misbehaviour{"RefusesThePicture",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     answerTargets(l, t);
                                     t.selectionNotify(kPng, 0, kTime, 20);
                                 }},
                    Misbehaviour{"AnnouncesThePictureButLeavesNothing",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     answerTargets(l, t);
                                     // The TARGETS answer was taken out of kProp and nothing was
                                     // put in its place, so the transfer finds no property.
                                     t.selectionNotify(kPng, kProp, kTime, 20);
                                 }},
                    Misbehaviour{"DiesAfterTargets",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     answerTargets(l, t);
                                     // The same window as in begin, so the owner that would have
                                     // to answer is gone.
                                     t.ownerGone(42);
                                 }},
                    Misbehaviour{"DiesMidIncr",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     startIncr(l, t);
                                     l.setBytes(kProp, "abc");
                                     t.propertyNewValue(kProp, 30);
                                     // Window 0 ends the transfer too, although it began with
                                     // window 42; another nonzero window does not, as a later test
                                     // shows. The piece already gathered has to go.
                                     t.ownerGone(0);
                                 }},
                    Misbehaviour{"StopsMidIncr",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     startIncr(l, t);
                                     l.setBytes(kProp, "abc");
                                     // The piece at 500 restarts the timeout: at 1400 only 900 ms
                                     // have passed and the transfer still runs, at 1501 it is 1001
                                     // ms and it fails.
                                     t.propertyNewValue(kProp, 500);
                                     t.tick(1400);
                                     ASSERT_TRUE(t.running());
                                     t.tick(1501);
                                 }},
                    Misbehaviour{"AnnouncesMoreThanAnyPicture",
                                 [](FakeLink& l, SelectionTransfer& t) { startIncr(l, t, 65); }},
                    Misbehaviour{"SendsAPngClaimingTooManyPixels",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     startIncr(l, t);
                                     // The first 20 bytes end right after the width, so the pixel
                                     // count cannot be worked out until the next piece brings the
                                     // height. 16384 * 8193 is one row more than the size accepted
                                     // in PicturesWithinTheLimitsPassTheHeaderCheck.
                                     l.setBytes(kProp, pngHeader(16384, 8193).left(20));
                                     t.propertyNewValue(kProp, 30);
                                     ASSERT_TRUE(t.running()) << "the size is not known yet";
                                     l.setBytes(kProp, pngHeader(16384, 8193).mid(20));
                                     t.propertyNewValue(kProp, 40);
                                 }},
                    Misbehaviour{"SendsABmpClaimingMoreThanAnyPicture",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     answerTargets(l, t);
                                     // Just 26 bytes are sent, well within the limit of 64. It is
                                     // the 65 claimed in the header that ends the transfer.
                                     l.setBytes(kProp, bmpHeader(65));
                                     t.selectionNotify(kPng, kProp, kTime, 20);
                                 }},
                    Misbehaviour{"SendsMoreThanAnyPicture",
                                 [](FakeLink& l, SelectionTransfer& t) {
                                     startIncr(l, t);
                                     // No size is announced, so the limit has to act on what has
                                     // arrived: 30 and 60 bytes pass, 90 is over 64.
                                     for (int i = 0; i < 3 && t.running(); ++i) {
                                         l.setBytes(kProp, QByteArray(30, 'x'));
                                         t.propertyNewValue(kProp, 30);
                                     }
                                 }}),
    [](const testing::TestParamInfo<Misbehaviour>& info) { return info.param.name; });

TEST_F(Transfer, PicturesWithinTheLimitsPassTheHeaderCheck) {
    for (const QByteArray& bytes : {pngHeader(16384, 8192), bmpHeader(64)}) {
        offer({kPng});
        link.setBytes(kProp, bytes);
        transfer.selectionNotify(kPng, kProp, kTime, 20);
        EXPECT_EQ(transfer.state(), State::Done);
        EXPECT_EQ(transfer.content().bytes, bytes);
    }
}

TEST_F(Transfer, AReplacedHoldingAsksForNothingMoreButAnAnswerUnderWayCounts) {
    // Replaced before the picture was asked for: asked now, the newer owner would answer.
    transfer.begin({42, 7}, kProp, kTime, 0);
    transfer.markReplaced(0);
    link.setAtoms(kProp, {kPng});
    transfer.selectionNotify(kTargets, kProp, kTime, 10);
    EXPECT_EQ(link.conversions.size(), 1u);
    EXPECT_FALSE(transfer.running());
    EXPECT_TRUE(transfer.replaced());

    // Replaced once the picture was asked for: its answer still comes from the old owner.
    offer({kPng});
    transfer.markReplaced(0);
    link.setBytes(kProp, "picture");
    transfer.selectionNotify(kPng, kProp, kTime, 20);
    EXPECT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().bytes, QByteArray("picture"));
}

TEST_F(Transfer, AnotherOwnerGoingAwayDoesNotEndIt) {
    offer({kPng});
    // 43 is not the window that was asked, so its end says nothing about the answer awaited from
    // 42.
    transfer.ownerGone(43);
    EXPECT_EQ(transfer.state(), State::Data);
}

TEST_F(Transfer, LateAnswersToAnEarlierRequestAreIgnored) {
    offer({kPng});
    link.setBytes(kProp, "stale");
    transfer.selectionNotify(kPng, kProp, kTime - 1, 20);  // other time
    transfer.selectionNotify(kJpeg, kProp, kTime, 20);     // other target
    transfer.selectionNotify(kPng, kOtherProp, kTime, 20); // other property
    EXPECT_EQ(transfer.state(), State::Data);
    link.setBytes(kProp, "fresh");
    transfer.selectionNotify(kPng, kProp, kTime, 30);
    EXPECT_EQ(transfer.content().bytes, QByteArray("fresh"));
}

TEST_F(Transfer, AnOwnerAnsweringWithCurrentTimeIsHeardWhenTheRestMatches) {
    constexpr XTime kCurrentTime = 0;
    transfer.begin({42, 7}, kProp, kTime, 0);
    link.setAtoms(kProp, {kPng});
    transfer.selectionNotify(kTargets, kProp, kCurrentTime, 10);
    ASSERT_EQ(transfer.state(), State::Data);
    link.setBytes(kProp, "stale");
    transfer.selectionNotify(kJpeg, kProp, kCurrentTime, 20);     // other target
    transfer.selectionNotify(kPng, kOtherProp, kCurrentTime, 20); // other property
    EXPECT_EQ(transfer.state(), State::Data);
    link.setBytes(kProp, "picture");
    transfer.selectionNotify(kPng, kProp, kCurrentTime, 30);
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().bytes, QByteArray("picture"));
}

TEST_F(Transfer, AHugeTargetsListIsCutToItsFirstDistinctEntries) {
    std::vector<XAtom> targets(100000, kFiles);
    for (XAtom a = 1000; a < 1100; ++a)
        targets.push_back(a);
    targets.push_back(kPng);
    offer(targets);
    // The list holds no picture within its first entries: nothing to fetch, and only a
    // bounded number of names was asked.
    EXPECT_EQ(transfer.state(), State::Done);
    EXPECT_LE(link.namesAsked, 8u);
    EXPECT_FALSE(transfer.content().formats.contains("image/png"));
}

TEST_F(Transfer, BeginningAgainDropsTheUnfinishedTransfer) {
    offer({kPng});
    transfer.begin({43, 9}, kOtherProp, kTime + 1, 50);
    // Compared whole and in order, so a missing or an extra discard fails the test, and the new
    // property must come last.
    EXPECT_EQ(link.discarded, (std::vector<XAtom>{kProp, kProp, kOtherProp}));
    EXPECT_EQ(transfer.state(), State::Targets);
    EXPECT_EQ(transfer.ownership(), (Ownership{43, 9}));
}

namespace {

// The guess gets a property of its own so that its answer and the one to TARGETS, which may come
// in either order, do not overwrite each other.
constexpr XAtom kGuessProp = 202;

// A transfer that asks for image/png beside TARGETS.
class Guessing : public Transfer {
  protected:
    // The fourth atom names the format to guess. It must be set before begin, which sends the
    // guess.
    Guessing() { transfer.setAtoms({kTargets, kIncr, kAtom, kPng}); }
    // The last argument turns the guess on: TARGETS goes out as request 1 into kProp and image/png
    // as request 2 into kGuessProp.
    void start() { transfer.begin({42, 7}, kProp, kTime, 0, kGuessProp); }
    void answerTargets(const std::vector<XAtom>& targets) {
        link.setAtoms(kProp, targets);
        transfer.selectionNotify(kTargets, kProp, kTime, 10);
    }
    void answerGuess(const QByteArray& bytes) {
        link.setBytes(kGuessProp, bytes);
        transfer.selectionNotify(kPng, kGuessProp, kTime, 10);
    }
};

} // namespace

TEST_F(Guessing, TheGuessedPictureIsTakenWhicheverAnswerComesFirst) {
    for (bool guessFirst : {true, false}) {
        SCOPED_TRACE(guessFirst ? "guess first" : "targets first");
        link.conversions.clear();
        start();
        ASSERT_EQ(link.conversions.size(), 2u);
        EXPECT_EQ(link.conversions[1].target, kPng);
        EXPECT_EQ(link.conversions[1].property, kGuessProp);
        if (guessFirst) {
            answerGuess("png bytes");
            EXPECT_EQ(transfer.state(), State::Targets);
            answerTargets({kTargets, kPng});
        } else {
            answerTargets({kTargets, kPng});
            EXPECT_EQ(transfer.state(), State::Data);
            answerGuess("png bytes");
        }
        ASSERT_EQ(transfer.state(), State::Done);
        EXPECT_EQ(transfer.content().fetchedFormat, "image/png");
        EXPECT_EQ(transfer.content().bytes, QByteArray("png bytes"));
        EXPECT_EQ(link.conversions.size(), 2u); // nothing asked twice
    }
}

TEST_F(Guessing, AGuessInPiecesGoesOnOnceTargetsChoseIt) {
    start();
    link.properties[kGuessProp] = {true, kIncr, 32, QByteArray(4, '\0')};
    transfer.selectionNotify(kPng, kGuessProp, kTime, 10);
    link.setBytes(kGuessProp, "abc");
    transfer.propertyNewValue(kGuessProp, 20);
    answerTargets({kPng});
    ASSERT_EQ(transfer.state(), State::Incremental);
    link.setBytes(kGuessProp, "def");
    transfer.propertyNewValue(kGuessProp, 30);
    link.setBytes(kGuessProp, "");
    transfer.propertyNewValue(kGuessProp, 40);
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().bytes, QByteArray("abcdef"));
}

TEST_F(Guessing, TheGuessIsLetGoWhenTargetsChooseOtherwise) {
    struct Case {
        const char* name;
        std::vector<XAtom> targets;
        bool guessRefused;
        XAtom asked; // the format asked for after TARGETS, 0 for none
        State state;
    } cases[] = {
        {"another picture format first", {kJpeg, kPng}, false, kJpeg, State::Data},
        {"text beside the picture", {kPng, kUtf8}, false, 0, State::Done},
        {"no picture", {kFiles}, true, 0, State::Done},
        {"the owner refused the guess", {kPng}, true, kPng, State::Data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.conversions.clear();
        start();
        if (c.guessRefused)
            transfer.selectionNotify(kPng, 0, kTime, 5);
        else
            answerGuess("guessed");
        answerTargets(c.targets);
        EXPECT_EQ(transfer.state(), c.state);
        EXPECT_EQ(link.conversions.size(), c.asked ? 3u : 2u);
        if (c.asked) {
            EXPECT_EQ(link.conversions.back().target, c.asked);
            EXPECT_EQ(link.conversions.back().property, kProp);
        }
        EXPECT_TRUE(transfer.content().bytes.isEmpty());
    }
}

TEST_F(Guessing, AnOwnerAnsweringEveryTargetWithItsOneFormatIsReadOnce) {
    // xclip answers the guess with its own format, in pieces when it is large, and hears
    // no other request meanwhile.
    for (bool targetsFirst : {true, false}) {
        SCOPED_TRACE(targetsFirst ? "targets first" : "first piece first");
        link.conversions.clear();
        start();
        link.properties[kGuessProp] = {true, kIncr, 32, QByteArray(4, '\0')};
        transfer.selectionNotify(kPng, kGuessProp, kTime, 10);
        if (targetsFirst)
            answerTargets({kTargets, kJpeg});
        link.setBytes(kGuessProp, "jp", kJpeg);
        transfer.propertyNewValue(kGuessProp, 20);
        if (!targetsFirst)
            answerTargets({kTargets, kJpeg});
        ASSERT_EQ(transfer.state(), State::Incremental);
        link.setBytes(kGuessProp, "eg", kJpeg);
        transfer.propertyNewValue(kGuessProp, 30);
        link.setBytes(kGuessProp, "", kJpeg);
        transfer.propertyNewValue(kGuessProp, 40);
        ASSERT_EQ(transfer.state(), State::Done);
        EXPECT_EQ(transfer.content().fetchedFormat, "image/jpeg");
        EXPECT_EQ(transfer.content().bytes, QByteArray("jpeg"));
        EXPECT_EQ(link.conversions.size(), 2u);
    }
}

TEST_F(Guessing, AGuessInPiecesOfAnotherFormatIsTakenToItsEndBeforeTheChosenOneIsAsked) {
    start();
    link.properties[kGuessProp] = {true, kIncr, 32, QByteArray(4, '\0')};
    transfer.selectionNotify(kPng, kGuessProp, kTime, 10);
    answerTargets({kJpeg, kPng});
    link.setBytes(kGuessProp, "png piece");
    transfer.propertyNewValue(kGuessProp, 20);
    link.setBytes(kGuessProp, "png piece");
    transfer.propertyNewValue(kGuessProp, 30);
    EXPECT_EQ(link.conversions.size(), 2u);          // not yet: the owner would not hear it
    EXPECT_FALSE(link.properties.count(kGuessProp)); // every piece taken
    link.setBytes(kGuessProp, "");
    transfer.propertyNewValue(kGuessProp, 40);
    ASSERT_EQ(link.conversions.size(), 3u);
    EXPECT_EQ(link.conversions.back().target, kJpeg);
    link.setBytes(kProp, "jpeg bytes", kJpeg);
    transfer.selectionNotify(kJpeg, kProp, kTime, 50);
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().bytes, QByteArray("jpeg bytes"));
}

TEST_F(Guessing, AReplacedHoldingKeepsOnlyAGuessTheOldOwnerWasAsked) {
    // The server dealt with TARGETS and the guess (requests 1 and 2) before the change.
    start();
    transfer.replacedAfter(2, false, 0);
    answerTargets({kPng});
    answerGuess("older");
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().bytes, QByteArray("older"));

    // Only TARGETS was dealt with before: the guess reached the newer owner.
    link.conversions.clear();
    start();
    transfer.replacedAfter(1, false, 0);
    answerGuess("newer");
    answerTargets({kPng});
    EXPECT_FALSE(transfer.running());
    EXPECT_TRUE(transfer.replaced());
    EXPECT_TRUE(transfer.content().bytes.isEmpty());

    // The same window took the clipboard again: it may answer anything with newer content.
    link.conversions.clear();
    start();
    transfer.replacedAfter(2, true, 0);
    EXPECT_FALSE(transfer.running());
}

TEST_F(Guessing, AGuessAnsweredWithCurrentTimeIsTaken) {
    start();
    answerTargets({kPng});
    link.setBytes(kGuessProp, "png bytes");
    transfer.selectionNotify(kPng, kGuessProp, 0, 20);
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().bytes, QByteArray("png bytes"));
}

TEST_F(Guessing, AGuessRefusedAsTooLargeIsReadToItsEndBeforeAnythingElse) {
    struct Case {
        const char* name;
        QByteArray lowerBound;      // of the INCR claim: beyond the limits, or 0
        std::vector<XAtom> targets; // TARGETS
        int targetsAfter;           // answered after this many pieces
        const char* failure;        // when the chosen format is the guess
    } cases[] = {
        {"a claim beyond the limit, the guess chosen",
         QByteArray("\xff\xff\xff\x7f", 4),
         {kPng},
         1,
         "the picture is too large"},
        {"pieces beyond the limit before the guess was chosen",
         QByteArray(4, '\0'),
         {kPng},
         2,
         "the picture is too large"},
        {"a claim beyond the limit, another format chosen",
         QByteArray("\xff\xff\xff\x7f", 4),
         {kJpeg, kPng},
         1,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.conversions.clear();
        start();
        link.properties[kGuessProp] = {true, kIncr, 32, c.lowerBound};
        transfer.selectionNotify(kPng, kGuessProp, kTime, 10);
        const QByteArray piece(40, 'p'); // two of them pass the limit of 64
        for (int i = 0; i < 3; ++i) {
            link.setBytes(kGuessProp, piece);
            transfer.propertyNewValue(kGuessProp, 20 + i);
            EXPECT_FALSE(link.properties.count(kGuessProp)); // taken, so the owner goes on
            if (i + 1 == c.targetsAfter)
                answerTargets(c.targets);
        }
        EXPECT_TRUE(transfer.running()); // the end is still to come
        EXPECT_EQ(link.conversions.size(), 2u);
        link.setBytes(kGuessProp, "");
        transfer.propertyNewValue(kGuessProp, 30);
        if (c.failure) {
            EXPECT_EQ(transfer.state(), State::Failed);
            EXPECT_EQ(transfer.failure(), c.failure);
            EXPECT_EQ(link.conversions.size(), 2u); // not asked again
        } else {
            ASSERT_EQ(link.conversions.size(), 3u);
            EXPECT_EQ(link.conversions.back().target, kJpeg);
        }
        EXPECT_TRUE(transfer.content().bytes.isEmpty());
    }
}

// An empty result marks a target that is no content format; this is how TARGETS stays out of the
// formats in a snapshot. Names such as image/png pass unchanged.
TEST(FormatOfTarget, MapsTextTargetsAndDropsBookkeeping) {
    EXPECT_EQ(formatOfTarget("UTF8_STRING"), "text/plain");
    EXPECT_EQ(formatOfTarget("STRING"), "text/plain");
    EXPECT_EQ(formatOfTarget("image/png"), "image/png");
    EXPECT_EQ(formatOfTarget("TARGETS"), "");
    EXPECT_EQ(formatOfTarget("TIMESTAMP"), "");
}

namespace {

constexpr XAtom kBmp = 304;

QStringList everyPicture(const QStringList& formats) {
    QStringList pictures;
    for (const QString& f : formats) {
        if (f.startsWith("image/"))
            pictures.push_back(f);
    }
    return pictures;
}

QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Before: the first picture format was the only one asked for, so an owner that answers
// a format it lists with nothing (Mutter's icon types for a large picture, GTK's refused
// icons) or with something else gave no picture at all.
TEST(TransferFallThrough, AnAnswerThatCannotBeItsFormatPassesOnToTheNext) {
    const QByteArray good = pngOf(3, 2);
    const struct {
        const char* name;
        std::function<void(FakeLink&, SelectionTransfer&)> answerFirst;
    } cases[] = {
        {"refused", [](FakeLink&, SelectionTransfer& t) { t.selectionNotify(kBmp, 0, kTime, 20); }},
        {"empty",
         [](FakeLink& l, SelectionTransfer& t) {
             l.setBytes(kProp, "", kBmp);
             t.selectionNotify(kBmp, kProp, kTime, 20);
         }},
        {"no data left",
         [](FakeLink&, SelectionTransfer& t) { t.selectionNotify(kBmp, kProp, kTime, 20); }},
        {"another format",
         [](FakeLink& l, SelectionTransfer& t) {
             l.setBytes(kProp, "GIF89a and more", kBmp);
             t.selectionNotify(kBmp, kProp, kTime, 20);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLink link;
        link.atomNames[kBmp] = "image/bmp";
        SelectionTransfer transfer(link, {kTargets, kIncr, kAtom});
        transfer.setChooser(everyPicture);
        transfer.begin({42, 7}, kProp, kTime, 0);
        link.setAtoms(kProp, {kTargets, kBmp, kPng});
        transfer.selectionNotify(kTargets, kProp, kTime, 10);
        ASSERT_EQ(link.conversions.back().target, kBmp);

        c.answerFirst(link, transfer);
        ASSERT_EQ(transfer.state(), State::Data);
        EXPECT_EQ(link.conversions.back().target, kPng);
        link.setBytes(kProp, good, kPng);
        transfer.selectionNotify(kPng, kProp, kTime, 30);
        ASSERT_EQ(transfer.state(), State::Done);
        EXPECT_EQ(transfer.content().fetchedFormat, "image/png");
        EXPECT_EQ(transfer.content().bytes, good);
    }
}

TEST(TransferFallThrough, WhenNoAnswerLooksRightTheBestOneIsKeptForTheCaptureToJudge) {
    FakeLink link;
    link.atomNames[kBmp] = "image/bmp";
    SelectionTransfer transfer(link, {kTargets, kIncr, kAtom});
    transfer.setChooser(everyPicture);
    transfer.begin({42, 7}, kProp, kTime, 0);
    link.setAtoms(kProp, {kPng, kBmp, kJpeg});
    transfer.selectionNotify(kTargets, kProp, kTime, 10);
    // A cut-off PNG, then nothing at all.
    const QByteArray cut = pngOf(40, 30).left(40);
    link.setBytes(kProp, cut, kPng);
    transfer.selectionNotify(kPng, kProp, kTime, 20);
    transfer.selectionNotify(kBmp, 0, kTime, 30);
    link.setBytes(kProp, "", kJpeg);
    transfer.selectionNotify(kJpeg, kProp, kTime, 40);
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().fetchedFormat, "image/png");
    EXPECT_EQ(transfer.content().bytes, cut);
    EXPECT_EQ(link.conversions.size(), 4u);

    // Nothing at all from every format: a failure, said in the log.
    SelectionTransfer empty(link, {kTargets, kIncr, kAtom});
    empty.setChooser(everyPicture);
    empty.begin({42, 7}, kProp, kTime, 0);
    link.setAtoms(kProp, {kPng, kJpeg});
    empty.selectionNotify(kTargets, kProp, kTime, 10);
    empty.selectionNotify(kPng, 0, kTime, 20);
    empty.selectionNotify(kJpeg, 0, kTime, 30);
    EXPECT_EQ(empty.state(), State::Failed);
    EXPECT_FALSE(empty.failure().isEmpty());
}

TEST(TransferFallThrough, AReplacedHoldingAsksForNoFurtherFormat) {
    FakeLink link;
    SelectionTransfer transfer(link, {kTargets, kIncr, kAtom});
    transfer.setChooser(everyPicture);
    transfer.begin({42, 7}, kProp, kTime, 0);
    link.setAtoms(kProp, {kPng, kJpeg});
    transfer.selectionNotify(kTargets, kProp, kTime, 10);
    transfer.markReplaced(15);
    // Asked now, the newer owner would answer the JPEG.
    transfer.selectionNotify(kPng, 0, kTime, 20);
    EXPECT_EQ(transfer.state(), State::Failed);
    EXPECT_EQ(link.conversions.size(), 2u);
}

// Before: an owner busy for 4 s after it copied (a screenshot tool on a loaded desktop)
// was given up for good although it still held the clipboard.
TEST(TransferWait, AnOwnerStillHoldingTheClipboardIsWaitedForAndAReplacedOneForTheGrace) {
    FakeLink link;
    TransferLimits limits;
    limits.ownerWaitMs = 20000;
    limits.replacedGraceMs = 1000;
    SelectionTransfer transfer(link, {kTargets, kIncr, kAtom}, limits);
    transfer.setChooser(everyPicture);
    transfer.begin({42, 7}, kProp, kTime, 0);
    transfer.tick(15000);
    ASSERT_TRUE(transfer.running()) << "busy, but still the clipboard's owner";
    link.setAtoms(kProp, {kPng});
    transfer.selectionNotify(kTargets, kProp, kTime, 16000);
    link.properties[kProp] = {true, kIncr, 32, QByteArray(4, '\0')};
    transfer.selectionNotify(kPng, kProp, kTime, 16100);

    // Replaced: the transfer under way goes on while pieces come, counted from the later of
    // the replacement and the last piece.
    transfer.markReplaced(17000);
    transfer.tick(17900);
    ASSERT_TRUE(transfer.running());
    link.setBytes(kProp, "piece");
    transfer.propertyNewValue(kProp, 17950);
    transfer.tick(18900);
    ASSERT_TRUE(transfer.running());
    transfer.tick(18951);
    EXPECT_EQ(transfer.state(), State::Failed);

    // Never answering at all is given up after the long wait.
    SelectionTransfer silent(link, {kTargets, kIncr, kAtom}, limits);
    silent.begin({43, 8}, kProp, kTime, 0);
    silent.tick(20000);
    EXPECT_TRUE(silent.running());
    silent.tick(20001);
    EXPECT_EQ(silent.state(), State::Failed);
}

// Before: only the answer under way was counted, so a fetch could keep a guess in pieces
// and a fallback answer beside it past the byte bound.
TEST_F(Guessing, EveryByteKeptCountsTowardsTheBound) {
    transfer.setChooser([](const QStringList&) { return QStringList{"image/jpeg", "image/png"}; });
    start();
    link.properties[kGuessProp] = {true, kIncr, 32, QByteArray(4, '\0')};
    transfer.selectionNotify(kPng, kGuessProp, kTime, 10);
    link.setBytes(kGuessProp, "abcd");
    transfer.propertyNewValue(kGuessProp, 20);
    EXPECT_EQ(transfer.bytesHeld(), 4) << "the guess's piece, before TARGETS has answered";
    answerTargets({kJpeg, kPng});
    EXPECT_EQ(transfer.bytesHeld(), 0) << "let go: JPEG comes first, once the guess has ended";

    link.setBytes(kGuessProp, "");
    transfer.propertyNewValue(kGuessProp, 30);
    ASSERT_EQ(link.conversions.back().target, kJpeg);
    // An answer that is no JPEG is kept while PNG is asked for.
    link.setBytes(kProp, "not a jpeg!", kJpeg);
    transfer.selectionNotify(kJpeg, kProp, kTime, 40);
    ASSERT_EQ(transfer.state(), State::Data);
    ASSERT_EQ(link.conversions.back().target, kPng);
    link.properties[kProp] = {true, kIncr, 32, QByteArray(4, '\0')};
    transfer.selectionNotify(kPng, kProp, kTime, 50);
    link.setBytes(kProp, "abcdef");
    transfer.propertyNewValue(kProp, 60);
    EXPECT_EQ(transfer.bytesHeld(), 11 + 6) << "the kept answer and the pieces so far";

    link.setBytes(kProp, "");
    transfer.propertyNewValue(kProp, 70);
    ASSERT_EQ(transfer.state(), State::Done);
    EXPECT_EQ(transfer.content().fetchedFormat, "image/jpeg") << "no PNG either: the first kept";
    EXPECT_EQ(transfer.bytesHeld(), 11);
}
