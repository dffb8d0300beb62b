#include "widgets/accessible_names.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace velamo {

namespace {

constexpr char kRoleProperty[] = "velamoAccessibleRole";

class SwatchName : public QObject {
  public:
    SwatchName(QLabel* swatch, const QString& what) : QObject(swatch), what_(what) {
        swatch->installEventFilter(this);
        update(swatch);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            update(static_cast<QLabel*>(watched));
        return false;
    }

  private:
    void update(QLabel* swatch) {
        const QString name =
            what_ + QStringLiteral(": ") + colourWords(swatch->palette().color(QPalette::Window));
        if (swatch->accessibleName() != name)
            swatch->setAccessibleName(name);
    }

    QString what_;
};

// A button that stays down: the toolkit's own interface calls it a check box.
class ToggleButton : public QAccessibleWidget {
  public:
    explicit ToggleButton(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

  private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A list to choose from, named by the label beside it (where it has been given that name)
// and the entry it shows. The toolkit's own interface names it by the entry alone and tells
// the label only as a relation; the entry stays in the name, since readers here speak the
// name again when the entry changes.
class NamedComboBox : public QAccessibleWidget {
  public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->currentText();
        if (t == QAccessible::Name) {
            const QString label = box()->accessibleName();
            return label.isEmpty() ? box()->currentText()
                                   : label + QStringLiteral(": ") + box()->currentText();
        }
        return QAccessibleWidget::text(t);
    }
    // The one child is the list that pops up, as with the toolkit's interface.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
        } else if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }

  private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant chosen = widget->property(kRoleProperty);
    if (chosen.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(chosen.toInt()));
    auto* button = qobject_cast<QToolButton*>(widget);
    if (button && button->isCheckable())
        return new ToggleButton(button);
    auto* box = qobject_cast<QComboBox*>(widget);
    if (box && !box->isEditable())
        return new NamedComboBox(box);
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    (void)installed;
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installAccessibleRoles();
    widget->setProperty(kRoleProperty, int(role));
}

void tieLabel(QLabel* label, QWidget* field, const QString& name) {
    label->setBuddy(field);
    field->setAccessibleName(name);
}

QString colourWords(const QColor& colour) {
    return QStringLiteral("kırmızı %1, yeşil %2, mavi %3")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

void nameSwatch(QLabel* swatch, const QString& what) {
    new SwatchName(swatch, what);
}

} // namespace velamo
