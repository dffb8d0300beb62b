#include "capture/read_clipboard.h"

#include "capture/auto_save_name.h"
#include "capture/picture_saver.h"
#include "imaging/var_global.h"
#include "platform/desktop_folder.h"
#include "raster/cut_off.h"
#include "raster/display_depth.h"
#include "raster/pixel_digest.h"

#include <QImageReader>

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>

namespace velamo {
namespace {

const QString kAutoSaveFailed = QStringLiteral("Resim otomatik olarak kaydedilemedi: ");

// The MIME type without parameters, lower-cased ("Text/Plain;charset=utf-8" -> "text/plain").
QString baseType(const QString& mimeType) {
    return mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

// Decodes the format's bytes into the picture, a vector one drawn into a bitmap right away
// since every later step works on a bitmap; throws (and keeps the old picture) when they
// are unreadable, empty or too large to hold.
void loadPicture(Picture& picture, const QString& base, const QByteArray& bytes,
                 RowProgress* progress = nullptr) {
    if (bytes.isEmpty())
        throw Error(QStringLiteral("Pano %1 için veri vermiyor").arg(base));
    picture.assign(clipboardBitmap(base, bytes, progress));
}

} // namespace

bool isBlockingFormat(const QString& mimeType) {
    const QString base = baseType(mimeType);
    return base == QLatin1String("text/plain") || base == QLatin1String("audio/x-wav") ||
           base == QLatin1String("audio/wav") || base == QLatin1String("audio/wave") ||
           base == QLatin1String("audio/vnd.wave");
}

bool isReadablePictureFormat(const QString& mimeType) {
    const QString base = baseType(mimeType);
    if (isVectorFormat(base))
        return true;
    if (!base.startsWith(QLatin1String("image/")))
        return false;
    return QImageReader::supportedMimeTypes().contains(base.toLatin1());
}

namespace {

// Worth of a readable format: 0 keeps every pixel, 1 may or may not (palettes, greys, one
// bit, icons scaled down, formats whose encoding the type does not tell), 2 loses detail.
// Toolkits fill every type they list from one picture: Qt's grey and one-bit netpbm types
// lose its colours.
int worthOf(const QString& base) {
    static const QStringList kLossless{QStringLiteral("image/png"),
                                       QStringLiteral("image/bmp"),
                                       QStringLiteral("image/x-bmp"),
                                       QStringLiteral("image/x-ms-bmp"),
                                       QStringLiteral("image/tiff"),
                                       QStringLiteral("image/x-portable-pixmap"),
                                       QStringLiteral("image/x-portable-anymap"),
                                       QStringLiteral("image/svg+xml")};
    if (kLossless.contains(base))
        return 0;
    if (base == QLatin1String("image/jpeg") || base == QLatin1String("image/jpg"))
        return 2;
    return 1;
}

} // namespace

QStringList formatsToFetch(const QStringList& offered) {
    for (const QString& format : offered) {
        if (isBlockingFormat(format))
            return {};
    }
    QStringList readable;
    for (const QString& format : offered) {
        if (isReadablePictureFormat(format))
            readable.push_back(format);
    }
    std::stable_sort(readable.begin(), readable.end(), [](const QString& a, const QString& b) {
        return worthOf(baseType(a)) < worthOf(baseType(b));
    });
    return readable;
}

std::optional<CaptureRequest> prepareCapture(CaptureHost& host, Clipboard& clipboard,
                                             RandomGenerator& names,
                                             const QString& autoSaveFolder) {
    // Asked without opening the clipboard; with text or sound on it nothing changes at all.
    for (const QString& format : clipboard.formats()) {
        if (isBlockingFormat(format))
            return std::nullopt;
    }
    CaptureRequest request;
    request.settings = host.settings(); // read once, as the capture starts
    clipboard.open();                   // "Cannot open clipboard" goes to the caller
    // The best format whose answer may be a picture; when none looks like one, the best
    // that answered at all, so that the capture says what is wrong with it.
    for (const QString& format : formatsToFetch(clipboard.formats())) {
        QByteArray bytes = clipboard.data(format);
        if (bytes.isEmpty())
            continue;
        const bool decodable = looksDecodable(baseType(format), bytes);
        if (request.format.isEmpty() || decodable) {
            request.format = baseType(format);
            request.bytes = std::move(bytes);
        }
        if (decodable)
            break;
    }
    if (request.format.isEmpty() && !formatsToFetch(clipboard.formats()).isEmpty())
        qWarning("Velamo: the clipboard's picture was not read: no format answered with data");
    request.takeover = clipboard.takeover();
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
              int displayDepth)
        : nextName_(std::move(nextName)), thread_([this, &progress, type, displayDepth] {
              try {
                  written_ = writeWhileDecoded(progress, nextName_, type, displayDepth);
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
            early.emplace(progress, nextName, type, request.displayDepth);
        } catch (const std::exception&) {
            // No thread to be had: the file is written the usual way.
        }
    }
    try {
        Picture loaded;
        // Rows are told only when something is waiting for them.
        loadPicture(loaded, request.format, request.bytes, early ? &progress : nullptr);
        progress.stop();
        work.picture = std::move(loaded.bitmap());
    } catch (const std::exception& e) {
        progress.stop(); // the early file leaves nothing
        qWarning("Velamo: the clipboard's picture (%s) was not loaded: %s",
                 qPrintable(request.format), e.what());
        return work; // the old picture stays
    }
    if (request.previousDigest) {
        work.digest = pixelDigest(*work.picture);
        if (work.digest == *request.previousDigest) {
            qWarning("Velamo: a clipboard change was not counted: %s, with the picture "
                     "captured last",
                     qPrintable(request.takeover));
            work.repeated = true;
            work.picture.reset();
            return work;
        }
    }
    // Told after the file is written, which waits for nothing more.
    const auto digestOnce = [&] {
        if (!request.previousDigest)
            work.digest = pixelDigest(*work.picture);
    };
    if (!saving) {
        digestOnce();
        return work;
    }
    try {
        if (request.folderError)
            throw *request.folderError;
        const std::optional<QString> written = early ? early->result() : std::nullopt;
        work.savedPath =
            written ? *written
                    : saveUnderFreshName(*work.picture, type, request.displayDepth, nextName);
    } catch (const Error& e) {
        work.saveError = Error(kAutoSaveFailed + e.message());
    } catch (const std::exception& e) {
        work.saveError = Error(kAutoSaveFailed + QString::fromLocal8Bit(e.what()));
    }
    if (work.saveError)
        qWarning("Velamo: %s", qPrintable(work.saveError->message()));
    digestOnce();
    return work;
}

void finishCapture(CaptureHost& host, Clipboard& clipboard, const CaptureRequest& request,
                   CaptureWork work) {
    if (work.repeated) {
        // No new copy: the window stays as it is.
        clipboard.close();
        return;
    }
    std::optional<Error> saveError = std::move(work.saveError);
    {
        // The clipboard opened by prepareCapture is closed once, also when Save As throws.
        struct Closer {
            Clipboard& clipboard;
            ~Closer() { clipboard.close(); }
        } closer{clipboard};
        if (work.picture) {
            host.picture().assign(std::move(*work.picture));
            if (!request.settings.autoSave) {
                // A window already on screen is left where it is, not brought forward.
                if (!host.isMainWindowVisible()) {
                    host.setShowMainWindow(true);
                    host.showMainWindow();
                }
            } else if (request.settings.asksFileName()) {
                try {
                    host.runSaveAs(); // with the clipboard still open
                } catch (const Error& e) {
                    saveError = Error(kAutoSaveFailed + e.message());
                } catch (const std::exception& e) {
                    saveError = Error(kAutoSaveFailed + QString::fromLocal8Bit(e.what()));
                }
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

void ReadClipboard(CaptureHost& host, Clipboard& clipboard, RandomGenerator& names,
                   const QString& autoSaveFolder) {
    const std::optional<CaptureRequest> request =
        prepareCapture(host, clipboard, names, autoSaveFolder);
    if (!request)
        return;
    finishCapture(host, clipboard, *request, doCaptureWork(*request));
}

} // namespace velamo
