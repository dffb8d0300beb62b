#pragma once
// The Save As command: asks for a name with the Save dialog and writes the picture there,
// as BMP, JPEG or PNG by the name's extension alone.
#include "capture/picture_saver.h"
#include "raster/picture.h"

#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace velamo {

// The extension of a file name: from its last dot when that comes after the last '/',
// ASCII letters lower-cased, the dot included; empty when there is none.
QString fileNameExtension(const QString& fileName);

// ".bmp" is BMP, ".jpg" is JPEG, ".png" is PNG; any other extension (".jpeg" too) or none is
// none of them.
std::optional<ImageFileType> imageFileTypeOfName(const QString& fileName);

enum class SaveAsResult {
    NoPicture, // the picture is empty: no dialog
    Cancelled, // the dialog was cancelled
    Saved,     // the file was written
};

class SaveAsCommand {
  public:
    // The dialog is a child of parent (the main window) and lives as long as it; without a
    // parent the command owns it.
    explicit SaveAsCommand(QWidget* parent = nullptr);
    ~SaveAsCommand();
    SaveAsCommand(const SaveAsCommand&) = delete;
    SaveAsCommand& operator=(const SaveAsCommand&) = delete;

    // Button3Click: a name typed without an extension gets the chosen filter's; the default
    // format's (its automatic save's extension, save_format.h) only when the filter names
    // none. A name of another extension is warned about and the dialog comes back with it,
    // until a name is saved or the dialog cancelled. The picture is read again when the
    // dialog closes, since a capture may replace it while the dialog is open. Throws Error
    // when the write fails; an existing file of that name is then left as it was.
    SaveAsResult Button3Click(Picture& picture, AutoSaveFormat format);

    // Told of the temporary file of every write; they outlive the command.
    void setWriteNotes(TemporaryFileNotes* notes) { notes_ = notes; }

    // The name last chosen in the dialog (offered again next time), empty before the first.
    QString fileName() const { return fileName_; }

    // The Save dialog: Qt's own, filters "Jpeg (*.jpg)", "Bitmap (*.bmp)" and "Png (*.png)".
    QFileDialog* odng = nullptr;

    static const QString kUnsupportedExtensionText;

  private:
    QWidget* parent_;
    std::unique_ptr<QFileDialog> owned_;
    QString fileName_;
    TemporaryFileNotes* notes_ = nullptr;
};

} // namespace velamo
