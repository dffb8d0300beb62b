#include "editor/editor_commands.h"

#include <memory>

namespace velamo {

void restoreHistoryEntry(EditorDocument& document, int index) {
    const HistoryStore& history = document.history();
    if (index < 0 || index >= history.count())
        return;
    // Held here, so the entry outlives anything the view does while it is drawn.
    const std::shared_ptr<const CompressedBitmap> entry = history.at(index).bitmap;
    const int h = entry->height();
    const int w = entry->width();
    document.sizeImage(QSize(w, h));
    Bitmap& picture = document.picture.bitmap();
    picture.setWidth(w);
    picture.setHeight(h);
    entry->drawOnto(picture);
}

} // namespace velamo
