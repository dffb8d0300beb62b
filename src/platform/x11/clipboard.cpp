#include "platform/x11/clipboard.h"
#include "platform/x11/xcb_helpers.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace velamo {
namespace {

Q_LOGGING_CATEGORY(lcClipboard, "velamo.clipboard", QtWarningMsg)

// Two per transfer in flight (TARGETS, then the picture; and the guessed format), and a
// few more so that late pieces of a dropped transfer never land in a new one's.
constexpr int kProperties = 2 * (int(FetchQueue<int>::kMaxFetching) + 4);
// Target names kept: a flood of new names per change is not kept for ever.
constexpr std::size_t kMaxAtomNames = 4096;

} // namespace

std::unique_ptr<X11Clipboard> X11Clipboard::connectToDisplay(const char* display,
                                                             TransferLimits limits) {
    int screen = 0;
    xcb_connection_t* connection = connectToXcb(display, &screen);
    if (!connection)
        return nullptr;
    std::unique_ptr<X11Clipboard> clipboard(new X11Clipboard(connection, limits));
    if (!clipboard->setUp(screen))
        return nullptr;
    return clipboard;
}

X11Clipboard::X11Clipboard(xcb_connection_t* connection, TransferLimits limits)
    : connection_(connection), limits_(limits),
      queue_(limits, {[this](ClipboardHolding h) { deliverHolding(std::move(h)); },
                      [this] { emit readFailed(); }, [this] { return bytesWaiting(); }}) {}

X11Clipboard::~X11Clipboard() {
    delete notifier_;
    if (window_)
        xcb_destroy_window(connection_, window_);
    for (std::uint32_t w : requestors_)
        xcb_destroy_window(connection_, w);
    xcb_disconnect(connection_);
}

XAtom X11Clipboard::intern(const char* name) {
    return internAtom(connection_, name);
}

std::uint32_t X11Clipboard::createWindow(std::uint32_t root) {
    const std::uint32_t window = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    return window;
}

std::uint32_t X11Clipboard::requestorOf(XAtom property) const {
    for (std::size_t i = 0; i < properties_.size(); ++i) {
        if (properties_[i] == property)
            return requestors_[i];
    }
    return window_;
}

bool X11Clipboard::isRequestor(std::uint32_t window) const {
    return std::find(requestors_.begin(), requestors_.end(), window) != requestors_.end();
}

bool X11Clipboard::setUp(int screenNumber) {
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    xfixesEvent_ = xfixes->first_event;
    Freed<xcb_xfixes_query_version_reply_t> version{xcb_xfixes_query_version_reply(
        connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr)};
    if (!version)
        return false;

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    window_ = createWindow(it.data->root);
    // Named, so that a look at the display shows who watches the clipboard.
    static const char kName[] = "Velamo clipboard watcher";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof kName - 1, kName);

    clipboardAtom_ = intern("CLIPBOARD");
    managerAtom_ = intern("CLIPBOARD_MANAGER");
    windowManagerAtom_ = intern(("WM_S" + QByteArray::number(screenNumber)).constData());
    idMask_ = xcb_get_setup(connection_)->resource_id_mask;
    atoms_.targets = intern("TARGETS");
    atoms_.incr = intern("INCR");
    atoms_.atom = XCB_ATOM_ATOM;
    atoms_.guess = intern("image/png");
    for (int i = 0; i < kProperties; ++i) {
        properties_.push_back(intern(("VELAMO_CLIPBOARD_" + QByteArray::number(i)).constData()));
        requestors_.push_back(createWindow(it.data->root));
    }
    if (!clipboardAtom_ || !atoms_.targets || !atoms_.incr)
        return false;

    xcb_xfixes_select_selection_input(connection_, window_, clipboardAtom_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // What the clipboard holds already is fetched like a new holding.
    Freed<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboardAtom_), nullptr)};
    xcb_flush(connection_);
    if (xcb_connection_has_error(connection_))
        return false;

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &X11Clipboard::readEvents);
    if (owner && owner->owner)
        noticeOwner(owner->owner, 0, XCB_CURRENT_TIME, 0);
    // Replies waited for above may have brought events along: read them from the loop.
    QMetaObject::invokeMethod(this, &X11Clipboard::readEvents, Qt::QueuedConnection);
    return true;
}

