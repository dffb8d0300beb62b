#pragma once
// The editor window img_duzenle: the program's main window and its only editing surface.
// The picture shows 1:1 in a scroll box; a narrow column at the left holds the buttons of
// every command and the read-outs of the cursor, the pixel colour and the selection.
#include "editor/hidden_picture.h"
#include "editor/selection_rules.h"
#include "raster/colour.h"

#include <QEvent>
#include <QToolButton> // complete: every file of the window passes its buttons as widgets
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QColorDialog;
class QMenu;

namespace velamo {

class BevelPanel;
class EditorCanvas;
class SaveAsCommand;
class TBitmapChache_;
class Tbmp_resize;
class ImageControl;
class Readouts;
class ShapeFrame;
class Tfayarlar;
class Tresim_bosluklari;

class Timg_duzenle : public QWidget {
    Q_OBJECT
  public:
    // Builds the window and its controls with their design values. The start-up steps
    // (caption, editor state) are FormCreate, run by whoever creates the window.
    explicit Timg_duzenle(QWidget* parent = nullptr);
    ~Timg_duzenle() override;

    // The dialogs kept for the whole run by the program; the commands that open them do
    // nothing without them.
    void useDialogs(Tfayarlar& settings, TBitmapChache_& history, Tbmp_resize& resize);
    // While set (the clipboard is watched), closing the window only hides it.
    void setClosingHides(bool hides) { closingHides_ = hides; }

    // The caption prefix: "Velamo v.1.1 - ", the maker's web address (none here), two spaces.
    static QString captionPrefix();

    // Pen width: the Tag of spxpwww (1..10). Pen colour: the swatch lblcizgi_rengi of the
    // read-outs.
    int penWidth() const;
    Colour penColour() const;
    void setPenColour(Colour colour);

    // The editor state as it stands: the selection rectangle, whether a drag selects or
    // draws, the shift flag and the read-outs' unit.
    struct State {
        SelectionRect selection;
        bool selecting;
        bool drawing;
        char shiftFlag;
        std::uint8_t unitIndex;
    };
    State state() const {
        return {{selLeft, selTop, selRight, selBottom}, selecting, drawing, shiftFlag, unitIndex};
    }

    // Hides the frame (height, then width to 0), empties the W and H read-outs and sets the
    // pointer tool's down state to selectPointer (false never changes the tool).
    void ResetSelection(bool selectPointer);
    // Whether the window counts as visible: a minimised one does; one the window manager
    // withdrew behind the toolkit's back does not.
    bool isShownOnScreen() const;
    // Makes the window visible and brings it to the front, restoring it when minimised.
    void showInFront();
    // While the window is hidden, its picture is kept coded until the window shows again:
    // for after a capture, once no other capture is under way.
    void putPictureAway();
    // Whether the program has been told to end (the window was closed for good). Set also
    // when that happens during the program's start, before the message loop runs.
    bool ending() const { return ending_; }

    // The start-up steps: the caption, the editor state.
    void FormCreate();
    // The exit button: the program ends.
    void SpeedButton4Click();

  signals:
    // The paste button: the clipboard is to be read now.
    void clipboardReadAsked();
    // The exit button, before the window closes: the clipboard is no longer watched.
    void exitPressed();
    // Every key press and release of the window, before the focused control sees it.
    void keyPreviewed(QEvent::Type type, int key, Qt::KeyboardModifiers shift);
    // The program ends, the window still shown: those connected first give up Ctrl+F12
    // and the clipboard, so that a copy started once the window is gone finds nothing held.
    void endingNow();

  protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void changeEvent(QEvent* event) override;     // a new locale: new separators
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What capture and the history window need of the window, answered from its controls.
    friend class WindowHosts;

    // Editor state.
    std::int32_t selLeft = 0;
    std::int32_t selTop = 0;
    std::int32_t selRight = 0;  // exclusive
    std::int32_t selBottom = 0; // exclusive
    bool selecting = false;
    bool drawing = false;
    char shiftFlag = 0;
    std::uint8_t unitIndex = 0;

    // Containers and the picture.
    BevelPanel* Panel1 = nullptr;
    BevelPanel* Panel2 = nullptr;
    EditorCanvas* ScrollBox1 = nullptr;
    ImageControl* imgx = nullptr; // ScrollBox1's picture and frame
    ShapeFrame* Shape1 = nullptr;
    HiddenPicture hiddenPicture_; // imgx's picture while the window is hidden

    // The tool column.
    QToolButton* SpeedButton3 = nullptr; // read the clipboard
    QToolButton* SpeedButton4 = nullptr; // exit
    QToolButton* Button3 = nullptr;      // save as
    QToolButton* SpeedButton2 = nullptr; // margins
    QToolButton* spkalem = nullptr;      // pointer tool
    QToolButton* Button4 = nullptr;      // resize
    QToolButton* BitBtn4 = nullptr;      // pen tool
    QToolButton* spxpwww = nullptr;      // pen width menu; its Tag is the pen width
    QToolButton* sprenksec = nullptr;    // colour pick tool
    QToolButton* SpeedButton1 = nullptr; // pen colour dialog
    QToolButton* btnsecxx5 = nullptr;    // top trim tool
    QToolButton* btnsecxx4 = nullptr;    // left trim tool
    QToolButton* btnsecxx2 = nullptr;    // right trim tool
    QToolButton* btnsecxx3 = nullptr;    // bottom trim tool
    QToolButton* btnsecxx = nullptr;     // free-area selection tool
    QToolButton* BitBtn3 = nullptr;      // crop
    QToolButton* BitBtn2 = nullptr;      // format menu
    QToolButton* BitBtn1 = nullptr;      // history
    QToolButton* btnpx = nullptr;        // unit menu
    QToolButton* SpeedButton5 = nullptr; // settings
    // The tool group: spkalem, BitBtn4, sprenksec and the five selection and trim tools;
    // exactly one of them is down.
    QButtonGroup* toolGroup = nullptr;

