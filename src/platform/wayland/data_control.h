#pragma once
// The selection of a Wayland seat through a data-control protocol, on a connection of our
// own (Qt 6.4 does not hand out its display): ext-data-control-v1 where the compositor
// offers it, else wlr-data-control (version 2 at most). The two have the same shape; what
// is above this file does not know which one is bound.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;
struct wl_display;
struct wl_proxy;
struct wl_registry;

namespace velamo {

enum class DataControlProtocol { Ext, Wlr };

// One content of the selection as the compositor announced it: its formats, and its
// bytes on request. It stops being readable once a newer one is announced.
class DataOffer {
  public:
    ~DataOffer();
    DataOffer(const DataOffer&) = delete;
    DataOffer& operator=(const DataOffer&) = delete;

    const QStringList& formats() const { return formats_; }
    // Asks the source to write the format's bytes into a new pipe and gives its read end
    // (non-blocking, the caller closes it), or -1.
    int receive(const QString& mimeType);

  private:
    friend class DataControl;
    DataOffer(wl_proxy* proxy, wl_display* display) : proxy_(proxy), display_(display) {}

    wl_proxy* proxy_;
    wl_display* display_;
    QStringList formats_;
};

class DataControl : public QObject {
    Q_OBJECT
  public:
    // Null when the display cannot be reached or offers no data-control protocol or seat.
    // The selection already there has been announced when this returns.
    static std::unique_ptr<DataControl> connectToDisplay(const char* display = nullptr);
    ~DataControl() override;

    DataControlProtocol protocol() const { return protocol_; }

    // The selection now, null when empty; it stays readable until the next one comes.
    const std::shared_ptr<DataOffer>& selection() const { return selection_; }
    // Every new selection, null when it was cleared.
    std::function<void(std::shared_ptr<DataOffer>)> onSelection;

    // Velamo's own copy (data_source.h). The events of a source of ours, in both protocols'
    // order; the table must outlive the source.
    struct SourceEvents {
        void (*send)(void* data, wl_proxy* source, const char* mimeType, int32_t fd);
        void (*cancelled)(void* data, wl_proxy* source);
    };
    // A new source offering these types, made the selection at once; null when none can be.
    wl_proxy* setOwnSelection(const QStringList& types, const SourceEvents* events, void* data);
    void destroySource(wl_proxy* source);
    // While this answers yes, a new selection is our own source's: it is not announced.
    std::function<bool()> ownsSelection;

    // The connection's socket, and the reading of what arrived on it, for a caller that
    // waits on it itself; the event loop does this on its own otherwise.
    int fd() const;
    void readEvents();
    bool broken() const;

  private:
    explicit DataControl(wl_display* display);
    bool setUp();
    void announce(wl_proxy* offer);

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static void dataOffer(void* data, wl_proxy* device, wl_proxy* offer);
    static void selection(void* data, wl_proxy* device, wl_proxy* offer);
    static void primarySelection(void*, wl_proxy*, wl_proxy* offer);
    static void finished(void* data, wl_proxy* device);
    static void offerFormat(void* data, wl_proxy* offer, const char* mimeType);

    wl_display* display_;
    wl_proxy* registry_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* device_ = nullptr;
    DataControlProtocol protocol_ = DataControlProtocol::Wlr;
    uint32_t managerVersion_ = 0;
    // Announced offers not yet named by a selection event, newest last.
    std::vector<std::unique_ptr<DataOffer>> introduced_;
    std::shared_ptr<DataOffer> selection_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velamo
