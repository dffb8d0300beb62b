#include "raster/bitmap.h"

#include "raster/error.h"
#include "raster/palettes.h"
#include "raster/pixel_convert.h"
#include "raster/pixel_pages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velamo {

namespace {

// A row of the format holding width white pixels (the nearest entry to white in palette
// formats), padding zeroed.
std::vector<std::uint8_t> whiteRow(PixelFormat format, int width, std::size_t stride) {
    std::vector<std::uint8_t> row(stride, 0);
    const std::vector<Bgrx> white(std::size_t(width), toBgrx(rgb(255, 255, 255)));
    RowCodec(format).encode(white.data(), width, row.data(), 0);
    return row;
}

// Copies the first count pixels of a row; in 1 and 4-bit rows the rest of the last byte
// keeps what dst held.
void copyLeadingPixels(std::uint8_t* dst, const std::uint8_t* src, int count, int bits) {
    const std::size_t wholeBytes = std::size_t(count) * std::size_t(bits) / 8;
    std::memcpy(dst, src, wholeBytes);
    const int restBits = int((std::size_t(count) * std::size_t(bits)) % 8);
    if (restBits) {
        // Three 4-bit pixels are 12 bits: one whole byte, then restBits 4 and mask 0xF0. The
        // fourth pixel, in the low half of the next byte, so stays white when setSize lays old
        // pixels over a white row.
        const unsigned mask = (0xFFu << (8 - restBits)) & 0xFFu;
        dst[wholeBytes] = std::uint8_t((src[wholeBytes] & mask) | (dst[wholeBytes] & ~mask));
    }
}

} // namespace

