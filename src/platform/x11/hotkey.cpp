// Ctrl+F12 as a passive key grab on every root window. CapsLock and NumLock are separate
// modifier bits under X11, so the same key is grabbed with them added too; otherwise the
// hotkey would die whenever one of those locks is on.
#include "platform/x11/hotkey.h"

#include "platform/status_record.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velamo {
namespace {

// Keysyms name what a key means, but grabs and key events carry keycodes, so registerHotkey()
// translates them through the current keyboard mapping.
constexpr xcb_keysym_t kKeysymF12 = 0xFFC9;
constexpr xcb_keysym_t kKeysymNumLock = 0xFF7F;

// Modifiers that make Ctrl+F12 another key (Ctrl+Shift+F12, Ctrl+Alt+F12, ...).
constexpr std::uint16_t kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 |
                                        XCB_MOD_MASK_5;

// One granted grab. The server releases a grab only for the same key, modifiers and window, so all
// three are kept for ungrabAll().
struct Grab {
    xcb_window_t root;
    xcb_keycode_t keycode;
    std::uint16_t modifiers;
};

// A keysym can sit on several keys, so the result is a list; it is empty when no key carries the
// keysym.
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> codes;
    xcb_keycode_t* list = xcb_key_symbols_get_keycode(symbols, keysym);
    for (xcb_keycode_t* k = list; k && *k != XCB_NO_SYMBOL; ++k)
        codes.push_back(*k);
    std::free(list);
    return codes;
}

