#pragma once
// The history window "Geçmiş [F5]": the labels of the history store's entries, one of which
// the user selects to have it put back into the editor.
#include "history/history_store.h"

#include <QListWidget>
#include <QWidget>

class QPushButton;
class QFrame;

namespace velamo {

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
    // Lists the entries of store, which must outlive the window, and follows its changes.
    explicit TBitmapChache_(HistoryStore& store, QWidget* parent = nullptr);
    ~TBitmapChache_() override;

    // The cut-back: removes the entries from the last down to index 1; entry 0 stays.
    void cutBack() { store_.cutBack(); }
    // lstxClick: the selected entry is to be put back into the editor's picture.
    void lstxClick();
    // Button2Click ("Geçmişi Temizle").
    void Button2Click() { cutBack(); }
    // BitBtn1Click, the history button: shows the window when hidden, else warns.
    void BitBtn1Click();
    // Shows the window, visible and in front.
    void showInFront();

    const HistoryStore& store() const { return store_; }

    // The warning shown by the history button while the window is open.
    static const QString kAlreadyShownText;

  signals:
    // The user selected the entry at index, which the store holds.
    void entryChosen(int index);

  private:
    // The list follows the store: rows past its count go, its new entries are appended.
    void follow();

    HistoryStore& store_;
    HistoryList* lstx = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace velamo
