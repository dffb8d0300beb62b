#pragma once
// The windows' fonts: the design's "MS Sans Serif" and "Tahoma" at a pixel height, drawn in
// Liberation Sans (installed with the program), whose widths are close to the design's.
#include <QFont>

namespace velamo {

QFont designFont(int pixelHeight);

// Makes the windows' font, height 11, the application's: tooltips, menus, message boxes and
// the toolkit's own dialogs then use it as the windows do, whatever fonts the desktop's theme
// gives them. Before the first window is made.
void useDesignFontThroughout();

} // namespace velamo
