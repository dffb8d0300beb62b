#include "editor_window_fixture.h"
#include "imaging/format_length.h"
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

// The widest values the read-outs take: a colour channel, and in every unit a length up to
// the longest side a picture can be given (9999999 pixels, the resize dialog's bound) and a
// position left of the picture while a drag holds the mouse. Before: the length values had
// 44 pixels, and a 7680-pixel picture's trim in millimetres was cut off.
TEST_F(EditorTexts, ReadoutsHoldTheirWidestValues) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (QLabel* value : {ui->oncolorR, ui->oncolorG, ui->oncolorB})
        value->setText(QStringLiteral("255"));
    for (const LengthSeparators& separators :
         {LengthSeparators{}, LengthSeparators{QStringLiteral(","), QStringLiteral(".")}}) {
        for (std::uint8_t unit = 0; unit < 4; ++unit) {
            for (std::int32_t length : {7680, 9999999, 8888888, -99999}) {
                SCOPED_TRACE(FormatLength(length, unit, separators).toStdString());
                for (QLabel* value : {ui->xxx_, ui->yyy_, ui->xxx_2, ui->yyy_2})
                    value->setText(FormatLength(length, unit, separators));
                expectTextsFit(*window);
            }
        }
    }
    window->hide();
}

} // namespace
} // namespace velamo::test
