#include "imaging/var_global.h"

#include <cmath>
#include <limits>

namespace velamo {

std::int64_t ScaleByRatio(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The leading side's new size in percent, kept as a double, then the other side scaled
    // by it in extended precision.
    const double percent = double((long double)(b) / ((long double)(a) / 100.0L));
    const long double scaled = (long double)(c) * (long double)(percent) / 100.0L;
    // Round half to even (the default rounding mode); 0 becomes 1.
    const long double rounded = std::nearbyint(scaled);
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 2;
    if (std::isnan(rounded) || rounded >= (long double)(kLimit))
        return kLimit; // far past any size; also a leading side of 0
    if (rounded <= -(long double)(kLimit))
        return -kLimit;
    return rounded == 0 ? 1 : std::int64_t(rounded);
}

} // namespace velamo
