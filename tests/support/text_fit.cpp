#include "support/text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolButton>
#include <QtMath>
#include <gtest/gtest.h>

#include <algorithm>

namespace velamo::test {

namespace {

// Where a control's text may show: its text area as the style lays it out.
struct TextPlace {
    QRect area; // in the control's coordinates
    // Resolved together with the control's layout direction, so AlignLeft ends up on the right in
    // a right-to-left control.
    Qt::Alignment alignment;
    // Only a label can turn this on; the other kinds pass false.
    bool wordWrap = false;
    QString text;
    // A label sets this by whether it has a buddy; the other kinds keep the default.
    bool mnemonic = true; // an ampersand marks the shortcut letter and takes no room
};

// Leaves %2 unfilled, so the caller must add the control's text with a further arg(). A control
// without an object name goes by its class name.
QString nameOf(const QWidget& w) {
    const QString name = w.objectName();
    return QStringLiteral("%1 \"%2\"")
        .arg(name.isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : name);
}

// The control's rectangle as far as its ancestors up to the window let it show.
QRect visibleRect(const QWidget& w, const QWidget& window) {
    QRect visible = w.rect();
    const QWidget* child = &w;
    for (const QWidget* parent = w.parentWidget(); child != &window && parent;
         child = parent, parent = parent->parentWidget()) {
        visible = visible.intersected(QRect(child->mapFrom(parent, QPoint(0, 0)), parent->size()));
        if (parent == &window)
            break;
    }
    return visible;
}

// Where the text lands in the control: horizontally its laid-out lines (their advance),
// vertically the ink of their glyphs, so that the room a font leaves above its capitals
// and below its descenders is not counted against the control.
QRect textRect(const QWidget& w, const TextPlace& place) {
    const QFont font = w.font();
    const QFontMetrics fm(font);
    QString text = place.text;
    // The pair must go first, or "\r\n" would become two separators and add an empty line.
    // QTextLayout starts a new line at LineSeparator, not at a plain newline.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    // "&Save" is measured as "Save", and "&&" as a single "&".
    if (place.mnemonic)
        text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));

    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(place.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // The ink limits start far outside any real line, so the first line with ink replaces both.
    qreal y = 0, width = 0, inkTop = 1e9, inkBottom = -1e9;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // An unwrapped line gets 1048576 px, so that it ends only at a separator and
        // naturalTextWidth gives its true length. Wrapping breaks between words only, so one word
        // wider than the area still comes out too wide and is reported.
        line.setLineWidth(place.wordWrap ? place.area.width() : 1 << 20);
        line.setPosition(QPointF(0, y));
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        if (!part.isEmpty()) {
            // The ink is measured from the baseline, with negative values above it; adding the
            // ascent counts it from the top of the line. With y 0, ascent 12 and ink from -9 to
            // -1, the rows are 3 to 11.
            const QRect ink = fm.tightBoundingRect(part);
            inkTop = std::min(inkTop, y + line.ascent() + ink.top());
            inkBottom = std::max(inkBottom, y + line.ascent() + ink.bottom());
        }
        width = std::max(width, line.naturalTextWidth());
        y += line.height();
    }
    layout.endLayout();
    const QSize logical(qCeil(width), qCeil(y));
    // A text larger than its area is placed all the same and sticks out: 120 px centred in an area
    // 100 px wide starts at -10, which the caller then finds outside the room.
    const QRect placed =
        QStyle::alignedRect(w.layoutDirection(), place.alignment, logical, place.area);
    // The full line height decides the position, then only the inked rows are kept. Both limits
    // are inclusive, hence the 1: rows 3 to 11 make a height of 9.
    return QRect(placed.left(), placed.top() + qFloor(inkTop), placed.width(),
                 qCeil(inkBottom) - qFloor(inkTop) + 1);
}

