#pragma once
// Velamo's own copy on the clipboard: one picture, offered as PNG and as BMP, each encoded
// the first time a program asks for it. The clipboard watch never takes such a copy for a
// new capture.
#include "raster/bitmap.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velamo {

// One offered picture, readable from several threads at once (the Wayland writers).
class OfferedPicture {
  public:
    // A device-format picture's BMP is at displayDepth, as Save As writes it.
    OfferedPicture(Bitmap picture, int displayDepth);
    // Waits for the PNG being made ahead.
    ~OfferedPicture();
    OfferedPicture(const OfferedPicture&) = delete;
    OfferedPicture& operator=(const OfferedPicture&) = delete;

    // Starts making the PNG beside the caller, so that the first paste finds it made: it
    // takes several times as long as handing the file over. A request meanwhile waits for
    // it instead of encoding again. Once at most.
    void encodeAhead();

    // The types it is offered under, best first.
    static const QStringList& formats();
    // The file of one of them, encoded once; empty for any other type, or when it cannot be
    // encoded (too large for the format).
    QByteArray bytes(const QString& mimeType) const;

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    QByteArray encode(bool png) const;

    const int width_;
    const int height_;
    const int displayDepth_;
    mutable std::mutex mutex_;
    // Let go once both files are made: the offer then holds only what it serves.
    mutable std::optional<Bitmap> picture_;
    mutable std::optional<QByteArray> png_;
    mutable std::optional<QByteArray> bmp_;
    std::thread ahead_;
};

class ClipboardOffer {
  public:
    virtual ~ClipboardOffer() = default;
    // Puts the picture on the clipboard, in place of whatever it holds.
    virtual void offer(std::shared_ptr<const OfferedPicture> picture) = 0;
    // Whether the clipboard still holds the last offer.
    virtual bool owns() const = 0;
    // At the end of the program: a held copy is handed to a clipboard manager where one
    // runs, waiting a bounded time for it to take it, so that the copy outlives Velamo.
    virtual void handOver() {}
};

} // namespace velamo
