#pragma once
// A 3840 x 2160 desktop with windows of anti-aliased text, icons, gradients and a photo, in
// device format: what a screenshot the program catches looks like.
#include "raster/bitmap.h"

namespace velamo::bench {

const Bitmap& screenshot();

} // namespace velamo::bench
