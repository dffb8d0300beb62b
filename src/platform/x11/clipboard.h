#pragma once
// The clipboard backend for X11, on a connection of its own: XFixes tells who took the
// CLIPBOARD and when, and the content is fetched without ever waiting on its owner, so the
// event loop runs on while a slow owner sends. A change is reported only once its bytes
// are here; capture then reads them from memory. One holding of the selection is reported
// once, however many notices name it, and a holding that comes while a capture runs is
// reported after it.
#include "platform/clipboard.h"
#include "platform/x11/selection_transfer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

class QSocketNotifier;
struct xcb_connection_t;

namespace velamo {

class X11Clipboard : public Clipboard, private SelectionLink {
    Q_OBJECT
  public:
    // Null when there is no X display or it lacks XFixes.
    static std::unique_ptr<X11Clipboard> connectToDisplay(const char* display = nullptr,
                                                          TransferLimits limits = {});
    ~X11Clipboard() override;

    QStringList formats() const override { return current_.formats; }
    QByteArray data(const QString& mimeType) const override;
    // The first call also fetches what the clipboard holds already, waiting up to a few
    // seconds, so that the capture at start-up reads it.
    void setFetchChooser(FetchChooser chooser) override;

  protected:
    bool openNow() override { return true; }
    void closeNow() override;

  private:
    X11Clipboard(xcb_connection_t* connection, TransferLimits limits);
    bool setUp(int screenNumber);
    void fetchInitialContent();

    // SelectionLink
    void convert(XAtom target, XAtom property, XTime time) override;
    PropertyValue take(XAtom property) override;
    void discard(XAtom property) override;
    std::vector<QString> names(const std::vector<XAtom>& atoms) override;

    XAtom intern(const char* name);
    void readEvents();
    void handleEvent(const void* event);
    void noticeOwner(XWindowId owner, XTime since, XTime eventTime);
    void startNext();
    void afterTransferEvent();
    void deliverReady();
    std::int64_t nowMs() const { return clock_.elapsed(); }

    xcb_connection_t* connection_;
    std::uint32_t window_ = 0;
    std::uint8_t xfixesEvent_ = 0;
    XAtom clipboardAtom_ = 0;
    std::vector<XAtom> properties_; // a fresh one per transfer: late pieces of a dropped
                                    // transfer land elsewhere
    std::size_t nextProperty_ = 0;
    TransferAtoms atoms_;
    SelectionTransfer transfer_;
    std::unordered_map<XAtom, QString> atomNames_;

    // Holdings not fetched yet, oldest first, with the time to ask for them at. Only the
    // newest owner window's: an older window no longer gets the requests.
    std::deque<std::pair<Ownership, XTime>> pending_;
    std::optional<Ownership> started_;    // the holding last fetched (or being fetched)
    std::deque<ClipboardSnapshot> ready_; // fetched, waiting for capture, oldest first
    ClipboardSnapshot current_;           // what capture reads

    QSocketNotifier* notifier_ = nullptr;
    QTimer tick_;
    QElapsedTimer clock_;
    bool reading_ = false;
    bool initialFetched_ = false;
};

} // namespace velamo
