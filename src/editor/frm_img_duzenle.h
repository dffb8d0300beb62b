#pragma once
// The editor window img_duzenle: the program's main window and its only editing surface.
// The picture shows 1:1 in a scroll box; a narrow column at the left holds the buttons of
// every command and the read-outs of the cursor, the pixel colour and the selection.
#include "editor/editor_document.h"
#include "editor/hidden_picture.h"
#include "editor/selection_rules.h"
#include "raster/bitmap.h"
#include "raster/colour.h"
#include "settings/settings.h"

#include <QEvent>
#include <QToolButton> // complete: every file of the window passes its buttons as widgets
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QButtonGroup;
class QColorDialog;
class QMenu;

namespace velamo {

class BevelPanel;
class CanvasTool;
class EditorCanvas;
class Readouts;
class SaveAsCommand;
class TemporaryFileNotes;
class TBitmapChache_;
class Tbmp_resize;
class WindowView;

class Timg_duzenle : public QWidget {
    Q_OBJECT
  public:
    // Builds the window and its controls with their design values, a view of document,
    // which must outlive it. The start-up steps (caption, editor state) are FormCreate, run
    // by whoever creates the window.
    explicit Timg_duzenle(EditorDocument& document, QWidget* parent = nullptr);
    ~Timg_duzenle() override;

    // What the program keeps for the whole run: the settings (Save As reads the default
    // format there), the history window and the resize dialog (made by resize when first
    // asked for). The commands that open them do nothing without them.
    void useSettingsAndDialogs(const Settings& settings, TBitmapChache_& history,
                               std::function<Tbmp_resize&()> resize);
    // While set (the clipboard is watched), closing the window only hides it.
    void setClosingHides(bool hides) { closingHides_ = hides; }
    // Told of the temporary file of every Save As; they outlive the window.
    void useWriteNotes(TemporaryFileNotes* notes) { writeNotes_ = notes; }

    // The caption prefix: "Velamo v.1.1 - ", the maker's web address (none here), two spaces.
    static QString captionPrefix();

    // The pen, as the document holds it; the swatch lblcizgi_rengi shows the colour.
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
    State state() const;

    // Hides the frame (height, then width to 0), empties the W and H read-outs and sets the
    // pointer tool's down state to selectPointer (false never changes the tool).
    void ResetSelection(bool selectPointer);
    // Whether the window counts as visible: a minimised one does; one the window manager
    // withdrew behind the toolkit's back does not.
    bool isShownOnScreen() const;
    // Makes the window visible and brings it to the front, restoring it when minimised.
    void showInFront();
    // Save As through the Save dialog; a write error is thrown to the caller.
    void saveAs();
    // Ticks eren1..eren7 of the format menu (entry 1..7); the others untick.
    void tickColourDepth(int entry);
    // While the window is hidden, its picture is kept coded until the window shows again:
    // for after a capture, once no other capture is under way.
    void putPictureAway();
    // The document's picture, whole again if it was put away.
    Picture& picture();
    // A capture's bitmap takes the picture's place; a picture put away is dropped unread.
    void replacePicture(Bitmap&& bitmap);

    // The start-up steps: the caption, the editor state.
    void FormCreate();

  signals:
    // The paste button: the clipboard is to be read now.
    void clipboardReadAsked();
    // The settings button: the settings are to be edited.
    void settingsAsked();
    // The exit button: the program is to end.
    void exitPressed();
    // Closed while closing does not only hide it: the program is to end.
    void closedForGood();
    // Ctrl+C or the copy button: this picture is to go on the clipboard.
    void copyAsked(const Bitmap& picture);
    // Every key press and release of the window, before the focused control sees it.
    void keyPreviewed(QEvent::Type type, int key, Qt::KeyboardModifiers shift);

  protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void changeEvent(QEvent* event) override;     // a new locale: new separators
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    EditorDocument& document_;

    // Containers and the picture.
    BevelPanel* Panel1 = nullptr;
    BevelPanel* Panel2 = nullptr;
    EditorCanvas* ScrollBox1 = nullptr; // the picture imgx and the frame Shape1
    HiddenPicture hiddenPicture_;       // the document's picture while the window is hidden

