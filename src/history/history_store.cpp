#include "history/history_store.h"

#include "raster/error.h"
#include "raster/palettes.h"
#include "raster/pixel_convert.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace velamo {

namespace {

// Rows per band: small enough that a pen stroke dirties few bands, large enough that the
// band pointers cost nothing next to the data.
constexpr int kBandRows = 16;

// Row coding: a row opens with 0 (same as the row above in the band) or 1, followed by
// tokens until the row is full. A token is a varint (count << 1 | isRun) and then one unit
// (a run) or count units (literal). Screen pictures are mostly long runs of one colour.
constexpr std::uint8_t kRowRepeat = 0;
constexpr std::uint8_t kRowTokens = 1;
// Shorter repeats stay in a literal: with one-byte units, a run of two costs a header and a unit,
// as much as the two units themselves.
constexpr int kMinRun = 3;

// Reads one unit as a number so that units can be compared. The result is only tested for
// equality, so the byte order does not matter.
template <int U> inline std::uint32_t load(const std::uint8_t* p) {
    if constexpr (U == 1) {
        return p[0];
    } else if constexpr (U == 2) {
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
    } else if constexpr (U == 3) {
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    } else {
        std::uint32_t v;
        // Copied because p need not be aligned for a 32-bit read.
        std::memcpy(&v, p, 4);
        return v;
    }
}

// Writes seven bits per byte, lowest first, with the high bit set while more follow. A literal of
// 150 units has the token 300, written as AC 02 in hexadecimal.
inline std::uint8_t* putVarint(std::uint8_t* out, std::uint32_t v) {
    while (v >= 0x80) {
        *out++ = std::uint8_t(v | 0x80);
        v >>= 7;
    }
    *out++ = std::uint8_t(v);
    return out;
}

inline std::uint32_t getVarint(const std::uint8_t*& in, const std::uint8_t* end) {
    std::uint32_t v = 0;
    // Five bytes are enough for 32 bits. A longer number, or data that ends inside one, leaves the
    // loop and throws.
    for (int shift = 0; shift < 35 && in < end; shift += 7) {
        const std::uint8_t byte = *in++;
        v |= std::uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return v;
    }
    throw Error(QStringLiteral("Geçmiş kaydı bozuk."));
}

// Codes the n units of one row; out must have room for maxCodedRow() bytes.
template <int U> std::uint8_t* encodeTokens(const std::uint8_t* row, int n, std::uint8_t* out) {
    // Units before x are already coded.
    int x = 0;
    while (x < n) {
        const std::uint32_t v = load<U>(row + std::size_t(x) * U);
        int e = x + 1;
        while (e < n && load<U>(row + std::size_t(e) * U) == v)
            ++e;
        if (e - x >= kMinRun) {
            // In AAAAAB with one-byte units, the five A become the token 11 and one A; B follows
            // as the token 2 and B, four bytes in all.
            out = putVarint(out, (std::uint32_t(e - x) << 1) | 1u);
            std::memcpy(out, row + std::size_t(x) * U, U);
            out += U;
            x = e;
            continue;
        }
        // A literal up to the next run of kMinRun, skipping shorter runs whole.
        int l = e;
        // In ABBCCC the pair BB is taken into the literal, giving token 6 with ABB, then token 7
        // with C. The inner loop stops at kMinRun, as the outer loop measures the run's full
        // length later.
        while (l < n) {
            const std::uint32_t a = load<U>(row + std::size_t(l) * U);
            int m = l + 1;
            while (m < n && m - l < kMinRun && load<U>(row + std::size_t(m) * U) == a)
                ++m;
            if (m - l >= kMinRun)
                break;
            l = m;
        }
        out = putVarint(out, std::uint32_t(l - x) << 1);
        const std::size_t bytes = std::size_t(l - x) * U;
        std::memcpy(out, row + std::size_t(x) * U, bytes);
        out += bytes;
        x = l;
    }
    return out;
}

// Fills exactly n units of row and returns the position behind the row's last token, where the
// next row's opening byte lies. Each length is checked before anything is copied.
template <int U>
const std::uint8_t* decodeTokens(const std::uint8_t* in, const std::uint8_t* end, int n,
                                 std::uint8_t* row) {
    int x = 0;
    while (x < n) {
        const std::uint32_t token = getVarint(in, end);
        const std::uint32_t count = token >> 1;
        // A count of zero would never advance x, and one above the units left would write past the
        // row.
        if (count == 0 || count > std::uint32_t(n - x))
            throw Error(QStringLiteral("Geçmiş kaydı bozuk."));
        std::uint8_t* dst = row + std::size_t(x) * U;
        if (token & 1u) {
            if (end - in < U)
                throw Error(QStringLiteral("Geçmiş kaydı bozuk."));
            if constexpr (U == 1) {
                std::memset(dst, in[0], count);
            } else {
                for (std::uint32_t i = 0; i < count; ++i, dst += U)
                    std::memcpy(dst, in, U);
            }
            in += U;
        } else {
            const std::size_t bytes = std::size_t(count) * U;
            if (std::size_t(end - in) < bytes)
                throw Error(QStringLiteral("Geçmiş kaydı bozuk."));
            std::memcpy(dst, in, bytes);
            in += bytes;
        }
        x += int(count);
    }
    return in;
}

// Picks the template for a unit size known only at run time. The coder and decoder must choose
// alike, or the counts would mean different lengths.
std::uint8_t* encodeRow(int unit, const std::uint8_t* row, int n, std::uint8_t* out) {
    switch (unit) {
    case 1:
        return encodeTokens<1>(row, n, out);
    case 2:
        return encodeTokens<2>(row, n, out);
    case 3:
        return encodeTokens<3>(row, n, out);
    default:
        return encodeTokens<4>(row, n, out);
    }
}

const std::uint8_t* decodeRow(int unit, const std::uint8_t* in, const std::uint8_t* end, int n,
                              std::uint8_t* row) {
    switch (unit) {
    case 1:
        return decodeTokens<1>(in, end, n, row);
    case 2:
        return decodeTokens<2>(in, end, n, row);
    case 3:
        return decodeTokens<3>(in, end, n, row);
    default:
        return decodeTokens<4>(in, end, n, row);
    }
}

// Pixels below 8 bits are coded byte by byte, the others pixel by pixel.
int unitOf(PixelFormat format) {
    const int bits = bitsPerPixel(format);
    // 4 bits give a unit of 1 byte, 24 bits a unit of 3.
    return bits < 8 ? 1 : bits / 8;
}

} // namespace

