#include "imaging/format_length.h"

#include <QLocale>

#include <cstdlib>
#include <optional>

namespace velamo {

namespace {

// A length in a unit as the exact fraction length * numerator / denominator; 72 pixels make
// an inch, 2.54 cm an inch, so 1 px = 127/3600 cm = 127/360 mm.
struct UnitRatio {
    std::int64_t numerator;
    std::int64_t denominator;
    int decimals;
};

std::optional<UnitRatio> ratioOf(std::uint8_t unit) {
    switch (unit) {
    case 1:
        return UnitRatio{1, 72, 3};
    case 2:
        return UnitRatio{127, 3600, 2};
    case 3:
        return UnitRatio{127, 360, 2};
    default:
        return std::nullopt;
    }
}

QString grouped(std::int64_t value, const QString& separator) {
    const QString digits = QString::number(value);
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits.at(i);
    }
    return text;
}

std::optional<LengthSeparators>& current() {
    static std::optional<LengthSeparators> separators;
    return separators;
}

} // namespace

LengthSeparators separatorsOf(const QLocale& locale) {
    LengthSeparators separators;
    if (!locale.decimalPoint().isEmpty())
        separators.decimal = locale.decimalPoint();
    if (!locale.groupSeparator().isEmpty())
        separators.thousands = locale.groupSeparator();
    return separators;
}

const LengthSeparators& lengthSeparators() {
    if (!current())
        ReadLengthSeparators();
    return *current();
}

void ReadLengthSeparators() {
    current() = separatorsOf(QLocale::system());
}

void setLengthSeparators(const LengthSeparators& separators) {
    current() = separators;
}

// The value is rounded on its exact decimal expansion. The same text comes out of the
// extended-precision arithmetic rounded to 18 significant digits: whole pixels give
// fractions with denominators dividing 3600, so a value is either exactly half-way between
// two roundings (both round up) or further from it than any rounding error reaches.
QString FormatLength(std::int32_t length, std::uint8_t unit, const LengthSeparators& separators) {
    if (unit == 0)
        return QString::number(length);
    const std::optional<UnitRatio> ratio = ratioOf(unit);
    if (!ratio)
        return QString();
    std::int64_t scale = 1;
    for (int i = 0; i < ratio->decimals; ++i)
        scale *= 10;
    // |length| * 127 * 1000 * 2 stays far below 2^63.
    const std::int64_t magnitude = std::llabs(std::int64_t(length)) * ratio->numerator * scale;
    const std::int64_t scaled = (2 * magnitude + ratio->denominator) / (2 * ratio->denominator);
    if (scaled == 0)
        return QString();

    const std::int64_t whole = scaled / scale;
    std::int64_t fraction = scaled % scale;
    QString text = length < 0 ? QStringLiteral("-") : QString();
    if (whole > 0)
        text += grouped(whole, separators.thousands);
    if (fraction > 0) {
        int digits = ratio->decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        text += separators.decimal + QString::number(fraction).rightJustified(digits, '0');
    }
    return text;
}

QString FormatLength(std::int32_t length, std::uint8_t unit) {
    return FormatLength(length, unit, lengthSeparators());
}

} // namespace velamo
