#include "platform/wayland/data_control.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

namespace velamo {
namespace {

// The two protocols number their requests alike, so one set of calls serves both.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE ==
              ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_DESTROY == ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_DESTROY == ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_OFFER_V1_RECEIVE == ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE);
static_assert(EXT_DATA_CONTROL_OFFER_V1_DESTROY == ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE ==
              ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_OFFER == ZWLR_DATA_CONTROL_SOURCE_V1_OFFER);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_DESTROY == ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION ==
              ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION);

// Event handlers in the order both protocols send their events.
struct DeviceListener {
    // libwayland uses the event's number as an index into this struct, so the fields must keep
    // this order with nothing in between.
    void (*dataOffer)(void*, wl_proxy*, wl_proxy*);
    void (*selection)(void*, wl_proxy*, wl_proxy*);
    void (*finished)(void*, wl_proxy*);
    void (*primarySelection)(void*, wl_proxy*, wl_proxy*);
};
struct OfferListener {
    void (*offer)(void*, wl_proxy*, const char*);
};

struct Interfaces {
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
};

Interfaces interfacesOf(DataControlProtocol protocol) {
    if (protocol == DataControlProtocol::Ext)
        return {&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
                &ext_data_control_source_v1_interface};
    return {&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
            &zwlr_data_control_source_v1_interface};
}

// Sends the destroy request and frees the proxy in one call. Null is accepted, so a connection
// that was only partly set up can be torn down the same way.
void destroyProxy(wl_proxy* proxy, uint32_t opcode) {
    if (proxy)
        wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy),
                               WL_MARSHAL_FLAG_DESTROY);
}

} // namespace

DataOffer::~DataOffer() {
    destroyProxy(proxy_, EXT_DATA_CONTROL_OFFER_V1_DESTROY);
    // Sends the destroy request now instead of leaving it buffered until the next flush.
    wl_display_flush(display_);
}

int DataOffer::receive(const QString& mimeType) {
    // Only our end is non-blocking: the source gets the very write end we make, flags and
    // all, and one that writes once (Qt 5) would stop where the pipe fills.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const int flags = ::fcntl(ends[0], F_GETFL);
    if (flags < 0 || ::fcntl(ends[0], F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    const QByteArray name = mimeType.toUtf8();
    wl_proxy_marshal_flags(proxy_, EXT_DATA_CONTROL_OFFER_V1_RECEIVE, nullptr,
                           wl_proxy_get_version(proxy_), 0, name.constData(), ends[1]);
    // The request carries a copy of the write end: ours goes, so that the source closing
    // its copy ends the read.
    wl_display_flush(display_);
    ::close(ends[1]);
    return ends[0];
}

std::unique_ptr<DataControl> DataControl::connectToDisplay(const char* display) {
    wl_display* connection = wl_display_connect(display);
    if (!connection)
        return nullptr;
    // From here control owns the connection: if setUp fails, its destructor disconnects.
    std::unique_ptr<DataControl> control(new DataControl(connection));
    if (!control->setUp())
        return nullptr;
    return control;
}

DataControl::DataControl(wl_display* display) : display_(display) {}

// The order matters: the notifier goes before its socket is closed, offers and proxies before the
// display they belong to.
DataControl::~DataControl() {
    delete notifier_;
    introduced_.clear();
    selection_.reset();
    destroyProxy(device_, EXT_DATA_CONTROL_DEVICE_V1_DESTROY);
    destroyProxy(manager_, EXT_DATA_CONTROL_MANAGER_V1_DESTROY);
    if (seat_)
        wl_proxy_destroy(seat_);
    if (registry_)
        wl_proxy_destroy(registry_);
    wl_display_disconnect(display_);
}

void DataControl::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version) {
    auto* self = static_cast<DataControl*>(data);
    auto bind = [&](const wl_interface* of, uint32_t v) {
        return static_cast<wl_proxy*>(wl_registry_bind(registry, name, of, v));
    };
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        // The first seat: the one the user's copies go to.
        if (!self->seat_)
            self->seat_ = bind(&wl_seat_interface, 1);
    } else if (std::strcmp(interface, ext_data_control_manager_v1_interface.name) == 0) {
        // Ext wins whatever the order of announcement. If Wlr came first, its manager is destroyed
        // here and replaced below; if Ext came first, a later Wlr is ignored.
        if (self->manager_ && self->protocol_ == DataControlProtocol::Wlr)
            destroyProxy(self->manager_, ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
        if (!self->manager_ || self->protocol_ == DataControlProtocol::Wlr) {
            self->protocol_ = DataControlProtocol::Ext;
            self->managerVersion_ = 1;
            self->manager_ = bind(&ext_data_control_manager_v1_interface, 1);
        }
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        if (!self->manager_) {
            self->protocol_ = DataControlProtocol::Wlr;
            // Binding above the announced version is a protocol error, and above 2 is not
            // supported here: 1 stays 1, 3 becomes 2.
            self->managerVersion_ = std::min<uint32_t>(version, 2);
            self->manager_ = bind(&zwlr_data_control_manager_v1_interface, self->managerVersion_);
        }
    }
}

bool DataControl::setUp() {
    static const wl_registry_listener registryListener{&DataControl::global,
                                                       &DataControl::globalRemove};
    registry_ = reinterpret_cast<wl_proxy*>(wl_display_get_registry(display_));
    wl_registry_add_listener(reinterpret_cast<wl_registry*>(registry_), &registryListener, this);
    // The roundtrip waits until the globals announced so far have gone through global, so a
    // missing manager or seat is known here.
    if (wl_display_roundtrip(display_) < 0 || !manager_ || !seat_)
        return false;

    const Interfaces of = interfacesOf(protocol_);
    // The null argument holds the place of the new object's id, which libwayland fills in.
    device_ = wl_proxy_marshal_flags(manager_, EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                     of.device, managerVersion_, 0, nullptr, seat_);
    static const DeviceListener deviceListener{&DataControl::dataOffer, &DataControl::selection,
                                               &DataControl::finished,
                                               &DataControl::primarySelection};
    // The listener must be in place before the next dispatch, or the first selection would be
    // lost.
    wl_proxy_add_listener(
        device_, reinterpret_cast<void (**)(void)>(const_cast<DeviceListener*>(&deviceListener)),
        this);
    // The selection already there is announced right after the device is made.
    if (wl_display_roundtrip(display_) < 0)
        return false;

    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &DataControl::readEvents);
    return true;
}

