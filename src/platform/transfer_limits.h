#pragma once
// How long and how much a clipboard backend waits for and takes from another program's
// content, whatever the windowing system.
#include "raster/picture_limits.h"

#include <cstdint>

namespace velamo {

struct TransferLimits {
    // Time without any answer or piece from the owner before it is given up.
    std::int64_t progressTimeoutMs = 4000;
    std::int64_t maxBytes = std::int64_t(512) << 20;
    // Pixels a picture may claim in its header (PNG, BMP): the decoders' own bound.
    std::int64_t maxPixels = kMaxPicturePixels;
    // Distinct targets looked at; a longer list is nonsense and the rest is ignored.
    int maxTargets = 512;
    // Fetched content waiting for the capture (with what fetches under way gathered so
    // far), at most, before a further holding is dropped: a burst faster than the capture
    // waits as its compressed bytes, some twenty 4K screenshots, and no more.
    std::int64_t maxWaitingBytes = std::int64_t(64) << 20;
};

} // namespace velamo
