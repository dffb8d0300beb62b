#pragma once
// The file types a picture is saved as, and the one mapping from the default format of the
// settings to what an automatic save writes and the suffix the Save dialog adds.
#include "settings/settings.h"

#include <QLatin1StringView>

namespace velamo {

enum class ImageFileType { Bmp, Jpeg, Png };

struct AutoSaveFile {
    ImageFileType type;
    QLatin1StringView extension; // with its dot
};

// Jpg: a JPEG named ".jpg"; Bmp: a BMP named ".bmp"; Png: a PNG named ".png"; None: a JPEG
// named ".bmp", since only Bmp writes a BMP and only Jpg gives the name ".jpg".
constexpr AutoSaveFile autoSaveFile(AutoSaveFormat format) {
    switch (format) {
    case AutoSaveFormat::Jpg:
        return {ImageFileType::Jpeg, QLatin1StringView(".jpg")};
    case AutoSaveFormat::Bmp:
        return {ImageFileType::Bmp, QLatin1StringView(".bmp")};
    case AutoSaveFormat::Png:
        return {ImageFileType::Png, QLatin1StringView(".png")};
    case AutoSaveFormat::None:
        break;
    }
    return {ImageFileType::Jpeg, QLatin1StringView(".bmp")};
}

} // namespace velamo
