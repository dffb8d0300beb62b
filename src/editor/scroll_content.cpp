/*
 * Keeps a container widget just large enough to reach from its origin to the far edges of its
 * non-hidden children. Added children get an event filter, and their later moves, resizes, shows
 * and hides lead back to the same measurement, as does a removal.
 */
#include "editor/scroll_content.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

namespace velamo {

ScrollContent::ScrollContent(QWidget* parent) : QWidget(parent) {
    resize(0, 0);
}

bool ScrollContent::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            child->installEventFilter(this);
            fitToChildren();
        }
    } else if (event->type() == QEvent::ChildRemoved) {
        fitToChildren();
    }
    return QWidget::event(event);
}

bool ScrollContent::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The filter stays installed on a child that has moved to another parent; its events no
        // longer count here.
        if (watched->parent() == this)
            fitToChildren();
        break;
    default:
        break;
    }
    return false;
}

void ScrollContent::fitToChildren() {
    int right = 0;
    int bottom = 0;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isHidden())
            continue;
        const QRect g = child->geometry();
        if (g.isEmpty())
            continue;
        // A child at x 10 with width 20 needs 30; one wholly left of the origin adds nothing.
        right = std::max(right, g.x() + g.width());
        bottom = std::max(bottom, g.y() + g.height());
    }
    if (size() != QSize(right, bottom))
        resize(right, bottom);
}

} // namespace velamo