// unit_ is computed from format_, so format_ has to be declared before it in the class. previous
// may be null and is used only during construction.
CompressedBitmap::CompressedBitmap(const Bitmap& bitmap, const CompressedBitmap* previous)
    : width_(bitmap.width()), height_(bitmap.height()), format_(bitmap.pixelFormat()),
      palette_(bitmap.palette()), unit_(unitOf(format_)) {
    if (bitmap.isEmpty()) {
        // Both sizes become zero, which makes decompress and drawOnto return early.
        width_ = height_ = 0;
        return;
    }
    // Rounded up to whole bytes: 10 pixels of 1 bit take 2 bytes. Padding at the end of a bitmap
    // row is not included, so it is neither compared nor stored.
    rowBytes_ = (std::size_t(width_) * std::size_t(bitsPerPixel(format_)) + 7) / 8;
    const int units = int(rowBytes_ / std::size_t(unit_));
    // Worst case of a row: its opening byte, every byte literal, and at most one token
    // header (5 bytes) for every two units.
    const std::size_t maxCodedRow = 1 + rowBytes_ + 5 * (std::size_t(units) / 2 + 2);
    // One buffer, large enough for the worst band, serves all bands in turn.
    std::vector<std::uint8_t> scratch(maxCodedRow * kBandRows);

    // With another size, format or palette, bands of the same index are not compared at all.
    const bool share = previous && sameLayout(*previous);
    // Rounded up: 40 rows make 3 bands, the last with 8 rows.
    const std::size_t bandCount = std::size_t((height_ + kBandRows - 1) / kBandRows);
    bands_.reserve(bandCount);
    for (std::size_t b = 0; b < bandCount; ++b) {
        const int y0 = int(b) * kBandRows;
        const int y1 = std::min(height_, y0 + kBandRows);
        std::uint8_t* out = scratch.data();
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = bitmap.scanLine(y);
            // The first row of a band is always coded in full, so a band can be decoded without
            // the one before it.
            if (y > y0 && std::memcmp(row, bitmap.scanLine(y - 1), rowBytes_) == 0) {
                *out++ = kRowRepeat;
                continue;
            }
            *out++ = kRowTokens;
            out = encodeRow(unit_, row, units, out);
        }
        const std::size_t size = std::size_t(out - scratch.data());
        if (share) {
            const Band& old = previous->bands_[b];
            // The coded bytes can stand for the pixels here, because equal rows always code to
            // equal bytes.
            if (old->size() == size && std::memcmp(old->data(), scratch.data(), size) == 0) {
                // Only the pointer is copied; the band lives as long as some entry still holds it.
                bands_.push_back(old);
                continue;
            }
        }
        bands_.push_back(std::make_shared<const std::vector<std::uint8_t>>(
            scratch.begin(), scratch.begin() + std::ptrdiff_t(size)));
    }
}

