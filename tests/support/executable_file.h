#pragma once
// A script the tests write and run, readable and runnable by every user (tests run as root
// hand some programs to "nobody").
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace velamo::test {

inline void writeExecutable(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                     QFileDevice::ExeGroup);
}

} // namespace velamo::test
