// XPM: the first string gives width, height, colour count and characters per pixel; one
// string per colour and one per row follow. Qt refuses an XPM whose strings run out, but
// only after taking the picture's memory; counting the strings needs none.
#include "raster/cut_off_formats.h"

#include <string_view>

namespace velamo::cutoff {

namespace {

// The unsigned numbers at the start of text, separated by blanks; false when one is
// missing or too large.
bool readNumbers(std::string_view text, std::uint64_t* values, int count) {
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            return false;
        values[i] = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            values[i] = values[i] * 10 + std::uint64_t(text[at] - '0');
            if (values[i] > 0xFFFFFFFFu)
                return false;
        }
    }
    return true;
}

} // namespace

bool xpmCutOff(ByteReader b) {
    const std::string_view text(reinterpret_cast<const char*>(b.data), b.size);
    std::uint64_t needed = 1, seen = 0; // the values string, until it is read
    std::size_t at = text.find('{');
    if (at == std::string_view::npos)
        return true;
    std::size_t comment = text.find("/*", at); // kept between strings: one pass in all
    while (seen < needed) {
        const std::size_t quote = text.find('"', at);
        if (comment != std::string_view::npos && comment < at)
            comment = text.find("/*", at);
        if (comment < quote) { // comments may hold quotes: skip them whole
            at = text.find("*/", comment + 2);
            if (at == std::string_view::npos)
                return true;
            at += 2;
            continue;
        }
        if (quote == std::string_view::npos)
            return true;
        const std::size_t close = text.find('"', quote + 1);
        if (close == std::string_view::npos)
            return true;
        if (seen == 0) {
            std::uint64_t values[4]; // width, height, colours, characters per pixel
            if (!readNumbers(text.substr(quote + 1, close - quote - 1), values, 4))
                return false; // not a header Qt reads
            needed = 1 + values[2] + values[1];
        }
        ++seen;
        at = close + 1;
    }
    return false;
}

} // namespace velamo::cutoff
