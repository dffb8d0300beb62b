#include "capture/save_as.h"

#include "platform/display_depth.h"
#include "widgets/message_boxes.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

#include <algorithm>

namespace velamo {

const QString SaveAsCommand::kUnsupportedExtensionText =
    QStringLiteral("Dosya kaydedilmedi: yalnızca .jpg, .bmp ve .png uzantıları desteklenir.");

QString fileNameExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return {};
    QString extension = fileName.mid(dot);
    // Only ASCII letters change case: the comparison must not depend on the locale.
    for (QChar& c : extension)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return extension;
}

std::optional<ImageFileType> imageFileTypeOfName(const QString& fileName) {
    const QString extension = fileNameExtension(fileName);
    if (extension == QLatin1String(".bmp"))
        return ImageFileType::Bmp;
    if (extension == QLatin1String(".jpg"))
        return ImageFileType::Jpeg;
    if (extension == QLatin1String(".png"))
        return ImageFileType::Png;
    return std::nullopt;
}

namespace {

// The one extension a filter names ("bmp" of "Bitmap (*.bmp)"), empty when it names none
// or several.
QString singleExtensionOf(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString patterns =
        open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    const QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (list.size() != 1 || !list.first().startsWith(QLatin1String("*.")))
        return {};
    const QString extension = list.first().sliced(2);
    if (extension.isEmpty() || extension.contains(QLatin1Char('*')) ||
        extension.contains(QLatin1Char('?')) || extension.contains(QLatin1Char('[')))
        return {};
    return extension;
}

// Qt's Save dialog, refusing a name in a folder that does not exist: the write would only
// fail later. The message is Qt's own, in the language of its other texts.
class SaveDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // The name chosen, empty when cancelled. A name typed without an extension gets the
    // chosen filter's, as the system's dialog gives it; the default one only when the
    // filter names no single extension. The default is kept as given.
    QString askName() {
        const QString defaultExtension = defaultSuffix();
        defaultExtension_ = defaultExtension;
        const bool accepted = exec() == QDialog::Accepted;
        const QStringList chosen = selectedFiles();
        setDefaultSuffix(defaultExtension);
        return accepted && !chosen.isEmpty() ? chosen.first() : QString();
    }

    void accept() override {
        // Qt adds its default suffix, so the filter's stands in for it from here on.
        const QString own = singleExtensionOf(selectedNameFilter());
        setDefaultSuffix(own.isEmpty() ? defaultExtension_ : own);
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !chosen.first().isEmpty()) {
            const QFileInfo name(chosen.first());
            const QFileInfo folder(name.absolutePath());
            if (!name.isDir() && !folder.isDir()) {
                QMessageBox::warning(
                    this, windowTitle(),
                    QCoreApplication::translate("QFileDialog",
                                                "%1\nDirectory not found.\nPlease verify the "
                                                "correct directory name was given.")
                        .arg(folder.filePath()));
                return;
            }
        }
        QFileDialog::accept();
    }

  private:
    QString defaultExtension_;
};

} // namespace

SaveAsCommand::SaveAsCommand(QWidget* parent) : parent_(parent) {
    odng = new SaveDialog(parent);
    if (!parent)
        owned_.reset(odng);
    odng->setObjectName(QStringLiteral("odng"));
    // Qt's own dialog, the same on every platform (and reachable from tests).
    odng->setOption(QFileDialog::DontUseNativeDialog, true);
    odng->setAcceptMode(QFileDialog::AcceptSave);
    odng->setFileMode(QFileDialog::AnyFile);
    odng->setNameFilters({QStringLiteral("Jpeg (*.jpg)"), QStringLiteral("Bitmap (*.bmp)"),
                          QStringLiteral("Png (*.png)")});
    odng->selectNameFilter(QStringLiteral("Jpeg (*.jpg)"));
    odng->setSizeGripEnabled(true);
    // Every column heading of the file list whole, also in Turkish, whose are longer.
    if (auto* list = odng->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        for (int i = 0; i < header->count(); ++i)
            header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
        odng->resize(std::max(odng->sizeHint().width(), 720), odng->sizeHint().height());
    }
}

SaveAsCommand::~SaveAsCommand() = default;

SaveAsResult SaveAsCommand::Button3Click(Picture& picture, AutoSaveFormat format) {
    odng->setDefaultSuffix(autoSaveFile(format).extension.sliced(1));
    if (picture.bitmap().isEmpty())
        return SaveAsResult::NoPicture;

    // After the warning the dialog comes back with the name typed, so nothing is retyped.
    std::optional<ImageFileType> type;
    while (!type) {
        if (!fileName_.isEmpty())
            odng->selectFile(fileName_);
        const QString chosen = static_cast<SaveDialog*>(odng)->askName();
        if (chosen.isEmpty())
            return SaveAsResult::Cancelled;
        fileName_ = chosen;
        type = imageFileTypeOfName(fileName_);
        if (!type)
            showTurkishWarningBox(kUnsupportedExtensionText, parent_);
    }
    // A capture while the dialog was open may have left no bitmap: nothing to write.
    const Bitmap& bitmap = picture.bitmap();
    if (bitmap.isEmpty())
        return SaveAsResult::NoPicture;
    writePicture(bitmap, fileName_, *type, displayDepth(), FileCreation::Replace, notes_);
    return SaveAsResult::Saved;
}

} // namespace velamo
