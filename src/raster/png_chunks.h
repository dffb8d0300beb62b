#pragma once
// The chunks of a PNG stream, walked by their lengths from after the signature: the one
// walk under the cut-off check, the decoder and the size peek of the clipboard transfer.
#include "raster/byte_reader.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace velamo {

inline constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
inline constexpr std::size_t kPngSignatureBytes = 8;

struct PngChunk {
    std::uint64_t at = 0;               // of its length field
    std::uint32_t length = 0;           // as its header says: not checked against the data
    const std::uint8_t* type = nullptr; // four bytes
    const std::uint8_t* body = nullptr; // may run past the data: see bodyThere
    bool bodyThere = false;             // its data is there whole (its CRC may not be)
    bool crcThere = false;              // and its CRC too

    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

class PngChunks {
  public:
    // The bytes of a whole stream, signature included (not checked here).
    explicit PngChunks(ByteReader bytes) : b_(bytes) {}

    // The next chunk whose length and type are there; none once the data ends before the
    // next one's header.
    std::optional<PngChunk> next() {
        if (!b_.has(at_, 8))
            return std::nullopt;
        PngChunk c;
        c.at = at_;
        c.length = b_.be32(at_);
        c.type = b_.data + at_ + 4;
        c.body = b_.data + at_ + 8;
        c.bodyThere = b_.has(at_ + 8, c.length);
        c.crcThere = b_.has(at_ + 8, std::uint64_t(c.length) + 4);
        at_ += 12 + std::uint64_t(c.length);
        return c;
    }

  private:
    ByteReader b_;
    std::uint64_t at_ = kPngSignatureBytes;
};

} // namespace velamo
