#include "imaging/var_global.h"

#include <bit>
#include <cstdint>
#include <limits>

// The ratio is taken in 80-bit extended precision with one step stored as a double, and
// its rounding decides sizes the user sees. That arithmetic is carried out here on integers,
// so that every compiler and processor gives the same sizes, also where long double is
// the 64-bit double (aarch64, MSVC).
#if !defined(__SIZEOF_INT128__)
#error "ScaleByRatio needs a 128-bit integer type to round like 80-bit extended precision"
#endif

namespace velamo {

namespace {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

// A finite number (-1)^negative * m * 2^e; m has its top bit set, or is 0 for zero.
struct Extended {
    bool negative = false;
    u64 m = 0;
    int e = 0;
};

int bitLength(u128 x) {
    const u64 high = u64(x >> 64);
    return high ? 128 - std::countl_zero(high) : 64 - std::countl_zero(u64(x));
}

// x * 2^e rounded to a mantissa of `bits` bits, to nearest with ties to even; `sticky` says
// that nonzero bits lie below x. The result is normalised to 64 bits.
Extended rounded(bool negative, u128 x, int e, bool sticky, int bits) {
    if (x == 0)
        return {negative, 0, 0};
    const int length = bitLength(x);
    if (length > bits) {
        const int shift = length - bits;
        u128 kept = x >> shift;
        const u128 rest = x & ((u128(1) << shift) - 1);
        const u128 half = u128(1) << (shift - 1);
        if (rest > half || (rest == half && (sticky || (kept & 1))))
            ++kept;
        e += shift;
        if (bitLength(kept) > bits) { // carried into a new top bit
            kept >>= 1;
            ++e;
        }
        x = kept;
    }
    const int up = 64 - bitLength(x);
    return {negative, u64(x << up), e - up};
}

Extended fromInteger(std::int64_t v) {
    const bool negative = v < 0;
    const u64 magnitude = negative ? u64(0) - u64(v) : u64(v);
    return rounded(negative, magnitude, 0, false, 64);
}

Extended multiply(const Extended& x, const Extended& y) {
    return rounded(x.negative != y.negative, u128(x.m) * y.m, x.e + y.e, false, 64);
}

// y must not be zero.
Extended divide(const Extended& x, const Extended& y) {
    if (x.m == 0)
        return {x.negative != y.negative, 0, 0};
    u128 q = (u128(x.m) << 64) / y.m;
    u128 r = (u128(x.m) << 64) % y.m;
    int e = x.e - 64 - y.e;
    if (bitLength(q) <= 64) { // one more quotient bit, so that the rounding bit is known
        r <<= 1;
        q <<= 1;
        if (r >= y.m) {
            r -= y.m;
            q |= 1;
        }
        --e;
    }
    return rounded(x.negative != y.negative, q, e, r != 0, 64);
}

Extended toDouble(const Extended& x) {
    return rounded(x.negative, x.m, x.e, false, std::numeric_limits<double>::digits);
}

// The nearest whole number, ties to even, held within +-limit.
std::int64_t nearestWhole(const Extended& x, std::int64_t limit) {
    if (x.m == 0)
        return 0;
    u64 whole = 0;
    if (x.e >= 0) {
        whole = u64(limit); // at least 2^63
    } else if (x.e > -64) {
        const int shift = -x.e;
        whole = x.m >> shift;
        const u64 rest = x.m & ((u64(1) << shift) - 1);
        const u64 half = u64(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1)))
            ++whole;
    } else if (x.e == -64) {
        whole = x.m > (u64(1) << 63) ? 1 : 0; // exactly one half goes to 0
    }
    if (whole > u64(limit))
        whole = u64(limit);
    return x.negative ? -std::int64_t(whole) : std::int64_t(whole);
}

} // namespace

std::int64_t ScaleByRatio(std::int64_t a, std::int64_t b, std::int64_t c) {
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 2;
    if (a == 0) {
        // b / 0 is infinite, and with b or c zero not a number: far past any size.
        if (b == 0 || c == 0)
            return kLimit;
        return (b < 0) != (c < 0) ? -kLimit : kLimit;
    }
    const Extended hundred = fromInteger(100);
    // The leading side's new size in percent, kept as a double, then the other side scaled
    // by it.
    const Extended percent = toDouble(divide(fromInteger(b), divide(fromInteger(a), hundred)));
    const Extended scaled = divide(multiply(fromInteger(c), percent), hundred);
    const std::int64_t whole = nearestWhole(scaled, kLimit);
    return whole == 0 ? 1 : whole;
}

} // namespace velamo
