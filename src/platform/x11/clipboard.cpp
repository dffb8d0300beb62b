#include "platform/x11/clipboard.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QtDebug>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace velamo {
namespace {

Q_LOGGING_CATEGORY(lcClipboard, "velamo.clipboard", QtWarningMsg)

constexpr int kProperties = 4;
constexpr int kTickMs = 200;
constexpr int kInitialWaitMs = 3000;
// Holdings and fetched contents kept waiting at most: a flood is not kept whole.
constexpr std::size_t kMaxQueued = 32;

template <class T> struct Freed {
    T* p;
    ~Freed() { std::free(p); }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

} // namespace

std::unique_ptr<X11Clipboard> X11Clipboard::connectToDisplay(const char* display,
                                                             TransferLimits limits) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display, &screen);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<X11Clipboard> clipboard(new X11Clipboard(connection, limits));
    if (!clipboard->setUp(screen))
        return nullptr;
    return clipboard;
}

X11Clipboard::X11Clipboard(xcb_connection_t* connection, TransferLimits limits)
    : connection_(connection), transfer_(*this, {}, limits) {
    clock_.start();
}

X11Clipboard::~X11Clipboard() {
    delete notifier_;
    if (window_)
        xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

XAtom X11Clipboard::intern(const char* name) {
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr)};
    return reply ? reply->atom : 0;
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
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, it.data->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // Named, so that a look at the display shows who watches the clipboard.
    static const char kName[] = "Velamo clipboard watcher";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof kName - 1, kName);

    clipboardAtom_ = intern("CLIPBOARD");
    atoms_.targets = intern("TARGETS");
    atoms_.incr = intern("INCR");
    atoms_.atom = XCB_ATOM_ATOM;
    for (int i = 0; i < kProperties; ++i)
        properties_.push_back(intern(QByteArray("VELAMO_CLIPBOARD_").append('0' + i).constData()));
    transfer_.setAtoms(atoms_);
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
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, [this] {
        transfer_.tick(nowMs());
        afterTransferEvent();
    });
    if (owner && owner->owner)
        noticeOwner(owner->owner, 0, XCB_CURRENT_TIME);
    // Replies waited for above may have brought events along: read them from the loop.
    QMetaObject::invokeMethod(this, &X11Clipboard::readEvents, Qt::QueuedConnection);
    return true;
}

void X11Clipboard::fetchInitialContent() {
    // The first capture runs as the program starts and reads what is there: wait for it,
    // a while. An owner slower than that is reported as a change once it has sent all.
    startNext();
    QElapsedTimer waited;
    waited.start();
    const int fd = xcb_get_file_descriptor(connection_);
    while (transfer_.running() && waited.elapsed() < kInitialWaitMs &&
           !xcb_connection_has_error(connection_)) {
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, 50);
        readEvents();
        transfer_.tick(nowMs());
        afterTransferEvent();
    }
    if (!ready_.empty()) {
        current_ = std::move(ready_.back());
        ready_.clear();
    }
}

void X11Clipboard::setFetchChooser(FetchChooser chooser) {
    transfer_.setChooser(std::move(chooser));
    // Told before the first capture: what the clipboard holds already is read for it now.
    if (!initialFetched_) {
        initialFetched_ = true;
        fetchInitialContent();
    }
}

QByteArray X11Clipboard::data(const QString& mimeType) const {
    return mimeType == current_.fetchedFormat ? current_.bytes : QByteArray();
}

void X11Clipboard::closeNow() {
    // A holding fetched while capture had the clipboard open comes next, after the code
    // that closed has finished.
    if (!ready_.empty())
        QMetaObject::invokeMethod(this, &X11Clipboard::deliverReady, Qt::QueuedConnection);
}

void X11Clipboard::convert(XAtom target, XAtom property, XTime time) {
    xcb_convert_selection(connection_, window_, clipboardAtom_, target, property, time);
    xcb_flush(connection_);
}

PropertyValue X11Clipboard::take(XAtom property) {
    PropertyValue value;
    // A single request for any length: a value too large for one reply comes in INCR pieces.
    Freed<xcb_get_property_reply_t> reply{
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 1, window_, property,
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
    xcb_delete_property(connection_, window_, property);
    xcb_flush(connection_);
}

std::vector<QString> X11Clipboard::names(const std::vector<XAtom>& atoms) {
    // Asked all at once, not one round trip after another; known names are kept.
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
        tick_.stop();
    }
    startNext();
    reading_ = false;
}

