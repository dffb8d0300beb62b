/*
 * Asks the X server for a window's WM_STATE property and reports whether the value is one of the
 * two states in which the window manager still holds the window. Two blocking round trips are
 * made, one for the atom and one for the property, and a failure at either step gives false.
 */
#include "platform/x11/window_state.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velamo {

namespace {

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// Owns a reply that xcb allocated with malloc, so every early return releases it; free() accepts
// the null of a failed request.
template <class Reply> struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};

} // namespace

bool windowManagerKeepsWindow(const QWidget& window) {
    // Under the offscreen platform the native interface exists but has no connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const QWindow* handle = window.windowHandle();
    if (!connection || !handle)
        return false;

    static const char kName[] = "WM_STATE";
    // The 1 means only-if-exists, so asking does not create the atom.
    const Freed<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(kName), kName), nullptr)};
    if (!atom.reply || atom.reply->atom == XCB_ATOM_NONE)
        return false; // no window manager ever set one
    const auto id = static_cast<xcb_window_t>(handle->winId());
    const Freed<xcb_get_property_reply_t> property{xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, atom.reply->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr)};
    if (!property.reply || property.reply->format != 32 ||
        xcb_get_property_value_length(property.reply) < 4)
        return false;
    std::uint32_t state = 0;
    // Copied out because the reply's data is untyped bytes.
    std::memcpy(&state, xcb_get_property_value(property.reply), sizeof state);
    return state == kNormalState || state == kIconicState;
}

} // namespace velamo
