#include "platform/x11/guessed_answer.h"

#include <cstring>
#include <utility>

namespace velamo {

void GuessedAnswer::ask(XAtom target, XAtom incr, XAtom property, XTime time) {
    link_.discard(property);
    at_ = Pending{};
    at_.state = State::Asked;
    at_.target = target;
    at_.incr = incr;
    at_.property = property;
    at_.time = time;
    at_.sequence = link_.convert(target, property, time);
}

bool GuessedAnswer::selectionNotify(XAtom target, XAtom property, XTime time) {
    if (at_.state != State::Asked || target != at_.target ||
        !answersRequestAt(time, at_.time, property) || (property != 0 && property != at_.property))
        return false;
    readAnswer(property);
    return true;
}

void GuessedAnswer::readAnswer(XAtom property) {
    // Refused (no such format), gone or too large: let go, and the chosen format is asked
    // for as usual.
    const PropertyValue value = property ? link_.take(at_.property) : PropertyValue{};
    bool tooLarge = value.bytes.size() > limits_.maxBytes;
    if (value.type == at_.incr && value.bytes.size() >= 4) {
        // The INCR value is a lower bound of the size.
        std::uint32_t lowerBound;
        std::memcpy(&lowerBound, value.bytes.constData(), 4);
        tooLarge = lowerBound > limits_.maxBytes;
    }
    if (value.type == at_.incr && tooLarge) {
        // Read to its end all the same: an owner that serves one request at a time would
        // answer nothing else meanwhile. Its pieces are not kept.
        at_.state = State::Draining;
        at_.tooLarge = true;
        return;
    }
    if (!value.present || tooLarge) {
        drop();
        return;
    }
    if (value.type == at_.incr) {
        at_.state = State::Incremental;
        return;
    }
    at_.type = value.type;
    at_.bytes = value.bytes;
    at_.state = State::Done;
}

bool GuessedAnswer::propertyNewValue(XAtom property) {
    if ((at_.state != State::Incremental && at_.state != State::Draining) ||
        property != at_.property)
        return false;
    readPiece();
    return true;
}

void GuessedAnswer::readPiece() {
    const PropertyValue value = link_.take(at_.property);
    if (!value.present)
        return;
    if (value.bytes.isEmpty()) {
        if (at_.state == State::Draining && at_.tooLarge)
            at_.state = State::Refused;
        else if (at_.state == State::Draining)
            drop();
        else
            at_.state = State::Done;
        return;
    }
    if (at_.state == State::Draining)
        return; // taken only so that the owner goes on to the end
    if (at_.type == 0)
        at_.type = value.type;
    if (at_.bytes.size() + value.bytes.size() > limits_.maxBytes) {
        at_.state = State::Draining;
        at_.tooLarge = true;
        at_.bytes = QByteArray();
        return;
    }
    at_.bytes += value.bytes;
}

GuessedAnswer::Verdict GuessedAnswer::settle(XAtom wanted) {
    switch (at_.state) {
    case State::Asked:
    case State::Draining:
        return Verdict::Wait; // its answer, or its end, is still to come
    case State::Incremental:
        if (at_.type == 0)
            return Verdict::Wait; // the first piece tells what it is
        if (at_.type == wanted)
            return Verdict::Take;
        at_.state = State::Draining;
        at_.bytes = QByteArray();
        return Verdict::Wait;
    case State::Done:
        if (at_.type == wanted)
            return Verdict::Take;
        drop();
        return Verdict::AskWanted;
    case State::Refused: {
        // Asked for again, the chosen format would only be refused the same way.
        const bool same = at_.target == wanted;
        drop();
        return same ? Verdict::TooLarge : Verdict::AskWanted;
    }
    case State::None:
        break;
    }
    return Verdict::AskWanted;
}

GuessedAnswer::Answer GuessedAnswer::take() {
    Answer answer{at_.property, at_.sequence, std::move(at_.bytes),
                  at_.state == State::Incremental};
    drop();
    return answer;
}

} // namespace velamo