// The modifier bit the server has put NumLock on (usually Mod2), 0 when none.
std::uint16_t numLockMask(xcb_connection_t* c, const std::vector<xcb_keycode_t>& numLock) {
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    // Without a mapping, NumLock counts as absent and its combinations are not grabbed.
    if (!reply)
        return 0;
    std::uint16_t mask = 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    // The reply is a table of eight rows (Shift, Lock, Control, Mod1 to Mod5), each perModifier
    // codes long and padded with 0. With 4 codes per row, a match at index 17 is row 4, giving 1
    // << 4 = 16, the Mod2 mask.
    const int perModifier = reply->keycodes_per_modifier;
    for (int mod = 0; mod < 8 && !mask; ++mod) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[mod * perModifier + i];
            if (code != 0 && std::find(numLock.begin(), numLock.end(), code) != numLock.end()) {
                mask = std::uint16_t(1u << mod);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

class X11Hotkey final : public Hotkey, public QAbstractNativeEventFilter {
  public:
    X11Hotkey(xcb_connection_t* connection, bool ownConnection)
        : connection_(connection), ownConnection_(ownConnection) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (; it.rem; xcb_screen_next(&it))
            roots_.push_back(it.data->root);
        if (ownConnection_) {
            notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_),
                                            QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, [this] { drainOwnEvents(); });
        }
    }

    // The grabs are released while the connection is still open. A shared connection belongs to Qt
    // and is left open.
    ~X11Hotkey() override {
        unregisterHotkey();
        if (ownConnection_)
            xcb_disconnect(connection_);
    }

    bool registerHotkey() override {
        if (registered_)
            return true;
        if (xcb_connection_has_error(connection_))
            return false;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        if (!symbols)
            return false;
        keycodes_ = keycodesOf(symbols, kKeysymF12);
        numLockMask_ = numLockMask(connection_, keycodesOf(symbols, kKeysymNumLock));
        xcb_key_symbols_free(symbols);
        if (keycodes_.empty())
            return false;

        std::vector<std::uint16_t> combos{XCB_MOD_MASK_CONTROL,
                                          XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK};
        if (numLockMask_ != 0) {
            combos.push_back(XCB_MOD_MASK_CONTROL | numLockMask_);
            combos.push_back(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK | numLockMask_);
        }

        std::vector<Grab> wanted;
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_window_t root : roots_) {
            for (xcb_keycode_t code : keycodes_) {
                for (std::uint16_t mods : combos) {
                    wanted.push_back({root, code, mods});
                    cookies.push_back(xcb_grab_key_checked(connection_, 1, root, mods, code,
                                                           XCB_GRAB_MODE_ASYNC,
                                                           XCB_GRAB_MODE_ASYNC));
                }
            }
        }
        // Another client holding any of these grabs (BadAccess; any other error alike) means
        // the hotkey is taken: like the system's own registration it is all or nothing.
        bool taken = false;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookies[i])) {
                taken = true;
                std::free(error);
            } else {
                grabs_.push_back(wanted[i]);
            }
        }
        if (taken) {
            ungrabAll();
            recordStatusFact(
                StatusFact::Hotkey,
                QStringLiteral("Ctrl+F12 refused: another program holds its X11 grab"));
            return false;
        }
        if (ownConnection_)
            drainOwnEvents();
        else
            QCoreApplication::instance()->installNativeEventFilter(this);
        registered_ = true;
        recordStatusFact(StatusFact::Hotkey, QStringLiteral("Ctrl+F12 grabbed on X11"));
        return true;
    }

    void unregisterHotkey() override {
        if (!registered_)
            return;
        // Cleared first, so presses still queued from before the ungrab are ignored by handle().
        registered_ = false;
        if (!ownConnection_) {
            // Once the application is gone, so is its connection, and the grabs with it.
            if (!QCoreApplication::instance()) {
                grabs_.clear();
                return;
            }
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
        ungrabAll();
    }

    bool isRegistered() const override { return registered_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        // True stops Qt from processing the event any further.
        return handle(static_cast<const xcb_generic_event_t*>(message));
    }

    void sync() {
        if (!ownConnection_)
            return;
        // The focus itself is of no interest. The server sends events and replies in order, so
        // once this reply is in, earlier events are already in xcb's queue.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        drainOwnEvents();
    }

  private:
    bool handle(const xcb_generic_event_t* event) {
        // The top bit marks events sent by another client and is masked off: 0x82 counts as a key
        // press (2) too.
        if (!registered_ || (event->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // The filter sees the application's ordinary key events as well; those reported on a root
        // window are the ones considered.
        if (std::find(roots_.begin(), roots_.end(), key->event) == roots_.end())
            return false;
        if (std::find(keycodes_.begin(), keycodes_.end(), key->detail) == keycodes_.end())
            return false;
        // CapsLock is not in kModifierBits and NumLock is removed here. With NumLock on Mod2,
        // state 0x16 (Ctrl, CapsLock, NumLock) masked with 0xED leaves 0x04, a match; Ctrl+Shift
        // leaves 0x05 and is refused.
        const std::uint16_t relevant = kModifierBits & ~numLockMask_;
        if ((key->state & relevant) != XCB_MOD_MASK_CONTROL)
            return false;
        // Queued: the window is shown from the event loop, not from inside X event handling.
        QMetaObject::invokeMethod(this, &Hotkey::pressed, Qt::QueuedConnection);
        return true;
    }

    void drainOwnEvents() {
        // Polls until nothing is left, since one activation of the notifier can stand for several
        // events.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            handle(event);
            std::free(event);
        }
    }

    void ungrabAll() {
        for (const Grab& g : grabs_)
            xcb_ungrab_key(connection_, g.keycode, g.root, g.modifiers);
        grabs_.clear();
        // xcb buffers requests, so without the flush the keys could stay grabbed until something
        // else is sent.
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    bool ownConnection_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<xcb_window_t> roots_;
    std::vector<xcb_keycode_t> keycodes_;
    std::vector<Grab> grabs_;
    std::uint16_t numLockMask_ = 0;
    bool registered_ = false;
};

} // namespace

std::unique_ptr<Hotkey> makeX11Hotkey() {
    // Under the offscreen platform Qt's X11 interface exists but has no connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    return std::make_unique<X11Hotkey>(connection, false);
}

std::unique_ptr<Hotkey> makeX11HotkeyOnDisplay(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect() returns an object even on failure, and it must still be released with
    // xcb_disconnect().
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // From here on the hotkey owns the connection and closes it in its destructor.
    return std::make_unique<X11Hotkey>(connection, true);
}

void syncX11Hotkey(Hotkey& hotkey) {
    if (auto* x11 = dynamic_cast<X11Hotkey*>(&hotkey))
        x11->sync();
}

} // namespace velamo