    // The tool column.
    QToolButton* SpeedButton3 = nullptr; // read the clipboard
    QToolButton* SpeedButton4 = nullptr; // exit
    QToolButton* Button3 = nullptr;      // save as
    QToolButton* SpeedButton2 = nullptr; // margins
    QToolButton* spkalem = nullptr;      // pointer tool
    QToolButton* Button4 = nullptr;      // resize
    QToolButton* BitBtn4 = nullptr;      // pen tool
    QToolButton* spxpwww = nullptr;      // pen width menu; its Tag shows the pen width
    QToolButton* sprenksec = nullptr;    // colour pick tool
    QToolButton* SpeedButton1 = nullptr; // pen colour dialog
    QToolButton* btnsecxx5 = nullptr;    // top trim tool
    QToolButton* btnsecxx4 = nullptr;    // left trim tool
    QToolButton* btnsecxx2 = nullptr;    // right trim tool
    QToolButton* btnsecxx3 = nullptr;    // bottom trim tool
    QToolButton* btnsecxx = nullptr;     // free-area selection tool
    QToolButton* BitBtn3 = nullptr;      // crop
    QToolButton* btnkopyala = nullptr;   // copy to the clipboard, as Ctrl+C
    QToolButton* BitBtn2 = nullptr;      // format menu
    QToolButton* BitBtn1 = nullptr;      // history
    QToolButton* btnpx = nullptr;        // unit menu
    QToolButton* SpeedButton5 = nullptr; // settings
    // The tool group: spkalem, BitBtn4, sprenksec and the five selection and trim tools;
    // exactly one of them is down, its id the document's Tool.
    QButtonGroup* toolGroup = nullptr;

    // The swatches and read-outs below the buttons.
    std::unique_ptr<Readouts> readouts_;

    // The menus: pen width (ten radio entries "1 Px" .. "10 Px", Tags 1..10), format
    // (invert, grey, and the colour depths as radio entries, Tags 1..7 = pixel format
    // codes) and unit ("pix", "inc", "cm", "mm", Tags 1..4; hint = caption).
    QMenu* mncizimxx = nullptr;
    QMenu* mnxxp = nullptr;
    QMenu* mnxyz = nullptr;
    QActionGroup* penWidthGroup = nullptr;
    QActionGroup* depthGroup = nullptr;
    QActionGroup* unitGroup = nullptr;
    QAction* RenkleriTersevir1 = nullptr;
    QAction* q9 = nullptr;
    QAction* Kapat1 = nullptr;  // the selection (or the picture) under the pen's colour
    QAction* Piksel1 = nullptr; // the selection (or the picture) in coarse blocks

    QColorDialog* Cdlgxxx = nullptr; // pen colour; made when first needed

    // Kept by the program for the whole run.
    const Settings* settings_ = nullptr;
    TBitmapChache_* historyForm = nullptr;
    std::function<Tbmp_resize&()> resizeForm_;

    // What the document and the tools see of the window, and the tools.
    std::unique_ptr<WindowView> view_;
    std::unique_ptr<CanvasTool> tool_;

    // Handlers.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);
    // The keys of the commands beyond the buttons: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z
    // redo; Ctrl+Shift+K and Ctrl+Shift+P hide the selection.
    void commandKeys(int key, Qt::KeyboardModifiers shift);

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

    // Commands.
    void SpeedButton3Click(); // read the clipboard now
    void SpeedButton4Click(); // exit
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
    void Kapat1Click();
    void Piksel1Click();
    // Copy (the button and Ctrl+C): the picture, or the selection while its frame shows.
    void btnkopyalaClick();

    // Building the window.
    void buildPanels();
    void buildToolColumn();
    void buildReadouts();
    void buildMenus();
    void nameForScreenReaders();
    void connectHandlers();
    void onClick(QToolButton* button, void (Timg_duzenle::*handler)());
    void popUpBelow(QMenu* menu, QWidget* button);

    // Moves the window into the screen's available area once its frame is known.
    void fitFrameOnScreen();

    bool keyPreviewInstalled_ = false;
    bool fitFramePending_ = false;
    bool closingHides_ = false;
    std::unique_ptr<SaveAsCommand> saveAs_;
    TemporaryFileNotes* writeNotes_ = nullptr;
};

} // namespace velamo
