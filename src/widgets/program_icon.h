#pragma once
// The program's own icon, the SVG the package installs, carried in the program so that
// task bars and window switchers show it wherever the program runs from.
#include <QIcon>

namespace velamo {

// Drawn at the usual icon sizes; empty only if the carried SVG cannot be read.
QIcon programIcon();

} // namespace velamo
