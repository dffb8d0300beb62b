#pragma once
// The windows' fonts: the design's "MS Sans Serif" and "Tahoma" at a pixel height, drawn in
// Liberation Sans (installed with the program), whose widths are close to the design's.
#include <QFont>

namespace velamo {

QFont designFont(int pixelHeight);

} // namespace velamo
