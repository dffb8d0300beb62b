#include "capture/read_clipboard.h"

#include "capture/auto_save_name.h"
#include "capture/picture_saver.h"
#include "imaging/var_global.h"
#include "platform/desktop_folder.h"
#include "platform/display_depth.h"
#include "platform/status_record.h"
#include "raster/cut_off.h"
#include "raster/picture_formats.h"
#include "raster/pixel_digest.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>

namespace velamo {
namespace {

const QString kAutoSaveFailed = QStringLiteral("Resim otomatik olarak kaydedilemedi: ");

// Decodes the format's bytes into the picture, a vector one drawn into a bitmap right away
// since every later step works on a bitmap; throws (and keeps the old picture) when they
// are unreadable, empty or too large to hold. The digest is set when the decoder took it.
void loadPicture(Picture& picture, const QString& base, const QByteArray& bytes,
                 RowProgress* progress = nullptr, std::optional<std::uint64_t>* digest = nullptr) {
    if (bytes.isEmpty())
        throw Error(QStringLiteral("Pano %1 için veri vermiyor").arg(base));
    picture.assign(clipboardBitmap(base, bytes, progress, digest));
}

} // namespace

bool isBlockingFormat(const QString& mimeType) {
    const QString base = mimeBaseType(mimeType);
    return base == QLatin1String("text/plain") || base == QLatin1String("audio/x-wav") ||
           base == QLatin1String("audio/wav") || base == QLatin1String("audio/wave") ||
           base == QLatin1String("audio/vnd.wave");
}

bool isReadablePictureFormat(const QString& mimeType) {
    const QString base = mimeBaseType(mimeType);
    if (isVectorFormat(base))
        return true;
    if (!base.startsWith(QLatin1String("image/")))
        return false;
    return QImageReader::supportedMimeTypes().contains(base.toLatin1());
}

namespace {

// Rank of a readable format, best first: lossless with transparency (PNG and SVG, then
// TIFF), lossless without, those that may or may not keep every pixel (including formats
// the table does not know), lossy. Transparency is composed over white the same way
// whichever owner copied the picture.
int worthOf(const QString& base) {
    const PictureFormat* format = pictureFormatOfType(base);
    if (!format)
        return 3;
    switch (format->fidelity) {
    case Fidelity::Lossless:
        if (!format->alpha)
            return 2;
        return format->kind == PictureKind::Tiff ? 1 : 0;
    case Fidelity::Unsure:
        return 3;
    case Fidelity::Lossy:
        return 4;
    }
    return 3;
}

} // namespace

namespace {

bool isText(const QString& mimeType) {
    return mimeBaseType(mimeType) == QLatin1String("text/plain");
}

bool offers(const QStringList& offered, const char* base) {
    return std::any_of(offered.begin(), offered.end(),
                       [&](const QString& f) { return mimeBaseType(f) == QLatin1String(base); });
}

// A picture file's path, or its file URI, alone on its line.
bool isPictureFileName(const QString& text) {
    if (text.isEmpty() || text.contains(QLatin1Char('\n')))
        return false;
    QString path = text;
    if (text.startsWith(QLatin1String("file://"))) {
        const QUrl url(text);
        if (!url.isValid() || !url.isLocalFile())
            return false;
        path = url.toLocalFile();
    }
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.name().startsWith(QLatin1String("image/"));
}

bool isLossless(const QString& mimeType) {
    const PictureFormat* format = pictureFormatOfType(mimeType);
    return format && format->fidelity == Fidelity::Lossless;
}

bool isLossy(const QString& mimeType) {
    const PictureFormat* format = pictureFormatOfType(mimeType);
    return format && format->fidelity == Fidelity::Lossy;
}

} // namespace

QString textToFetch(const QStringList& offered) {
    if (!offers(offered, "text/uri-list") && !offers(offered, "image/svg+xml"))
        return {};
    if (std::none_of(offered.begin(), offered.end(), isReadablePictureFormat))
        return {};
    for (const QString& format : offered) {
        if (isText(format))
            return format;
    }
    return {};
}

bool textNamesThePicture(const QByteArray& bytes, const QStringList& offered) {
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (offers(offered, "image/svg+xml") &&
        (text.startsWith(QLatin1String("<?xml")) || text.startsWith(QLatin1String("<svg"))) &&
        text.contains(QLatin1String("<svg")) && text.endsWith(QLatin1String("</svg>")))
        return true;
    return offers(offered, "text/uri-list") && isPictureFileName(text);
}

QStringList formatsToFetch(const QStringList& offered) {
    const bool textMayBeTheName = !textToFetch(offered).isEmpty();
    for (const QString& format : offered) {
        if (isBlockingFormat(format) && !(textMayBeTheName && isText(format)))
            return {};
    }
    QStringList readable;
    for (const QString& format : offered) {
        if (isReadablePictureFormat(format))
            readable.push_back(format);
    }
    std::stable_sort(readable.begin(), readable.end(), [](const QString& a, const QString& b) {
        return worthOf(mimeBaseType(a)) < worthOf(mimeBaseType(b));
    });
    return readable;
}

std::optional<CaptureRequest> prepareCapture(CaptureHost& host, const ClipboardHolding& holding,
                                             RandomGenerator& names,
                                             const QString& autoSaveFolder) {
    // With text or sound on the clipboard nothing changes at all, unless the text is only
    // the picture's own name or source.
    const bool textIsTheName =
        !holding.textFormat.isEmpty() && textNamesThePicture(holding.text, holding.formats);
    for (const QString& format : holding.formats) {
        if (isBlockingFormat(format) && !(textIsTheName && isText(format))) {
            qWarning("Velamo: a clipboard change was not captured: it offers %s (%s)",
                     isText(format) ? "text" : "a sound", qPrintable(format));
            // A picture left for this reason is in the status too, so that the user can
            // tell why.
            if (std::any_of(holding.formats.begin(), holding.formats.end(),
                            isReadablePictureFormat))
                recordSkip(QStringLiteral("%1 beside the picture").arg(mimeBaseType(format)));
            return std::nullopt;
        }
    }
    CaptureRequest request;
    request.settings = host.settings(); // read once, as the capture starts
    // The backend read the best format whose answer may be a picture, or else the best
    // that answered at all, so that the capture says what is wrong with it.
    if (!holding.fetchedFormat.isEmpty()) {
        request.format = mimeBaseType(holding.fetchedFormat);
        request.bytes = holding.bytes;
    }
    const QStringList wanted = formatsToFetch(holding.formats);
    if (request.format.isEmpty() && !wanted.isEmpty()) {
        qWarning("Velamo: the clipboard's picture was not read: no format answered with data");
        recordSkip(QStringLiteral("no format answered with data"));
    }
    // The backend passed over every lossless format for a lossy one: each arrived cut off,
    // empty or not of its kind (Qt 5 programs on GNOME's Wayland write only what one pipe
    // holds).
    if (!request.format.isEmpty() && isLossy(request.format)) {
        QStringList lossless;
        for (const QString& format : wanted) {
            if (isLossless(format))
                lossless.push_back(mimeBaseType(format));
        }
        if (!lossless.isEmpty())
            qWarning("Velamo: the clipboard's picture is read from its lossy %s: its lossless "
                     "formats (%s) arrived cut off, empty or not of their kind",
                     qPrintable(request.format), qPrintable(lossless.join(QStringLiteral(", "))));
    }
    request.takeover = holding.asked ? QString() : holding.takeover;
    // Read now, not once the picture is decoded: the decoding and the save run beside
    // the window, which must not be asked from there.
    if (request.settings.autoSave && !request.settings.asksFileName()) {
        request.names = &names;
        request.displayDepth = displayDepth();
        try {
            const QString& chosen = request.settings.saveFolder;
            request.folder = !autoSaveFolder.isEmpty() ? autoSaveFolder
                             : chosen.isEmpty()        ? desktopFolder()
                                                       : chosenSaveFolder(chosen);
        } catch (const Error& e) {
            // A failed save like any other: the clipboard stays to be closed as usual.
            request.folderError = e;
        }
    }
    return request;
}

// The file of an automatic save written beside the decoding, row by row as the decoder
// finishes them. Its name is drawn on its own thread once the rows start; the worker draws
// none until it has joined it.
class EarlySave {
  public:
    EarlySave(RowProgress& progress, std::function<QString()> nextName, ImageFileType type,
              int displayDepth, TemporaryFileNotes* notes)
        : nextName_(std::move(nextName)), thread_([this, &progress, type, displayDepth, notes] {
              try {
                  written_ = writeWhileDecoded(progress, nextName_, type, displayDepth, notes);
              } catch (...) {
                  failure_ = std::current_exception();
              }
          }) {}
    ~EarlySave() {
        if (thread_.joinable())
            thread_.join();
    }

