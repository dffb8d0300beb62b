// The handlers of the format menu and its hiding commands, the resize, margins and crop
// commands and the unit menu: each hands the dialog's answer, the entry's Tag or the area to
// hide to a command of the document, as one step of the undo.
#include "editor/canvas_tool.h"
#include "editor/editor_canvas.h"
#include "editor/editor_commands.h"
#include "editor/frm_img_duzenle.h"
#include "editor/tag.h"
#include "imaging/format_length.h"
#include "imaging/var_global.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

namespace velamo {

namespace {

constexpr int kGreyTag = 9;

// The hourglass over the whole screen and the picture hidden while a long copy runs; both
// come back whatever happens.
class Busy {
  public:
    explicit Busy(EditorCanvas& canvas) : canvas_(canvas) {
        // One screen-wide cursor, as a single setting: on replaces it, off takes it away.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        canvas_.setImageShown(false);
    }
    ~Busy() {
        canvas_.setImageShown(true);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    EditorCanvas& canvas_;
};

} // namespace

void Timg_duzenle::BitBtn2Click() {
    popUpBelow(mnxxp, BitBtn2);
}

void Timg_duzenle::RenkleriTersevir1Click() {
    document_.edit([&] { invertColours(document_); });
}

void Timg_duzenle::q8Click(QAction* entry) {
    if (tagOf(entry) == kGreyTag)
        document_.edit([&] { makeGrey(document_); });
    else
        document_.repaintNow();
}

void Timg_duzenle::Kapat1Click() {
    const QRect area = tool_->hidingArea();
    document_.edit([&] { hideUnderColour(document_, area, document_.penColour); });
}

void Timg_duzenle::Piksel1Click() {
    const QRect area = tool_->hidingArea();
    document_.edit([&] { hideUnderBlocks(document_, area); });
}

void Timg_duzenle::eren1Click(QAction* entry) {
    entry->setChecked(true);
    try {
        document_.edit([&] { setColourDepth(document_, tagOf(entry)); });
    } catch (...) {
        // The picture keeps its depth, and the tick shows that depth rather than the one
        // that could not be made.
        const int kept = PixelFormatCode(document_.picture.bitmap());
        for (QAction* other : depthGroup->actions())
            other->setChecked(tagOf(other) == kept);
        throw;
    }
}

void Timg_duzenle::Button4Click() {
    ResetSelection(true);
    if (!resizeForm_)
        return; // given at start, before any command can run
    const Picture& picture = document_.picture;
    if (const std::optional<ResizeRequest> request =
            resizeForm_().ask(QSize(picture.width(), picture.height())))
        document_.edit([&] { resizePicture(document_, *request); });
}

void Timg_duzenle::SpeedButton2Click() {
    ResetSelection(true);
    if (const std::optional<Margins> margins = Tresim_bosluklari::ask()) {
        const Busy busy(*ScrollBox1);
        document_.edit([&] { addMargins(document_, *margins); });
    }
}

void Timg_duzenle::BitBtn3Click() {
    tool_->crop();
}

void Timg_duzenle::btnpxClick() {
    popUpBelow(mnxyz, btnpx);
}

void Timg_duzenle::Pix1Click(QAction* entry) {
    const int w = document_.picture.width();
    const int h = document_.picture.height();
    const int tag = tagOf(entry);
    if (tag >= 1 && tag <= 4)
        document_.unitIndex = std::uint8_t(tag - 1);
    const std::uint8_t unit = document_.unitIndex;
    setWindowTitle(captionPrefix() + QStringLiteral("[ ") + FormatLength(w, unit) +
                   QStringLiteral(" x ") + FormatLength(h, unit) + QStringLiteral(" ") +
                   entry->toolTip() + QStringLiteral(" ]"));
    entry->setChecked(true);
}

} // namespace velamo
