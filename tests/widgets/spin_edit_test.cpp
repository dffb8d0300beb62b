// The spin edit: reading and writing the value, the exit clamp, the change signal and the
// one-level undo, driven with keys in a shown window.
#include "widgets/spin_edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace velamo {
namespace {

// Every test starts with a shown, active window that holds a SpinEdit with the range 1 to 9999999
// and the value 10, focused as if by Tab, and a second field whose part is to take the focus away.
// The tests type keys or write through setText and setValue, then compare the text, the value and
// the signal counts. SetUp waits for activation because the exit and selection tests depend on
// real focus changes.
class SpinEditTest : public testing::Test {
  protected:
    void SetUp() override {
        window.resize(200, 80);
        edit = new SpinEdit(&window);
        edit->setRange(1, 9999999);
        edit->setGeometry(10, 10, 73, 22);
        other = new QLineEdit(&window);
        other->setGeometry(10, 40, 73, 22);
        edit->setValue(10);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Tab focus selects the whole text, so the first characters a test types replace the 10.
        edit->setFocus(Qt::TabFocusReason);
    }
    void keys(const QString& text) { QTest::keyClicks(edit, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(edit, k, m); }

    // Owns both fields as their parent; the pointers below must not be deleted.
    QWidget window;
    SpinEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

// Value ignores the range: 0 and 99999999 come back as they are. Only a text that is no number
// gives the minimum, 1, and a number beyond 32 bits stops at the nearest int. A leading blank is
// accepted, a trailing one is not.
TEST_F(SpinEditTest, ValueReadsTheTextsNumberUnclampedOrTheMinimum) {
    const struct {
        const char* text;
        // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int
        // literal.
        int value;
    } cases[] = {{"42", 42},
                 {"0", 0},
                 {"-5", -5},
                 {"007", 7},
                 {"", 1},
                 {"-", 1},
                 {"12a", 1},
                 {"99999999", 99999999},
                 {" 3", 3},
                 {"3 ", 1},
                 {"+8", 8},
                 {"2147483648", 2147483647},
                 {"999999999999", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) {
        // setText passes by the key filter, so texts such as "12a" can be tested.
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit->Value(), c.value) << '"' << c.text << '"';
    }
}

TEST_F(SpinEditTest, WritingClampsAndTheShownValueChangesNothing) {
    QSignalSpy changes(edit, &SpinEdit::changed);
    edit->setValue(0);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    // The low 32 bits of this number are all zero, so a setter that cut it to an int would show 1
    // and not the maximum.
    edit->setValue(std::int64_t(1) << 40);
    EXPECT_EQ(edit->text(), QStringLiteral("9999999"));
    EXPECT_EQ(changes.count(), 2);
    edit->setValue(9999999);
    EXPECT_EQ(changes.count(), 2);
    // A text that is not the plain form of its value is rewritten.
    edit->setText(QStringLiteral("007"));
    // Drops whatever setText signalled, so that only setValue is counted.
    changes.clear();
    edit->setValue(7);
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(SpinEditTest, LeavingClampsAfterTheExitHandlers) {
    QString seenInExit;
    // Records the text as an exit handler sees it: still the typed "0", which becomes "1" only
    // afterwards.
    QObject::connect(edit, &SpinEdit::exited, [&] { seenInExit = edit->text(); });
    key(Qt::Key_A, Qt::ControlModifier);
    keys(QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(seenInExit, QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

TEST_F(SpinEditTest, LeavingShowsTheValueThatIsUsed) {
    // A number past the range is held at its bound, one past the 32-bit range too; a text
    // without a number shows the value it reads as; a number in range is left as typed.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"999999999999", "9999999"},
                 {"2147483648", "9999999"},
                 {"99999999", "9999999"},
                 {"-99999999999", "1"},
                 {"0", "1"},
                 {"-", "1"},
                 {"", "1"},
                 {"007", "007"},
                 {"42", "42"}};
    for (const auto& c : cases) {
        // The case before left the focus in the other field.
        edit->setFocus(Qt::TabFocusReason);
        key(Qt::Key_A, Qt::ControlModifier);
        // Needed for the empty case, where no key is typed to replace the selection.
        key(Qt::Key_Delete);
        keys(QString::fromLatin1(c.typed));
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << '"' << c.typed << '"';
        // After leaving, the text and the value agree, even for "007", which stays as typed and
        // reads as 7.
        EXPECT_EQ(edit->Value(), edit->text().toInt()) << '"' << c.typed << '"';
    }
}

TEST_F(SpinEditTest, WindowLosingTheFocusIsNoExit) {
    QSignalSpy exits(edit, &SpinEdit::exited);
    key(Qt::Key_A, Qt::ControlModifier);
    keys(QStringLiteral("0"));
    // Hiding the window takes the focus away without moving it to another field, so the "0" is
    // neither reported nor clamped.
    window.hide();
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

TEST_F(SpinEditTest, EnteringByKeyboardSelectsTheText) {
    // The edit already has the focus from SetUp, so it must lose it before it can be entered
    // again.
    other->setFocus(Qt::TabFocusReason);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("10"));
    keys(QStringLiteral("3"));
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
}

TEST_F(SpinEditTest, OnlyDigitsAndSignsAreTyped) {
    // Drops the selection, so the accepted 4 and 5 are added to the 10.
    key(Qt::Key_End);
    keys(QStringLiteral("4x.,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1045"));
}

TEST_F(SpinEditTest, ArrowKeysAndButtonsStepTheValueWithinTheRange) {
    key(Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("11"));
    edit->setValue(1);
    key(Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    const auto arrows = edit->findChildren<QToolButton*>();
    // The first button steps up and the second down, as the clicks below rely on.
    ASSERT_EQ(arrows.size(), 2);
    other->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(arrows[0], Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    EXPECT_TRUE(edit->hasFocus()); // the arrows bring the focus into the edit
    QTest::mouseClick(arrows[1], Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

TEST_F(SpinEditTest, UndoBringsBackTheTextBeforeTheLastEdit) {
    // Typed characters in a row are one edit; deleting is the next.
    key(Qt::Key_A, Qt::ControlModifier);
    keys(QStringLiteral("150"));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    ASSERT_TRUE(edit->canUndo());
    edit->undo();
    EXPECT_EQ(edit->text(), QStringLiteral("150"));
    edit->undo(); // undoing again redoes
    EXPECT_EQ(edit->text(), QString());
    // A third undo swaps "150" back in as the start of the next part.
    edit->undo();

    key(Qt::Key_End);
    keys(QStringLiteral("7"));
    // The text goes from "1507" through "150" and "15" to "1".
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    edit->undo(); // the backspaces in a row were one edit
    EXPECT_EQ(edit->text(), QStringLiteral("1507"));

    key(Qt::Key_End);
    keys(QStringLiteral("8"));
    // Without this move the 9 would join the same edit as the 8, and undo would go back to "1507".
    key(Qt::Key_Home);
    keys(QStringLiteral("9"));
    edit->undo(); // the caret moved: a new edit
    EXPECT_EQ(edit->text(), QStringLiteral("15078"));
}

// Undo holds one earlier text and swaps it with the shown one. After "12" and then "5", each undo
// goes between those two, and the 10 is gone for good.
TEST_F(SpinEditTest, CtrlZAndTheContextMenuSwapTheLastTwoTexts) {
    keys(QStringLiteral("12"));
    key(Qt::Key_A, Qt::ControlModifier);
    keys(QStringLiteral("5"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("5")); // never back to 10
    // The usual redo key makes the same swap.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menuEvent);
    // The menu is still open when sendEvent returns, so it can be found as the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Undoing twice already redoes, so the menu offers no entry for it.
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->text().contains(QStringLiteral("Redo")));
    QAction* undoAction = menu->actions().value(0); // the line edit's menu starts with Undo
    ASSERT_NE(undoAction, nullptr);
    EXPECT_TRUE(undoAction->isEnabled());
    undoAction->trigger();
    menu->close();
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
}

TEST_F(SpinEditTest, TextWrittenByCodeLeavesNothingToUndo) {
    keys(QStringLiteral("5"));
    edit->setValue(20);
    EXPECT_FALSE(edit->canUndo());
    // With nothing to undo, the call must leave the text alone.
    edit->undo();
    EXPECT_EQ(edit->text(), QStringLiteral("20"));
}

TEST_F(SpinEditTest, ChangeSignalsEveryTextChangeAndUndoIsOne) {
    QSignalSpy changes(edit, &SpinEdit::changed);
    key(Qt::Key_A, Qt::ControlModifier);
    keys(QStringLiteral("12"));
    // One signal per key: the 1 replaces the selected "10" and the 2 is added. Undo then takes
    // both back with a single signal.
    EXPECT_EQ(changes.count(), 2);
    edit->undo();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
}

TEST_F(SpinEditTest, KeepsItsTag) {
    edit->setTag(321);
    EXPECT_EQ(edit->Tag(), 321);
}

} // namespace
} // namespace velamo
