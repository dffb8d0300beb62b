#pragma once
// src/raster is the picture engine: bitmaps, pixel formats, palettes, canvas, decoding and
// the writers. It stands on the toolkit's image classes and nothing of the desktop.
//
// The picture engine's bitmap: a value type with its own pixel memory in one of the pixel
// formats, rows top first, each row padded to 4 bytes (the BMP row layout, so that writers
// and row routines work on whole rows).
#include "raster/colour.h"
#include "raster/pixel_format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace velamo {

namespace detail {
// Pixel memory: uninitialised when made (it is always written in full at once, so zeroing
// it would cost a pass over the whole picture) and resizable in place, so that a format
// conversion can work inside it. A large block is mapped on its own (in huge pages where
// the system allows), so that it goes back to the system the moment it is freed instead of
// staying in the heap, and is faulted in a few large pages at a time.
class PixelMemory {
  public:
    PixelMemory() = default;
    explicit PixelMemory(std::size_t size); // throws std::bad_alloc
    PixelMemory(const PixelMemory& other);
    PixelMemory& operator=(const PixelMemory& other);
    PixelMemory(PixelMemory&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          mapped_(std::exchange(other.mapped_, false)) {}
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    ~PixelMemory();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Keeps the leading bytes; throws std::bad_alloc and keeps everything when it fails.
    // Shrinking keeps the block (giving pages back would cost more than a conversion).
    void resize(std::size_t size);
    void clear();

    // Blocks from this size on are mapped on their own.
    static constexpr std::size_t kMapThreshold = std::size_t(1) << 20;

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};
} // namespace detail

class Bitmap {
  public:
    // Empty: 0x0, no pixels, device format.
    Bitmap() = default;
    // A w x h device-format bitmap, all white.
    Bitmap(int width, int height);

    // Assign: an independent copy (size, format, palette, pixels). The change handler is
    // not copied: it belongs to the object it was set on, which is told of the assign.
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }

    // Old pixels stay at the top-left, new ones are white. Giving a size to a bitmap
    // that had none makes it device format; an emptied one keeps its format. Negative
    // sizes count as 0. A size past kMaxBytes, or memory running out, raises an Error and
    // leaves the bitmap as it was.
    void setWidth(int width);
    void setHeight(int height);
    void setSize(int width, int height);

    PixelFormat pixelFormat() const { return format_; }
    // Converts the pixels to the nearest colours of the new format, size unchanged (the
    // current format changes nothing). Raises an Error like the size changes.
    void setPixelFormat(PixelFormat format);

    // Palette of a 1, 4 or 8-bit bitmap (2, 16 or 256 entries); empty for the others.
    const std::vector<Colour>& palette() const { return palette_; }

    // Raw rows in the bitmap's own format, top row = 0. Writes act at once and signal
    // no change.
    std::size_t stride() const { return stride_; }
    std::uint8_t* scanLine(int y) { return pixels_.data() + std::size_t(y) * stride_; }
    const std::uint8_t* scanLine(int y) const { return pixels_.data() + std::size_t(y) * stride_; }

    // Colour at (x, y); kInvalidColour outside the bitmap.
    Colour pixel(int x, int y) const;
    // Writes a colour (palette-relative or not) at (x, y); nothing outside the bitmap.
    void setPixel(int x, int y, Colour colour);

    // Called after every change the bitmap signals: size, format, assign, drawing.
    void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }
    void changed() const {
        if (onChange_)
            onChange_();
    }

    // A w x h device-format bitmap whose pixels hold no defined value yet: for decoders and
    // copies, which write every pixel before anything reads one (or throw the bitmap away).
    // Raises an Error like setSize. spareBytes more are kept past the last row, room for
    // a decoder to work in until it calls dropSpareBytes().
    static Bitmap unwritten(int width, int height, std::size_t spareBytes = 0);
    void dropSpareBytes() { pixels_.resize(stride_ * std::size_t(height_)); }

    // Bytes of pixel memory held (for memory accounting).
    std::size_t byteSize() const { return pixels_.size(); }

    // The largest pixel memory a bitmap takes; bigger sizes or formats raise an Error.
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 31;

  private:
    using PixelBuffer = detail::PixelMemory;
    static PixelBuffer allocate(std::size_t stride, int height);
    void convertPixels(PixelFormat format);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Device;
    std::size_t stride_ = 0;
    std::vector<Colour> palette_;
    PixelBuffer pixels_;
    std::function<void()> onChange_;
};

} // namespace velamo
