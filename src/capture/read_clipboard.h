#pragma once
// Capture: the clipboard's first picture becomes the editor's picture, which is then saved
// at once or shown, and the window's caption, image size and colour-depth tick follow it.
#include "capture/auto_save_name.h"
#include "platform/clipboard.h"
#include "raster/error.h"
#include "raster/output_sink.h"
#include "raster/picture.h"
#include "settings/settings.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velamo {

// What capture needs of the main window. The settings go with the capture as they are
// when it starts.
class CaptureHost {
  public:
    virtual ~CaptureHost() = default;

    // The program's settings, asked once as a capture starts.
    virtual Settings settings() const = 0;

    // The editor's picture.
    virtual Picture& picture() = 0;
    // A captured bitmap becomes the picture of imgx.
    virtual void replacePicture(Bitmap&& bitmap) { picture().assign(std::move(bitmap)); }

    // Whether the main window is on screen (a window the window manager unmapped behind
    // Qt's back counts as hidden).
    virtual bool isMainWindowVisible() const = 0;
    // The application's show-main-window flag.
    virtual void setShowMainWindow(bool on) = 0;
    // Makes the main window visible and brings it to the front.
    virtual void showMainWindow() = 0;

    // The Save As command (Button3Click), run while the capture holds the next holding
    // back. Throws Error when the file cannot be written.
    virtual void runSaveAs() = 0;

    // Cuts the history back to its first entry.
    virtual void cutBackHistory() = 0;
    // The edits of the picture before are no longer undone.
    virtual void startFreshUndo() = 0;
    // Sizes the editor's image to the picture: height first, then width.
    virtual void sizeImageControl(int width, int height) = 0;
    virtual QString captionPrefix() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Ticks the colour depth 1..7 of the format menu; the others untick.
    virtual void tickColourDepthEntry(int entry) = 0;
};

// A failed automatic save, as ReadClipboard raises it.
class AutoSaveError : public Error {
  public:
    using Error::Error;
};

// Formats whose presence stops a capture before anything happens: text (any charset) and
// wave sounds; text only where it is more than the picture's own name or source (see
// textNamesThePicture).
bool isBlockingFormat(const QString& mimeType);
// The text format to read beside a picture, so that the capture can tell whether it is
// only the picture's own name or source: offered text where the copy also offers a
// picture and a list of file URIs (an image viewer's copy) or an SVG (a vector
// editor's). Empty otherwise: the text blocks by its presence alone.
QString textToFetch(const QStringList& offered);
// Whether text offered beside a picture is only its own name or source: the path or
// file URI of a picture file, or an SVG document where an SVG is offered.
bool textNamesThePicture(const QByteArray& text, const QStringList& offered);
// Formats a picture can be taken from: image types Qt decodes, and SVG, which is drawn into
// a bitmap of its natural size on white.
bool isReadablePictureFormat(const QString& mimeType);

// The formats a capture of these offered formats may read, best first; none when a blocking
// format is offered (text that may be the picture's name or source is read beside it
// first, see textToFetch). On X11 and Wayland the owner's order says nothing of a format's
// worth (toolkits, bridges and clipboard managers set it), so lossless picture formats
// come first, those that carry transparency (PNG and SVG, then TIFF) before those that
// cannot (BMP, netpbm: Mutter lists BMP before PNG, and its BMP turns transparency black),
// then the others that keep what they are given, then lossy JPEG; among formats of equal
// worth the owner's order holds. The capture reads the first whose bytes look decodable.
QStringList formatsToFetch(const QStringList& offered);

// A capture of one holding in three parts, so that the heavy middle one (decoding,
// encoding, writing) can run beside the window: the window's part before (what was read
// and how to save it) and after (the picture, the window, the caption). ReadClipboard
// runs all three in a row.

// Everything the middle part needs, so that it never asks the window, the screen or the
// settings.
struct CaptureRequest {
    QString format;   // the format read, empty when there is none
    QByteArray bytes; // its bytes
    // As the capture started.
    Settings settings;
    // For an automatic save: where names are drawn, from which generator, and the
    // display's depth, at which a device-format picture is written as BMP.
    QString folder;
    std::optional<Error> folderError; // no folder could be had: the save fails with it
    RandomGenerator* names = nullptr;
    int displayDepth = 24;
    // Told of the temporary files written (none: nobody is); they outlive the capture.
    TemporaryFileNotes* notes = nullptr;
    // Why the holding may be no new copy (a takeover of the clipboard), and the digest of
    // the picture captured last: the same picture again is then not captured at all.
    QString takeover;
    std::optional<std::uint64_t> previousDigest;
};

struct CaptureWork {
    std::optional<Bitmap> picture; // none: nothing readable, or it failed to load
    std::uint64_t digest = 0;      // of the picture, when one was loaded
    bool repeated = false;         // a takeover of the picture captured last: nothing to do
    QString savedPath;
    std::optional<Error> saveError;
};

// The window's first part: nothing when the holding offers text or a sound, said once on
// standard error. An automatic name is drawn from names, which must outlive the capture.
std::optional<CaptureRequest> prepareCapture(CaptureHost& host, const ClipboardHolding& holding,
                                             RandomGenerator& names,
                                             const QString& autoSaveFolder = {});
// The middle: decodes, and saves under a fresh automatic name when that is due. Touches
// neither the window nor the clipboard; runs on any thread.
CaptureWork doCaptureWork(const CaptureRequest& request);
// The window's last part: the picture replaces the editor's (the old one stays when none
// was loaded), the window is shown or the Save As prompt runs, then the history cut-back,
// size, caption and tick; a failed save is thrown last.
void finishCapture(CaptureHost& host, const CaptureRequest& request, CaptureWork work);

// ReadClipboard: the whole capture of a holding, run for the paste button, for every
// clipboard change while the clipboard is watched, and once as the window is created.
// (A clipboard held by another program is refused before: the asking backend's read throws
// Error("Cannot open clipboard").)
//  - Text or a wave sound on the clipboard: nothing at all happens.
//  - A failed automatic save throws Error (what failed, path and reason) only after the
//    history cut-back, the sizing, the caption and the tick, which follow the picture that
//    stays loaded.
// names: the generator automatic names are drawn from; autoSaveFolder: where they are
// drawn, empty for the folder the settings name (the user's desktop when they name none).
void ReadClipboard(CaptureHost& host, const ClipboardHolding& holding, RandomGenerator& names,
                   const QString& autoSaveFolder = {});

} // namespace velamo
