// The Debian package as a user gets it: built with CPack, unpacked into a private root,
// its files checked with the desktop's own validators, and the unpacked program started
// hidden, catching one picture.
#include "support/e2e_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

// An empty working folder leaves the caller's in place. A failing tool is not a test failure here:
// each caller judges the exit code itself.
E2eSession::Result runTool(const QString& program, const QStringList& args,
                           const QString& workingDir = {}, int timeoutMs = 90000) {
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    return E2eSession::runToEnd(p, program, args, timeoutMs);
}

// A file that cannot be opened reads as empty, so the callers' text checks fail instead of the
// read.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The package, built and unpacked into a temporary root. Built once for one test: each test
// runs in a process of its own, and two packagings of one build folder must not overlap.
struct Package {
    // A constructor cannot hold gtest's fatal assertions, so failure shows in the members: deb
    // stays empty when packaging failed, and root alone is empty when unpacking did.
    Package() {
        const QString build = QFileInfo(QStringLiteral(VELAMO_BINARY)).absolutePath();
        // The package goes to the temporary folder, not the build folder, so the search below
        // cannot pick up one from an earlier packaging.
        const E2eSession::Result built = runTool(
            QStringLiteral("cpack"),
            {"-G", "DEB", "-B", dir.path() + "/out", "--config", build + "/CPackConfig.cmake"},
            build, 300000);
        cpackLog = built.out + built.err;
        const QString arch = QString::fromUtf8(
            runTool(QStringLiteral("dpkg"), {"--print-architecture"}).out.trimmed());
        // On amd64 the pattern is velamo_*_amd64.deb: a package named for another architecture is
        // not found and the list stays empty.
        const QStringList debs =
            QDir(dir.path() + "/out").entryList({QStringLiteral("velamo_*_%1.deb").arg(arch)});
        if (built.exitCode != 0 || debs.size() != 1)
            return;
        deb = dir.path() + "/out/" + debs.first();
        root = dir.path() + "/root";
        // Only extracts the files: nothing is installed, no maintainer script runs and no
        // dependency is resolved.
        if (runTool(QStringLiteral("dpkg-deb"), {"-x", deb, root}).exitCode != 0)
            root.clear();
    }

    // Removes its folder when the Package goes, so deb and root are valid paths only while it
    // lives.
    QTemporaryDir dir;
    QByteArray cpackLog;
    QString deb;
    QString root;
};

// The version comes from the package's control data, not from a constant here: a Version of 1.1 on
// amd64 must give velamo_1.1_amd64.deb.
void expectNamedAfterVersionAndArchitectureAndHoldingEveryFile(const Package& p) {
    const QString version = QString::fromUtf8(
        runTool(QStringLiteral("dpkg-deb"), {"-f", p.deb, "Version"}).out.trimmed());
    const QString arch =
        QString::fromUtf8(runTool(QStringLiteral("dpkg"), {"--print-architecture"}).out.trimmed());
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(QFileInfo(p.deb).fileName(), QStringLiteral("velamo_%1_%2.deb").arg(version, arch));
    QStringList files = {"usr/bin/velamo", "usr/share/applications/org.velamo.Velamo.desktop",
                         "usr/share/metainfo/org.velamo.Velamo.metainfo.xml",
                         "usr/share/man/man1/velamo.1.gz",
                         "usr/share/icons/hicolor/scalable/apps/velamo.svg"};
    // One argument fills both places: 16 gives hicolor/16x16/apps/velamo.png.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/velamo.png").arg(size);
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo(p.root + "/" + file).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(p.root + "/usr/bin/velamo").isExecutable());
    for (int size : {16, 48, 256}) {
        // A missing or undecodable icon loads as a null image of size 0 x 0, so it fails the
        // comparison too.
        const QImage icon(QStringLiteral("%1/usr/share/icons/hicolor/%2x%2/apps/velamo.png")
                              .arg(p.root)
                              .arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size));
    }
}

void expectDependsOnLinkedLibrariesAndRunTimeFiles(const Package& p) {
    const QString depends = QString::fromUtf8(
        runTool(QStringLiteral("dpkg-deb"), {"-f", p.deb, "Depends"}).out.trimmed());
    for (const char* package : {"libqt6widgets6", "libqt6svg6", "libjpeg62-turbo", "libxcb1",
                                "zlib1g", "fonts-liberation2", "qt6-translations-l10n"})
        EXPECT_TRUE(depends.contains(QLatin1String(package)))
            << package << " in " << depends.toStdString();
}

