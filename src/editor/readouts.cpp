#include "editor/readouts.h"

#include "imaging/format_length.h"
#include "widgets/accessible_names.h"
#include "widgets/design_font.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace velamo {

namespace {

void setText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

// A colour swatch with a one-pixel frame in the palette's text colour, as the tool icons
// have: a swatch of the panel's own colour (black on a dark palette, the light grey on a
// light one) still shows where it is.
class Swatch : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        QPainter painter(this);
        // The panel's text colour: the swatch's own holds its fill and the design's ink.
        const QWidget* panel = parentWidget() ? parentWidget() : this;
        painter.setPen(panel->palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

void setSwatch(QLabel* swatch, Colour c) {
    const QColor colour(redOf(c), greenOf(c), blueOf(c));
    if (swatch->palette().color(QPalette::Window) == colour)
        return;
    QPalette colours = swatch->palette();
    colours.setColor(QPalette::Window, colour);
    swatch->setPalette(colours);
}

} // namespace

Readouts::Readouts(QWidget& panel, int panelWidth, int lengthValueLeft) {
    auto swatch = [&panel](const char* name, QRect bounds) {
        auto* label = new Swatch(QStringLiteral("     "), &panel);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(bounds);
        label->setFont(designFont(11));
        label->setAutoFillBackground(true);
        QPalette colours = label->palette();
        colours.setColor(QPalette::Window, Qt::black);
        colours.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(colours);
        return label;
    };
    lblcizgi_rengi = swatch("lblcizgi_rengi", {29, 150, 25, 10});
    lblcizgi_rengi->setToolTip(QStringLiteral("aktif kalem rengi"));
    xC_ = swatch("xC_", {3, 381, 21, 20});

    // Fixed sizes instead of measured ones: a copy waiting hidden then never loads a font.
    // Each label ends where the next one of its row begins. The names of the length rows
    // are one pixel wider than designed, since "W" needs nine in Liberation Sans; their
    // colons and values move right with them.
    const QFont small = designFont(9);
    constexpr int kRowHeight = 11;
    auto label = [&](const char* name, const QString& text, int left, int top, int right) {
        auto* l = new QLabel(text, &panel);
        l->setObjectName(QLatin1String(name));
        l->setFont(small);
        l->setGeometry(left, top, right - left, kRowHeight);
        return l;
    };
    struct Row {
        QLabel* Readouts::*name;
        const char* nameId;
        const char* caption;
        QLabel* Readouts::*colon;
        const char* colonId;
        QLabel* Readouts::*value;
        const char* valueId;
        int left, colonLeft, valueLeft, top;
    };
    using T = Readouts;
    const Row rows[] = {
        {&T::oncolorRx, "oncolorRx", "R", &T::Label3, "Label3", &T::oncolorR, "oncolorR", 27, 35,
         41, 381},
        {&T::oncolorGx, "oncolorGx", "G", &T::Label1, "Label1", &T::oncolorG, "oncolorG", 27, 35,
         41, 392},
        {&T::oncolorBx, "oncolorBx", "B", &T::Label2, "Label2", &T::oncolorB, "oncolorB", 27, 35,
         41, 403},
        {&T::lblx, "lblx", "X", &T::Label7, "Label7", &T::xxx_, "xxx_", 3, 12, lengthValueLeft,
         442},
        {&T::lbly, "lbly", "Y", &T::Label6, "Label6", &T::yyy_, "yyy_", 3, 12, lengthValueLeft,
         453},
        {&T::Label12, "Label12", "W", &T::Label16, "Label16", &T::xxx_2, "xxx_2", 3, 12,
         lengthValueLeft, 468},
        {&T::Label13, "Label13", "H", &T::Label17, "Label17", &T::yyy_2, "yyy_2", 3, 12,
         lengthValueLeft, 479},
    };
    for (const Row& row : rows) {
        this->*row.name =
            label(row.nameId, QLatin1String(row.caption), row.left, row.top, row.colonLeft);
        this->*row.colon =
            label(row.colonId, QStringLiteral(":"), row.colonLeft, row.top, row.valueLeft - 2);
        this->*row.value =
            label(row.valueId, QStringLiteral("0"), row.valueLeft, row.top, panelWidth - 1);
    }
}

void Readouts::setPenColour(Colour colour) {
    QPalette colours = lblcizgi_rengi->palette();
    colours.setColor(QPalette::Window, QColor(redOf(colour), greenOf(colour), blueOf(colour)));
    lblcizgi_rengi->setPalette(colours);
}

void Readouts::showCursor(int x, int y, Colour c, std::uint8_t unit) {
    setSwatch(xC_, c);
    setText(xxx_, FormatLength(x, unit));
    setText(yyy_, FormatLength(y, unit));
    setText(oncolorR, QString::number(c & 255));
    setText(oncolorG, QString::number((c >> 8) & 255));
    setText(oncolorB, QString::number((c >> 16) & 255));
}

void Readouts::showWidth(const QString& text) {
    setText(xxx_2, text);
}

void Readouts::showHeight(const QString& text) {
    setText(yyy_2, text);
}

void Readouts::clearSize() {
    xxx_2->setText(QString());
    yyy_2->setText(QString());
}

void Readouts::nameForScreenReaders() {
    nameSwatch(lblcizgi_rengi, QStringLiteral("Kalem rengi"));
    nameSwatch(xC_, QStringLiteral("İmlecin altındaki renk"));

    // The value labels keep their shown text as their name; the letter beside each names it.
    struct ReadOut {
        QLabel* caption;
        QLabel* value;
        const char* name;        // UTF-8
        const char* description; // UTF-8
    };
    const ReadOut readOuts[] = {
        {oncolorRx, oncolorR, "Kırmızı", "İmlecin altındaki rengin kırmızı değeri"},
        {oncolorGx, oncolorG, "Yeşil", "İmlecin altındaki rengin yeşil değeri"},
        {oncolorBx, oncolorB, "Mavi", "İmlecin altındaki rengin mavi değeri"},
        {lblx, xxx_, "X", "İmlecin yatay konumu"},
        {lbly, yyy_, "Y", "İmlecin dikey konumu"},
        {Label12, xxx_2, "Genişlik", "Seçimin genişliği"},
        {Label13, yyy_2, "Yükseklik", "Seçimin yüksekliği"},
    };
    for (const ReadOut& readOut : readOuts) {
        readOut.caption->setBuddy(readOut.value);
        readOut.caption->setAccessibleName(QString::fromUtf8(readOut.name));
        readOut.value->setAccessibleDescription(QString::fromUtf8(readOut.description));
    }
}

} // namespace velamo
