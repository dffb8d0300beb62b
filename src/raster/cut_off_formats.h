#pragma once
// The per-format checks behind isCutOff, each given bytes that carry its signature.
#include "raster/byte_reader.h"

namespace velamo::cutoff {

bool bmpCutOff(ByteReader b);
bool iconCutOff(ByteReader b);
bool jpegCutOff(ByteReader b);
bool pngCutOff(ByteReader b);
bool gifCutOff(ByteReader b);
bool pnmCutOff(ByteReader b);
bool xbmCutOff(ByteReader b);
bool xpmCutOff(ByteReader b);

} // namespace velamo::cutoff