bool CompressedBitmap::holds(const Bitmap& bitmap) const {
    // Coded against this copy, an unchanged bitmap shares every band with it.
    const CompressedBitmap coded(bitmap, this);
    if (!sameLayout(coded) || coded.bands_.size() != bands_.size())
        return false;
    for (std::size_t b = 0; b < bands_.size(); ++b)
        if (coded.bands_[b] != bands_[b])
            return false;
    return true;
}

bool CompressedBitmap::sameLayout(const CompressedBitmap& other) const {
    return width_ == other.width_ && height_ == other.height_ && format_ == other.format_ &&
           palette_ == other.palette_;
}

// Writes all rows of band b, stride bytes apart. The caller needs room for the whole band, even if
// it wants only some of the rows.
void CompressedBitmap::decodeBand(std::size_t b, std::uint8_t* rows, std::size_t stride) const {
    const std::vector<std::uint8_t>& band = *bands_[b];
    const std::uint8_t* in = band.data();
    const std::uint8_t* end = in + band.size();
    const int y0 = int(b) * kBandRows;
    const int y1 = std::min(height_, y0 + kBandRows);
    const int units = int(rowBytes_ / std::size_t(unit_));
    for (int y = y0; y < y1; ++y, rows += stride) {
        if (in >= end)
            throw Error(QStringLiteral("Geçmiş kaydı bozuk."));
        const std::uint8_t op = *in++;
        // A repeat is accepted only after the band's first row, since the row above it would lie
        // outside the band.
        if (op == kRowRepeat && y > y0)
            std::memcpy(rows, rows - stride, rowBytes_);
        else if (op == kRowTokens)
            in = decodeRow(unit_, in, end, units, rows);
        else
            throw Error(QStringLiteral("Geçmiş kaydı bozuk."));
    }
}

Bitmap CompressedBitmap::decompress() const {
    Bitmap bitmap;
    if (width_ <= 0 || height_ <= 0)
        return bitmap;
    bitmap.setSize(width_, height_);
    // The format is set before drawing, so drawOnto can take its direct path if the palettes match
    // too.
    if (bitmap.pixelFormat() != format_)
        bitmap.setPixelFormat(format_);
    drawOnto(bitmap);
    return bitmap;
}

