#pragma once
// Writing the editor's picture to a file: BMP or JPEG to a given path, and the automatic
// save under a fresh name.
#include "capture/auto_save_name.h"
#include "raster/bitmap.h"
#include "raster/output_sink.h"
#include "raster/row_progress.h"

#include <QString>

#include <functional>

namespace velamo {

enum class ImageFileType { Bmp, Jpeg };

// Writes bitmap to path as a BMP (in its own pixel format) or a JPEG file. The file appears
// only when complete; a failure leaves what was there untouched and throws Error naming the
// path and the system's reason (FileExistsError for CreateNew on a taken name).
void writePicture(const Bitmap& bitmap, const QString& path, ImageFileType type,
                  FileCreation creation = FileCreation::Replace);

// Writes bitmap exclusively under the first name from nextCandidate that nothing holds when
// the file is put in place; a taken name (a file or a folder, there before or created
// meanwhile) makes it ask for the next. Returns the path written. Throws Error for any
// other failure.
QString saveUnderFreshName(const Bitmap& bitmap, ImageFileType type,
                           const std::function<QString()>& nextCandidate);

// Writes the file of a picture still being decoded to path, each row as soon as it is
// finished, creating the file only when nothing holds the name. False, with nothing left
// behind, when the rows did not come whole or the name was taken meanwhile: the picture is
// then to be written the usual way. Throws Error for any other failure, as writePicture.
bool writeWhileDecoded(RowProgress& progress, const QString& path, ImageFileType type);

// The file type of the default format index: 0 JPEG, anything else BMP.
ImageFileType autoSaveFileType(int formatIndex);

// The automatic save: draws names in folder (MakeAutoSaveName) until a file can be created
// under one that nothing else holds, never replacing anything, and writes the picture
// there. Returns the path written. Throws Error for any failure other than a taken name.
QString autoSavePicture(const Bitmap& bitmap, int formatIndex, const QString& folder,
                        RandomGenerator& random = programRandom());

// The same on the user's desktop (desktopFolder()).
QString autoSavePicture(const Bitmap& bitmap, int formatIndex);

} // namespace velamo
