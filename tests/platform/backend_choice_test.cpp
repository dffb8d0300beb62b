// The clipboard backend each kind of session gets: a wlroots or KDE session with data
// control gets the Wayland backend; GNOME (Wayland without data control, with Xwayland)
// and X11 get the X11 backend; a Wayland session with neither falls back to the toolkit's
// clipboard and says so.
#include "platform/backend_choice.h"

#include <gtest/gtest.h>

using velamo::ClipboardBackend;
using velamo::SessionFacts;

namespace {

struct Case {
    const char* session;
    SessionFacts facts;
    ClipboardBackend backend;
    bool warns;
};

SessionFacts facts(bool wayland, bool dataControl, bool x11, bool offscreen = false) {
    SessionFacts f;
    f.offscreen = offscreen;
    f.waylandDisplay = wayland;
    f.waylandDataControl = dataControl;
    f.x11Display = x11;
    return f;
}

TEST(BackendChoice, EachSessionGetsTheBackendThatSeesChangesWithoutFocus) {
    const Case cases[] = {
        {"sway/KDE with Xwayland", facts(true, true, true), ClipboardBackend::Wayland, false},
        {"sway without Xwayland", facts(true, true, false), ClipboardBackend::Wayland, false},
        {"GNOME Wayland", facts(true, false, true), ClipboardBackend::X11, false},
        {"X11 session", facts(false, false, true), ClipboardBackend::X11, false},
        {"Weston without Xwayland", facts(true, false, false), ClipboardBackend::Qt, true},
        {"no display at all", facts(false, false, false), ClipboardBackend::Qt, true},
        {"offscreen under X11", facts(false, false, true, true), ClipboardBackend::Qt, false},
        {"offscreen under sway", facts(true, true, false, true), ClipboardBackend::Qt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        EXPECT_EQ(velamo::chooseClipboardBackend(c.facts), c.backend);
        EXPECT_EQ(velamo::warnsOfFocusOnly(c.facts), c.warns);
    }
}

} // namespace
