#pragma once
// The history window "Geçmiş [F5]": labelled copies of the editor's picture, one of which
// is put back into the editor when the user selects it.
#include "history/history_store.h"

#include <QListWidget>
#include <QWidget>

#include <functional>

class QPushButton;
class QFrame;

namespace velamo {

// What the history needs of the editor window.
class HistoryHost {
  public:
    virtual ~HistoryHost() = default;
    // The picture of the image control, viewed as a bitmap.
    virtual Bitmap& pictureBitmap() = 0;
    // Size of the image control.
    virtual void setImageHeight(int height) = 0;
    virtual void setImageWidth(int width) = 0;
};

// The list of entries. Tells a selection by the user (a click on an entry, or a key that
// moves the selection) apart from changes made by code, focus or removal of items.
class HistoryList : public QListWidget {
    Q_OBJECT
  public:
    explicit HistoryList(QWidget* parent = nullptr);

    // The selected row (ItemIndex), -1 when no entry is selected.
    int selectedRow() const;

  signals:
    // The list box's click event: the user selected this row (again, for a click).
    void userSelected(int row);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class TBitmapChache_ : public QWidget {
    Q_OBJECT
  public:
    explicit TBitmapChache_(HistoryHost& host, QWidget* parent = nullptr);

    // AddHistory: appends a copy of bitmap under label; nothing for an empty bitmap. The
    // list's selection and the window's visibility do not change.
    void addHistory(const QString& label, const Bitmap& bitmap);
    // The same for a command that changes bitmap: the copy is taken before command runs
    // and listed only when it ran to its end and changed the bitmap.
    void addHistoryOf(const QString& label, const Bitmap& bitmap,
                      const std::function<void()>& command);
    // The cut-back: removes the entries from the last down to index 1; entry 0 stays.
    void cutBack();
    // lstxClick: puts the selected entry back into the editor's picture.
    void lstxClick();
    // Button2Click ("Geçmişi Temizle").
    void Button2Click() { cutBack(); }
    // BitBtn1Click, the history button: shows the window when hidden, else warns.
    void BitBtn1Click();
    // Shows the window, visible and in front.
    void showInFront();

    const HistoryStore& store() const { return store_; }

    HistoryList* lstx = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The warning shown by the history button while the window is open.
    static const QString kAlreadyShownText;

  private:
    HistoryHost& host_;
    HistoryStore store_;
};

} // namespace velamo