namespace detail {

namespace {

void release(std::uint8_t* data, std::size_t capacity, bool mapped) {
    if (!data)
        return;
    if (mapped)
        freePixelBlock(data, capacity);
    else
        std::free(data);
}

} // namespace

PixelMemory::PixelMemory(std::size_t size) {
    if (size == 0)
        return;
    std::size_t capacity = size;
    if (size >= kMapThreshold) {
        // The block of a picture freed before, its pages already there, when one fits.
        data_ = takeSparePixelBlock(size, capacity);
        if (!data_)
            data_ = mapPixelBlock(size);
        mapped_ = data_ != nullptr;
    } else {
        data_ = static_cast<std::uint8_t*>(std::malloc(size));
    }
    if (!data_)
        throw std::bad_alloc();
    size_ = size;
    capacity_ = capacity;
}

// Takes only other's bytes in use, so the spare capacity of a shrunken block is not copied.
PixelMemory::PixelMemory(const PixelMemory& other) : PixelMemory(other.size_) {
    if (size_)
        std::memcpy(data_, other.data_, size_);
}

PixelMemory& PixelMemory::operator=(const PixelMemory& other) {
    if (this == &other)
        return *this;
    if (other.size_ == 0) {
        // A mapped block is reused only if less than 1 MiB of it would lie idle: an 8 MiB block is
        // replaced for 3 MiB of pixels but kept for 7.5 MiB. A heap block is itself smaller than
        // the threshold, so its slack needs no test.
        clear();
    } else if (other.size_ <= capacity_ && (!mapped_ || capacity_ - other.size_ < kMapThreshold)) {
        // The block in hand is big enough (and not much too big): no new pages to fault in.
        std::memcpy(data_, other.data_, other.size_);
        size_ = other.size_;
    } else {
        *this = PixelMemory(other);
    }
    return *this;
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
    // Without this test a self-move would free the block and then take the dangling pointer back.
    if (this != &other) {
        release(data_, capacity_, mapped_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

PixelMemory::~PixelMemory() {
    release(data_, capacity_, mapped_);
}

// A block too small grows in one of three ways: a mapped one is remapped, a heap one that reaches
// kMapThreshold moves into a new mapped block, and a smaller one goes through realloc. Growth may
// change data_, so pointers into the pixels must be fetched again afterwards. Size 0 gives the
// block back.
void PixelMemory::resize(std::size_t size) {
    if (size == 0) {
        clear();
        return;
    }
    if (size <= capacity_) {
        size_ = size;
        return;
    }
    if (mapped_) {
        std::uint8_t* grown = remapPixelBlock(data_, capacity_, size);
        if (!grown)
            throw std::bad_alloc();
        data_ = grown;
        size_ = capacity_ = size;
        return;
    }
    if (size >= kMapThreshold) {
        PixelMemory bigger(size);
        std::memcpy(bigger.data_, data_, size_);
        *this = std::move(bigger);
        return;
    }
    // realloc treats the null data_ of an empty object as a new allocation. On failure the old
    // block stays valid, so data_ is replaced only after the check.
    void* grown = std::realloc(data_, size);
    if (!grown)
        throw std::bad_alloc();
    data_ = static_cast<std::uint8_t*>(grown);
    size_ = capacity_ = size;
}

void PixelMemory::clear() {
    release(data_, capacity_, mapped_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    mapped_ = false;
}

} // namespace detail

namespace {

void checkSize(std::size_t stride, int height) {
    // Dividing avoids an overflow in stride * height. At height 20000 the longest stride allowed
    // is 2^31 / 20000 = 107374 bytes, so 30000 pixels of 4 bytes (120000) are refused.
    if (height > 0 && stride > Bitmap::kMaxBytes / std::size_t(height))
        throw Error(QStringLiteral("Resim çok büyük (%1 MB'tan fazla piksel).")
                        .arg(Bitmap::kMaxBytes >> 20));
}

Error outOfMemory() {
    return Error(QStringLiteral("Resim için yeterli bellek yok."));
}

} // namespace

Bitmap::PixelBuffer Bitmap::allocate(std::size_t stride, int height) {
    if (stride == 0 || height <= 0)
        return {};
    checkSize(stride, height);
    try {
        return PixelBuffer(stride * std::size_t(height));
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
}

Bitmap::Bitmap(int width, int height) {
    setSize(width, height);
}

Bitmap Bitmap::unwritten(int width, int height, std::size_t spareBytes) {
    Bitmap bitmap;
    width = std::max(width, 0);
    height = std::max(height, 0);
    bitmap.stride_ = rowStride(PixelFormat::Device, width);
    if (bitmap.stride_ > 0 && height > 0) {
        checkSize(bitmap.stride_, height);
        // In one block, so that a block kept from an earlier picture can serve it whole.
        try {
            bitmap.pixels_ = PixelBuffer(bitmap.stride_ * std::size_t(height) + spareBytes);
        } catch (const std::bad_alloc&) {
            throw outOfMemory();
        }
    }
    bitmap.width_ = width;
    bitmap.height_ = height;
    return bitmap;
}

Bitmap::Bitmap(const Bitmap& other)
    : width_(other.width_), height_(other.height_), format_(other.format_), stride_(other.stride_),
      palette_(other.palette_) {
    // Sized from the stride and height, so spare bytes past other's last row are left out; the
    // copy below goes by the new block's size for the same reason.
    pixels_ = allocate(stride_, other.pixels_.empty() ? 0 : height_);
    if (!pixels_.empty())
        std::memcpy(pixels_.data(), other.pixels_.data(), pixels_.size());
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        // The palette is copied before anything changes: should that fail, the bitmap is
        // untouched. Once the pixels are in, the remaining steps cannot throw.
        std::vector<Colour> palette = other.palette_;
        try {
            pixels_ = other.pixels_; // strong: reuses the block or replaces it whole
        } catch (const std::bad_alloc&) {
            throw outOfMemory();
        }
        palette_ = std::move(palette);
        width_ = other.width_;
        height_ = other.height_;
        format_ = other.format_;
        stride_ = other.stride_;
    }
    changed();
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      format_(other.format_), stride_(std::exchange(other.stride_, 0)),
      palette_(std::move(other.palette_)), pixels_(std::move(other.pixels_)) {
    other.pixels_.clear();
    // The emptied bitmap keeps its format, so it gets that format's standard palette back in place
    // of the one moved out.
    other.palette_ = standardPalette(other.format_);
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        format_ = other.format_;
        stride_ = std::exchange(other.stride_, 0);
        palette_ = std::move(other.palette_);
        pixels_ = std::move(other.pixels_);
        other.pixels_.clear();
        other.palette_ = standardPalette(other.format_);
    }
    changed();
    return *this;
}

void Bitmap::setWidth(int width) {
    setSize(width, height_);
}
void Bitmap::setHeight(int height) {
    setSize(width_, height);
}

void Bitmap::setSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    const std::size_t stride = rowStride(format_, width);
    PixelBuffer pixels = allocate(stride, width > 0 ? height : 0);
    if (!pixels.empty()) {
        // Each new row starts as a copy of this one and gets the old pixels on top. Going from
        // 100x50 to 120x40 at 24 bits, 40 rows keep their first 300 bytes and bytes 300 to 359
        // stay white.
        const std::vector<std::uint8_t> white = whiteRow(format_, width, stride);
        // A bitmap of width 0 can still have a height, so the old height alone does not prove
        // there are rows to read.
        const bool hadPixels = !pixels_.empty();
        const int keepRows = hadPixels ? std::min(height, height_) : 0;
        const int keepColumns = std::min(width, width_);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = pixels.data() + std::size_t(y) * stride;
            std::memcpy(row, white.data(), stride);
            if (y < keepRows)
                copyLeadingPixels(row, scanLine(y), keepColumns, bitsPerPixel(format_));
        }
    }
    // The fields change only now, because scanLine(y) above needs the old block together with the
    // old stride_.
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    stride_ = stride;
    changed();
}

void Bitmap::setPixelFormat(PixelFormat format) {
    if (format == format_)
        return;
    // These two formats share one row layout, so switching between them only changes the label.
    const bool sameLayout = (format == PixelFormat::Device || format == PixelFormat::Bits32) &&
                            (format_ == PixelFormat::Device || format_ == PixelFormat::Bits32);
    // Must run before format_ and stride_ are set: convertPixels reads the old layout from them,
    // and if it throws they still describe the pixels.
    if (!sameLayout && !pixels_.empty())
        convertPixels(format);
    format_ = format;
    palette_ = standardPalette(format);
    stride_ = rowStride(format, width_);
    changed();
}

// Converts inside the pixel memory: row by row through a BGRX row, top down when rows get
// narrower (a new row never reaches an old row not yet read), bottom up when they widen.
void Bitmap::convertPixels(PixelFormat format) {
    const std::size_t oldStride = stride_;
    const std::size_t stride = rowStride(format, width_);
    // Widening can pass the limit: 65536 x 65536 takes 512 MiB at 1 bit but 16 GiB at 32 bits.
    checkSize(stride, height_);
    const RowCodec from(format_);
    RowCodec to(format);
    std::vector<Bgrx> row(static_cast<std::size_t>(width_));
    const auto isBgrx = [](PixelFormat f) {
        return f == PixelFormat::Device || f == PixelFormat::Bits32;
    };
    const bool fromBgrx = isBgrx(format_), toBgrx = isBgrx(format);
    const auto convertRow = [&](int y) {
        const std::uint8_t* in = pixels_.data() + std::size_t(y) * oldStride;
        std::uint8_t* out = pixels_.data() + std::size_t(y) * stride;
        // Where the new row does not overlap the old one (every row but the first few), BGRX
        // rows need no copy: encode straight from the old row, or decode straight into the
        // new one.
        const bool apart = out + stride <= in || in + oldStride <= out;
        if (apart && toBgrx) {
            from.decode(in, 0, width_, reinterpret_cast<Bgrx*>(out));
            return;
        }
        const Bgrx* pixels = row.data();
        if (apart && fromBgrx)
            pixels = reinterpret_cast<const Bgrx*>(in);
        else
            from.decode(in, 0, width_, row.data());
        // Zero the padding and the unused bits of a last, partly used byte.
        std::memset(out + stride - 4, 0, 4);
        // Encoding comes after the clearing, which would otherwise wipe the last pixels, and the
        // clearing comes after the decoding, since an overlapping out still holds source bytes.
        to.encode(pixels, width_, out, 0);
    };
    try {
        if (stride <= oldStride) {
            for (int y = 0; y < height_; ++y)
                convertRow(y);
            pixels_.resize(stride * std::size_t(height_));
        } else {
            // The room must exist before the last row is written at its new place. If this throws,
            // no row has been converted yet. The block may move, which is why convertRow asks for
            // pixels_.data() on each call.
            pixels_.resize(stride * std::size_t(height_));
            for (int y = height_ - 1; y >= 0; --y)
                convertRow(y);
        }
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
}

Colour Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return kInvalidColour;
    return readPixel(format_, palette_, scanLine(y), x);
}

void Bitmap::setPixel(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return;
    // Does not call changed(), unlike the size and format setters.
    writePixel(format_, scanLine(y), x, colour);
}

} // namespace velamo
