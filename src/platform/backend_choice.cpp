#include "platform/backend_choice.h"

namespace velamo {

ClipboardBackend chooseClipboardBackend(const SessionFacts& facts) {
    // No screen, no other program's copies: the toolkit's in-process clipboard.
    if (facts.offscreen)
        return ClipboardBackend::Qt;
    if (facts.waylandDisplay && facts.waylandDataControl)
        return ClipboardBackend::Wayland;
    if (facts.x11Display)
        return ClipboardBackend::X11;
    return ClipboardBackend::Qt;
}

bool warnsOfFocusOnly(const SessionFacts& facts) {
    return !facts.offscreen && chooseClipboardBackend(facts) == ClipboardBackend::Qt;
}

} // namespace velamo
