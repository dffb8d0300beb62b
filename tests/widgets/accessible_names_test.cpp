// What the toolkit's accessibility layer reports for the controls given names and roles.
#include "widgets/accessible_names.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace velamo {
namespace {

QAccessibleInterface* of(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

TEST(AccessibleNames, SwatchSaysItsColourAndFollowsIt) {
    installAccessibleRoles();
    QWidget window;
    auto* swatch = new QLabel(QStringLiteral("     "), &window);
    QPalette colours = swatch->palette();
    colours.setColor(QPalette::Window, QColor(12, 200, 7));
    swatch->setPalette(colours);
    nameSwatch(swatch, QStringLiteral("Kalem rengi"));
    EXPECT_EQ(of(swatch)->text(QAccessible::Name),
              QStringLiteral("Kalem rengi: kırmızı 12, yeşil 200, mavi 7"));

    colours.setColor(QPalette::Window, QColor(255, 0, 128));
    swatch->setPalette(colours);
    EXPECT_EQ(of(swatch)->text(QAccessible::Name),
              QStringLiteral("Kalem rengi: kırmızı 255, yeşil 0, mavi 128"));
}

TEST(AccessibleNames, CheckableToolButtonIsAButtonThatStaysDown) {
    installAccessibleRoles();
    QWidget window;
    auto* tool = new QToolButton(&window);
    tool->setCheckable(true);
    auto* plain = new QToolButton(&window);

    QAccessibleInterface* toolFace = of(tool);
    EXPECT_EQ(toolFace->role(), QAccessible::Button);
    EXPECT_FALSE(toolFace->state().checked);
    tool->setChecked(true);
    EXPECT_TRUE(toolFace->state().checkable);
    EXPECT_TRUE(toolFace->state().checked);
    // Pressed from a reader as with the mouse: a button already down stays down in a
    // group, a lone one comes up.
    toolFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(tool->isChecked());

    EXPECT_EQ(of(plain)->role(), QAccessible::Button);
}

TEST(AccessibleNames, FieldsAndListsAreNamedByTheirLabels) {
    installAccessibleRoles();
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Varsayılan Dosya formatı :"), &window);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("JPG"), QStringLiteral("BMP")});
    tieLabel(label, combo, QStringLiteral("Varsayılan Dosya formatı"));
    auto* widthLabel = new QLabel(QStringLiteral("Genişlik"), &window);
    auto* edit = new QLineEdit(&window);
    tieLabel(widthLabel, edit, widthLabel->text());
    auto* unnamed = new QComboBox(&window);
    unnamed->addItems({QStringLiteral("Pix"), QStringLiteral("%")});

    QAccessibleInterface* comboFace = of(combo);
    EXPECT_EQ(comboFace->role(), QAccessible::ComboBox);
    EXPECT_EQ(comboFace->text(QAccessible::Name), QStringLiteral("Varsayılan Dosya formatı: JPG"));
    EXPECT_EQ(comboFace->text(QAccessible::Value), QStringLiteral("JPG"));
    combo->setCurrentIndex(1);
    EXPECT_EQ(comboFace->text(QAccessible::Name), QStringLiteral("Varsayılan Dosya formatı: BMP"));
    EXPECT_EQ(comboFace->text(QAccessible::Value), QStringLiteral("BMP"));
    ASSERT_EQ(comboFace->childCount(), 1);
    EXPECT_EQ(comboFace->child(0)->object(), static_cast<QObject*>(combo->view()));
    const auto labelled = comboFace->relations(QAccessible::Label);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.first().first->object(), static_cast<QObject*>(label));

    EXPECT_EQ(of(edit)->text(QAccessible::Name), QStringLiteral("Genişlik"));
    EXPECT_EQ(label->buddy(), static_cast<QWidget*>(combo));
    // A list without a name of its own is still named by what it shows.
    EXPECT_EQ(of(unnamed)->text(QAccessible::Name), QStringLiteral("Pix"));
}

TEST(AccessibleNames, ChosenRoleIsReported) {
    QWidget window;
    auto* canvas = new QWidget(&window);
    setAccessibleRole(canvas, QAccessible::Canvas);
    canvas->setAccessibleName(QStringLiteral("Resim"));
    EXPECT_EQ(of(canvas)->role(), QAccessible::Canvas);
    EXPECT_EQ(of(canvas)->text(QAccessible::Name), QStringLiteral("Resim"));
}

} // namespace
} // namespace velamo
