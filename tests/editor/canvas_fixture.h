#pragma once
// The editor window with a 100 x 80 picture whose every pixel tells its place, shown, and
// mouse and keys sent through the window as the user's input arrives: the frame above the
// picture takes the presses over it, and only the left button holds the mouse for the picture.
#include "editor/bevel_panel.h"
#include "editor/image_control.h"
#include "editor/selection_rules.h"
#include "editor/shape_frame.h"
#include "editor_window_fixture.h"
#include "history/frm_BitmapChache.h"
#include "imaging/format_length.h"
#include "support/fixtures.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

namespace velamo::test {

class CanvasTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        setLengthSeparators({QStringLiteral("."), QStringLiteral(",")});
        usePicture(makeCoordinateBitmap(100, 80));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        ReadLengthSeparators();
        EditorWindowTest::TearDown();
    }

    void usePicture(const Bitmap& bitmap) {
        ui->imgx->resize(bitmap.width(), bitmap.height());
        ui->imgx->picture().assign(bitmap);
    }
    Bitmap& picture() { return ui->imgx->picture().bitmap(); }

    // Picture point -> point in the window.
    QPoint at(int x, int y) const { return ui->imgx->mapTo(window, QPoint(x, y)); }
    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(window->windowHandle(), b, {}, at(x, y));
    }
    void move(int x, int y) { QTest::mouseMove(window->windowHandle(), at(x, y)); }
    void release(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(window->windowHandle(), b, {}, at(x, y));
    }
    // The selection rectangle a drag with the selection tool holds before its release, sent
    // as the picture's own signals: they reach where the mouse cannot (above the picture).
    void storeSelection(int left, int top, int right, int bottom) {
        ui->btnsecxx->click();
        ui->imgx->mouseDown(Qt::LeftButton, {}, left, top);
        ui->imgx->mouseMove({}, right, bottom);
        ASSERT_EQ(selection(), (SelectionRect{left, top, right, bottom}));
    }
    void dragWith(QToolButton* tool, QPoint from, QPoint to) {
        tool->click();
        press(from.x(), from.y());
        move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        move(to.x(), to.y());
        release(to.x(), to.y());
    }
    void key(Qt::Key k, bool down, Qt::KeyboardModifiers mods = {}) {
        if (down)
            QTest::keyPress(window->windowHandle(), k, mods);
        else
            QTest::keyRelease(window->windowHandle(), k, mods);
    }

    QStringList history() const {
        QStringList labels;
        const HistoryStore& store = ui->historyForm->store();
        for (int i = 0; i < store.count(); ++i)
            labels << store.at(i).label;
        return labels;
    }
    SelectionRect selection() const { return window->state().selection; }
    QString cursorReadouts() const {
        return QStringList{ui->xxx_->text(), ui->yyy_->text(), ui->oncolorR->text(),
                           ui->oncolorG->text(), ui->oncolorB->text()}
            .join(' ');
    }
    Colour swatch() const {
        const QColor c = ui->xC_->palette().color(QPalette::Window);
        return rgb(c.red(), c.green(), c.blue());
    }
};

} // namespace velamo::test
