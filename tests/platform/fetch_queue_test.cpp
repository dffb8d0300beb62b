// The fetch queue's policy, with fetches the test ends by hand: holding order, the number
// under way, the byte bound, and what is skipped or failed.
#include "platform/fetch_queue.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace velamo;

namespace {

struct ScriptedFetch {
    QByteArray name;
    std::int64_t held = 0;
    std::optional<FetchEnd> ending; // set by the test

    bool running() const { return !ending; }
    std::int64_t bytesHeld() const { return held; }
    void tick(std::int64_t) {}
    void giveWay(const QString& why) {
        held = 0;
        ending = FetchEnd{FetchEnd::Kind::Skipped, {}, why};
    }
    FetchEnd end() { return *ending; }
};

struct Harness {
    Harness()
        : queue_(limits(), {[this](ClipboardHolding h) { handed_.push_back(h.bytes); },
                            [this] { ++askedFailed_; }, [this] { return waitingBytes_; }}) {}

    static TransferLimits limits() {
        TransferLimits l;
        l.maxWaitingBytes = 1000;
        return l;
    }
    FetchQueue<ScriptedFetch>::Start start(const QByteArray& name, std::int64_t held = 0) {
        return [this, name, held] {
            auto f = std::make_unique<ScriptedFetch>(ScriptedFetch{name, held, {}});
            started_.push_back(name);
            fetches_[name] = f.get();
            return f;
        };
    }
    void fetched(const QByteArray& name) {
        ClipboardHolding h;
        h.bytes = name;
        fetches_.at(name)->ending = FetchEnd{FetchEnd::Kind::Fetched, h, {}};
    }
    void failed(const QByteArray& name, FetchEnd::Kind kind = FetchEnd::Kind::Failed) {
        fetches_.at(name)->ending = FetchEnd{kind, {}, "test"};
    }

    FetchQueue<ScriptedFetch> queue_;
    std::vector<QByteArray> started_;
    std::vector<QByteArray> handed_;
    std::map<QByteArray, ScriptedFetch*> fetches_;
    int askedFailed_ = 0;
    std::int64_t waitingBytes_ = 0;
};

class FetchQueueTest : public testing::Test, public Harness {};

} // namespace

TEST_F(FetchQueueTest, AFetchDoneEarlyWaitsForTheOlderOne) {
    queue_.announce(start("a"));
    queue_.announce(start("b"));
    fetched("b");
    queue_.settle();
    EXPECT_TRUE(handed_.empty());
    fetched("a");
    queue_.settle();
    EXPECT_EQ(handed_, (std::vector<QByteArray>{"a", "b"}));
    EXPECT_EQ(queue_.skipped(), 0);
}

TEST_F(FetchQueueTest, WhenFullOnlyTheNewestWaitsAndTheOneItReplacedIsCounted) {
    const auto n = FetchQueue<ScriptedFetch>::kMaxFetching;
    for (std::size_t i = 0; i < n + 3; ++i)
        queue_.announce(start(QByteArray::number(int(i))));
    EXPECT_EQ(started_.size(), n);
    EXPECT_EQ(queue_.skipped(), 2);
    fetched("0");
    queue_.settle();
    // The newest starts once there is room; those replaced while waiting never do.
    EXPECT_EQ(started_.back(), QByteArray::number(int(n + 2)));
    EXPECT_EQ(started_.size(), n + 1);
}

TEST_F(FetchQueueTest, TheByteBoundHoldsBackANewFetchUntilTheCaptureReads) {
    waitingBytes_ = 600;
    queue_.announce(start("a", 400));
    EXPECT_EQ(started_.size(), 1u); // 600 waiting: still under the bound
    queue_.announce(start("b"));
    EXPECT_EQ(started_.size(), 1u); // 600 + 400 gathered
    waitingBytes_ = 0;              // the capture read its holding
    queue_.settle();
    EXPECT_EQ(started_, (std::vector<QByteArray>{"a", "b"}));
}

TEST_F(FetchQueueTest, ReadsThatPassTheBoundTogetherGiveWayNewestFirstButNeverTheFirst) {
    queue_.announce(start("first", 100));
    queue_.announce(start("second", 100));
    queue_.announce(start("third", 100));
    fetched("second");
    // Grown while read: the newest under way gives way, a finished one waits its turn,
    // and the first in line is never stopped, though it alone is over the bound.
    fetches_.at("first")->held = 1200;
    fetches_.at("third")->held = 500;
    queue_.settle();
    EXPECT_FALSE(fetches_.at("first")->ending);
    ASSERT_TRUE(fetches_.at("third")->ending);
    EXPECT_EQ(fetches_.at("third")->ending->kind, FetchEnd::Kind::Skipped);
    fetched("first");
    queue_.settle();
    EXPECT_EQ(handed_, (std::vector<QByteArray>{"first", "second"}));
    EXPECT_EQ(queue_.skipped(), 1);
}

TEST_F(FetchQueueTest, FailuresAndSkipsAreNotHandedOverAndAnAskedOneSaysSo) {
    struct Case {
        FetchEnd::Kind kind;
        bool asked;
        int skipped, askedFailed;
    };
    for (const Case c :
         {Case{FetchEnd::Kind::Failed, false, 0, 0}, Case{FetchEnd::Kind::Failed, true, 0, 1},
          Case{FetchEnd::Kind::Skipped, false, 1, 0}, Case{FetchEnd::Kind::Skipped, true, 1, 1}}) {
        Harness t;
        t.queue_.announce(t.start("a"));
        if (c.asked) {
            EXPECT_TRUE(t.queue_.readLatest(nullptr));
        }
        t.failed("a", c.kind);
        t.queue_.settle();
        EXPECT_TRUE(t.handed_.empty());
        EXPECT_EQ(t.queue_.skipped(), c.skipped);
        EXPECT_EQ(t.askedFailed_, c.askedFailed);
    }
}

TEST_F(FetchQueueTest, ReadingTheLatestMarksItOrFetchesItAnew) {
    queue_.announce(start("a"));
    EXPECT_TRUE(queue_.readLatest(start("again")));
    EXPECT_EQ(started_.size(), 1u); // under way: marked, not fetched twice
    fetched("a");
    queue_.settle();
    EXPECT_TRUE(queue_.readLatest(start("again")));
    EXPECT_EQ(started_.back(), "again"); // handed over already: read anew
    fetched("again");
    queue_.settle();
    EXPECT_EQ(handed_, (std::vector<QByteArray>{"a", "again"}));
    // Cleared, or gone with its owner: nothing to read.
    queue_.announce(nullptr);
    EXPECT_FALSE(queue_.readLatest(nullptr));
}

TEST_F(FetchQueueTest, AHoldingGoneBeforeItsFetchBeganIsDroppedUncounted) {
    for (std::size_t i = 0; i < FetchQueue<ScriptedFetch>::kMaxFetching; ++i)
        queue_.announce(start(QByteArray::number(int(i))));
    queue_.announce(start("late"));
    queue_.forgetLatest();
    for (std::size_t i = 0; i < FetchQueue<ScriptedFetch>::kMaxFetching; ++i)
        fetched(QByteArray::number(int(i)));
    queue_.settle();
    EXPECT_EQ(started_.back(), "7");
    EXPECT_EQ(queue_.skipped(), 0);
}
