#include "platform/x11/clipboard_owner.h"
#include "platform/x11/xcb_helpers.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

namespace velamo {
namespace {

// The most put in one property: larger files go in INCR pieces of this size.
constexpr std::size_t kMaxPieceBytes = std::size_t(1) << 20;
// A requestor that takes no piece for this long has gone or given up.
constexpr std::int64_t kStallMs = 10000;
// How long the end of the program waits for the clipboard manager to take the copy.
constexpr std::int64_t kHandOverMs = 3000;

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Unsigned: the server's clock wraps.
bool notBefore(XTime t, XTime since) {
    return std::int32_t(t - since) >= 0;
}

} // namespace

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::connectToDisplay(const char* display) {
    int screen = 0;
    xcb_connection_t* connection = connectToXcb(display, &screen);
    if (!connection)
        return nullptr;
    std::unique_ptr<X11ClipboardOwner> owner(new X11ClipboardOwner(connection));
    if (!owner->setUp(screen))
        return nullptr;
    return owner;
}

X11ClipboardOwner::X11ClipboardOwner(xcb_connection_t* connection) : connection_(connection) {}

X11ClipboardOwner::~X11ClipboardOwner() {
    delete notifier_;
    if (window_)
        xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

XAtom X11ClipboardOwner::intern(const char* name) {
    return internAtom(connection_, name);
}

bool X11ClipboardOwner::setUp(int screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, it.data->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    static const char kName[] = "Velamo clipboard owner";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof kName - 1, kName);
    clipboard_ = intern("CLIPBOARD");
    manager_ = intern("CLIPBOARD_MANAGER");
    targets_ = intern("TARGETS");
    timestamp_ = intern("TIMESTAMP");
    multiple_ = intern("MULTIPLE");
    saveTargets_ = intern("SAVE_TARGETS");
    incr_ = intern("INCR");
    atomPair_ = intern("ATOM_PAIR");
    integer_ = XCB_ATOM_INTEGER;
    png_ = intern("image/png");
    bmp_ = intern("image/bmp");
    stamp_ = intern("VELAMO_TIMESTAMP");
    handOverProperty_ = intern("VELAMO_SAVE_TARGETS");
    // The request limit in bytes, less room for the request's own fields.
    pieceBytes_ = std::min<std::size_t>(
        kMaxPieceBytes, std::size_t(xcb_get_maximum_request_length(connection_)) * 4 - 1024);
    if (!clipboard_ || !targets_ || !incr_ || !png_ || !bmp_ ||
        xcb_connection_has_error(connection_))
        return false;

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &X11ClipboardOwner::readEvents);
    stallCheck_ = new QTimer(this);
    stallCheck_->setInterval(int(kStallMs / 2));
    connect(stallCheck_, &QTimer::timeout, this, &X11ClipboardOwner::dropStalled);
    return true;
}

void X11ClipboardOwner::flush() {
    xcb_flush(connection_);
}

XTime X11ClipboardOwner::serverTime() {
    // The time of an empty append to a property of ours: ICCCM wants the owner's real time,
    // never CurrentTime.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stamp_, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    flush();
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && n->window == window_ &&
            n->atom == stamp_) {
            const XTime time = n->time;
            std::free(event);
            return time;
        }
        handleEvent(event);
        std::free(event);
    }
    return XCB_CURRENT_TIME;
}

void X11ClipboardOwner::offer(std::shared_ptr<const OfferedPicture> picture) {
    if (!picture)
        return;
    picture_ = std::move(picture);
    since_ = serverTime();
    handedOver_ = false;
    xcb_set_selection_owner(connection_, window_, clipboard_, since_);
    Freed<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr)};
    if (!owner || owner->owner != window_)
        picture_.reset(); // another program took it within the same instant
}

void X11ClipboardOwner::readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handleEvent(event);
        std::free(event);
    }
    if (xcb_connection_has_error(connection_)) {
        notifier_->setEnabled(false);
        picture_.reset();
        piecewise_.clear();
    }
}

void X11ClipboardOwner::handleEvent(const void* raw) {
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        answer(raw);
        break;
    case XCB_SELECTION_CLEAR: {
        const auto* n = static_cast<const xcb_selection_clear_event_t*>(raw);
        // Another program copied: the picture is let go (pieces under way still go out).
        if (n->selection == clipboard_ && n->owner == window_)
            picture_.reset();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* n = static_cast<const xcb_property_notify_event_t*>(raw);
        if (n->state != XCB_PROPERTY_DELETE)
            break;
        for (Piecewise& t : piecewise_) {
            if (t.requestor == n->window && t.property == n->atom) {
                sendPiece(t);
                break;
            }
        }
        std::erase_if(piecewise_, [](const Piecewise& t) { return t.ended; });
        break;
    }
    case XCB_SELECTION_NOTIFY: {
        const auto* n = static_cast<const xcb_selection_notify_event_t*>(raw);
        if (n->requestor == window_ && n->selection == manager_ && n->target == saveTargets_)
            handedOver_ = true;
        break;
    }
    default:
        break; // errors of requests to requestors that went away, and the like
    }
}

