#pragma once
// Writing the editor's picture to a file: BMP or JPEG to a given path, and the automatic
// save under a fresh name. Nothing here asks the screen: the display's depth is given.
#include "capture/auto_save_name.h"
#include "capture/save_format.h"
#include "raster/bitmap.h"
#include "raster/output_sink.h"
#include "raster/row_progress.h"

#include <QString>

#include <functional>
#include <optional>

namespace velamo {

// Writes bitmap to path as a BMP (in its own pixel format, a device-format one at
// displayDepth), a JPEG or a PNG file. The file appears only when complete; a failure leaves what
// was there untouched and throws Error naming the path and the system's reason
// (FileExistsError for CreateNew on a taken name). notes, when given, are told of the
// temporary file (see TemporaryFileNotes), here and below.
void writePicture(const Bitmap& bitmap, const QString& path, ImageFileType type, int displayDepth,
                  FileCreation creation = FileCreation::Replace,
                  TemporaryFileNotes* notes = nullptr);

// Writes bitmap exclusively under the first name from nextCandidate that nothing holds when
// the file is put in place; a taken name (a file or a folder, there before or created
// meanwhile) makes it ask for the next. Returns the path written. Throws Error for any
// other failure.
QString saveUnderFreshName(const Bitmap& bitmap, ImageFileType type, int displayDepth,
                           const std::function<QString()>& nextCandidate,
                           TemporaryFileNotes* notes = nullptr);

// Writes the file of a picture still being decoded, each row as soon as it is finished.
// The name is asked of nextCandidate only once the rows have started, and the file is
// created only when nothing holds that name. Nothing, with nothing left behind and no name
// drawn when the rows never started, when the rows did not come whole or the name was
// taken meanwhile: the picture is then to be written the usual way. Throws Error for any
// other failure, as writePicture.
std::optional<QString> writeWhileDecoded(RowProgress& progress,
                                         const std::function<QString()>& nextCandidate,
                                         ImageFileType type, int displayDepth,
                                         TemporaryFileNotes* notes = nullptr);

// The automatic save: draws names in folder (MakeAutoSaveName) until a file can be created
// under one that nothing else holds, never replacing anything, and writes the picture
// there as the format says (save_format.h). Returns the path written. Throws Error for any
// failure other than a taken name.
QString autoSavePicture(const Bitmap& bitmap, AutoSaveFormat format, const QString& folder,
                        RandomGenerator& random, int displayDepth);

} // namespace velamo
