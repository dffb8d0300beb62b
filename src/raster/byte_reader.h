#pragma once
// Bounds-checked little- and big-endian reads over the bytes of one picture, for every
// reader of picture headers: the clipboard transfer's size check, the cut-off checks and
// the PNG decoder.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace velamo {

struct ByteReader {
    const std::uint8_t* data;
    std::size_t size;

    static ByteReader of(const QByteArray& bytes) {
        return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                std::size_t(bytes.size())};
    }

    // Whether count bytes from offset lie inside the data (no overflow for any values).
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= size && count <= size - offset;
    }
    // The reads themselves do not check: ask has() first.
    std::uint32_t le16(std::size_t at) const { return data[at] | data[at + 1] << 8; }
    std::uint32_t le32(std::size_t at) const { return le16(at) | le16(at + 2) << 16; }
    std::uint32_t be16(std::size_t at) const { return data[at] << 8 | data[at + 1]; }
    std::uint32_t be32(std::size_t at) const { return be16(at) << 16 | be16(at + 2); }
};

} // namespace velamo