void X11Clipboard::handleEvent(const void* raw) {
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* n = static_cast<const xcb_xfixes_selection_notify_event_t*>(raw);
        if (n->selection != clipboardAtom_)
            return;
        if (n->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER) {
            noticeOwner(n->owner, n->selection_timestamp, n->timestamp);
        } else {
            transfer_.ownerGone(n->owner);
            std::erase_if(pending_, [&](const auto& p) {
                return n->owner == 0 || p.first.owner == n->owner;
            });
            afterTransferEvent();
        }
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto* n = static_cast<const xcb_selection_notify_event_t*>(raw);
        if (n->requestor != window_ || n->selection != clipboardAtom_)
            return;
        transfer_.selectionNotify(n->target, n->property, n->time, nowMs());
        afterTransferEvent();
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* n = static_cast<const xcb_property_notify_event_t*>(raw);
        if (n->window != window_ || n->state != XCB_PROPERTY_NEW_VALUE)
            return;
        transfer_.propertyNewValue(n->atom, nowMs());
        afterTransferEvent();
    }
}

void X11Clipboard::noticeOwner(XWindowId owner, XTime since, XTime eventTime) {
    if (owner == 0) {
        // The owner left and its content with it: nothing to fetch, and an unfinished
        // transfer from it will not finish.
        pending_.clear();
        transfer_.abandon();
        tick_.stop();
        // The paste button then finds the clipboard empty, as it is.
        if (openCount() == 0)
            current_ = ClipboardSnapshot{};
        return;
    }
    const Ownership holding{owner, since};
    qCDebug(lcClipboard) << "notice" << owner << since << "at" << nowMs() << "state"
                         << int(transfer_.state());
    if (started_ && *started_ == holding)
        return;
    for (const auto& p : pending_) {
        if (p.first == holding)
            return;
    }
    // Requests go to whoever owns the clipboard now. Another window answers with its own
    // content: what was asked of the older one, and its older holdings, are lost. The same
    // window still gets them (and may answer by their time).
    const XWindowId latest =
        !pending_.empty() ? pending_.back().first.owner : (started_ ? started_->owner : 0);
    if (owner != latest) {
        transfer_.abandon();
        pending_.clear();
    }
    pending_.emplace_back(holding, eventTime);
    if (pending_.size() > kMaxQueued)
        pending_.pop_front();
}

void X11Clipboard::startNext() {
    if (transfer_.running() || pending_.empty())
        return;
    const auto [holding, time] = pending_.front();
    pending_.pop_front();
    started_ = holding;
    const XAtom property = properties_[nextProperty_++ % properties_.size()];
    transfer_.begin(holding, property, time, nowMs());
    tick_.start();
}

void X11Clipboard::afterTransferEvent() {
    using State = SelectionTransfer::State;
    if (transfer_.running())
        return;
    tick_.stop();
    if (transfer_.state() == State::Failed) {
        qWarning("Velamo: clipboard content not read: %s", qPrintable(transfer_.failure()));
    } else if (transfer_.state() == State::Done) {
        qCDebug(lcClipboard) << "done" << transfer_.ownership().owner << "at" << nowMs();
        const ClipboardSnapshot& fetched = transfer_.snapshot();
        const ClipboardSnapshot& last = ready_.empty() ? current_ : ready_.back();
        // An owner that answers with what it holds now, not with what it held at the time
        // asked, gives one content under two holdings: it is captured once.
        if (fetched.ownership.owner == last.ownership.owner && fetched.bytes == last.bytes &&
            fetched.formats == last.formats) {
            qCDebug(lcClipboard) << "same content again" << fetched.ownership.since;
        } else {
            ready_.push_back(fetched);
            if (ready_.size() > kMaxQueued)
                ready_.pop_front();
            QMetaObject::invokeMethod(this, &X11Clipboard::deliverReady, Qt::QueuedConnection);
        }
    }
    // Handed over: a later event must not hand it over again.
    transfer_.reset();
    startNext();
}

void X11Clipboard::deliverReady() {
    // Capture reads a content that does not change under it: a newer one waits until the
    // clipboard is closed.
    if (ready_.empty() || openCount() > 0)
        return;
    current_ = std::move(ready_.front());
    ready_.pop_front();
    if (!ready_.empty())
        QMetaObject::invokeMethod(this, &X11Clipboard::deliverReady, Qt::QueuedConnection);
    qCDebug(lcClipboard) << "capture" << current_.ownership.owner << "at" << nowMs();
    reportChange();
    qCDebug(lcClipboard) << "captured at" << nowMs();
}

} // namespace velamo