std::vector<TextPlace> placesOf(const QWidget& w) {
    const QStyle* style = w.style();
    std::vector<TextPlace> places;
    if (auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return places; // laid out as a document: its own size hint governs it
        const int margin = label->margin();
        QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        places.push_back({area, label->alignment(), label->wordWrap(), label->text(),
                          label->buddy() != nullptr});
    } else if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w)) {
        auto* button = static_cast<const QAbstractButton*>(&w);
        QStyleOptionButton opt;
        opt.initFrom(&w);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        const bool radio = qobject_cast<const QRadioButton*>(&w);
        const QRect area = style->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, &w);
        places.push_back({area, Qt::AlignLeft | Qt::AlignVCenter, false, button->text()});
    } else if (auto* push = qobject_cast<const QPushButton*>(&w)) {
        QStyleOptionButton opt;
        opt.initFrom(&w);
        opt.text = push->text();
        opt.icon = push->icon();
        opt.iconSize = push->iconSize();
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        QRect area = style->subElementRect(QStyle::SE_PushButtonContents, &opt, &w);
        if (!push->icon().isNull())
            area.setLeft(area.left() + push->iconSize().width() + 4);
        places.push_back({area, Qt::AlignCenter, false, push->text()});
    } else if (auto* tool = qobject_cast<const QToolButton*>(&w)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty())
            return places;
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
        places.push_back({w.rect().adjusted(frame, frame, -frame, -frame), Qt::AlignCenter, false,
                          tool->text()});
    } else if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
        if (combo->isEditable())
            return places;
        QStyleOptionComboBox opt;
        opt.initFrom(&w);
        opt.editable = false;
        opt.frame = combo->hasFrame();
        // The style draws the label a pixel in from each side of its edit field, clipped
        // to the field.
        const QRect area =
            style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &w)
                .adjusted(1, 0, -1, 0);
        for (int i = 0; i < combo->count(); ++i)
            places.push_back({area, Qt::AlignLeft | Qt::AlignVCenter, false, combo->itemText(i)});
    } else if (auto* group = qobject_cast<const QGroupBox*>(&w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(&w);
        opt.text = group->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (group->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (group->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        const QRect area =
            style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, &w);
        // The style sizes the label to its text; it must still lie inside the box.
        places.push_back(
            {area.intersected(w.rect()), Qt::AlignLeft | Qt::AlignVCenter, false, group->title()});
    }
    return places;
}

// Wider than what placesOf can measure: another kind of QAbstractButton passes here and is checked
// for overlaps only.
bool isTextControl(const QWidget& w) {
    return qobject_cast<const QLabel*>(&w) || qobject_cast<const QAbstractButton*>(&w) ||
           qobject_cast<const QComboBox*>(&w) || qobject_cast<const QGroupBox*>(&w);
}

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

QStringList textFitFaults(const QWidget& window) {
    QStringList faults;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    for (const QWidget* w : all) {
        // isVisibleTo asks whether the control would show if the window did, so the window itself
        // may stay hidden.
        if (w->isWindow() || !w->isVisibleTo(&window) || !isTextControl(*w))
            continue;
        const QRect visible = visibleRect(*w, window);
        for (const TextPlace& place : placesOf(*w)) {
            // A blank text has no ink to measure.
            if (place.text.trimmed().isEmpty())
                continue;
            const QRect text = textRect(*w, place);
            const QRect room = place.area.intersected(visible);
            if (!room.contains(text))
                faults << QStringLiteral("%1: text at %2 does not fit in %3")
                              .arg(nameOf(*w).arg(place.text), describe(text), describe(room));
        }
        // Nothing shown beside it may lie over it.
        if (!w->parentWidget())
            continue;
        // Siblings of every widget kind count, not only text controls. One that is no text control
        // never gets a turn in the outer loop, so its overlap is reported from this side.
        for (const QObject* o : w->parentWidget()->children()) {
            auto* sibling = qobject_cast<const QWidget*>(o);
            if (!sibling || sibling == w || sibling->isWindow() || !sibling->isVisibleTo(&window))
                continue;
            // Each pair once: the later one in the list reports.
            if (isTextControl(*sibling) &&
                all.indexOf(const_cast<QWidget*>(sibling)) > all.indexOf(const_cast<QWidget*>(w)))
                continue;
            // Both geometries are in the parent's coordinates. Controls that only touch pass: one
            // at x 0 with width 100 does not meet one starting at x 100.
            if (w->geometry().intersects(sibling->geometry()))
                faults << QStringLiteral("%1 at %2 overlaps %3 at %4")
                              .arg(w->objectName(), describe(w->geometry()), sibling->objectName(),
                                   describe(sibling->geometry()));
        }
    }
    return faults;
}

// ADD_FAILURE does not end the test, so one run lists all the faults.
void expectTextsFit(const QWidget& window) {
    for (const QString& fault : textFitFaults(window))
        ADD_FAILURE() << window.objectName().toStdString() << ": " << fault.toStdString();
}

} // namespace velamo::test
