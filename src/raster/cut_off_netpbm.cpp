// PBM, PGM and PPM: the header's width, height and largest value tell the size of a binary
// raster; a plain (ASCII) raster is counted sample by sample. Qt reads a plain raster that
// stops early as if the missing samples were there.
#include "raster/cut_off_formats.h"

#include <initializer_list>

namespace velamo::cutoff {

namespace {

bool isSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// Past whitespace and comments (from '#' to the end of the line).
void skipSpace(ByteReader b, std::size_t& at) {
    while (at < b.size) {
        if (b.data[at] == '#') {
            while (at < b.size && b.data[at] != '\n' && b.data[at] != '\r')
                ++at;
        } else if (isSpace(b.data[at])) {
            ++at;
        } else {
            return;
        }
    }
}

enum class Field { Read, Ended, Invalid };

// One header number; Ended when the data ends before it is complete (a number is only
// complete once something follows it).
Field readNumber(ByteReader b, std::size_t& at, std::uint64_t& value) {
    skipSpace(b, at);
    if (at >= b.size)
        return Field::Ended;
    if (!isDigit(b.data[at]))
        return Field::Invalid;
    value = 0;
    while (at < b.size && isDigit(b.data[at])) {
        value = value * 10 + (b.data[at++] - '0');
        if (value > 0xFFFFFFFFu)
            return Field::Invalid;
    }
    return at < b.size ? Field::Read : Field::Ended;
}

// Whether the plain raster from at holds fewer than samples samples. In PBM every digit is
// a sample, separated or not; elsewhere a sample is a run of digits, complete only once
// something follows it ("25" may be the start of "255").
bool plainCutOff(ByteReader b, std::size_t at, std::uint64_t samples, bool bitmap) {
    std::uint64_t seen = 0;
    while (seen < samples) {
        skipSpace(b, at);
        if (at >= b.size)
            return true;
        if (!isDigit(b.data[at]))
            return false; // not a raster Qt reads: its verdict stands
        ++at;
        if (!bitmap) {
            while (at < b.size && isDigit(b.data[at]))
                ++at;
            if (at >= b.size)
                return true;
        }
        ++seen;
    }
    return false;
}

} // namespace

bool pnmCutOff(ByteReader b) {
    const int kind = b.data[1] - '0'; // P1..P3 plain, P4..P6 binary; 1 and 4 are bitmaps
    if (kind > 6)
        return false; // PAM: a header of another kind, left to the decoder
    const bool bitmap = kind == 1 || kind == 4;
    std::size_t at = 2;
    std::uint64_t width = 0, height = 0, maxValue = 1;
    for (std::uint64_t* field : {&width, &height, bitmap ? nullptr : &maxValue}) {
        if (!field)
            continue;
        switch (readNumber(b, at, *field)) {
        case Field::Ended:
            return true;
        case Field::Invalid:
            return false;
        case Field::Read:
            break;
        }
    }
    if (width == 0 || height == 0 || maxValue == 0 || maxValue > 0xFFFF)
        return false;
    const std::uint64_t channels = (kind == 3 || kind == 6) ? 3 : 1;
    if (kind <= 3) {
        // Every sample takes a byte at least: a size beyond the data is cut off at once.
        if (height > b.size / width)
            return true;
        return plainCutOff(b, at, width * height * channels, bitmap);
    }
    // One whitespace byte ends the header of a binary raster.
    at += 1;
    const std::uint64_t rowBytes =
        bitmap ? (width + 7) / 8 : width * channels * (maxValue > 255 ? 2 : 1);
    return at > b.size || height > (b.size - at) / rowBytes;
}

} // namespace velamo::cutoff
