/*
 * Checks how a pixel length is written as text in pixels, inches, centimetres and millimetres. A
 * table holds the expected texts in comma style, and swapped() turns them into full-stop style, so
 * both locales share one set of values. Separators are passed with each call, except in one test
 * that goes through the shared pair set by setLengthSeparators. Where long double has a 64-bit
 * mantissa, extendedText works out each text a second way, and a sweep over the 32-bit range
 * compares the two.
 */
#include "imaging/format_length.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <string>

namespace velamo::test {
namespace {

// The texts stand for units 0 to 3 in order. Inches carry up to three decimals and the metric
// units two, with trailing zeros and a zero whole part left out: 36 / 72 = 0.5 is ",5". A zero
// length is "0" in pixels and empty in the other units.
struct Row {
    std::int32_t pixels;
    const char* px;
    const char* inches;
    const char* cm;
    const char* mm;
};

// Written with a comma as decimal separator and a full stop between thousands.
const Row kRows[] = {
    {0, "0", "", "", ""},
    {1, "1", ",014", ",04", ",35"},
    {9, "9", ",125", ",32", "3,18"},
    {18, "18", ",25", ",64", "6,35"},
    {36, "36", ",5", "1,27", "12,7"},
    {54, "54", ",75", "1,91", "19,05"},
    {72, "72", "1", "2,54", "25,4"},
    {768, "768", "10,667", "27,09", "270,93"},
    {1024, "1024", "14,222", "36,12", "361,24"},
    {3600, "3600", "50", "127", "1.270"},
    {100000, "100000", "1.388,889", "3.527,78", "35.277,78"},
    {-36, "-36", "-,5", "-1,27", "-12,7"},
};

// The same text with the separators exchanged, as a full-stop locale writes it.
QString swapped(const char* text) {
    QString s = QString::fromUtf8(text);
    // Each character is mapped once, so "1.388,889" becomes "1,388.889"; two replacements over the
    // whole text would merge both marks into one.
    for (QChar& c : s)
        c = c == ',' ? QChar('.') : c == '.' ? QChar(',') : c;
    return s;
}

const LengthSeparators kComma{QStringLiteral(","), QStringLiteral(".")};
const LengthSeparators kFullStop{QStringLiteral("."), QStringLiteral(",")};

TEST(FormatLength, EveryRowOfTheTableInACommaLocale) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.pixels);
        EXPECT_EQ(FormatLength(r.pixels, 0, kComma), QString::fromUtf8(r.px));
        EXPECT_EQ(FormatLength(r.pixels, 1, kComma), QString::fromUtf8(r.inches));
        EXPECT_EQ(FormatLength(r.pixels, 2, kComma), QString::fromUtf8(r.cm));
        EXPECT_EQ(FormatLength(r.pixels, 3, kComma), QString::fromUtf8(r.mm));
    }
}

TEST(FormatLength, EveryRowOfTheTableInAFullStopLocale) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.pixels);
        EXPECT_EQ(FormatLength(r.pixels, 0, kFullStop), swapped(r.px));
        EXPECT_EQ(FormatLength(r.pixels, 1, kFullStop), swapped(r.inches));
        EXPECT_EQ(FormatLength(r.pixels, 2, kFullStop), swapped(r.cm));
        EXPECT_EQ(FormatLength(r.pixels, 3, kFullStop), swapped(r.mm));
    }
    // Literals pin two results without going through swapped().
    EXPECT_EQ(FormatLength(1024, 1, kFullStop), QStringLiteral("14.222"));
    EXPECT_EQ(FormatLength(3600, 3, kFullStop), QStringLiteral("1,270"));
}

TEST(FormatLength, HalfWayValuesRoundUpAwayFromZero) {
    // 0.635 cm, 1.905 cm and 3.175 mm are exact halves.
    EXPECT_EQ(FormatLength(18, 2, kFullStop), QStringLiteral(".64"));
    EXPECT_EQ(FormatLength(54, 2, kFullStop), QStringLiteral("1.91"));
    EXPECT_EQ(FormatLength(9, 3, kFullStop), QStringLiteral("3.18"));
    // The sign does not change the rounding: -0.635 goes to -.64, not up to -.63.
    EXPECT_EQ(FormatLength(-18, 2, kFullStop), QStringLiteral("-.64"));
    EXPECT_EQ(FormatLength(-9, 3, kFullStop), QStringLiteral("-3.18"));
}

