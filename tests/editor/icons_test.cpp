// The tool column's icons: on the default light palette drawn pixel for pixel as they always
// were, on dark palettes with every edge standing out from the column.
#include "editor/icons.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velamo::test {
namespace {

std::uint64_t pixelHash(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a over the bytes of each pixel
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (row[x] >> shift) & 0xFF;
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

struct Drawn {
    ToolIcon icon;
    std::uint64_t normal;
    std::uint64_t disabled;
};

// The pictures as drawn before dark palettes were cared for.
const Drawn kDesignPixels[] = {
    {ToolIcon::Arrow, 0xd1ab399d7089a791ull, 0x9ffeb0ee1f752733ull},
    {ToolIcon::Pencil, 0x74a9c3a559aa888bull, 0x2b8af5f1f4f7936cull},
    {ToolIcon::SlantedLine, 0x166151de060087f5ull, 0xdc562bb7054bf47dull},
    {ToolIcon::Eyedropper, 0xc4979859fa96eab0ull, 0x5e6429a22702fdb8ull},
    {ToolIcon::ColourSquares, 0x35afad66855b939cull, 0xc843fce2d860c88bull},
    {ToolIcon::TrimTop, 0x590989cdb00ff2a8ull, 0xa550376927c69445ull},
    {ToolIcon::TrimLeft, 0x5299991ed5780ce5ull, 0x8272bb92b3237955ull},
    {ToolIcon::TrimRight, 0x57abb7715448cc25ull, 0x8824c86fa803d475ull},
    {ToolIcon::TrimBottom, 0x8439daa671852c48ull, 0x601edc274862c585ull},
    {ToolIcon::DashedRect, 0x6994338abffef565ull, 0xd7974cb2631d1625ull},
    {ToolIcon::CropMarks, 0x3c6c1ac660ee0825ull, 0x033cb04679859ea5ull},
    {ToolIcon::Lightning, 0xdf79e2452545db60ull, 0xa6d1f7c69a7e15c8ull},
    {ToolIcon::BackArrow, 0x98930d4c3cc6fcc9ull, 0x3a022954fb749116ull},
    {ToolIcon::Plus, 0x53403fc8c26d8178ull, 0xfe87a69012e93775ull},
    {ToolIcon::Landscape, 0x4bc0485f7e32c237ull, 0xe6d791896a120237ull},
    {ToolIcon::Cross, 0xe4d984b3582ff965ull, 0x8548cb684b8e4d98ull},
    {ToolIcon::Floppy, 0x7468ae101e3b3170ull, 0xe5349d23cb25ba2dull},
    {ToolIcon::PageMargins, 0x18176049df454a5cull, 0xf0ad6e7a5ebabdffull},
    {ToolIcon::HandlesRect, 0x283620a62fb90ec5ull, 0xa55f87b87d2df655ull},
};

TEST(ToolIcons, OnTheDefaultLightPaletteTheyKeepTheirDesignPixels) {
    const QPalette palette = QApplication::palette();
    ASSERT_LT(palette.color(QPalette::WindowText).lightness(),
              palette.color(QPalette::Window).lightness());
    for (const Drawn& d : kDesignPixels) {
        SCOPED_TRACE(int(d.icon));
        EXPECT_EQ(pixelHash(iconPixmap(d.icon, false)), d.normal);
        EXPECT_EQ(pixelHash(iconPixmap(d.icon, true)), d.disabled);
    }
}

double luminance(QRgb c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The share of the icon's edge pixels (shown pixels beside the background) that stand out
// from the background at 3:1 or more, as seen over it. In the design's dark ink the icons'
// edges stood out on these palettes by two thirds at most, most of them by none.
double edgeThatStandsOut(const QPixmap& pixmap, QColor background) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    auto shown = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               qAlpha(image.pixel(x, y)) >= 128;
    };
    const double backLum = luminance(background.rgb());
    int edge = 0;
    int standing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!shown(x, y) ||
                (shown(x - 1, y) && shown(x + 1, y) && shown(x, y - 1) && shown(x, y + 1)))
                continue;
            ++edge;
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            auto mix = [&](int top, int bottom) { return (top * a + bottom * (255 - a)) / 255; };
            const double lum =
                luminance(qRgb(mix(qRed(p), background.red()), mix(qGreen(p), background.green()),
                               mix(qBlue(p), background.blue())));
            const auto [dark, light] = std::minmax(lum, backLum);
            if ((light + 0.05) / (dark + 0.05) >= 3.0)
                ++standing;
        }
    }
    return edge == 0 ? 0.0 : double(standing) / edge;
}

QPalette darkPalette(QColor window, QColor button, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Base, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, text);
    return palette;
}

TEST(ToolIcons, OnDarkPalettesEveryEdgeStandsOutFromTheColumn) {
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {
        {"Fusion dark", darkPalette(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35), Qt::white)},
        {"qt6ct darker",
         darkPalette(QColor(0x22, 0x20, 0x20), QColor(0x42, 0x42, 0x45), Qt::white)},
        {"grey text",
         darkPalette(QColor(0x30, 0x30, 0x30), QColor(0x30, 0x30, 0x30), QColor(0xC0, 0xC0, 0xC0))},
    };
    for (const auto& p : palettes) {
        for (const Drawn& d : kDesignPixels) {
            SCOPED_TRACE(testing::Message() << p.name << ", icon " << int(d.icon));
            const QPixmap pixmap = iconPixmap(d.icon, false, p.palette);
            EXPECT_GE(edgeThatStandsOut(pixmap, p.palette.color(QPalette::Window)), 0.8);
        }
        EXPECT_GE(edgeThatStandsOut(iconPixmap(ToolIcon::Clipboard, false, p.palette),
                                    p.palette.color(QPalette::Window)),
                  0.8)
            << p.name << ", the clipboard";
        // The black one of the two squares stays black inside its light frame.
        const QImage squares = iconPixmap(ToolIcon::ColourSquares, false, p.palette).toImage();
        EXPECT_LT(qGray(squares.pixel(4, 4)), 0x30) << p.name;
        EXPECT_GT(qGray(squares.pixel(1, 4)), 0xA0) << p.name;
    }
}

TEST(ToolIcons, TheButtonsIconIsDrawnAgainForANewApplicationPalette) {
    const QPalette light = QApplication::palette();
    const QIcon icon = toolIcon(ToolIcon::SlantedLine);
    EXPECT_EQ(pixelHash(icon.pixmap(QSize(16, 16))),
              pixelHash(iconPixmap(ToolIcon::SlantedLine, false, light)));
    const QPalette dark =
        darkPalette(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35), Qt::white);
    QApplication::setPalette(dark);
    const std::uint64_t onDark = pixelHash(icon.pixmap(QSize(16, 16)));
    const std::uint64_t disabledOnDark = pixelHash(icon.pixmap(QSize(16, 16), QIcon::Disabled));
    QApplication::setPalette(light);
    EXPECT_EQ(onDark, pixelHash(iconPixmap(ToolIcon::SlantedLine, false, dark)));
    EXPECT_EQ(disabledOnDark, pixelHash(iconPixmap(ToolIcon::SlantedLine, true, dark)));
    EXPECT_NE(onDark, pixelHash(iconPixmap(ToolIcon::SlantedLine, false, light)));
    EXPECT_EQ(pixelHash(icon.pixmap(QSize(16, 16))),
              pixelHash(iconPixmap(ToolIcon::SlantedLine, false, light)));
}

} // namespace
} // namespace velamo::test
