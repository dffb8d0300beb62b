// The text-fit check itself: it must see a clipped text and an overlap, and pass a window
// whose texts fit.
#include "support/text_fit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace velamo::test {
namespace {

// One window layout and the number of faults the check has to report for it.
struct Case {
    const char* what;
    std::function<void(QWidget&)> build;
    int faults;
};

TEST(TextFit, FindsClippedTextsAndOverlaps) {
    const Case cases[] = {
        {"fitting controls",
         [](QWidget& w) {
             auto* l = new QLabel(QStringLiteral("Ad :"), &w);
             // Ends above y 25, and the button starts at y 40, so the two do not touch.
             l->setGeometry(8, 8, 80, 17);
             auto* b = new QPushButton(QStringLiteral("Tamam"), &w);
             b->setGeometry(8, 40, 90, 25);
         },
         0},
        {"label narrower than its text",
         [](QWidget& w) {
             auto* l = new QLabel(QStringLiteral("Varsayılan Dosya formatı :"), &w);
             l->setGeometry(8, 8, 40, 17);
         },
         1},
        {"check box cut by its parent",
         [](QWidget& w) {
             auto* c = new QCheckBox(QStringLiteral("Dosya adını belirlemek istiyorum"), &w);
             // The box is wide enough in itself, but it runs from x 150 to 431 in a window 300
             // wide, so the parent cuts it.
             c->setGeometry(150, 8, 281, 17);
         },
         1},
        {"button text cut on both sides",
         [](QWidget& w) {
             auto* b = new QPushButton(QStringLiteral("Geçmişi Temizle"), &w);
             b->setGeometry(8, 8, 40, 25);
         },
         1},
        {"label under a button",
         [](QWidget& w) {
             auto* l = new QLabel(QStringLiteral("Ad"), &w);
             l->setGeometry(8, 8, 80, 17);
             auto* b = new QPushButton(QStringLiteral("Tamam"), &w);
             // The label reaches x 88 and the button starts at 60, so they share 28 pixels. The
             // pair counts as one fault, not one for each control.
             b->setGeometry(60, 8, 90, 25);
         },
         1},
        {"word-wrapped label too low for its lines",
         [](QWidget& w) {
             auto* l = new QLabel(QStringLiteral("Ctrl + F12 tuşu gizli durumdaki \"Velamo\" "
                                                 "yazılımını aktif yapmaktadır."),
                                  &w);
             l->setWordWrap(true);
             // At 120 pixels wide the text needs several lines, but 14 pixels of height have room
             // for about one. A check of width alone would miss this.
             l->setGeometry(8, 8, 120, 14);
         },
         1},
        {"hidden control left out",
         [](QWidget& w) {
             auto* l = new QLabel(QStringLiteral("Varsayılan Dosya formatı :"), &w);
             l->setGeometry(8, 8, 40, 17);
             // The same label as in the clipped case, but hidden. The window is never shown here,
             // so isVisible() is false for the other controls too and cannot tell them apart from
             // this one.
             l->hide();
         },
         0},
    };
    for (const Case& c : cases) {
        // A new window for each case; it owns the controls built into it and deletes them at the
        // end of the round.
        QWidget window;
        window.resize(300, 120);
        c.build(window);
        const QStringList faults = textFitFaults(window);
        EXPECT_EQ(faults.size(), c.faults) << c.what << ": " << faults.join("; ").toStdString();
    }
}

} // namespace
} // namespace velamo::test
