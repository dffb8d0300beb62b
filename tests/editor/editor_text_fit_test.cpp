#include "editor_window_fixture.h"
#include "support/text_fit.h"

#include <QLabel>
#include <QTest>

namespace velamo::test {
namespace {

using EditorTexts = EditorWindowTest;

TEST_F(EditorTexts, ToolColumnAndReadoutsShowEveryTextWhole) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    expectTextsFit(*window);
    window->hide();
}

// The widest values the read-outs take: a colour channel, a cursor position in pixels and
// a length in millimetres.
TEST_F(EditorTexts, ReadoutsHoldTheirWidestValues) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (QLabel* value : {ui->oncolorR, ui->oncolorG, ui->oncolorB})
        value->setText(QStringLiteral("255"));
    for (QLabel* value : {ui->xxx_, ui->yyy_})
        value->setText(QStringLiteral("32767"));
    ui->xxx_2->setText(QStringLiteral("11559,6"));
    ui->yyy_2->setText(QStringLiteral("455,11"));
    expectTextsFit(*window);
    window->hide();
}

} // namespace
} // namespace velamo::test
