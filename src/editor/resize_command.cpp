#include "editor/editor_commands.h"
#include "imaging/var_global.h"
#include "raster/error.h"

namespace velamo {

void resizePicture(EditorDocument& document, const ResizeRequest& request) {
    document.recordHistoryOf(QStringLiteral("Kırpma"), [&] {
        const int width = request.width;
        const int height = request.height;
        try {
            StretchToSize(document.picture.bitmap(), width, height);
        } catch (const Error& e) {
            throw Error(QStringLiteral("Resim %1 x %2 piksele boyutlandırılamadı: %3")
                            .arg(request.askedWidth ? request.askedWidth : width)
                            .arg(request.askedHeight ? request.askedHeight : height)
                            .arg(e.message()));
        }
        document.sizeImage(QSize(width, height));
    });
}

} // namespace velamo