// Covers the overlap of both sizes from the top left corner. The target keeps its size, format and
// palette.
void CompressedBitmap::drawOnto(Bitmap& target) const {
    const int w = std::min(width_, target.width());
    const int h = std::min(height_, target.height());
    if (w <= 0 || h <= 0)
        return;
    const std::size_t bandCount = std::size_t((h + kBandRows - 1) / kBandRows);
    // The widths must match because whole rows are written; the heights may differ.
    const bool sameRows =
        target.pixelFormat() == format_ && target.palette() == palette_ && target.width() == width_;
    std::vector<std::uint8_t> band(rowBytes_ * kBandRows);

    if (sameRows) {
        // Whole bands straight into the target's rows; the last one through the scratch
        // band when the target is shorter than the entry.
        for (std::size_t b = 0; b < bandCount; ++b) {
            const int y0 = int(b) * kBandRows;
            // With 40 stored rows and a target of 36, the band from row 32 ends at 40, so it is
            // decoded aside and only 4 rows are copied.
            if (std::min(height_, y0 + kBandRows) <= h) {
                decodeBand(b, target.scanLine(y0), target.stride());
            } else {
                decodeBand(b, band.data(), rowBytes_);
                for (int y = y0; y < h; ++y)
                    std::memcpy(target.scanLine(y), band.data() + std::size_t(y - y0) * rowBytes_,
                                rowBytes_);
            }
        }
        target.changed();
        return;
    }

    // Another format: through BGRX rows, every pixel to the target's nearest colour.
    const bool standard = palette_ == standardPalette(format_);
    const RowCodec source(format_);
    RowCodec destination(target.pixelFormat());
    std::vector<Bgrx> pixels(static_cast<std::size_t>(w));
    for (std::size_t b = 0; b < bandCount; ++b) {
        const int y0 = int(b) * kBandRows;
        decodeBand(b, band.data(), rowBytes_);
        // The band is decoded whole, but rows at or below the target's height are left out.
        for (int y = y0; y < std::min(h, y0 + kBandRows); ++y) {
            const std::uint8_t* row = band.data() + std::size_t(y - y0) * rowBytes_;
            if (standard) {
                source.decode(row, 0, w, pixels.data());
            } else {
                for (int x = 0; x < w; ++x)
                    pixels[std::size_t(x)] = toBgrx(readPixel(format_, palette_, row, x));
            }
            destination.encode(pixels.data(), w, target.scanLine(y), 0);
        }
    }
    target.changed();
}

// Counts shared bands in full for each entry; bytesHeld counts them once.
std::size_t CompressedBitmap::codedBytes() const {
    std::size_t total = 0;
    for (const Band& band : bands_)
        total += band->size();
    return total;
}

bool HistoryStore::add(const QString& label, const Bitmap& bitmap) {
    if (bitmap.isEmpty())
        return false;
    entries_.push_back({label, take(bitmap)});
    notify();
    return true;
}

std::shared_ptr<const CompressedBitmap> HistoryStore::take(const Bitmap& bitmap) const {
    if (bitmap.isEmpty())
        return nullptr;
    const CompressedBitmap* previous = entries_.empty() ? nullptr : entries_.back().bitmap.get();
    return std::make_shared<const CompressedBitmap>(bitmap, previous);
}

bool HistoryStore::addTaken(const QString& label, std::shared_ptr<const CompressedBitmap> taken,
                            const Bitmap& now) {
    if (!taken || taken->holds(now))
        return false;
    entries_.push_back({label, std::move(taken)});
    notify();
    return true;
}

void HistoryStore::cutBack() {
    if (entries_.size() <= 1)
        return;
    entries_.resize(1);
    notify();
}

void HistoryStore::clear() {
    if (entries_.empty())
        return;
    entries_.clear();
    notify();
}

std::size_t HistoryStore::bytesHeld() const {
    // Bands are told apart by address: two entries sharing a band of 100 bytes add those 100 once,
    // but a Band pointer each. Labels are not counted.
    std::unordered_set<const void*> seen;
    std::size_t total = 0;
    for (const Entry& entry : entries_) {
        const CompressedBitmap& bitmap = *entry.bitmap;
        total += sizeof(CompressedBitmap) + bitmap.palette().size() * sizeof(Colour) +
                 bitmap.bands().size() * sizeof(CompressedBitmap::Band);
        for (const CompressedBitmap::Band& band : bitmap.bands())
            if (seen.insert(band.get()).second)
                total += band->size() + sizeof(std::vector<std::uint8_t>);
    }
    return total;
}

} // namespace velamo
