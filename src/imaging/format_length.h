#pragma once
// Lengths in pixels as text in the editor's units: pixels, or inches, centimetres and
// millimetres at a fixed 72 pixels per inch.
#include <QString>

#include <cstdint>

class QLocale;

namespace velamo {

// The separators a length is written with.
struct LengthSeparators {
    QString decimal = QStringLiteral(".");
    QString thousands = QStringLiteral(",");
};

// The separators of a locale; "." and "," where it gives none.
LengthSeparators separatorsOf(const QLocale& locale);

// The separators FormatLength uses: those of the system locale, read at the first use and
// again by ReadLengthSeparators (the window calls it when the locale changes).
const LengthSeparators& lengthSeparators();
void ReadLengthSeparators();
void setLengthSeparators(const LengthSeparators& separators);

// unit 0: the plain integer. 1: inches with up to three decimals. 2, 3: centimetres and
// millimetres with up to two. No leading zero before the decimal separator, no trailing
// zeros, thousands grouped, a remaining half rounded up; 0 (any unit but pixels) and any
// other unit give the empty text.
QString FormatLength(std::int32_t length, std::uint8_t unit, const LengthSeparators& separators);
QString FormatLength(std::int32_t length, std::uint8_t unit);

} // namespace velamo
