#pragma once
// The numeric Tag that shared handlers use to tell their senders apart (pen widths, colour
// depths, units), kept on any control or menu entry.
#include <QObject>
#include <QVariant>

namespace velamo {

inline int tagOf(const QObject* object) {
    return object ? object->property("Tag").toInt() : 0;
}
inline void setTag(QObject* object, int tag) {
    object->setProperty("Tag", tag);
}

} // namespace velamo
