#pragma once
// The program's own icon, the SVG the package installs, carried in the program so that
// task bars and window switchers show it wherever the program runs from.
#include <QIcon>

namespace velamo {

// Offers the usual icon sizes, each drawn from the carried SVG when first asked for.
QIcon programIcon();

} // namespace velamo
