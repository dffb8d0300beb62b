#pragma once
// How long and how much a clipboard backend waits for and takes from another program's
// content, whatever the windowing system.
#include "raster/picture_limits.h"

#include <cstdint>

namespace velamo {

// A clipboard manager (or the compositor) takes the content of an owner or source that
// went away within this long: by the X server's clock however late this process gets to
// see the two events, by ours in a Wayland session.
inline constexpr std::int64_t kTakeoverMs = 500;

struct TransferLimits {
    // Time without any answer or piece from an owner that still holds the clipboard before
    // it is given up: a busy owner (a screenshot tool on a loaded desktop) may take many
    // seconds to answer, and its picture is still the user's copy.
    std::int64_t ownerWaitMs = 60000;
    // The same once a newer holding replaced it (or its source is no longer current): a
    // transfer under way gets this long from the replacement or its last piece to go on.
    std::int64_t replacedGraceMs = 4000;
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
