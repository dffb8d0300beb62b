#include "editor/frm_img_duzenle.h"
#include "capture/save_as.h"
#include "editor/canvas_tool.h"
#include "editor/crop.h"
#include "editor/editor_canvas.h"
#include "editor/readouts.h"
#include "editor/tag.h"
#include "editor/window_view.h"
#include "history/frm_BitmapChache.h"
#include "imaging/format_length.h"
#include "imaging/var_global.h"
#include "widgets/accessible_names.h"
#include "widgets/design_font.h"
#include "widgets/message_boxes.h"
#include "widgets/screen_fit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace velamo {

namespace {

// Room for the tool column and some of the picture; shorter than the column, it scrolls.
constexpr int kMinimumWidth = 200;
constexpr int kMinimumHeight = 150;

QColor toQColor(Colour c) {
    return QColor(redOf(c), greenOf(c), blueOf(c));
}
Colour fromQColor(const QColor& c) {
    return rgb(c.red(), c.green(), c.blue());
}

} // namespace

Timg_duzenle::Timg_duzenle(EditorDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("img_duzenle"));
    setFont(designFont(11));
    // Before the controls: the toolkit keeps the interface it made first.
    installAccessibleRoles();
    resize(604, 575);
    // The tool column scrolls in a window shorter than itself.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        const QRect placed = fittedFrame(centred, screen->availableGeometry());
        resize(placed.size().expandedTo(minimumSize()));
        move(placed.topLeft());
    }

    buildPanels();
    buildToolColumn();
    buildReadouts();
    buildMenus();
    nameForScreenReaders();

    view_ = std::make_unique<WindowView>(*ScrollBox1, *readouts_, *toolGroup);
    tool_ = std::make_unique<CanvasTool>(document_, *view_);
    document_.setView(view_.get());
    ScrollBox1->useTool(*tool_);
    connectHandlers();
}

QString Timg_duzenle::captionPrefix() {
    // No web address of the maker is shown; the two spaces stay.
    return QStringLiteral("Velamo v.1.1 - ") + QString() + QStringLiteral("  ");
}

int Timg_duzenle::penWidth() const {
    return document_.penWidth;
}

Colour Timg_duzenle::penColour() const {
    return document_.penColour;
}

void Timg_duzenle::setPenColour(Colour colour) {
    document_.penColour = colour;
    readouts_->setPenColour(colour);
}

Timg_duzenle::State Timg_duzenle::state() const {
    const EditorDocument& d = document_;
    return {d.selection, d.selecting, d.drawing, d.shiftFlag, d.unitIndex};
}

void Timg_duzenle::onClick(QToolButton* button, void (Timg_duzenle::*handler)()) {
    // Guarded: an error the handler raises ends in the error box, never inside the
    // toolkit's button code.
    connect(button, &QToolButton::clicked, this,
            [this, handler] { runGuarded([&] { (this->*handler)(); }); });
}

void Timg_duzenle::connectHandlers() {
    // Every handler runs guarded: an error it raises ends in the error box, never inside
    // the toolkit's menu code. The tool column's buttons are connected as they are built.
    auto onEntry = [this](QAction* entry, void (Timg_duzenle::*handler)(QAction*)) {
        connect(entry, &QAction::triggered, this,
                [this, entry, handler] { runGuarded([&] { (this->*handler)(entry); }); });
    };
    for (QAction* entry : penWidthGroup->actions())
        onEntry(entry, &Timg_duzenle::N1Px1Click);
    for (QAction* entry : depthGroup->actions())
        onEntry(entry, &Timg_duzenle::eren1Click);
    onEntry(q9, &Timg_duzenle::q8Click);
    for (QAction* entry : unitGroup->actions())
        onEntry(entry, &Timg_duzenle::Pix1Click);
    connect(RenkleriTersevir1, &QAction::triggered, this,
            [this] { runGuarded([&] { RenkleriTersevir1Click(); }); });
    connect(Kapat1, &QAction::triggered, this, [this] { runGuarded([&] { Kapat1Click(); }); });
    connect(Piksel1, &QAction::triggered, this, [this] { runGuarded([&] { Piksel1Click(); }); });
}

void Timg_duzenle::ResetSelection(bool selectPointer) {
    tool_->resetSelection(selectPointer);
}

// Tool group -------------------------------------------------------------------------------

void Timg_duzenle::spkalemClick() {
    ResetSelection(true);
}
void Timg_duzenle::BitBtn4Click() {
    // With false the pen tool that was just clicked stays down; true would switch straight back to
    // the pointer.
    ResetSelection(false);
}
void Timg_duzenle::sprenksecClick() {
    ResetSelection(false);
}

// The frame keeps its place: a trim tool turns it into its guide line at the next move.
void Timg_duzenle::btnsecxxClick() {
    readouts_->clearSize();
}
void Timg_duzenle::btnsecxx2Click() {
    readouts_->clearSize();
}

// Pen -------------------------------------------------------------------------------------

