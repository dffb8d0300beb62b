#pragma once
// The largest picture taken from the clipboard, whatever its format: 16384 x 8192 pixels
// (512 MB at 32 bits). The clipboard transfer refuses a header claiming more, and the
// decoders refuse it before they allocate.
#include <cstdint>

namespace velamo {

inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(16384) * 8192;

} // namespace velamo
