#pragma once
// The per-format checks behind isCutOff, each given bytes that carry its signature.
#include <cstddef>
#include <cstdint>

namespace velamo::cutoff {

// Bounds-checked little- and big-endian reads over the bytes of one picture.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;

    // Whether count bytes from offset lie inside the data (no overflow for any values).
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= size && count <= size - offset;
    }
    std::uint32_t le16(std::size_t at) const { return data[at] | data[at + 1] << 8; }
    std::uint32_t le32(std::size_t at) const { return le16(at) | le16(at + 2) << 16; }
    std::uint32_t be16(std::size_t at) const { return data[at] << 8 | data[at + 1]; }
};

bool bmpCutOff(Bytes b);
bool iconCutOff(Bytes b);
bool jpegCutOff(Bytes b);
bool pngCutOff(Bytes b);
bool gifCutOff(Bytes b);
bool pnmCutOff(Bytes b);
bool xbmCutOff(Bytes b);
bool xpmCutOff(Bytes b);

} // namespace velamo::cutoff