    // Waits for it: the path written, or nothing when the picture is to be saved the usual
    // way; throws what failed.
    std::optional<QString> result() {
        if (thread_.joinable())
            thread_.join();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
        return written_;
    }

  private:
    std::function<QString()> nextName_;
    std::optional<QString> written_;
    std::exception_ptr failure_;
    std::thread thread_;
};

CaptureWork doCaptureWork(const CaptureRequest& request) {
    CaptureWork work;
    if (request.format.isEmpty())
        return work;
    const Settings& settings = request.settings;
    const bool saving = settings.autoSave && !settings.asksFileName();
    const ImageFileType type = autoSaveFile(settings.autoSaveType).type;
    const auto nextName = [&] {
        return MakeAutoSaveName(request.folder, settings.autoSaveType, *request.names);
    };
    // A PNG screenshot's file is written while the rest is still being decoded.
    RowProgress progress;
    std::optional<EarlySave> early;
    // A takeover may be the same picture again: nothing is written before that is known.
    if (saving && !request.folderError && request.takeover.isEmpty() &&
        request.format == QLatin1String("image/png")) {
        try {
            early.emplace(progress, nextName, type, request.displayDepth, request.notes);
        } catch (const std::exception&) {
            // No thread to be had: the file is written the usual way.
        }
    }
    std::optional<std::uint64_t> digest;
    try {
        Picture loaded;
        // Rows are told only when something is waiting for them.
        loadPicture(loaded, request.format, request.bytes, early ? &progress : nullptr, &digest);
        progress.stop();
        work.picture = std::move(loaded.bitmap());
    } catch (const std::exception& e) {
        progress.stop(); // the early file leaves nothing
        qWarning("Velamo: the clipboard's picture (%s) was not loaded: %s",
                 qPrintable(request.format), e.what());
        recordSkip(QStringLiteral("the picture (%1) was not loaded: %2")
                       .arg(request.format, QString::fromLocal8Bit(e.what())));
        return work; // the old picture stays
    }
    // Decoders that cannot take it as they make the rows leave it to a pass of its own,
    // after the file is written (which waits for nothing more) unless a takeover needs it.
    const auto digestOnce = [&] {
        if (!digest)
            digest = pixelDigest(*work.picture);
        work.digest = *digest;
    };
    if (request.previousDigest) {
        digestOnce();
        if (work.digest == *request.previousDigest) {
            qWarning("Velamo: a clipboard change was not counted: %s, with the picture "
                     "captured last",
                     qPrintable(request.takeover));
            recordSkip(QStringLiteral("not counted: %1, with the picture captured last")
                           .arg(request.takeover));
            work.repeated = true;
            work.picture.reset();
            return work;
        }
    }
    const QSize size(work.picture->width(), work.picture->height());
    if (!saving) {
        recordCapture(request.format, size, {});
        digestOnce();
        return work;
    }
    try {
        if (request.folderError)
            throw *request.folderError;
        const std::optional<QString> written = early ? early->result() : std::nullopt;
        work.savedPath = written ? *written
                                 : saveUnderFreshName(*work.picture, type, request.displayDepth,
                                                      nextName, request.notes);
    } catch (const Error& e) {
        work.saveError = Error(kAutoSaveFailed + e.message());
    } catch (const std::exception& e) {
        work.saveError = Error(kAutoSaveFailed + QString::fromLocal8Bit(e.what()));
    }
    if (work.saveError) {
        qWarning("Velamo: %s", qPrintable(work.saveError->message()));
        recordSkip(work.saveError->message());
    } else {
        recordCapture(request.format, size, work.savedPath);
    }
    digestOnce();
    return work;
}

void finishCapture(CaptureHost& host, const CaptureRequest& request, CaptureWork work) {
    if (work.repeated)
        return; // no new copy: the window stays as it is
    std::optional<Error> saveError = std::move(work.saveError);
    if (work.picture) {
        host.replacePicture(std::move(*work.picture));
        if (!request.settings.autoSave) {
            // A window already on screen is left where it is, not brought forward.
            if (!host.isMainWindowVisible()) {
                host.setShowMainWindow(true);
                host.showMainWindow();
            }
        } else if (request.settings.asksFileName()) {
            try {
                host.runSaveAs(); // the next holding still waits meanwhile
            } catch (const Error& e) {
                saveError = Error(kAutoSaveFailed + e.message());
            } catch (const std::exception& e) {
                saveError = Error(kAutoSaveFailed + QString::fromLocal8Bit(e.what()));
            }
        }
    }

    // These follow the picture whether or not anything was loaded or saved.
    host.cutBackHistory();
    host.startFreshUndo();
    Picture& picture = host.picture();
    host.sizeImageControl(picture.width(), picture.height());
    host.setCaption(host.captionPrefix() +
                    QStringLiteral("[ %1 x %2 pix ]").arg(picture.width()).arg(picture.height()));
    const int code = PixelFormatCode(picture.bitmap());
    host.tickColourDepthEntry(code >= 1 && code <= 7 ? code : 6);

    // Raised last, so the window is complete when the error box shows.
    if (saveError)
        throw AutoSaveError(saveError->message());
}

void ReadClipboard(CaptureHost& host, const ClipboardHolding& holding, RandomGenerator& names,
                   const QString& autoSaveFolder) {
    const std::optional<CaptureRequest> request =
        prepareCapture(host, holding, names, autoSaveFolder);
    if (!request)
        return;
    finishCapture(host, *request, doCaptureWork(*request));
}

} // namespace velamo