FetchQueue<X11Clipboard::Flight>::Start
X11Clipboard::fetchOf(Ownership holding, XTime time, QString takeover, bool retakenByCompositor) {
    return [=, this] {
        auto flight = std::make_unique<Flight>(
            Flight{SelectionTransfer(static_cast<SelectionLink&>(*this), atoms_, limits_),
                   holding,
                   takeover,
                   retakenByCompositor,
                   &lastFormats_,
                   {}});
        const bool mayBeTakeover = !takeover.isEmpty() || retakenByCompositor;
        flight->transfer.setChooser([this, mayBeTakeover](const QStringList& formats) {
            const QStringList wanted = chooser() ? chooser()(formats) : QStringList();
            return mayBeTakeover ? capturedFirst(wanted, capturedFormat()) : wanted;
        });
        flight->transfer.setTextChooser([this](const QStringList& formats) {
            return textChooser() ? textChooser()(formats) : QString();
        });
        const XAtom property = properties_[nextProperty_++ % properties_.size()];
        const XAtom guessProperty = properties_[nextProperty_++ % properties_.size()];
        flight->transfer.begin(holding, property, time, nowMs(), guessProperty);
        return flight;
    };
}

void X11Clipboard::readCurrent() {
    if (latest_.owner == 0) {
        // Nothing is held: the capture finds nothing, as on any empty clipboard.
        ClipboardHolding nothing;
        nothing.asked = true;
        deliverHolding(std::move(nothing));
        return;
    }
    // Being fetched, or waiting for room: it comes as a change, once.
    queue_.readLatest(fetchOf(latest_, XCB_CURRENT_TIME));
}

void X11Clipboard::roomMade() {
    queue_.settle();
}

RequestSequence X11Clipboard::convert(XAtom target, XAtom property, XTime time) {
    const xcb_void_cookie_t cookie = xcb_convert_selection(connection_, requestorOf(property),
                                                           clipboardAtom_, target, property, time);
    xcb_flush(connection_);
    return cookie.sequence;
}

PropertyValue X11Clipboard::take(XAtom property) {
    PropertyValue value;
    // A single request for any length: a value too large for one reply comes in INCR pieces.
    Freed<xcb_get_property_reply_t> reply{
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 1, requestorOf(property), property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                               nullptr)};
    if (!reply || reply->type == XCB_NONE)
        return value;
    value.present = true;
    value.type = reply->type;
    value.format = reply->format;
    const int length = xcb_get_property_value_length(reply.p);
    value.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.p)), length);
    return value;
}

void X11Clipboard::discard(XAtom property) {
    xcb_delete_property(connection_, requestorOf(property), property);
    xcb_flush(connection_);
}

std::vector<QString> X11Clipboard::names(const std::vector<XAtom>& atoms) {
    // Asked all at once, not one round trip after another; known names are kept, a
    // bounded number of them.
    if (atomNames_.size() + atoms.size() > kMaxAtomNames)
        atomNames_.clear();
    std::vector<xcb_get_atom_name_cookie_t> cookies(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (!atomNames_.count(atoms[i]))
            cookies[i] = xcb_get_atom_name(connection_, atoms[i]);
    }
    std::vector<QString> result(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        auto known = atomNames_.find(atoms[i]);
        if (known != atomNames_.end()) {
            result[i] = known->second;
            continue;
        }
        Freed<xcb_get_atom_name_reply_t> reply{
            xcb_get_atom_name_reply(connection_, cookies[i], nullptr)};
        if (!reply)
            continue;
        result[i] = QString::fromLatin1(xcb_get_atom_name_name(reply.p),
                                        xcb_get_atom_name_name_length(reply.p));
        atomNames_.emplace(atoms[i], result[i]);
    }
    return result;
}

void X11Clipboard::readEvents() {
    if (reading_)
        return;
    reading_ = true;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handleEvent(event);
        std::free(event);
    }
    if (xcb_connection_has_error(connection_)) {
        // The display is gone: nothing more will come.
        notifier_->setEnabled(false);
        queue_.stop();
    }
    queue_.settle();
    reading_ = false;
}

void X11Clipboard::handleEvent(const void* raw) {
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    const std::uint8_t type = event->response_type & 0x7f;
    const auto forEachTransfer = [&](const auto& action) {
        queue_.forEach([&](Flight& f) { action(f.transfer); });
    };
    if (type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* n = static_cast<const xcb_xfixes_selection_notify_event_t*>(raw);
        if (n->selection != clipboardAtom_)
            return;
        if (n->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER)
            noticeOwner(n->owner, n->selection_timestamp, n->timestamp, event->full_sequence);
        else
            ownerGone(n->owner, n->timestamp);
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto* n = static_cast<const xcb_selection_notify_event_t*>(raw);
        if (!isRequestor(n->requestor) || n->selection != clipboardAtom_)
            return;
        forEachTransfer([&](SelectionTransfer& t) {
            t.selectionNotify(n->target, n->property, n->time, nowMs());
        });
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* n = static_cast<const xcb_property_notify_event_t*>(raw);
        if (!isRequestor(n->window) || n->state != XCB_PROPERTY_NEW_VALUE)
            return;
        forEachTransfer([&](SelectionTransfer& t) { t.propertyNewValue(n->atom, nowMs()); });
    }
}

