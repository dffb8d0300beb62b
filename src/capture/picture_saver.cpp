#include "capture/picture_saver.h"

#include "raster/bmp_writer.h"
#include "raster/jpeg_writer.h"
#include "raster/png_writer.h"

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

bool writeAsDecoded(RowProgress& progress, OutputSink& sink, ImageFileType type, int displayDepth) {
    switch (type) {
    case ImageFileType::Bmp:
        return writeBmpAsDecoded(progress, sink, displayDepth);
    case ImageFileType::Jpeg:
        break;
    case ImageFileType::Png:
        return writePngAsDecoded(progress, sink);
    }
    return writeJpegAsDecoded(progress, sink);
}

} // namespace

void writePicture(const Bitmap& bitmap, const QString& path, ImageFileType type, int displayDepth,
                  FileCreation creation, TemporaryFileNotes* notes) {
    FileSinkOptions options;
    options.creation = creation;
    options.notes = notes;
    namingTheFile(path, [&] {
        switch (type) {
        case ImageFileType::Bmp:
            saveBmpFile(bitmap, path, displayDepth, options);
            break;
        case ImageFileType::Jpeg:
            saveJpegFile(bitmap, path, options);
            break;
        case ImageFileType::Png:
            savePngFile(bitmap, path, options);
            break;
        }
    });
}

std::optional<QString> writeWhileDecoded(RowProgress& progress,
                                         const std::function<QString()>& nextCandidate,
                                         ImageFileType type, int displayDepth,
                                         TemporaryFileNotes* notes) {
    // A picture that goes another way never starts its rows: no name is spent on it.
    if (!progress.waitStarted())
        return std::nullopt;
    const QString path = nextCandidate();
    FileSinkOptions options;
    options.creation = FileCreation::CreateNew;
    options.notes = notes;
    try {
        namingTheFile(path, [&] {
            writeFileAtomically(path, options, [&](OutputSink& sink) {
                const bool whole = writeAsDecoded(progress, sink, type, displayDepth);
                if (!whole)
                    throw RowsGone{};
            });
        });
        return path;
    } catch (const RowsGone&) {
        return std::nullopt;
    } catch (const FileExistsError&) {
        return std::nullopt;
    }
}

QString saveUnderFreshName(const Bitmap& bitmap, ImageFileType type, int displayDepth,
                           const std::function<QString()>& nextCandidate,
                           TemporaryFileNotes* notes) {
    QString path;
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        path = nextCandidate();
        try {
            writePicture(bitmap, path, type, displayDepth, FileCreation::CreateNew, notes);
            return path;
        } catch (const FileExistsError&) {
            // Taken since the name was chosen, or a folder of that name: draw the next.
        }
    }
    throw Error(QStringLiteral("\"%1\" gibi boş bir dosya adı bulunamadı").arg(path));
}

QString autoSavePicture(const Bitmap& bitmap, AutoSaveFormat format, const QString& folder,
                        RandomGenerator& random, int displayDepth) {
    return saveUnderFreshName(bitmap, autoSaveFile(format).type, displayDepth,
                              [&] { return MakeAutoSaveName(folder, format, random); });
}

} // namespace velamo
