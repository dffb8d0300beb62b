#include "raster/jpeg_scan_join.h"

#include <algorithm>
#include <cstring>

namespace velamo::jpeg {

namespace {

constexpr int kFastBits = 9;
// Bytes after a strip's data that the bit reader may read: its words, and the bits of a
// whole block of the longest codes before the walk sees it went past the end.
constexpr std::size_t kReadAhead = 512;

// A Huffman table for decoding: codes of up to kFastBits bits by one look-up, longer ones
// by the canonical code ranges.
struct Decoder {
    std::array<std::uint16_t, 1 << kFastBits> fast{}; // length << 8 | symbol; 0: longer
    std::array<std::int32_t, 18> maxCode{};           // largest code of each length, or -1
    std::array<std::int32_t, 17> valueOffset{};
    std::array<std::uint8_t, 256> values{};
    bool defined = false;
};

struct Table {
    std::array<std::uint8_t, 17> counts{}; // [1..16]
    std::vector<std::uint8_t> values;
};

struct Codes {
    std::vector<std::uint16_t> code;
    std::vector<std::uint8_t> length;
};

// The canonical codes of a table, in the order of its values; nothing when they overflow.
std::optional<Codes> codesOf(const Table& table) {
    Codes codes;
    std::uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.counts[std::size_t(length)]; ++i) {
            codes.code.push_back(std::uint16_t(code));
            codes.length.push_back(std::uint8_t(length));
            ++code;
        }
        if (code > (1u << length))
            return std::nullopt;
        code <<= 1;
    }
    return codes;
}

bool makeDecoder(const Table& table, Decoder& d) {
    const std::optional<Codes> codes = codesOf(table);
    if (!codes)
        return false;
    std::size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = table.counts[std::size_t(length)];
        d.valueOffset[std::size_t(length)] = count ? std::int32_t(k) - codes->code[k] : 0;
        k += std::size_t(count);
        d.maxCode[std::size_t(length)] = count ? codes->code[k - 1] : -1;
    }
    d.maxCode[17] = 0x7FFFFFFF; // stops the search
    for (std::size_t i = 0; i < codes->code.size(); ++i) {
        d.values[i] = table.values[i];
        const int length = codes->length[i];
        if (length > kFastBits)
            continue;
        const int spare = kFastBits - length;
        for (int fill = 0; fill < (1 << spare); ++fill)
            d.fast[std::size_t((codes->code[i] << spare) | fill)] =
                std::uint16_t((length << 8) | table.values[i]);
    }
    d.defined = true;
    return true;
}

bool makeDcCodes(const Table& table, DcCodes& dc) {
    const std::optional<Codes> codes = codesOf(table);
    if (!codes)
        return false;
    for (std::size_t i = 0; i < codes->code.size(); ++i) {
        if (table.values[i] >= dc.code.size())
            return false;
        dc.code[table.values[i]] = codes->code[i];
        dc.length[table.values[i]] = codes->length[i];
    }
    return true;
}

