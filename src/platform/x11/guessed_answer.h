#pragma once
// The answer to the likeliest picture format, asked for beside TARGETS so that a holding
// replaced within a round trip is still read. It counts only once TARGETS has chosen a
// format and the answer came as that format; otherwise it is let go, or taken to its end
// first when it comes in pieces (some owners serve nothing else meanwhile).
#include "platform/transfer_limits.h"
#include "platform/x11/selection_link.h"

#include <QByteArray>

namespace velamo {

class GuessedAnswer {
  public:
    // What the transfer does next, given the format TARGETS chose.
    // TooLarge: the guess was the chosen format and was refused as too large.
    enum class Verdict { Wait, Take, AskWanted, TooLarge };
    // The answer handed over with Take: the property and request it came by, its bytes so
    // far, and whether more pieces follow there.
    struct Answer {
        XAtom property = 0;
        RequestSequence sequence = 0;
        QByteArray bytes;
        bool incremental = false;
    };

    GuessedAnswer(SelectionLink& link, TransferLimits limits) : link_(link), limits_(limits) {}

    void ask(XAtom target, XAtom incr, XAtom property, XTime time);
    void drop() { at_ = Pending{}; }
    bool active() const { return at_.state != State::None; }
    // Asked, and nothing has come yet.
    bool awaitingAnswer() const { return at_.state == State::Asked; }
    RequestSequence sequence() const { return at_.sequence; }
    // What has come of the answer so far.
    std::int64_t bytesHeld() const { return at_.bytes.size(); }

    // Events of the server; true when the event was this answer's.
    bool selectionNotify(XAtom target, XAtom property, XTime time);
    bool propertyNewValue(XAtom property);

    Verdict settle(XAtom wanted);
    // After Take: the answer, and this object is empty again.
    Answer take();

  private:
    // Refused: drained to its end after its size was refused.
    enum class State { None, Asked, Incremental, Done, Draining, Refused };
    void readAnswer(XAtom property);
    void readPiece();

    SelectionLink& link_;
    TransferLimits limits_;
    // What was asked for and what has come.
    struct Pending {
        State state = State::None;
        XAtom target = 0;
        XAtom incr = 0;
        XAtom property = 0;
        XTime time = 0;
        RequestSequence sequence = 0;
        XAtom type = 0; // of the value, or of its pieces once the first came
        bool tooLarge = false;
        QByteArray bytes;
    } at_;
};

} // namespace velamo
