#pragma once
// Which clipboard backend a session gets, decided from what the session offers alone.
namespace velamo {

enum class ClipboardBackend {
    Wayland, // data control on the compositor: changes seen without focus
    X11,     // the X display (an X11 session, or GNOME's Xwayland, which gets every copy)
    Qt,      // the toolkit's own: changes seen only while a window of ours has focus
};

struct SessionFacts {
    bool offscreen = false;          // the toolkit draws to no screen (tests)
    bool waylandDisplay = false;     // WAYLAND_DISPLAY is set
    bool waylandDataControl = false; // ... and its compositor offers a data-control protocol
    bool x11Display = false;         // DISPLAY is set
};

ClipboardBackend chooseClipboardBackend(const SessionFacts& facts);

// Whether the choice leaves the user with a clipboard seen only with focus, which is said
// once on standard error.
bool warnsOfFocusOnly(const SessionFacts& facts);

} // namespace velamo
