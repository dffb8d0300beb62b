#pragma once
// Velamo's own copy on X11: a window of a connection of its own owns CLIPBOARD and answers
// TARGETS, TIMESTAMP, MULTIPLE and the picture's types, large files in INCR pieces. At the
// end it hands the copy to the clipboard manager (SAVE_TARGETS to CLIPBOARD_MANAGER).
#include "platform/clipboard_offer.h"
#include "platform/x11/selection_link.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
struct xcb_connection_t;

namespace velamo {

class X11ClipboardOwner : public QObject, public ClipboardOffer {
    Q_OBJECT
  public:
    // Null when there is no X display.
    static std::unique_ptr<X11ClipboardOwner> connectToDisplay(const char* display = nullptr);
    ~X11ClipboardOwner() override;

    void offer(std::shared_ptr<const OfferedPicture> picture) override;
    bool owns() const override { return picture_ != nullptr; }
    void handOver() override;

    // The window that owns the clipboard while an offer is held.
    XWindowId window() const { return window_; }

  private:
    // A file sent in INCR pieces, each when the requestor has deleted the last.
    struct Piecewise {
        XWindowId requestor;
        XAtom property;
        XAtom type;
        QByteArray bytes;
        std::size_t sent = 0;
        bool ended = false; // the closing empty piece was sent
        std::int64_t lastMs = 0;
    };

    explicit X11ClipboardOwner(xcb_connection_t* connection);
    bool setUp(int screenNumber);
    XAtom intern(const char* name);
    XTime serverTime();
    void readEvents();
    void handleEvent(const void* event);
    void answer(const void* request);
    // Puts the target's value in the property; false when it cannot be given.
    bool convert(XWindowId requestor, XAtom target, XAtom property);
    bool convertMultiple(XWindowId requestor, XAtom property);
    void sendPiece(Piecewise& transfer);
    void dropStalled();
    void flush();

    xcb_connection_t* connection_;
    XWindowId window_ = 0;
    XAtom clipboard_ = 0, manager_ = 0, targets_ = 0, timestamp_ = 0, multiple_ = 0,
          saveTargets_ = 0, incr_ = 0, atomPair_ = 0, integer_ = 0, png_ = 0, bmp_ = 0, stamp_ = 0,
          handOverProperty_ = 0;
    std::size_t pieceBytes_ = 0; // the largest value put in one request
    std::shared_ptr<const OfferedPicture> picture_;
    XTime since_ = 0; // when the clipboard became ours
    std::vector<Piecewise> piecewise_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* stallCheck_ = nullptr;
    bool handedOver_ = false; // the manager answered the hand-over
};

} // namespace velamo
