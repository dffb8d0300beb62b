#pragma once
// The clipboard backend for X11, on a connection of its own: XFixes tells who took the
// CLIPBOARD and when, and each holding's content is fetched as soon as it is announced,
// without ever waiting on its owner, several at once. Every holding whose content could be
// fetched is handed to the capture once, in holding order, whatever its bytes.
#include "platform/clipboard.h"
#include "platform/fetch_queue.h"
#include "platform/x11/selection_transfer.h"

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

    // Holdings skipped so far: replaced before their fetch could start, or while no more
    // could be held.
    int skipped() const { return queue_.skipped(); }

    // The holding being fetched is reported when it is complete; else it is fetched anew.
    void readCurrent() override;

    bool fetches() const override { return true; }

    // Holdings of this window are Velamo's own copies: never fetched, never a change.
    void ignoreOwner(XWindowId window) { ownWindow_ = window; }

  protected:
    void roomMade() override;

  private:
    // One holding's transfer, with what its owner's arrival told.
    struct Flight {
        SelectionTransfer transfer;
        Ownership holding;
        QString takeover; // see ClipboardHolding::takeover
        // The compositor's bridge took the clipboard from itself: a takeover when it then
        // offers only some of the formats of the holding before.
        bool retakenByCompositor = false;
        QStringList* lastFormats; // of the holding handed over last
        QString gaveWay;          // why it was stopped, when the queue stopped it
        // The same holding was announced again: given up, it is no skip.
        bool repeated = false;

        bool running() const { return transfer.running(); }
        std::int64_t bytesHeld() const { return transfer.bytesHeld(); }
        void tick(std::int64_t nowMs) { transfer.tick(nowMs); }
        void giveWay(const QString& why) {
            transfer.abandon();
            gaveWay = why;
        }
        FetchEnd end();
    };

    X11Clipboard(xcb_connection_t* connection, TransferLimits limits);
    bool setUp(int screenNumber);

    // SelectionLink
    RequestSequence convert(XAtom target, XAtom property, XTime time) override;
    PropertyValue take(XAtom property) override;
    void discard(XAtom property) override;
    std::vector<QString> names(const std::vector<XAtom>& atoms) override;

    XAtom intern(const char* name);
    std::uint32_t createWindow(std::uint32_t root);
    std::uint32_t requestorOf(XAtom property) const;
    bool isRequestor(std::uint32_t window) const;
    void readEvents();
    void handleEvent(const void* event);
    void noticeOwner(XWindowId owner, XTime since, XTime eventTime, RequestSequence lastDealt);
    void ownerGone(XWindowId owner, XTime eventTime);
    // Why a new owner's holding may be a takeover of the last one's content; empty for a
    // copy of its own.
    QString takeoverBy(XWindowId owner, XTime eventTime) const;
    XWindowId selectionOwner(XAtom selection) const;
    bool sameClient(XWindowId a, XWindowId b) const { return (a & ~idMask_) == (b & ~idMask_); }
    // Starts the fetch of a holding as asked for at time.
    FetchQueue<Flight>::Start fetchOf(Ownership holding, XTime time, QString takeover = {},
                                      bool retakenByCompositor = false);
    std::int64_t nowMs() const { return queue_.nowMs(); }

    xcb_connection_t* connection_;
    std::uint32_t window_ = 0;
    std::uint8_t xfixesEvent_ = 0;
    XAtom clipboardAtom_ = 0;
    XAtom managerAtom_ = 0;         // CLIPBOARD_MANAGER
    XAtom windowManagerAtom_ = 0;   // WM_S<screen>: the compositor under Xwayland
    std::uint32_t idMask_ = 0;      // the client part of a resource id is what this leaves
    std::vector<XAtom> properties_; // a fresh one per transfer: late pieces of a dropped
                                    // transfer land elsewhere
    // The window each property is asked into, one per property: some owners (xclip) send
    // their next piece on any deletion at the requestor, so two transfers, or TARGETS
    // and a picture, never share one.
    std::vector<std::uint32_t> requestors_;
    std::size_t nextProperty_ = 0;
    TransferAtoms atoms_;
    TransferLimits limits_;
    std::unordered_map<XAtom, QString> atomNames_;

    Ownership latest_; // the newest holding announced
    FetchQueue<Flight> queue_;
    // The last holding whose owner went away with it, and when by the server's clock: a
    // holding right after it may be a clipboard manager keeping its content.
    std::optional<std::pair<XWindowId, XTime>> gone_;
    QStringList lastFormats_;

    QSocketNotifier* notifier_ = nullptr;
    bool reading_ = false;
    XWindowId ownWindow_ = 0;
};

} // namespace velamo