void X11ClipboardOwner::answer(const void* raw) {
    const auto* r = static_cast<const xcb_selection_request_event_t*>(raw);
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = r->time;
    reply.requestor = r->requestor;
    reply.selection = r->selection;
    reply.target = r->target;
    reply.property = XCB_NONE;
    // An obsolete requestor names no property: the target is used as one.
    const XAtom property = r->property ? r->property : r->target;
    // A request from before the clipboard was ours is refused, as ICCCM says.
    const bool ours = picture_ && r->selection == clipboard_ && r->owner == window_ &&
                      (r->time == XCB_CURRENT_TIME || notBefore(r->time, since_));
    if (ours) {
        const bool given = r->target == multiple_
                               ? r->property && convertMultiple(r->requestor, property)
                               : convert(r->requestor, r->target, property);
        if (given)
            reply.property = property;
    }
    xcb_send_event(connection_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&reply));
    flush();
}

bool X11ClipboardOwner::convert(XWindowId requestor, XAtom target, XAtom property) {
    if (target == targets_) {
        const XAtom atoms[] = {targets_, timestamp_, multiple_, png_, bmp_};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM,
                            32, std::size(atoms), atoms);
        return true;
    }
    if (target == timestamp_) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, integer_, 32,
                            1, &since_);
        return true;
    }
    if (target != png_ && target != bmp_)
        return false;
    QByteArray bytes =
        picture_->bytes(target == png_ ? QStringLiteral("image/png") : QStringLiteral("image/bmp"));
    if (bytes.isEmpty())
        return false;
    if (std::size_t(bytes.size()) <= pieceBytes_) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                            std::uint32_t(bytes.size()), bytes.constData());
        return true;
    }
    // INCR: the size first; each piece once the requestor has deleted the property, an empty
    // one at the end.
    std::erase_if(piecewise_, [&](const Piecewise& t) {
        return t.requestor == requestor && t.property == property;
    });
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &events);
    const std::uint32_t size = std::uint32_t(std::min<qsizetype>(bytes.size(), UINT32_MAX));
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1,
                        &size);
    piecewise_.push_back({requestor, property, target, std::move(bytes), 0, false, steadyMs()});
    stallCheck_->start();
    return true;
}

bool X11ClipboardOwner::convertMultiple(XWindowId requestor, XAtom property) {
    Freed<xcb_get_property_reply_t> pairs{xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr)};
    if (!pairs || pairs->format != 32)
        return false;
    const int count = xcb_get_property_value_length(pairs.p) / 4;
    auto* atoms = static_cast<XAtom*>(xcb_get_property_value(pairs.p));
    std::vector<XAtom> answered(atoms, atoms + count);
    for (int i = 0; i + 1 < count; i += 2) {
        // A pair that cannot be given has its property replaced by None.
        if (answered[i] == multiple_ || !answered[i + 1] ||
            !convert(requestor, answered[i], answered[i + 1]))
            answered[i + 1] = XCB_NONE;
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atomPair_, 32,
                        std::uint32_t(answered.size()), answered.data());
    return true;
}

void X11ClipboardOwner::sendPiece(Piecewise& t) {
    const std::size_t left = std::size_t(t.bytes.size()) - t.sent;
    const std::size_t size = std::min(left, pieceBytes_);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8,
                        std::uint32_t(size), t.bytes.constData() + t.sent);
    t.sent += size;
    t.ended = size == 0;
    t.lastMs = steadyMs();
    flush();
}

void X11ClipboardOwner::dropStalled() {
    const std::int64_t now = steadyMs();
    std::erase_if(piecewise_, [&](const Piecewise& t) { return now - t.lastMs > kStallMs; });
    if (piecewise_.empty())
        stallCheck_->stop();
}

void X11ClipboardOwner::handOver() {
    if (!owns())
        return;
    Freed<xcb_get_selection_owner_reply_t> manager{xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, manager_), nullptr)};
    if (!manager || !manager->owner)
        return;
    // The manager is asked to keep both types; it asks for them as any requestor does, so
    // requests are answered here until it says it is done, or the time is up.
    const XAtom keep[] = {png_, bmp_};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, handOverProperty_,
                        XCB_ATOM_ATOM, 32, std::size(keep), keep);
    xcb_convert_selection(connection_, window_, manager_, saveTargets_, handOverProperty_, since_);
    flush();
    const std::int64_t deadline = steadyMs() + kHandOverMs;
    while (!handedOver_ && !xcb_connection_has_error(connection_)) {
        const std::int64_t left = deadline - steadyMs();
        if (left <= 0)
            break;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        if (::poll(&fd, 1, int(left)) < 0 && errno != EINTR)
            break;
        readEvents();
    }
}

} // namespace velamo
