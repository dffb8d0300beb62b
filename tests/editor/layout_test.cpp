#include "editor/bevel_panel.h"
#include "editor/image_control.h"
#include "editor/shape_frame.h"
#include "editor/tag.h"
#include "editor_window_fixture.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>

namespace velamo::test {
namespace {

using LayoutTest = EditorWindowTest;
constexpr int kPanel1Width = 73;

struct ButtonRow {
    const char* name;
    QRect bounds;
    const char* hint; // UTF-8, "" for none
};

TEST_F(LayoutTest, ToolColumnButtonsSitWhereDesignedWithTheirHints) {
    const ButtonRow rows[] = {
        {"SpeedButton3", {3, 8, 25, 25}, "Panodan resim oku"},
        {"SpeedButton4", {29, 8, 25, 25}, "Çıkış"},
        {"Button3", {3, 37, 25, 25}, "Farklı Kaydet"},
        {"SpeedButton2", {29, 37, 25, 25}, "Marj ayarları"},
        {"spkalem", {3, 71, 25, 25}, ""},
        {"Button4", {29, 71, 25, 25}, "Boyutlandır"},
        {"BitBtn4", {3, 98, 25, 25}, "Kalem"},
        {"spxpwww", {29, 98, 25, 25}, "çizim seçenekleri"},
        {"sprenksec", {3, 124, 25, 25}, "resimden renk seç"},
        {"SpeedButton1", {29, 124, 25, 25}, "Çizgi rengi"},
        {"btnsecxx5", {19, 170, 25, 25}, "üst kısmı sil"},
        {"btnsecxx4", {3, 196, 25, 25}, "sol kısmı sil"},
        {"btnsecxx2", {29, 196, 25, 25}, "Sağ kısmı sil"},
        {"btnsecxx3", {19, 222, 25, 25}, "alt kısmı sil"},
        {"btnsecxx", {19, 251, 25, 25}, "Serbest Alan Seç"},
        {"BitBtn3", {19, 280, 25, 25}, "Kırp ( Kısayol:Scrool )"},
        {"btnkopyala", {19, 312, 25, 25}, "Panoya kopyala ( Kısayol:Ctrl+C )"},
        {"BitBtn2", {3, 344, 25, 25}, "format"},
        {"BitBtn1", {32, 344, 25, 25}, ""},
        {"btnpx", {3, 423, 17, 17}, "ölçü birimi"},
        {"SpeedButton5", {3, 504, 57, 22}, ""},
    };
    for (const ButtonRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* button = ui->Panel1->findChild<QToolButton*>(QLatin1String(row.name));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->geometry(), row.bounds);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_TRUE(button->autoRaise()); // flat
        if (QLatin1String(row.name) != QLatin1String("SpeedButton5")) {
            EXPECT_FALSE(button->icon().isNull());
        }
    }
}

TEST_F(LayoutTest, SettingsButtonIsBoldTextWithoutIcon) {
    EXPECT_EQ(ui->SpeedButton5->text(), QStringLiteral("Ayarlar"));
    EXPECT_TRUE(ui->SpeedButton5->font().bold());
    EXPECT_TRUE(ui->SpeedButton5->icon().isNull());
}

TEST_F(LayoutTest, ExitButtonHasItsOwnDisabledIcon) {
    const QIcon icon = ui->SpeedButton4->icon();
    const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
}

struct LabelRow {
    const char* name;
    QPoint position;
    const char* text;
};

TEST_F(LayoutTest, ReadoutsSitWhereDesignedWithTheirDesignTexts) {
    const LabelRow rows[] = {
        {"oncolorRx", {27, 381}, "R"}, {"Label3", {35, 381}, ":"},  {"oncolorR", {41, 381}, "0"},
        {"oncolorGx", {27, 392}, "G"}, {"Label1", {35, 392}, ":"},  {"oncolorG", {41, 392}, "0"},
        {"oncolorBx", {27, 403}, "B"}, {"Label2", {35, 403}, ":"},  {"oncolorB", {41, 403}, "0"},
        {"lblx", {3, 442}, "X"},       {"Label7", {12, 442}, ":"},  {"xxx_", {18, 442}, "0"},
        {"lbly", {3, 453}, "Y"},       {"Label6", {12, 453}, ":"},  {"yyy_", {18, 453}, "0"},
        {"Label12", {3, 468}, "W"},    {"Label16", {12, 468}, ":"}, {"xxx_2", {18, 468}, ""},
        {"Label13", {3, 479}, "H"},    {"Label17", {12, 479}, ":"}, {"yyy_2", {18, 479}, ""},
    };
    for (const LabelRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* label = ui->Panel1->findChild<QLabel*>(QLatin1String(row.name));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->pos(), row.position);
        EXPECT_EQ(label->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(label->font().pixelSize(), 9);
        EXPECT_LE(label->geometry().right(), ui->Panel1->width() - 1);
    }
}

TEST_F(LayoutTest, SwatchesAreOpaqueBlackFiveSpaces) {
    struct Row {
        QLabel* label;
        QRect bounds;
        const char* hint;
    };
    const Row rows[] = {{ui->lblcizgi_rengi, {29, 150, 25, 10}, "aktif kalem rengi"},
                        {ui->xC_, {3, 381, 21, 20}, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label->objectName().toStdString());
        EXPECT_EQ(row.label->geometry(), row.bounds);
        EXPECT_EQ(row.label->text(), QStringLiteral("     "));
        EXPECT_TRUE(row.label->autoFillBackground());
        EXPECT_EQ(row.label->palette().color(QPalette::Window), QColor(Qt::black));
        EXPECT_EQ(row.label->toolTip(), QString::fromUtf8(row.hint));
    }
}

TEST_F(LayoutTest, WindowAndContainersHaveTheirDesignValues) {
    EXPECT_EQ(window->size(), QSize(604, 575));
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_EQ(window->font().styleHint(), QFont::SansSerif);

    // Wider than the design's 63, so that the length read-outs hold their widest values.
    EXPECT_EQ(ui->Panel1->width(), kPanel1Width);
    EXPECT_EQ(ui->Panel1->innerBevel(), BevelPanel::Bevel::Raised);
    EXPECT_EQ(ui->Panel2->innerBevel(), BevelPanel::Bevel::Lowered);
    EXPECT_EQ(ui->Panel2->borderWidth(), 3);
    EXPECT_EQ(ui->ScrollBox1->parentWidget(), ui->Panel2);
    EXPECT_EQ(ui->ScrollBox1->frameShape(), QFrame::NoFrame);

    EXPECT_EQ(ui->imgx->geometry(), QRect(0, 0, 169, 174));
    EXPECT_EQ(ui->imgx->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(ui->Shape1->parentWidget(), ui->imgx->parentWidget());
}

TEST_F(LayoutTest, ContainersFillTheWindowOnceLaidOut) {
    window->show();
    EXPECT_EQ(ui->Panel1->geometry(), QRect(0, 0, kPanel1Width, window->height()));
    EXPECT_EQ(ui->Panel2->geometry(),
              QRect(kPanel1Width, 0, window->width() - kPanel1Width, window->height()));
    // Inside the border (3) and the bevel (1).
    EXPECT_EQ(ui->ScrollBox1->geometry(), ui->Panel2->rect().adjusted(4, 4, -4, -4));
}

// Before: the window shrank to 139 x 76, and everything below "Kırp" was out of reach.
TEST_F(LayoutTest, EveryToolColumnControlCanBeReachedInTheSmallestWindow) {
    window->show();
    window->resize(1, 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), window->minimumSize());
    auto* column = qobject_cast<QScrollArea*>(ui->Panel1->parentWidget()->parentWidget());
    ASSERT_NE(column, nullptr);
    const QList<QWidget*> controls = ui->Panel1->findChildren<QWidget*>();
    ASSERT_TRUE(std::find(controls.begin(), controls.end(), ui->SpeedButton5) != controls.end());
    for (QWidget* control : controls) {
        if (control->isHidden())
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        column->ensureWidgetVisible(control, 0, 0);
        const QRect shown(control->mapTo(column->viewport(), QPoint()), control->size());
        EXPECT_TRUE(column->viewport()->rect().contains(shown));
        EXPECT_TRUE(
            window->rect().contains(QRect(control->mapTo(window, QPoint()), control->size())));
    }
}

TEST_F(LayoutTest, StartStateIsPointerToolBlackOnePixelPenAndHiddenFrame) {
    EXPECT_TRUE(ui->spkalem->isChecked());
    EXPECT_EQ(window->penWidth(), 1);
    EXPECT_EQ(window->penColour(), Colour(0));
    EXPECT_EQ(ui->Shape1->shapeLeft(), 29);
    EXPECT_EQ(ui->Shape1->shapeTop(), 29);
    EXPECT_EQ(ui->Shape1->shapeWidth(), 0);
    EXPECT_EQ(ui->Shape1->shapeHeight(), 0);
    EXPECT_EQ(window->state().unitIndex, 0);
    EXPECT_EQ(window->state().shiftFlag, '0');
    EXPECT_FALSE(window->state().selecting);
    EXPECT_FALSE(window->state().drawing);
    EXPECT_EQ(window->state().selection, SelectionRect{});
}

TEST_F(LayoutTest, CaptionIsThePrefixAloneUntilAPictureComes) {
    EXPECT_EQ(Timg_duzenle::captionPrefix(), QStringLiteral("Velamo v.1.1 -   "));
    // The title equals the prefix down to the last of its three trailing spaces.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velamo v.1.1 -   "));
}

TEST(EditorWindowDesign, FrameHasItsDesignBoundsBeforeTheStartSteps) {
    HistoryStore history;
    EditorDocument document(history);
    Timg_duzenle window(document);
    const EditorControls ui(window);
    EXPECT_EQ(ui.Shape1->geometry(), QRect(29, 29, 35, 27));
    EXPECT_EQ(ui.xxx_2->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.yyy_2->text(), QStringLiteral("0"));
    EXPECT_EQ(window.state().shiftFlag, 0); // every field zero until the start steps
}

TEST(EditorWindowDesign, WindowIsCentredOnTheScreen) {
    HistoryStore history;
    EditorDocument document(history);
    Timg_duzenle window(document);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.geometry().center(), screen.center());
}

} // namespace
} // namespace velamo::test
