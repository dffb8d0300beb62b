#include "platform/format_picker.h"

#include "raster/cut_off.h"
#include "raster/picture_formats.h"

#include <utility>

namespace velamo {

bool FormatPicker::answer(const QString& format, QByteArray bytes) {
    if (looksDecodable(mimeBaseType(format), bytes)) {
        kept_ = PickedFormat{format, std::move(bytes)};
        taken_ = true;
        left_.clear();
        return true;
    }
    if (!kept_ && !bytes.isEmpty())
        kept_ = PickedFormat{format, std::move(bytes)};
    return false;
}

std::optional<PickedFormat> FormatPicker::result() {
    left_.clear();
    return std::exchange(kept_, std::nullopt);
}

} // namespace velamo