int DataControl::fd() const {
    return wl_display_get_fd(display_);
}

// A display error is fatal and stays set, so this never turns false again.
bool DataControl::broken() const {
    return wl_display_get_error(display_) != 0;
}

void DataControl::readEvents() {
    // Reads only what has arrived: the socket said so, or a waiting caller polled it.
    while (wl_display_prepare_read(display_) != 0)
        wl_display_dispatch_pending(display_);
    // Reading only queues the events; the handlers run in the dispatch that follows. The loop
    // above had to empty the queue first, because prepare_read refuses while events are pending.
    if (wl_display_read_events(display_) == 0)
        wl_display_dispatch_pending(display_);
    // Sends what the handlers requested, such as the destruction of old offers.
    wl_display_flush(display_);
    // A closed socket stays readable, so an enabled notifier would fire without end. The selection
    // becomes null here without a call to onSelection.
    if (broken() && notifier_) {
        // The compositor is gone: nothing more will come.
        notifier_->setEnabled(false);
        introduced_.clear();
        selection_.reset();
    }
}

void DataControl::dataOffer(void* data, wl_proxy*, wl_proxy* offer) {
    auto* self = static_cast<DataControl*>(data);
    // The listener gets the object's raw address. Moving the unique_ptr into introduced_ leaves
    // that address unchanged, so the format events that follow still find it.
    std::unique_ptr<DataOffer> made(new DataOffer(offer, self->display_));
    static const OfferListener listener{&DataControl::offerFormat};
    wl_proxy_add_listener(offer,
                          reinterpret_cast<void (**)(void)>(const_cast<OfferListener*>(&listener)),
                          made.get());
    self->introduced_.push_back(std::move(made));
}

void DataControl::offerFormat(void* data, wl_proxy*, const char* mimeType) {
    static_cast<DataOffer*>(data)->formats_.push_back(QString::fromUtf8(mimeType));
}

void DataControl::announce(wl_proxy* offer) {
    std::shared_ptr<DataOffer> named;
    for (auto& made : introduced_) {
        if (made->proxy_ == offer)
            named = std::move(made);
    }
    // Offers come right before the event that names them: any other is left over.
    introduced_.clear();
    selection_ = named;
    // Our own source's selection comes before its cancel, on this one connection.
    if (named && ownsSelection && ownsSelection())
        return;
    if (onSelection)
        onSelection(std::move(named));
}

wl_proxy* DataControl::setOwnSelection(const QStringList& types, const SourceEvents* events,
                                       void* data) {
    if (!device_ || broken())
        return nullptr;
    wl_proxy* source =
        wl_proxy_marshal_flags(manager_, EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
                               interfacesOf(protocol_).source, managerVersion_, 0, nullptr);
    if (!source)
        return nullptr;
    wl_proxy_add_listener(
        source, reinterpret_cast<void (**)(void)>(const_cast<SourceEvents*>(events)), data);
    for (const QString& type : types)
        wl_proxy_marshal_flags(source, EXT_DATA_CONTROL_SOURCE_V1_OFFER, nullptr,
                               wl_proxy_get_version(source), 0, type.toUtf8().constData());
    wl_proxy_marshal_flags(device_, EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr,
                           wl_proxy_get_version(device_), 0, source);
    wl_display_flush(display_);
    return source;
}

void DataControl::destroySource(wl_proxy* source) {
    destroyProxy(source, EXT_DATA_CONTROL_SOURCE_V1_DESTROY);
    wl_display_flush(display_);
}

void DataControl::selection(void* data, wl_proxy*, wl_proxy* offer) {
    static_cast<DataControl*>(data)->announce(offer);
}

void DataControl::primarySelection(void* data, wl_proxy*, wl_proxy* offer) {
    // The middle-click selection is not the clipboard.
    auto& introduced = static_cast<DataControl*>(data)->introduced_;
    // Destroys just the named offer; others keep waiting for their own event. A null offer matches
    // none.
    std::erase_if(introduced, [&](const auto& made) { return made->proxy_ == offer; });
}

void DataControl::finished(void* data, wl_proxy*) {
    auto* self = static_cast<DataControl*>(data);
    destroyProxy(self->device_, EXT_DATA_CONTROL_DEVICE_V1_DESTROY);
    // Null keeps the destructor from destroying the device a second time.
    self->device_ = nullptr;
    self->introduced_.clear();
    self->selection_.reset();
}

} // namespace velamo