void expectDesktopEntryAndMetainfoValid(const Package& p) {
    const QString entry = p.root + "/usr/share/applications/org.velamo.Velamo.desktop";
    const E2eSession::Result desktop = runTool(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    const QString text = readText(entry);
    for (const char* line : {"Name=Velamo\n", "Exec=velamo\n", "Icon=velamo\n",
                             "Categories=Graphics;Utility;\n", "Comment=", "Comment[tr]="})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;

    const E2eSession::Result metainfo = runTool(
        QStringLiteral("appstreamcli"),
        {"validate", "--no-net", p.root + "/usr/share/metainfo/org.velamo.Velamo.metainfo.xml"});
    // Velamo has no web address yet, and AppStream 1.0 warns of the missing homepage (older
    // versions do not): that warning, alone, is the one failure accepted.
    const QString report = QString::fromUtf8(metainfo.out + metainfo.err);
    QStringList failures;
    for (const QString& line : report.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
            failures << line.section(QLatin1Char(' '), 2, 2);
    if (failures.isEmpty())
        EXPECT_EQ(metainfo.exitCode, 0) << report.toStdString();
    else
        EXPECT_EQ(failures, QStringList{QStringLiteral("url-homepage-missing")})
            << report.toStdString();
}

void expectLicenceNamed(const Package& p) {
    const QString copyright = readText(p.root + "/usr/share/doc/velamo/copyright");
    // The format line must be the very first; the licence may stand further down, but on a line of
    // its own.
    EXPECT_TRUE(copyright.startsWith(QLatin1String(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    EXPECT_TRUE(copyright.contains(QLatin1String("\nLicense: GPL-3.0+\n")));
    const QDir metainfo(p.root + "/usr/share/metainfo");
    const QStringList found = metainfo.entryList({QStringLiteral("*.metainfo.xml")});
    // Must stop here on an empty list, since first() below needs an element.
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(
        readText(metainfo.filePath(found.first()))
            .contains(QLatin1String("<project_license>GPL-3.0-or-later</project_license>")));
}

void expectUnpackedProgramStartsHiddenAndSavesAPicture(const Package& p) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    { session.writeSettings(true, 0); }
    QProcess velamo;
    velamo.setProcessEnvironment(session.environment());
    velamo.setWorkingDirectory(session.home());
    velamo.start(p.root + "/usr/bin/velamo", {"-hd"});
    ASSERT_TRUE(velamo.waitForStarted(5000));

    ASSERT_TRUE(session.waitUntilWatching(velamo));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 40));
    session.offerClipboard(QStringLiteral("image/png"), encoded(picture));

    const QString saved = session.desktop() + "/01x79hw5ry2.jpg";
    EXPECT_TRUE(E2eSession::waitUntil([&] { return QFileInfo(saved).size() > 0; }));
    EXPECT_EQ(QImage(saved).size(), QSize(40, 30));
    EXPECT_TRUE(session.findWindow("^Velamo v").isEmpty()); // still hidden

    velamo.terminate();
    if (!velamo.waitForFinished(3000)) {
        velamo.kill();
        velamo.waitForFinished(3000);
    }
}

TEST(PackageTest, BuildsUnpacksPassesItsValidatorsAndRuns) {
    const Package package;
    ASSERT_FALSE(package.deb.isEmpty()) << package.cpackLog.toStdString();
    ASSERT_FALSE(package.root.isEmpty());
    {
        // A fatal failure inside a helper leaves only that helper, so the later parts still run;
        // the trace tells which part a message belongs to.
        SCOPED_TRACE("files");
        expectNamedAfterVersionAndArchitectureAndHoldingEveryFile(package);
    }
    {
        SCOPED_TRACE("dependencies");
        expectDependsOnLinkedLibrariesAndRunTimeFiles(package);
    }
    {
        SCOPED_TRACE("validators");
        expectDesktopEntryAndMetainfoValid(package);
    }
    {
        SCOPED_TRACE("licence");
        expectLicenceNamed(package);
    }
    {
        SCOPED_TRACE("unpacked program");
        expectUnpackedProgramStartsHiddenAndSavesAPicture(package);
    }
}

} // namespace
} // namespace velamo::test
