// The window's panels, scroll box, tool column and read-outs, placed at their design values.
#include "editor/bevel_panel.h"
#include "editor/editor_canvas.h"
#include "editor/frm_img_duzenle.h"
#include "editor/icons.h"
#include "editor/image_control.h"
#include "editor/readouts.h"
#include "editor/shape_frame.h"
#include "editor/tag.h"
#include "widgets/focus_mark.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace velamo {

namespace {

// The design's 63 pixels leave the length values 44, too few for the widest one: the
// longest side a picture can be given (9999999 pixels) in millimetres, "3,527,777.43", is
// 53 pixels in the design font. The column is as wide as that value needs.
constexpr int kLengthValueLeft = 18;
constexpr int kLengthValueWidth = 54;
constexpr int kPanel1Width = kLengthValueLeft + kLengthValueWidth + 1;
// Down to below "Ayarlar", the column's last control, with the margin of its top.
constexpr int kToolColumnHeight = 504 + 22 + 3;

// A button of the column: where it sits, its hint and icon, the tool it makes active when
// it is one of the tool group, and what a click runs.
struct ButtonDesign {
    QToolButton* Timg_duzenle::*member;
    const char* name;
    QRect bounds;
    ToolIcon icon;
    std::optional<Tool> tool;
    const char* hint; // UTF-8
    void (Timg_duzenle::*handler)();
};

} // namespace

void Timg_duzenle::buildPanels() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // On a screen too short for the column (a small one, or a large scale), the column
    // scrolls, with a scroll bar beside it, rather than being cut off below.
    auto* column = new QScrollArea(this);
    column->setObjectName(QStringLiteral("Panel1Scroll"));
    column->setFrameShape(QFrame::NoFrame);
    // Tab goes to the buttons themselves (the column scrolls to the one focused).
    column->setFocusPolicy(Qt::NoFocus);
    column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->setWidgetResizable(true);
    column->setFixedWidth(kPanel1Width);
    Panel1 = new BevelPanel(BevelPanel::Bevel::Raised, 0, column);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(kPanel1Width);
    Panel1->setMinimumHeight(kToolColumnHeight);
    column->setWidget(Panel1);
    connect(column->verticalScrollBar(), &QScrollBar::rangeChanged, column,
            [column](int, int maximum) {
                const int bar = maximum > 0 ? column->verticalScrollBar()->sizeHint().width() : 0;
                column->setFixedWidth(kPanel1Width + bar);
            });
    layout->addWidget(column);

    Panel2 = new BevelPanel(BevelPanel::Bevel::Lowered, 3, this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    layout->addWidget(Panel2, 1);

    auto* inner = new QVBoxLayout(Panel2);
    const int inset = Panel2->borderWidth() + 1;
    inner->setContentsMargins(inset, inset, inset, inset);
    ScrollBox1 = new EditorCanvas(document_.picture, Panel2);
    inner->addWidget(ScrollBox1);
}