TEST(FormatLength, ExtremesAndOtherUnits) {
    EXPECT_EQ(FormatLength(INT32_MIN, 0, kFullStop), QStringLiteral("-2147483648"));
    // 2147483647 / 72 = 29826161.763888...
    EXPECT_EQ(FormatLength(INT32_MAX, 1, kFullStop), QStringLiteral("29,826,161.764"));
    // 2147483648 / 72 = 29826161.777..., from a value whose negation does not fit in 32 bits.
    EXPECT_EQ(FormatLength(INT32_MIN, 1, kFullStop), QStringLiteral("-29,826,161.778"));
    EXPECT_EQ(FormatLength(5, 4, kFullStop), QString());
    EXPECT_EQ(FormatLength(5, 255, kFullStop), QString());
}

TEST(FormatLength, SeparatorsComeFromTheLocaleWithFallbacks) {
    const LengthSeparators turkish = separatorsOf(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(turkish.decimal, QStringLiteral(","));
    EXPECT_EQ(turkish.thousands, QStringLiteral("."));
    const LengthSeparators c = separatorsOf(QLocale::c());
    EXPECT_EQ(c.decimal, QStringLiteral("."));
    EXPECT_EQ(c.thousands, QStringLiteral(","));

    setLengthSeparators(kComma);
    EXPECT_EQ(FormatLength(100000, 2), QStringLiteral("3.527,78"));
    // Replaces the comma pair set above with the system locale's, so it does not stay in force for
    // later tests.
    ReadLengthSeparators();
    EXPECT_EQ(lengthSeparators().decimal, separatorsOf(QLocale::system()).decimal);
}

#if LDBL_MANT_DIG == 64
// Where long double is the 80-bit extended type, the texts agree with its arithmetic:
// length / 72 (x 2.54 (x 10)), rounded to 18 significant digits, then to the pattern's
// decimals with a remaining half rounded up.
QString extendedText(std::int32_t length, int unit) {
    long double v = static_cast<long double>(length) / 72.0L;
    if (unit >= 2)
        v = v * 2.54L;
    // A separate step, as each product is rounded to 64 bits; a single factor of 25.4 could end in
    // other digits.
    if (unit == 3)
        v = v * 10.0L;
    const int decimals = unit == 1 ? 3 : 2;
    if (v == 0)
        return QString();
    const bool negative = v < 0;
    if (negative)
        v = -v;
    // 18 significant digits, exactly rounded, in the locale-free form d.ddd...e±x.
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 17);
    const std::string text(buffer, r.ptr);
    std::string digits = text.substr(0, 1) + text.substr(2, 17);
    const int exponent = std::stoi(text.substr(text.find('e') + 1));
    // Keep the digits up to `decimals` places after the point; round on the next one.
    const int keep = exponent + 1 + decimals;
    // One pixel in inches is 1.388...e-02, so keep is -2 + 1 + 3 = 2: "13" stays and the 8 after
    // it rounds it to 14, giving .014. With keep at 0 the first digit can still round up to one
    // unit; below that nothing remains.
    if (keep < 0)
        return QString();
    while (int(digits.size()) < keep + 1)
        digits += '0';
    std::int64_t scaled = 0;
    for (int i = 0; i < keep; ++i)
        scaled = scaled * 10 + (digits[std::size_t(i)] - '0');
    if (digits[std::size_t(keep)] >= '5')
        ++scaled;
    if (scaled == 0)
        return QString();
    std::int64_t scale = decimals == 3 ? 1000 : 100;
    const std::int64_t whole = scaled / scale;
    std::int64_t fraction = scaled % scale;
    QString out = negative ? QStringLiteral("-") : QString();
    if (whole > 0)
        out += QString::number(whole);
    if (fraction > 0) {
        int places = decimals;
        // Dropping a zero also shortens the padding: 70 becomes 7 in one place (.7), while 4 stays
        // in two places (.04).
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        out += '.' + QString::number(fraction).rightJustified(places, '0');
    }
    return out;
}

TEST(FormatLength, AgreesWithExtendedArithmetic) {
    const LengthSeparators noGrouping{QStringLiteral("."), QString()};
    // ASSERT_EQ returns from the lambda alone, so the loops go on with the next length after a
    // failure.
    auto check = [&](std::int32_t length) {
        for (int unit = 1; unit <= 3; ++unit)
            ASSERT_EQ(FormatLength(length, std::uint8_t(unit), noGrouping),
                      extendedText(length, unit))
                << length << " px in unit " << unit;
    };
    for (std::int32_t length = -20000; length <= 200000; ++length)
        check(length);
    // The counter is 64-bit because the last step of 1037389 passes INT32_MAX; the two ends are
    // checked separately.
    for (std::int64_t length = 200000; length <= INT32_MAX; length += 7919 * 131)
        check(std::int32_t(length));
    check(INT32_MAX);
    check(INT32_MIN);
}
#endif

} // namespace
} // namespace velamo::test
