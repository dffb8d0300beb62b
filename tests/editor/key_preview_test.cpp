#include "editor/bevel_panel.h"
#include "editor_window_fixture.h"

#include <QLineEdit>
#include <QtTest/QTest>

#include <tuple>
#include <vector>

namespace velamo::test {
namespace {

using KeyPreviewTest = EditorWindowTest;

TEST_F(KeyPreviewTest, WindowSeesEveryKeyOnceBeforeTheFocusedControlWhichStillGetsIt) {
    auto* edit = new QLineEdit(ui->Panel1);
    edit->setGeometry(0, 300, 60, 20);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    edit->setFocus();

    std::vector<std::tuple<QEvent::Type, int, QString>> seen;
    QObject::connect(window, &Timg_duzenle::keyPreviewed,
                     [&](QEvent::Type type, int key, Qt::KeyboardModifiers) {
                         seen.emplace_back(type, key, edit->text());
                     });
    QTest::keyClick(window->windowHandle(), Qt::Key_A);
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);

    const std::vector<std::tuple<QEvent::Type, int, QString>> expected = {
        {QEvent::KeyPress, Qt::Key_A, QString()},
        {QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a")},
        {QEvent::KeyPress, Qt::Key_Escape, QStringLiteral("a")},
        {QEvent::KeyRelease, Qt::Key_Escape, QStringLiteral("a")},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

TEST_F(KeyPreviewTest, CtrlCAsksToCopyThePictureButNotFromATextField) {
    auto* edit = new QLineEdit(ui->Panel1);
    edit->setGeometry(0, 300, 60, 20);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    int copies = 0;
    QObject::connect(window, &Timg_duzenle::copyAsked, [&](const Bitmap&) { ++copies; });
    window->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    QTest::keyClick(window->windowHandle(), Qt::Key_C); // a plain C copies nothing
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(copies, 1);
    edit->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
}

} // namespace
} // namespace velamo::test
