#include "e2e_session.h"

namespace velamo::test {

E2eSession::E2eSession(const QString& screen) {
    if (!dir_.isValid())
        return;
    // -displayfd lets the server pick a free display and tell us its number.
    xvfb_ = std::make_unique<QProcess>();
    xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_->start("Xvfb",
                 {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    if (!xvfb_->waitForStarted(5000))
        return;
    QByteArray line;
    waitUntil([&] {
        xvfb_->waitForReadyRead(100);
        line += xvfb_->readAllStandardOutput();
        return line.contains('\n');
    });
    bool parsed = false;
    const int number = line.trimmed().toInt(&parsed);
    if (!parsed)
        return;
    display_ = number;

    env_ = withFolders(QProcessEnvironment::systemEnvironment());
    env_.remove("WAYLAND_DISPLAY");
    env_.remove("QT_QPA_PLATFORM");
    env_.insert("DISPLAY", display());
}

E2eSession::~E2eSession() {
    stopPrograms();
    if (xvfb_)
        stop(*xvfb_);
}

QProcess& E2eSession::startVelamo(const QStringList& args) {
    return spawn(QStringLiteral(VELAMO_BINARY), args, env_);
}

E2eSession::Result E2eSession::run(const QString& program, const QStringList& args, int timeoutMs,
                                   const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setWorkingDirectory(home());
    return runToEnd(p, program, args, timeoutMs, input);
}

void E2eSession::offerClipboard(const QString& mimeType, const QByteArray& bytes) {
    const QString file = writeFile(QStringLiteral("clip-%1").arg(offers_++), bytes);
    // -quiet keeps xclip in the foreground so the session owns and ends it.
    start("xclip", {"-quiet", "-selection", "clipboard", "-t", mimeType, "-i", file});
    // Wait until the server knows the new owner.
    waitUntil([&] {
        return run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
            .out.contains(mimeType.toUtf8());
    });
}

QString E2eSession::findWindow(const QString& namePattern, bool onlyVisible) {
    QStringList args{"search"};
    if (onlyVisible)
        args << "--onlyvisible";
    args << "--name" << namePattern;
    const Result r = run("xdotool", args);
    // xdotool prints one id per line and the first is taken. With no match the output is empty,
    // split() gives one empty piece, and the result is an empty string.
    const QList<QByteArray> ids = r.out.trimmed().split('\n');
    return ids.isEmpty() ? QString() : QString::fromUtf8(ids.first().trimmed());
}

QString E2eSession::windowName(const QString& windowId) {
    return QString::fromUtf8(run("xdotool", {"getwindowname", windowId}).out.trimmed());
}

} // namespace velamo::test
