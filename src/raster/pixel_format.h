#pragma once
// Pixel formats of a bitmap with their numeric codes.
namespace velamo {

enum class PixelFormat : int {
    Device = 0, // the display's own layout: 32 bits, bytes B, G, R, unused
    Bits1 = 1,
    Bits4 = 2,
    Bits8 = 3,
    Bits15 = 4, // 5-5-5
    Bits16 = 5, // 5-6-5, masks 0xF800, 0x07E0, 0x001F
    Bits24 = 6, // bytes B, G, R
    Bits32 = 7, // bytes B, G, R, unused
};

inline constexpr int formatCode(PixelFormat f) {
    return static_cast<int>(f);
}

// Bits a pixel takes in memory and in a BMP file.
inline constexpr int bitsPerPixel(PixelFormat f) {
    switch (f) {
    case PixelFormat::Bits1:
        return 1;
    case PixelFormat::Bits4:
        return 4;
    case PixelFormat::Bits8:
        return 8;
    case PixelFormat::Bits15:
    case PixelFormat::Bits16:
        return 16;
    case PixelFormat::Bits24:
        return 24;
    case PixelFormat::Device:
    case PixelFormat::Bits32:
        return 32;
    }
    return 32;
}

inline constexpr bool hasPalette(PixelFormat f) {
    return f == PixelFormat::Bits1 || f == PixelFormat::Bits4 || f == PixelFormat::Bits8;
}

} // namespace velamo
