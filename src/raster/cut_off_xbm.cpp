// XBM: the "#define <name>_width" and "_height" lines tell how many bytes the C array
// after '{' must hold. Qt reads an array that stops early and leaves the rest unset.
#include "raster/cut_off_formats.h"

#include <string_view>

namespace velamo::cutoff {

namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The number after the first "<name><suffix>" of the header; 0 when there is none.
std::uint64_t defined(std::string_view header, std::string_view suffix) {
    std::size_t at = header.find(suffix);
    if (at == std::string_view::npos)
        return 0;
    at += suffix.size();
    while (at < header.size() && (header[at] == ' ' || header[at] == '\t'))
        ++at;
    std::uint64_t value = 0;
    for (; at < header.size() && header[at] >= '0' && header[at] <= '9'; ++at) {
        value = value * 10 + std::uint64_t(header[at] - '0');
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    return value;
}

} // namespace

bool xbmCutOff(ByteReader b) {
    const std::string_view text(reinterpret_cast<const char*>(b.data), b.size);
    const std::size_t open = text.find('{');
    if (open == std::string_view::npos)
        return true; // the data ends before its array starts
    const std::string_view header = text.substr(0, open);
    const std::uint64_t width = defined(header, "_width");
    const std::uint64_t height = defined(header, "_height");
    if (width == 0 || height == 0)
        return false; // not a header Qt reads
    const std::uint64_t needed = (width + 7) / 8 * height;
    // Each byte is written "0x" and hex digits; one the data cuts in its digits is missing.
    std::uint64_t seen = 0;
    for (std::size_t at = text.find("0x", open); at != std::string_view::npos && seen < needed;
         at = text.find("0x", at)) {
        at += 2;
        std::size_t end = at;
        while (end < text.size() && isHex(text[end]))
            ++end;
        if (end > at && end < text.size())
            ++seen;
        at = end;
    }
    return seen < needed;
}

} // namespace velamo::cutoff
