#include "support/x_driver.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velamo::test {

namespace {

QStringList ids(const QByteArray& out) {
    QStringList found;
    for (const QByteArray& line : out.trimmed().split('\n')) {
        if (!line.trimmed().isEmpty())
            found << QString::fromUtf8(line.trimmed());
    }
    return found;
}

} // namespace

QString XDriver::waitForWindow(const QString& titlePattern) {
    QString id;
    DesktopSession::waitUntil(
        [&] {
            id = ids(session_.run("xdotool", {"search", "--onlyvisible", "--name", titlePattern})
                         .out)
                     .value(0);
            return !id.isEmpty();
        },
        kLimit);
    if (id.isEmpty())
        ADD_FAILURE() << "no window " << qPrintable(titlePattern) << " shown";
    return id;
}

bool XDriver::waitUntilGone(const QString& titlePattern) {
    return DesktopSession::waitUntil([&] { return !session_.showsWindow(titlePattern); }, kLimit);
}

bool XDriver::waitForFocus(const QString& titlePattern) {
    const QRegularExpression name(titlePattern);
    return DesktopSession::waitUntil(
        [&] {
            const QString focused = QString::fromUtf8(
                session_.run("xdotool", {"getwindowfocus", "getwindowname"}).out.trimmed());
            return name.match(focused).hasMatch();
        },
        kLimit);
}

QString XDriver::title(const QString& windowId) {
    QByteArray name = session_.run("xdotool", {"getwindowname", windowId}).out;
    if (name.endsWith('\n'))
        name.chop(1);
    return QString::fromUtf8(name);
}

bool XDriver::waitForTitleEnding(const QString& windowId, const QString& end) {
    return DesktopSession::waitUntil([&] { return title(windowId).endsWith(end); }, kLimit);
}

void XDriver::run(const QStringList& args) {
    session_.run("xdotool", args);
}

void XDriver::click(const QString& windowId, QPoint at) {
    run({"mousemove", "--window", windowId, QString::number(at.x()), QString::number(at.y()),
         "click", "1"});
}

void XDriver::keys(const QStringList& names) {
    run(QStringList{"key"} + names);
}

void XDriver::type(const QString& text) {
    run({"type", "--delay", "30", text});
}

int XDriver::shownWindowsOf(qint64 pid) {
    return int(
        ids(session_.run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}).out)
            .size());
}

bool XDriver::openMenu(qint64 pid, const QString& windowId, QPoint at) {
    menuBase_ = shownWindowsOf(pid);
    click(windowId, at);
    return DesktopSession::waitUntil([&] { return shownWindowsOf(pid) > menuBase_; }, kLimit);
}

bool XDriver::chooseInMenu(qint64 pid, const QStringList& names) {
    keys(names);
    return DesktopSession::waitUntil([&] { return shownWindowsOf(pid) <= menuBase_; }, kLimit);
}

} // namespace velamo::test
