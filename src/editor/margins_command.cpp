#include "editor/editor_commands.h"
#include "imaging/var_global.h"
#include "raster/error.h"

#include <cstdint>
#include <limits>

namespace velamo {

void addMargins(EditorDocument& document, const Margins& margins) {
    document.recordHistoryOf(QStringLiteral("Marj ayarı"), [&] {
        const QSize image = document.imageSize();
        const std::int64_t newHeight = std::int64_t(margins.top) + image.height() + margins.bottom;
        const std::int64_t newWidth = std::int64_t(margins.left) + image.width() + margins.right;
        constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
        if (newWidth > kLargest || newHeight > kLargest)
            throw Error(QStringLiteral("Boşluklar eklenemedi: resim çok büyük olurdu."));

        Picture& picture = document.picture;
        Bitmap framed;
        try {
            framed = FramedCopy(picture.bitmap(), image.width(), image.height(), int(newWidth),
                                int(newHeight), margins.left, margins.top);
        } catch (const Error& e) {
            throw Error(QStringLiteral("Boşluklar eklenemedi (%1 x %2 piksel): %3")
                            .arg(newWidth)
                            .arg(newHeight)
                            .arg(e.message()));
        }
        if (picture.hasGraphic())
            picture.clear();
        document.sizeImage(QSize(framed.width(), framed.height()));
        picture.bitmap() = std::move(framed);
    });
}

} // namespace velamo