void X11Clipboard::noticeOwner(XWindowId owner, XTime since, XTime eventTime,
                               RequestSequence lastDealt) {
    const Ownership holding{owner, since};
    qCDebug(lcClipboard) << "notice" << owner << since << "at" << nowMs();
    const QString takeover = owner ? takeoverBy(owner, eventTime) : QString();
    // Under Xwayland the compositor's own window owns the clipboard for every Wayland
    // program; when such a program goes away the compositor (Mutter) takes it again with
    // what it kept, which X shows as nothing but a new holding of the same window.
    const XWindowId compositor = owner ? selectionOwner(windowManagerAtom_) : 0;
    const bool retaken = compositor && latest_.owner && sameClient(compositor, owner) &&
                         sameClient(latest_.owner, owner);
    gone_.reset();
    // Every notice is a holding of its own, also one that names the same window and time
    // as the last: a window may take the clipboard twice within a millisecond. But a fetch
    // that gives way to such a notice before the owner could have heard from it is no
    // skip: Mutter announces many copies twice, and the second notice's fetch reads what
    // the first would have. (An owner that took it again on hearing us may have changed
    // its content: that stays a skip.)
    const bool repeat = owner && holding == latest_;
    latest_ = holding;
    // Requests go to whoever owns the clipboard when the server deals with them. A request
    // dealt with before this change reached the older owner, which goes on answering with
    // its content, unless it is the same window: that one may answer with what it holds
    // now, which belongs to the new holding.
    queue_.forEach([&](Flight& f) {
        if (repeat && f.holding == holding && f.running() && !f.transfer.askedBy(lastDealt)) {
            // Read by the later notice's fetch alone: once, and whole.
            f.repeated = true;
            f.transfer.abandon();
            return;
        }
        f.transfer.replacedAfter(lastDealt, f.holding.owner == owner, nowMs());
    });
    // Nothing to fetch when the clipboard was cleared, or holds our own copy.
    const bool fetched = owner && owner != ownWindow_;
    queue_.announce(fetched ? fetchOf(holding, eventTime, takeover, retaken) : nullptr, repeat);
}

XWindowId X11Clipboard::selectionOwner(XAtom selection) const {
    if (!selection)
        return 0;
    Freed<xcb_get_selection_owner_reply_t> reply{xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection), nullptr)};
    return reply ? reply->owner : 0;
}

QString X11Clipboard::takeoverBy(XWindowId owner, XTime eventTime) const {
    // The owner of CLIPBOARD_MANAGER keeps the content of programs that quit: it takes the
    // clipboard over in the SAVE_TARGETS hand-over, while the program still runs, or once
    // it went away. Taking it from itself again is a copy of its own (its history).
    const XWindowId manager = selectionOwner(managerAtom_);
    if (manager && sameClient(manager, owner) &&
        !(latest_.owner && sameClient(latest_.owner, owner)))
        return QStringLiteral("the clipboard manager took it over");
    // A manager that is none by the protocol takes the content as its owner goes.
    // Unsigned: the server's clock wraps.
    if (gone_ && XTime(eventTime - gone_->second) <= XTime(kTakeoverMs) &&
        !sameClient(gone_->first, owner))
        return QStringLiteral("its owner had just gone away");
    return {};
}

void X11Clipboard::ownerGone(XWindowId owner, XTime eventTime) {
    queue_.forEach([&](Flight& f) { f.transfer.ownerGone(owner); });
    if (owner == 0 || owner == latest_.owner) {
        // Its content went with it: the paste button then finds the clipboard empty.
        if (latest_.owner)
            gone_.emplace(latest_.owner, eventTime);
        latest_ = Ownership{};
        queue_.forgetLatest();
    }
}

FetchEnd X11Clipboard::Flight::end() {
    using State = SelectionTransfer::State;
    if (transfer.state() == State::Failed)
        return {FetchEnd::Kind::Failed, {}, transfer.failure()};
    if (transfer.state() != State::Done && repeated)
        return {FetchEnd::Kind::Repeated, {}, {}};
    if (transfer.state() != State::Done)
        return {FetchEnd::Kind::Skipped,
                {},
                gaveWay.isEmpty() ? QStringLiteral("replaced before its content was asked for")
                                  : gaveWay};
    ClipboardHolding got = std::move(transfer.content());
    got.takeover = takeover;
    const bool fewerFormats =
        got.formats.size() < lastFormats->size() &&
        std::all_of(got.formats.begin(), got.formats.end(),
                    [&](const QString& f) { return lastFormats->contains(f); });
    if (got.takeover.isEmpty() && retakenByCompositor && fewerFormats)
        got.takeover =
            QStringLiteral("the compositor kept what a program that went away had copied");
    *lastFormats = got.formats;
    qCDebug(lcClipboard) << "done" << holding.owner;
    return {FetchEnd::Kind::Fetched, std::move(got), {}};
}

} // namespace velamo
