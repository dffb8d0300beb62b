#pragma once
// The tool column's icons, drawn in code.
#include <QIcon>
#include <QPalette>
#include <QPixmap>

namespace velamo {

enum class ToolIcon {
    Arrow,         // pointer tool
    Pencil,        // pen tool
    SlantedLine,   // pen width menu
    Eyedropper,    // colour pick tool
    ColourSquares, // pen colour dialog
    TrimTop,       // dashed frames with the side that goes marked
    TrimLeft,
    TrimRight,
    TrimBottom,
    DashedRect,  // free-area selection
    CropMarks,   // crop
    Lightning,   // format menu
    BackArrow,   // history
    Plus,        // unit menu
    Landscape,   // read the clipboard
    Cross,       // exit
    Floppy,      // save as
    PageMargins, // margins
    HandlesRect, // resize
    Clipboard,   // copy to the clipboard
};

// The icon's picture (16 x 16; the unit menu's plus is 9 x 9) for the column of a window in
// this palette: on a light one in the design's dark ink, on a dark one in the palette's
// text colour, with a light outline around coloured parts that would not stand out.
// disabled: the greyed variant.
QPixmap iconPixmap(ToolIcon icon, bool disabled, const QPalette& palette);
// The same for the application's palette.
QPixmap iconPixmap(ToolIcon icon, bool disabled = false);

// The icon, with a disabled variant of its own (the exit button's is a grey cross). Its
// pictures are drawn when first shown, and again after the application's palette changed.
QIcon toolIcon(ToolIcon icon);

} // namespace velamo
