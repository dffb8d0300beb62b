#include "editor/crop.h"
#include "editor/editor_commands.h"

#include "raster/canvas.h"

#include <algorithm>

namespace velamo {

std::optional<QRect> cropArea(const SelectionRect& s, QSize picture) {
    // 64 bits: edges far outside the picture must not wrap round when compared.
    const qint64 left = std::max<qint64>(s.left, 0);
    const qint64 top = std::max<qint64>(s.top, 0);
    const qint64 right = std::min<qint64>(s.right, picture.width());
    const qint64 bottom = std::min<qint64>(s.bottom, picture.height());
    // From -5 to 20 across a picture 10 wide keeps 0 to 10; a selection starting at 12 has left 12
    // and right 10, so nothing remains.
    if (right <= left || bottom <= top)
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

Bitmap cropBitmap(const Bitmap& source, const QRect& area) {
    Bitmap cropped;
    cropped.setHeight(area.height());
    cropped.setWidth(area.width());
    Canvas(cropped).copyRect(QRect(QPoint(0, 0), area.size()), source, area);
    return cropped;
}

bool cropToSelection(EditorDocument& document) {
    Picture& picture = document.picture;
    const Bitmap& bitmap = picture.bitmap();
    const std::optional<QRect> area =
        cropArea(document.selection, QSize(bitmap.width(), bitmap.height()));
    if (!area)
        return false;
    const Bitmap cropped = cropBitmap(bitmap, *area);
    picture.clear();
    document.sizeImage(QSize(cropped.width(), cropped.height()));
    picture.assign(cropped);
    document.recordHistory(QStringLiteral("Kırpma"));
    return true;
}

Bitmap pictureToCopy(const Bitmap& picture, const std::optional<SelectionRect>& shownSelection) {
    if (!shownSelection)
        return picture;
    const std::optional<QRect> area =
        cropArea(*shownSelection, QSize(picture.width(), picture.height()));
    return area ? cropBitmap(picture, *area) : Bitmap();
}

} // namespace velamo