std::uint64_t loadBigEndian(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// Reads bits from the top of each byte, a word at a time; the data is followed by
// kReadAhead bytes it may read. Symbols and their extra bits take at most 32 bits, which
// decode() makes sure are there.
class BitReader {
  public:
    BitReader(const std::uint8_t* data, std::uint64_t endBits)
        : data_(data), next_(data), end_(endBits) {}
    std::uint64_t position() const { return std::uint64_t(next_ - data_) * 8 - unsigned(count_); }
    bool overrun() const { return position() > end_; }
    void skip(int count) {
        buffer_ <<= count;
        count_ -= count;
    }
    // A symbol, or -1 when no code matches.
    int decode(const Decoder& d) {
        if (count_ < 32)
            refill();
        const std::uint16_t fast = d.fast[buffer_ >> (64 - kFastBits)];
        if (fast) {
            skip(fast >> 8);
            return fast & 0xFF;
        }
        const std::uint32_t v = std::uint32_t(buffer_ >> 32);
        int length = kFastBits + 1;
        std::int32_t code = std::int32_t(v >> (32 - length));
        while (code > d.maxCode[std::size_t(length)]) {
            ++length;
            code = std::int32_t(v >> (32 - length));
        }
        if (length > 16)
            return -1;
        skip(length);
        return d.values[std::size_t(code + d.valueOffset[std::size_t(length)])];
    }
    // A coefficient of the given category (right after its symbol), sign-extended as the
    // format says.
    int value(int category) {
        if (category == 0)
            return 0;
        int v = int(buffer_ >> (64 - category));
        skip(category);
        if (v < (1 << (category - 1)))
            v -= (1 << category) - 1;
        return v;
    }

  private:
    // At least 56 bits in the buffer afterwards.
    void refill() {
        buffer_ |= loadBigEndian(next_) >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
    }

    const std::uint8_t* data_;
    const std::uint8_t* next_; // the first byte not yet in the buffer
    std::uint64_t end_;
    std::uint64_t buffer_ = 0; // the next count_ bits, from the top
    int count_ = 0;
};

// A block's DC difference; false when it does not decode.
bool readDc(BitReader& bits, const Decoder& dc, int& difference) {
    const int category = bits.decode(dc);
    if (category < 0 || category > 11)
        return false;
    difference = bits.value(category);
    return true;
}

// Walks a block's AC codes to its end; false when they do not decode.
bool skipAc(BitReader& bits, const Decoder& ac) {
    for (int k = 1; k < 64;) {
        const int rs = bits.decode(ac);
        if (rs < 0)
            return false;
        const int run = rs >> 4;
        const int size = rs & 15;
        if (size == 0) {
            if (run != 15)
                break; // end of block
            k += 16;
            continue;
        }
        k += run;
        if (k > 63 || size > 10)
            return false;
        bits.skip(size);
        ++k;
    }
    return !bits.overrun();
}

struct Header {
    std::array<Table, 8> tables; // DC 0-3, AC 4-7
    std::array<bool, 8> defined{};
    std::array<int, 3> dcTable{};
    std::array<int, 3> acTable{};
    std::size_t heightAt = 0;
    std::size_t size = 0; // up to the end of the SOS segment
};

bool readDht(const std::uint8_t* p, std::size_t length, Header& header) {
    std::size_t at = 0;
    while (at < length) {
        const int kind = p[at] >> 4;
        const int id = p[at] & 15;
        if (kind > 1 || id > 3 || at + 17 > length)
            return false;
        Table table;
        std::size_t total = 0;
        for (int i = 1; i <= 16; ++i)
            total += table.counts[std::size_t(i)] = p[at + std::size_t(i)];
        at += 17;
        if (total > 256 || at + total > length)
            return false;
        table.values.assign(p + at, p + at + total);
        at += total;
        const std::size_t slot = std::size_t(kind * 4 + id);
        header.tables[slot] = std::move(table);
        header.defined[slot] = true;
    }
    return true;
}

// The markers up to the scan: a baseline frame of three components, Y 2x2 and the
// chroma 1x1, of the given size, in one interleaved scan of every coefficient.
bool readHeader(const std::vector<std::uint8_t>& f, int width, int height, Header& header) {
    if (f.size() < 4 || f[0] != 0xFF || f[1] != 0xD8)
        return false;
    std::size_t at = 2;
    bool frame = false;
    while (at + 4 <= f.size()) {
        if (f[at] != 0xFF)
            return false;
        const int code = f[at + 1];
        const std::size_t length = (std::size_t(f[at + 2]) << 8) | f[at + 3];
        if (length < 2 || at + 2 + length > f.size())
            return false;
        const std::uint8_t* p = f.data() + at + 4;
        const std::size_t payload = length - 2;
        if (code == 0xC4) {
            if (!readDht(p, payload, header))
                return false;
        } else if (code == 0xC0) {
            static const std::uint8_t sampling[3] = {0x22, 0x11, 0x11};
            if (payload != 15 || p[0] != 8 || ((p[1] << 8) | p[2]) != height ||
                ((p[3] << 8) | p[4]) != width || p[5] != 3)
                return false;
            for (int c = 0; c < 3; ++c)
                if (p[6 + c * 3 + 1] != sampling[c])
                    return false;
            header.heightAt = at + 5;
            frame = true;
        } else if (code == 0xDA) {
            if (!frame || payload != 10 || p[0] != 3 || p[7] != 0 || p[8] != 63 || p[9] != 0)
                return false;
            for (int c = 0; c < 3; ++c) {
                const int tables = p[2 + c * 2];
                header.dcTable[std::size_t(c)] = tables >> 4;
                header.acTable[std::size_t(c)] = 4 + (tables & 15);
                if ((tables >> 4) > 3 || (tables & 15) > 3 ||
                    !header.defined[std::size_t(header.dcTable[std::size_t(c)])] ||
                    !header.defined[std::size_t(header.acTable[std::size_t(c)])])
                    return false;
            }
            header.size = at + 2 + length;
            return true;
        } else if ((code >= 0xC1 && code <= 0xCF) || code == 0xDD) {
            return false; // another process, or restart markers
        }
        at += 2 + length;
    }
    return false;
}

// Removes the byte stuffing of the data after the header, in place; the data's length,
// or nothing when a marker other than the final EOI stands in it.
std::optional<std::size_t> unstuff(std::vector<std::uint8_t>& f, std::size_t from) {
    std::size_t to = from;
    const std::size_t end = f.size();
    for (std::size_t at = from; at < end; ++at) {
        const std::uint8_t b = f[at];
        f[to++] = b;
        if (b != 0xFF)
            continue;
        if (at + 1 < end && f[at + 1] == 0x00) {
            ++at;
        } else if (at + 2 == end && f[at + 1] == 0xD9) {
            return to - 1 - from;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt; // no EOI
}

} // namespace

std::optional<StripScan> readStrip(std::vector<std::uint8_t> file, int width, int height) {
    Header header;
    if (width <= 0 || height <= 0 || !readHeader(file, width, height, header))
        return std::nullopt;
    const std::optional<std::size_t> dataSize = unstuff(file, header.size);
    if (!dataSize)
        return std::nullopt;
    StripScan strip;
    strip.headerSize = header.size;
    strip.heightAt = header.heightAt;
    file.resize(header.size + *dataSize);
    file.insert(file.end(), kReadAhead, 0xFF);
    strip.bytes = std::move(file);

    std::array<Decoder, 8> decoders;
    for (int c = 0; c < 3; ++c) {
        for (int slot : {header.dcTable[std::size_t(c)], header.acTable[std::size_t(c)]})
            if (!decoders[std::size_t(slot)].defined &&
                !makeDecoder(header.tables[std::size_t(slot)], decoders[std::size_t(slot)]))
                return std::nullopt;
        if (!makeDcCodes(header.tables[std::size_t(header.dcTable[std::size_t(c)])],
                         strip.dcCodes[std::size_t(c)]))
            return std::nullopt;
    }

    const std::uint64_t available = std::uint64_t(*dataSize) * 8;
    BitReader bits(strip.bytes.data() + header.size, available);
    const std::int64_t mcus = std::int64_t((width + 15) / 16) * ((height + 15) / 16);
    std::array<int, 3> dc{};
    for (std::int64_t mcu = 0; mcu < mcus; ++mcu)
        for (int c = 0; c < 3; ++c) {
            const Decoder& dcDecoder = decoders[std::size_t(header.dcTable[std::size_t(c)])];
            const Decoder& acDecoder = decoders[std::size_t(header.acTable[std::size_t(c)])];
            for (int block = 0; block < (c == 0 ? 4 : 1); ++block) {
                const std::uint64_t at = bits.position();
                int difference = 0;
                if (!readDc(bits, dcDecoder, difference))
                    return std::nullopt;
                dc[std::size_t(c)] += difference;
                if (mcu == 0 && block == 0)
                    strip.first[std::size_t(c)] = {at, int(bits.position() - at), difference};
                if (!skipAc(bits, acDecoder))
                    return std::nullopt;
            }
        }
    // The data is exactly the blocks, padded with 1-bits to a whole byte.
    const std::uint64_t end = bits.position();
    if ((end + 7) / 8 != *dataSize)
        return std::nullopt;
    const int padding = int(available - end);
    if (padding > 0) {
        const std::uint8_t lastByte = strip.bytes[header.size + *dataSize - 1];
        const std::uint8_t ones = std::uint8_t((1u << padding) - 1);
        if ((lastByte & ones) != ones)
            return std::nullopt;
    }
    strip.dataBits = end;
    strip.last = dc;
    return strip;
}

namespace {

int categoryOf(int value) {
    int magnitude = value < 0 ? -value : value;
    int category = 0;
    while (magnitude) {
        ++category;
        magnitude >>= 1;
    }
    return category;
}

} // namespace

bool ScanJoiner::add(const StripScan& strip) {
    const std::uint8_t* data = strip.bytes.data() + strip.headerSize;
    if (first_) {
        header_.assign(strip.bytes.begin(), strip.bytes.begin() + long(strip.headerSize));
        heightAt_ = strip.heightAt;
        header_[heightAt_] = std::uint8_t(height_ >> 8);
        header_[heightAt_ + 1] = std::uint8_t(height_);
        out_ = header_;
        size_ = out_.size();
        room(strip.bytes.size());
        copyBits(data, 0, strip.dataBits);
        first_ = false;
        last_ = strip.last;
        return true;
    }
    // The same tables and settings: the headers differ in the height alone.
    if (strip.headerSize != header_.size() || strip.heightAt != heightAt_)
        return false;
    for (std::size_t i = 0; i < header_.size(); ++i)
        if (strip.bytes[i] != header_[i] && i != heightAt_ && i != heightAt_ + 1)
            return false;
    room(strip.bytes.size());
    std::uint64_t from = 0;
    for (int c = 0; c < 3; ++c) {
        const StripScan::FirstDc& first = strip.first[std::size_t(c)];
        copyBits(data, from, first.at);
        const int difference = first.value - last_[std::size_t(c)];
        const int category = categoryOf(difference);
        const DcCodes& codes = strip.dcCodes[std::size_t(c)];
        if (category > 11 || codes.length[std::size_t(category)] == 0)
            return false;
        put(codes.code[std::size_t(category)], codes.length[std::size_t(category)]);
        if (category > 0)
            put(std::uint32_t(difference < 0 ? difference - 1 : difference) &
                    ((1u << category) - 1),
                category);
        from = first.at + std::uint64_t(first.bits);
    }
    copyBits(data, from, strip.dataBits);
    last_ = strip.last;
    return true;
}

std::vector<std::uint8_t> ScanJoiner::finish() {
    room(4);
    if (pendingBits_ > 0)
        put((1u << (8 - pendingBits_)) - 1, 8 - pendingBits_);
    out_[size_++] = 0xFF;
    out_[size_++] = 0xD9;
    out_.resize(size_);
    return std::move(out_);
}

void ScanJoiner::room(std::size_t bytes) {
    const std::size_t need = size_ + bytes;
    if (out_.size() < need)
        out_.resize(std::max(need, out_.size() + out_.size() / 2));
}

// count <= 32 bits; the bytes they complete go out with a 0 after each 0xFF.
void ScanJoiner::put(std::uint32_t bits, int count) {
    room(10);
    pending_ = (pending_ << count) | bits;
    pendingBits_ += count;
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        const std::uint8_t byte = std::uint8_t(pending_ >> pendingBits_);
        out_[size_++] = byte;
        if (byte == 0xFF)
            out_[size_++] = 0x00;
    }
    pending_ &= (std::uint64_t(1) << pendingBits_) - 1;
}

void ScanJoiner::copyBits(const std::uint8_t* data, std::uint64_t from, std::uint64_t to) {
    while (to - from >= 32) {
        room(8);
        pending_ = (pending_ << 32) | ((loadBigEndian(data + (from >> 3)) << (from & 7)) >> 32);
        from += 32;
        const std::uint32_t word = std::uint32_t(pending_ >> pendingBits_);
        // Four bytes at once where none of them is 0xFF, as in most of the data.
        if ((((~word) - 0x01010101u) & word & 0x80808080u) == 0) {
            const std::uint32_t bigEndian = __builtin_bswap32(word);
            std::memcpy(out_.data() + size_, &bigEndian, 4);
            size_ += 4;
        } else {
            for (int shift = 24; shift >= 0; shift -= 8) {
                const std::uint8_t byte = std::uint8_t(word >> shift);
                out_[size_++] = byte;
                if (byte == 0xFF)
                    out_[size_++] = 0x00;
            }
        }
        pending_ &= (std::uint64_t(1) << pendingBits_) - 1;
    }
    if (to > from) {
        const int count = int(to - from);
        put(std::uint32_t((loadBigEndian(data + (from >> 3)) << (from & 7)) >> (64 - count)),
            count);
    }
}

} // namespace velamo::jpeg
