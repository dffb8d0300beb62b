#pragma once
// A control of a window as a test reaches it: through the widget tree, by the name it is
// given, the way a screen reader or a user finds it (the windows keep their controls private).
#include <QObject>
#include <gtest/gtest.h>

namespace velamo::test {

template <typename T> T* namedChild(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << "no control named " << name;
    return found;
}

} // namespace velamo::test
