#include "capture/picture_saver.h"

#include "platform/desktop_folder.h"
#include "raster/bmp_writer.h"
#include "raster/display_depth.h"
#include "raster/jpeg_writer.h"

namespace velamo {

namespace {

// Names walked past before giving up: far beyond any desktop, small enough that a folder
// where every create reports a taken name cannot hang the program.
constexpr int kMaxNameAttempts = 100000;

// Runs a write, its errors naming the file: encoder errors do not know it; the user needs to.
template <class Write> void namingTheFile(const QString& path, const Write& write) {
    try {
        write();
    } catch (const FileExistsError&) {
        throw;
    } catch (const Error& e) {
        if (e.message().contains(path))
            throw;
        throw Error(QStringLiteral("\"%1\" dosyasına yazılamıyor. %2").arg(path, e.message()));
    }
}

// The rows stopped coming: the write is given up.
struct RowsGone {};

} // namespace

void writePicture(const Bitmap& bitmap, const QString& path, ImageFileType type,
                  FileCreation creation) {
    FileSinkOptions options;
    options.creation = creation;
    namingTheFile(path, [&] {
        if (type == ImageFileType::Bmp)
            saveBmpFile(bitmap, path, options);
        else
            saveJpegFile(bitmap, path, options);
    });
}

bool writeWhileDecoded(RowProgress& progress, const QString& path, ImageFileType type) {
    FileSinkOptions options;
    options.creation = FileCreation::CreateNew;
    const int depth = type == ImageFileType::Bmp ? displayDepth() : 0;
    try {
        namingTheFile(path, [&] {
            writeFileAtomically(path, options, [&](OutputSink& sink) {
                const bool whole = type == ImageFileType::Bmp
                                       ? writeBmpAsDecoded(progress, sink, depth)
                                       : writeJpegAsDecoded(progress, sink);
                if (!whole)
                    throw RowsGone{};
            });
        });
        return true;
    } catch (const RowsGone&) {
        return false;
    } catch (const FileExistsError&) {
        return false;
    }
}

ImageFileType autoSaveFileType(int formatIndex) {
    return formatIndex == 0 ? ImageFileType::Jpeg : ImageFileType::Bmp;
}

QString saveUnderFreshName(const Bitmap& bitmap, ImageFileType type,
                           const std::function<QString()>& nextCandidate) {
    QString path;
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        path = nextCandidate();
        try {
            writePicture(bitmap, path, type, FileCreation::CreateNew);
            return path;
        } catch (const FileExistsError&) {
            // Taken since the name was chosen, or a folder of that name: draw the next.
        }
    }
    throw Error(QStringLiteral("\"%1\" gibi boş bir dosya adı bulunamadı").arg(path));
}

QString autoSavePicture(const Bitmap& bitmap, int formatIndex, const QString& folder,
                        RandomGenerator& random) {
    return saveUnderFreshName(bitmap, autoSaveFileType(formatIndex),
                              [&] { return MakeAutoSaveName(folder, formatIndex, random); });
}

QString autoSavePicture(const Bitmap& bitmap, int formatIndex) {
    return autoSavePicture(bitmap, formatIndex, desktopFolder());
}

} // namespace velamo
