#pragma once
// Permission cases bind only an ordinary user: run as root (as CI does), the body runs in
// a child process that has handed the given paths over to "nobody" and become that user.
// Failures inside the body fail the test.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velamo::test {

constexpr uid_t kNobody = 65534;

inline void handOver(const QString& path) {
    ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody);
}

template <class Body> void runAsUnprivileged(const QStringList& paths, Body&& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const QString& p : paths)
            handOver(p);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        body();
        std::fflush(nullptr);
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Root takes the paths back so the fixture can clean up.
    for (const QString& p : paths) {
        ::lchown(QFile::encodeName(p).constData(), 0, 0);
        QDirIterator it(p, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            ::lchown(QFile::encodeName(it.next()).constData(), 0, 0);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part did not end normally";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (see above)";
}

} // namespace velamo::test
