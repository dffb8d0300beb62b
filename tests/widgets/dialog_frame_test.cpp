// The dialogs' frame: a title with a close box only, and no way to stay minimised.
#include "widgets/dialog_frame.h"

#include <QDialog>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace velamo {
namespace {

TEST(DialogFrame, TitleAndCloseBoxOnlyAndAMinimisedDialogComesBack) {
    for (const Qt::WindowType type : {Qt::Tool, Qt::Dialog}) {
        SCOPED_TRACE(type == Qt::Tool ? "tool window" : "dialog");
        QDialog dialog;
        giveCloseBoxOnly(dialog, type);
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, type);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.setWindowState(Qt::WindowMinimized); // as a window manager's button does
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isMinimized(); }, 2000));
        EXPECT_TRUE(dialog.isVisible());
    }
}

} // namespace
} // namespace velamo