void Timg_duzenle::popUpBelow(QMenu* menu, QWidget* button) {
    // The point (0, height) is just under the button's lower left corner. popup returns at once,
    // so the choice arrives later through the entry's own triggered signal.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void Timg_duzenle::spxpwwwClick() {
    ResetSelection(false);
    popUpBelow(mncizimxx, spxpwww);
}

void Timg_duzenle::N1Px1Click(QAction* entry) {
    document_.penWidth = tagOf(entry);
    setTag(spxpwww, document_.penWidth);
    entry->setChecked(true);
}

void Timg_duzenle::SpeedButton1Click() {
    // Made at its first use: a program waiting hidden never needs it.
    if (!Cdlgxxx) {
        // As a child of the window the dialog is kept for later uses and deleted together with it.
        Cdlgxxx = new QColorDialog(this);
        Cdlgxxx->setObjectName(QStringLiteral("Cdlgxxx"));
        // The toolkit's own dialog: the same everywhere, and it can be driven in tests.
        Cdlgxxx->setOption(QColorDialog::DontUseNativeDialog);
    }
    // Set at every opening, because a dialog cancelled earlier may still hold a colour that was
    // never taken over.
    Cdlgxxx->setCurrentColor(toQColor(penColour()));
    // exec waits until the dialog closes; on cancel the swatch keeps its colour.
    if (Cdlgxxx->exec() == QDialog::Accepted)
        setPenColour(fromQColor(Cdlgxxx->selectedColor()));
}

// Keys: every key of the window reaches these first; neither consumes it.
void Timg_duzenle::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    tool_->keyDown(key, shift);
    if (key == Qt::Key_F5 && historyForm)
        historyForm->showInFront();
    // Ctrl+C copies as the copy button does; a text field with the focus keeps its own.
    const Qt::KeyboardModifiers counted =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_C && counted == Qt::ControlModifier &&
        !qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        btnkopyalaClick();
    commandKeys(key, shift);
}

void Timg_duzenle::btnkopyalaClick() {
    const FrameBounds frame = ScrollBox1->frameBounds();
    const bool framed = frame.height > 0 && frame.width > 0;
    emit copyAsked(pictureToCopy(document_.picture.bitmap(),
                                 framed ? std::optional(document_.selection) : std::nullopt));
}

void Timg_duzenle::commandKeys(int key, Qt::KeyboardModifiers shift) {
    const Qt::KeyboardModifiers counted =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool control = counted == Qt::ControlModifier;
    const bool controlShift = counted == (Qt::ControlModifier | Qt::ShiftModifier);
    if (controlShift && key == Qt::Key_K)
        Kapat1Click();
    if (controlShift && key == Qt::Key_P)
        Piksel1Click();
    const bool back = key == Qt::Key_Z && control;
    const bool forward = (key == Qt::Key_Y && control) || (key == Qt::Key_Z && controlShift);
    if (!back && !forward)
        return;
    // A text field keeps its own undo of what is typed in it.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        return;
    // Not in the middle of a stroke or a drag: the step under way is not finished.
    if (document_.drawing || document_.selecting)
        return;
    if (!(back ? document_.undo() : document_.redo()))
        return;
    // The selection is reset as the commands that change the size reset it.
    ResetSelection(false);
    tickColourDepth(PixelFormatCode(document_.picture.bitmap()));
}

void Timg_duzenle::FormKeyUp(int key, Qt::KeyboardModifiers) {
    tool_->keyUp(key);
}

void Timg_duzenle::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        ReadLengthSeparators();
    QWidget::changeEvent(event);
}

// Window ----------------------------------------------------------------------------------

void Timg_duzenle::showEvent(QShowEvent* event) {
    // Whole again before anything is painted or can be done to it.
    hiddenPicture_.whole(document_.picture);
    QWidget::showEvent(event);
    // Its frame too must lie on the screen, known only once the window manager has put
    // the window in it (a move follows).
    fitFramePending_ = true;
    fitFrameOnScreen();
    // KeyPreview: key events reach the window's native window before any control, once.
    if (!keyPreviewInstalled_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        keyPreviewInstalled_ = true;
    }
}

void Timg_duzenle::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitFrameOnScreen();
}

void Timg_duzenle::fitFrameOnScreen() {
    if (!fitFramePending_ || frameGeometry() == geometry())
        return;
    fitFramePending_ = false;
    keepOnScreen(*this);
}

bool Timg_duzenle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        const Qt::KeyboardModifiers shift = key->modifiers();
        runGuarded([&] {
            // The signal goes out first, so directly connected listeners hear of a key before
            // FormKeyDown acts on it, for instance before Escape empties the frame.
            emit keyPreviewed(event->type(), code, shift);
            if (event->type() == QEvent::KeyPress)
                FormKeyDown(code, shift);
            else
                FormKeyUp(code, shift);
        });
    }
    // The base class returns false, so the key still travels on to the focused control, even after
    // one of the handlers has acted on it.
    return QWidget::eventFilter(watched, event);
}

} // namespace velamo
