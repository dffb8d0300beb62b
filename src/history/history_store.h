#pragma once
// The history entries: a label and a copy of the picture each. A copy is kept run-length
// coded in bands of rows, and a band equal to the same band of the previous entry is shared
// with it, so a pen stroke costs only the bands it touched. Restoring gives back the exact
// pixels, format and palette.
#include "raster/bitmap.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velamo {

// One bitmap, coded losslessly.
class CompressedBitmap {
  public:
    // Codes bitmap; bands equal to those of `previous` (when it has the same size, format
    // and palette) are shared instead of stored again.
    explicit CompressedBitmap(const Bitmap& bitmap, const CompressedBitmap* previous = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat pixelFormat() const { return format_; }
    const std::vector<Colour>& palette() const { return palette_; }

    // A bitmap of the same size, format, palette and pixels.
    Bitmap decompress() const;

    // Draws the pixels onto target with the top-left corner at 0,0, clipped to the target,
    // converted to the target's format (nearest colours) when it differs. Signals the change.
    void drawOnto(Bitmap& target) const;

    // Whether bitmap has exactly this size, format, palette and pixels.
    bool holds(const Bitmap& bitmap) const;

    // Bytes of coded data, bands shared with other entries included.
    std::size_t codedBytes() const;

    using Band = std::shared_ptr<const std::vector<std::uint8_t>>;
    const std::vector<Band>& bands() const { return bands_; }

  private:
    bool sameLayout(const CompressedBitmap& other) const;
    // Decodes the rows of band b into rows starting at `rows` with the given stride.
    void decodeBand(std::size_t b, std::uint8_t* rows, std::size_t stride) const;

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Device;
    std::vector<Colour> palette_;
    int unit_ = 4;             // bytes a run repeats: one pixel, or one byte below 8 bits
    std::size_t rowBytes_ = 0; // bytes of pixel data in a row, padding excluded
    std::vector<Band> bands_;
};

class HistoryStore {
  public:
    struct Entry {
        QString label;
        std::shared_ptr<const CompressedBitmap> bitmap;
    };

    // Appends a copy of bitmap under label; an empty bitmap records nothing (false).
    bool add(const QString& label, const Bitmap& bitmap);
    // A command's entry: the copy is taken before the command runs (null for an empty
    // bitmap) and appended once it has run, and only when the bitmap is then no longer
    // what it holds. A command that fails never gets to append it.
    std::shared_ptr<const CompressedBitmap> take(const Bitmap& bitmap) const;
    bool addTaken(const QString& label, std::shared_ptr<const CompressedBitmap> taken,
                  const Bitmap& now);
    // Removes the entries from the last down to index 1; entry 0 stays.
    void cutBack();
    void clear();

    // Told after every change of the entries (an entry appended, entries removed), so that
    // whoever lists them follows.
    void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    const Entry& at(int index) const { return entries_.at(std::size_t(index)); }

    // Bytes held for all entries, each shared band counted once.
    std::size_t bytesHeld() const;

  private:
    void notify() const {
        if (onChange_)
            onChange_();
    }

    std::vector<Entry> entries_;
    std::function<void()> onChange_;
};

} // namespace velamo
