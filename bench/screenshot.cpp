// The 4K screenshot-like picture the picture routines are measured on.
#include "screenshot.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>

namespace velamo::bench {

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// The picture depends on the order and number of these words, since sentence() picks by remainder;
// a changed list gives a different text load.
const char* const kWords[] = {
    "const",  "Bitmap", "picture", "return",  "width", "height",    "format",  "pixel",
    "the",    "if",     "for",     "int",     "auto",  "colour",    "row",     "stride",
    "canvas", "void",   "nearest", "palette", "with",  "and",       "of",      "to",
    "a",      "window", "editor",  "Kaydet",  "Tamam", "clipboard", "history", "select",
    "crop",   "margin", "invert",  "grey",    "depth"};

// Takes exactly one draw per word from the shared generator, so a changed word count shifts every
// random choice made after it. Zero words give an empty string.
QString sentence(std::mt19937& random, int words) {
    QString text;
    for (int i = 0; i < words; ++i) {
        if (i)
            text += ' ';
        text += kWords[random() % (sizeof kWords / sizeof kWords[0])];
    }
    return text;
}

// Paints the frame and bars only; the caller fills the rest. The icon row ends 96 pixels below the
// frame's top, which is why callers start their content at 110. The painter comes back with a grey
// pen and the 10 point font, so callers set their own before drawing text.
void drawWindow(QPainter& p, std::mt19937& random, const QRect& frame, const QString& title) {
    p.fillRect(frame, QColor(240, 240, 240));
    QLinearGradient bar(frame.topLeft(), frame.topRight());
    bar.setColorAt(0, QColor(0, 84, 147));
    bar.setColorAt(1, QColor(58, 110, 165));
    p.fillRect(QRect(frame.x(), frame.y(), frame.width(), 32), bar);
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 11, QFont::Bold));
    p.drawText(frame.x() + 12, frame.y() + 22, title);
    // Menu and tool bars.
    p.setPen(Qt::black);
    p.setFont(QFont("DejaVu Sans", 10));
    p.drawText(frame.x() + 12, frame.y() + 54, "Dosya   Düzen   Görünüm   Araçlar   Yardım");
    for (int i = 0; i < 16; ++i) {
        // The last icon ends 640 pixels from the left edge, so a frame must be wider than that;
        // the narrowest one here is 1000.
        const QRect icon(frame.x() + 12 + i * 40, frame.y() + 68, 28, 28);
        p.fillRect(icon, QColor::fromHsv(int(random() % 360), 160, 200));
        p.setPen(QColor(90, 90, 90));
        p.drawRect(icon);
    }
}

// A desktop with windows of anti-aliased text, icons, gradients and a photo.
Bitmap makeScreenshot() {
    Bitmap bitmap(kWidth, kHeight);
    // The image wraps the bitmap's own memory, so all drawing lands in the bitmap without a copy.
    // Keep target unshared: writing to a QImage that has a copy detaches it into new memory, and
    // later drawing would miss the bitmap.
    QImage target(bitmap.scanLine(0), kWidth, kHeight, qsizetype(bitmap.stride()),
                  QImage::Format_RGB32);
    // The fixed seed repeats the same number sequence from run to run, which keeps timings
    // comparable.
    std::mt19937 random(7);
    QPainter p(&target);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(20, 60, 120));
    sky.setColorAt(1, QColor(20, 140, 180));
    p.fillRect(target.rect(), sky);
    p.fillRect(QRect(0, kHeight - 60, kWidth, 60), QColor(32, 32, 36));
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 12));
    p.drawText(kWidth - 120, kHeight - 24, "14:32");
    for (int i = 0; i < 6; ++i) {
        p.fillRect(QRect(40, 60 + i * 110, 48, 48), QColor::fromHsv(i * 60, 200, 230));
        p.drawText(30, 130 + i * 110, sentence(random, 1));
    }

    // An editor: line numbers and coloured code.
    const QRect editor(100, 80, 1800, 1200);
    drawWindow(p, random, editor, "engine.cpp - Editor");
    const QRect code(editor.x() + 8, editor.y() + 110, editor.width() - 16, editor.height() - 118);
    p.fillRect(code, Qt::white);
    p.fillRect(QRect(code.x(), code.y(), 60, code.height()), QColor(245, 245, 245));
    p.setFont(QFont("DejaVu Sans Mono", 11));
    const QColor syntax[] = {QColor(0, 0, 0), QColor(0, 0, 160), QColor(160, 30, 30),
                             QColor(0, 120, 0)};
    for (int line = 0; line * 21 + 21 < code.height(); ++line) {
        const int y = code.y() + 17 + line * 21;
        p.setPen(QColor(140, 140, 140));
        p.drawText(code.x() + 8, y, QString::number(line + 1));
        p.setPen(syntax[random() % 4]);
        p.drawText(code.x() + 80 + int(random() % 6) * 32, y,
                   sentence(random, 2 + int(random() % 10)));
    }

    // A browser-like window with paragraphs and a photo.
    const QRect browser(1500, 400, 2000, 1500);
    drawWindow(p, random, browser, "Velamo - Browser");
    const QRect page(browser.x() + 8, browser.y() + 110, browser.width() - 16,
                     browser.height() - 118);
    p.fillRect(page, Qt::white);
    p.setPen(QColor(20, 20, 20));
    p.setFont(QFont("DejaVu Serif", 24, QFont::Bold));
    p.drawText(page.x() + 40, page.y() + 60, "Picture engine");
    p.setFont(QFont("DejaVu Sans", 12));
    for (int line = 0; line < 24; ++line)
        p.drawText(page.x() + 40, page.y() + 110 + line * 26,
                   sentence(random, 12 + int(random() % 8)));
    // The last paragraph baseline is at 110 + 23 * 26 = 708, which leaves the photo at 760 clear
    // of the text.
    const QRect photo(page.x() + 40, page.y() + 760, 800, 560);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            // Smooth waves with s in -1..1 plus noise of -4..4, so neighbouring pixels differ as
            // in a photo. Red, for example, runs from 30 to 210 before noise; with these constants
            // the clamps never act, but larger ones would need them.
            const double s = std::sin(x * 0.013) * std::cos(y * 0.021);
            const int n = int(random() % 9) - 4;
            target.setPixel(photo.x() + x, photo.y() + y,
                            qRgb(std::clamp(int(120 + 90 * s) + n, 0, 255),
                                 std::clamp(int(100 + 60 * s * s) + n, 0, 255),
                                 std::clamp(int(80 - 50 * s) + n, 0, 255)));
        }

    // A dialog with buttons.
    const QRect dialog(300, 1400, 1000, 600);
    drawWindow(p, random, dialog, "Ayarlar");
    p.setFont(QFont("DejaVu Sans", 10));
    for (int i = 0; i < 8; ++i) {
        p.setPen(Qt::black);
        // The baseline lies 20 pixels below the top of the 28 pixel button, so label and button
        // share a row.
        p.drawText(dialog.x() + 40, dialog.y() + 150 + i * 40, sentence(random, 4));
        p.fillRect(QRect(dialog.x() + 600, dialog.y() + 130 + i * 40, 120, 28),
                   QColor(225, 225, 225));
    }
    // Painting must end while the bitmap's memory is still in place, before the bitmap is handed
    // out.
    p.end();
    return bitmap;
}

} // namespace

// The first call draws the picture, so make it outside a timed loop; later calls return the same
// object. Text drawing needs a QGuiApplication to exist by then.
const Bitmap& screenshot() {
    static const Bitmap picture = makeScreenshot();
    return picture;
}

} // namespace velamo::bench