    // The swatches and read-outs below the buttons.
    std::unique_ptr<Readouts> readouts_;

    // Pen width menu: ten radio entries "1 Px" .. "10 Px", Tags 1..10.
    QMenu* mncizimxx = nullptr;
    QActionGroup* penWidthGroup = nullptr;
    QAction* N1Px1 = nullptr;
    QAction* N2Px1 = nullptr;
    QAction* N3Px1 = nullptr;
    QAction* N4Px1 = nullptr;
    QAction* N5Px1 = nullptr;
    QAction* N6Px1 = nullptr;
    QAction* N7Px1 = nullptr;
    QAction* N8Px1 = nullptr;
    QAction* N9Px1 = nullptr;
    QAction* N10Px1 = nullptr;

    // Format menu: invert, grey, a separator, and the colour depths (radio, Tags 1..7 =
    // pixel format codes).
    QMenu* mnxxp = nullptr;
    QAction* RenkleriTersevir1 = nullptr;
    QAction* q9 = nullptr;
    QAction* N1 = nullptr;
    QActionGroup* depthGroup = nullptr;
    QAction* eren1 = nullptr;
    QAction* eren2 = nullptr;
    QAction* eren3 = nullptr;
    QAction* eren4 = nullptr;
    QAction* eren5 = nullptr;
    QAction* eren6 = nullptr;
    QAction* eren7 = nullptr;

    // Unit menu: radio entries "pix", "inc", "cm", "mm" (Tags 1..4; hint = caption).
    QMenu* mnxyz = nullptr;
    QActionGroup* unitGroup = nullptr;
    QAction* Pix1 = nullptr;
    QAction* inches1 = nullptr;
    QAction* Centi1 = nullptr;
    QAction* Mm1 = nullptr;

    QColorDialog* Cdlgxxx = nullptr; // pen colour; made when first needed

    // The settings dialog and the history window, kept by the program for the whole run;
    // the margins dialog, made for each use of SpeedButton2 and freed after it.
    Tfayarlar* fayarlarForm = nullptr;
    TBitmapChache_* historyForm = nullptr;
    Tresim_bosluklari* marginsForm = nullptr;

    // Recomputes the selection rectangle from the frame's bounds and the scroll positions.
    void SelectionFromShape();
    // Rebuilds the picture on a white bitmap of the new size, placed at the margins of the
    // open margins dialog.
    void AddMargins(int newWidth, int newHeight);
    // The hourglass cursor over the whole screen (on) or the default one (off).
    void SetWaitCursor(bool on);

    // Records a labelled copy of the picture in the history (nothing for an empty picture).
    void AddHistory(const QString& label);
    // Runs a command that changes the picture; the picture as it was before is recorded
    // under label only when the command ran to its end and changed it.
    void AddHistoryOf(const QString& label, const std::function<void()>& command);
    // Save As through the Save dialog; a write error is thrown to the caller.
    void saveAs();

    // Handlers.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);

    // The tool group.
    void spkalemClick();
    void BitBtn4Click();
    void sprenksecClick();
    void btnsecxxClick();
    void btnsecxx2Click(); // shared by the four trim tools

    // The pen.
    void spxpwwwClick();
    void N1Px1Click(QAction* entry);
    void SpeedButton1Click();

    // The picture.
    void imgxClick();
    void imgxDblClick();
    void imgxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void imgxMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void imgxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Shape1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    // Commands.
    void SpeedButton3Click(); // read the clipboard now
    void Button3Click();      // save as
    void SpeedButton2Click(); // margins
    void Button4Click();      // resize
    void BitBtn3Click();      // crop
    void BitBtn2Click();      // format menu
    void BitBtn1Click();      // history
    void btnpxClick();        // unit menu
    void Pix1Click(QAction* entry);
    void SpeedButton5Click(); // settings
    void RenkleriTersevir1Click();
    void q8Click(QAction* entry);
    void eren1Click(QAction* entry);

    // Building the window.
    void buildPanels();
    void buildToolColumn();
    void buildReadouts();
    void buildMenus();
    void nameForScreenReaders();
    void connectHandlers();
    void onClick(QToolButton* button, void (Timg_duzenle::*handler)());
    void popUpBelow(QMenu* menu, QWidget* button);
    // The trim tool that is down.
    std::optional<TrimTool> activeTrimTool() const;

    // Moves the window into the screen's available area once its frame is known.
    void fitFrameOnScreen();

    bool keyPreviewInstalled_ = false;
    bool fitFramePending_ = false;
    bool ending_ = false;
    bool closingHides_ = false;
    Tbmp_resize* resizeForm_ = nullptr;
    std::unique_ptr<SaveAsCommand> saveAs_;
};

} // namespace velamo