void Timg_duzenle::buildToolColumn() {
    using T = Timg_duzenle;
    // clang-format off
    const ButtonDesign designs[] = {
        {&T::SpeedButton3, "SpeedButton3", {3, 8, 25, 25},    ToolIcon::Landscape,     {},
         "Panodan resim oku", &T::SpeedButton3Click},
        {&T::SpeedButton4, "SpeedButton4", {29, 8, 25, 25},   ToolIcon::Cross,         {},
         "Çıkış", &T::SpeedButton4Click},
        {&T::Button3,      "Button3",      {3, 37, 25, 25},   ToolIcon::Floppy,        {},
         "Farklı Kaydet", &T::Button3Click},
        {&T::SpeedButton2, "SpeedButton2", {29, 37, 25, 25},  ToolIcon::PageMargins,   {},
         "Marj ayarları", &T::SpeedButton2Click},
        {&T::spkalem,      "spkalem",      {3, 71, 25, 25},   ToolIcon::Arrow,         Tool::Pointer,
         "", &T::spkalemClick},
        {&T::Button4,      "Button4",      {29, 71, 25, 25},  ToolIcon::HandlesRect,   {},
         "Boyutlandır", &T::Button4Click},
        {&T::BitBtn4,      "BitBtn4",      {3, 98, 25, 25},   ToolIcon::Pencil,        Tool::Pen,
         "Kalem", &T::BitBtn4Click},
        {&T::spxpwww,      "spxpwww",      {29, 98, 25, 25},  ToolIcon::SlantedLine,   {},
         "çizim seçenekleri", &T::spxpwwwClick},
        {&T::sprenksec,    "sprenksec",    {3, 124, 25, 25},  ToolIcon::Eyedropper,    Tool::ColourPick,
         "resimden renk seç", &T::sprenksecClick},
        {&T::SpeedButton1, "SpeedButton1", {29, 124, 25, 25}, ToolIcon::ColourSquares, {},
         "Çizgi rengi", &T::SpeedButton1Click},
        {&T::btnsecxx5,    "btnsecxx5",    {19, 170, 25, 25}, ToolIcon::TrimTop,       Tool::TrimTop,
         "üst kısmı sil", &T::btnsecxx2Click},
        {&T::btnsecxx4,    "btnsecxx4",    {3, 196, 25, 25},  ToolIcon::TrimLeft,      Tool::TrimLeft,
         "sol kısmı sil", &T::btnsecxx2Click},
        {&T::btnsecxx2,    "btnsecxx2",    {29, 196, 25, 25}, ToolIcon::TrimRight,     Tool::TrimRight,
         "Sağ kısmı sil", &T::btnsecxx2Click},
        {&T::btnsecxx3,    "btnsecxx3",    {19, 222, 25, 25}, ToolIcon::TrimBottom,    Tool::TrimBottom,
         "alt kısmı sil", &T::btnsecxx2Click},
        {&T::btnsecxx,     "btnsecxx",     {19, 251, 25, 25}, ToolIcon::DashedRect,    Tool::Select,
         "Serbest Alan Seç", &T::btnsecxxClick},
        {&T::BitBtn3,      "BitBtn3",      {19, 280, 25, 25}, ToolIcon::CropMarks,     {},
         "Kırp ( Kısayol:Scrool )", &T::BitBtn3Click},
        {&T::btnkopyala,   "btnkopyala",   {19, 312, 25, 25}, ToolIcon::Clipboard,     {},
         "Panoya kopyala ( Kısayol:Ctrl+C )", &T::btnkopyalaClick},
        {&T::BitBtn2,      "BitBtn2",      {3, 344, 25, 25},  ToolIcon::Lightning,     {},
         "format", &T::BitBtn2Click},
        {&T::BitBtn1,      "BitBtn1",      {32, 344, 25, 25}, ToolIcon::BackArrow,     {},
         "", &T::BitBtn1Click},
        {&T::btnpx,        "btnpx",        {3, 423, 17, 17},  ToolIcon::Plus,          {},
         "ölçü birimi", &T::btnpxClick},
    };
    // clang-format on

    toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    for (const ButtonDesign& design : designs) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QLatin1String(design.name));
        button->setGeometry(design.bounds);
        button->setAutoRaise(true);
        // Reached with Tab (and marked then) and pressed with Space; a click leaves the focus
        // where it was.
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolTip(QString::fromUtf8(design.hint));
        button->setIcon(toolIcon(design.icon));
        button->setIconSize(design.icon == ToolIcon::Plus ? QSize(9, 9) : QSize(16, 16));
        if (design.tool) {
            button->setCheckable(true);
            toolGroup->addButton(button, int(*design.tool));
        }
        this->*design.member = button;
        onClick(button, design.handler);
    }
    spkalem->setChecked(true);
    setTag(spxpwww, document_.penWidth);
    // The document's tool follows the group, whoever checks a button.
    connect(toolGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && document_.tool() != Tool(id))
            document_.setTool(Tool(id));
    });

    SpeedButton5 = new QToolButton(Panel1);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setGeometry(3, 504, 57, 22);
    SpeedButton5->setAutoRaise(true);
    SpeedButton5->setFocusPolicy(Qt::TabFocus);
    SpeedButton5->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton5->setText(QStringLiteral("Ayarlar"));
    QFont bold = font();
    bold.setBold(true);
    SpeedButton5->setFont(bold);
    onClick(SpeedButton5, &T::SpeedButton5Click);

    for (QToolButton* button : Panel1->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        showFocusMark(button);
}

void Timg_duzenle::buildReadouts() {
    readouts_ = std::make_unique<Readouts>(*Panel1, kPanel1Width, kLengthValueLeft);
}

} // namespace velamo
