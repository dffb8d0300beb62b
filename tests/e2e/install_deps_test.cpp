// scripts/install-deps.sh for a user without root: each make target asks only for its own
// packages, and the script fails only when that target lacks some. dpkg-query is a fake
// that reports every package installed except the ones named in FAKE_MISSING; apt-get is a
// fake that leaves a mark, since nothing may be installed without root.
#include "support/e2e_session.h"
#include "support/executable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace velamo::test {
namespace {

struct Case {
    const char* missing; // space-separated
    const char* target;  // empty: none given
    int exitCode;
    const char* aptLine; // the line printed, empty when none
};

TEST(InstallDeps, WithoutRootEachTargetNeedsOnlyItsOwnPackagesAndPrintsOneAptLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    const QString bin = dir.path() + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther);
    writeExecutable(bin + "/dpkg-query",
                    "#!/bin/sh\n"
                    "for p; do :; done\n"
                    "for m in $FAKE_MISSING; do [ \"$m\" = \"$p\" ] && exit 1; done\n"
                    "printf 'install ok installed'\n");
    const QString aptMark = dir.path() + "/apt-get-ran";
    writeExecutable(bin + "/apt-get", "#!/bin/sh\necho ran >" + aptMark.toUtf8() + "\nexit 1\n");
    const QString script = dir.path() + "/install-deps.sh";
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELAMO_SOURCE_DIR "/scripts/install-deps.sh"), script));
    writeExecutable(script, [&] {
        QFile f(script);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());

    const Case cases[] = {
        {"", "", 0, ""},
        {"", "bench", 0, ""},
        // Test-only and bench-only packages do not stop a build.
        {"sway libvips-dev", "", 0, ""},
        {"sway libvips-dev", "build", 0, ""},
        {"sway libvips-dev", "run", 0, ""},
        {"sway libvips-dev", "test", 1, "sudo apt-get update && sudo apt-get install -y sway"},
        {"sway libvips-dev", "bench", 1,
         "sudo apt-get update && sudo apt-get install -y sway libvips-dev"},
        {"libvips-dev", "test", 0, ""},
        {"cmake xvfb dpkg-dev", "build", 1, "sudo apt-get update && sudo apt-get install -y cmake"},
        {"cmake xvfb dpkg-dev", "run", 1,
         "sudo apt-get update && sudo apt-get install -y cmake xvfb"},
        {"cmake xvfb dpkg-dev", "package", 1,
         "sudo apt-get update && sudo apt-get install -y cmake dpkg-dev"},
        {"cmake xvfb dpkg-dev", "test", 1,
         "sudo apt-get update && sudo apt-get install -y cmake xvfb dpkg-dev"},
        // CPack's dependency scan runs `file`, which a minimal system lacks.
        {"file", "build", 0, ""},
        {"file", "package", 1, "sudo apt-get update && sudo apt-get install -y file"},
        // The Debian 13 root's maker is needed by its own target alone.
        {"debootstrap", "test", 0, ""},
        {"debootstrap", "debian13", 1,
         "sudo apt-get update && sudo apt-get install -y debootstrap"},
        {"", "everything", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " missing: " + c.missing);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin + ":/usr/bin:/bin");
        env.insert("FAKE_MISSING", QLatin1String(c.missing));
        p.setProcessEnvironment(env);
        QStringList args;
        QString program = QStringLiteral("/bin/bash");
        if (::geteuid() == 0) {
            program = QStringLiteral("setpriv");
            args << "--reuid=65534"
                 << "--regid=65534"
                 << "--clear-groups"
                 << "/bin/bash";
        }
        args << script;
        if (*c.target)
            args << QLatin1String(c.target);
        const E2eSession::Result r = E2eSession::runToEnd(p, program, args, 30000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        const QStringList lines = QString::fromUtf8(r.out + r.err).split('\n', Qt::SkipEmptyParts);
        QStringList aptLines = lines.filter(QStringLiteral("apt-get"));
        if (*c.aptLine) {
            ASSERT_EQ(aptLines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_EQ(aptLines.first().trimmed(), QLatin1String(c.aptLine));
        } else if (c.exitCode == 0) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(aptMark));
    }
}

} // namespace
} // namespace velamo::test
