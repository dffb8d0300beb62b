#include "support/toolkit_owner.h"

#include <gtest/gtest.h>

namespace velamo::test {

using namespace std::chrono_literals;

QString writePicture(const QString& folder, const QString& name, const QImage& image) {
    const QString path = folder + "/" + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

bool Owner::ready() {
    return answer(30s) == "ready";
}

QByteArray Owner::tell(const QString& command, std::chrono::milliseconds timeout) {
    p_.write(command.toUtf8() + "\n");
    return answer(timeout);
}

QByteArray Owner::answer(std::chrono::milliseconds timeout) {
    E2eSession::waitUntil(
        [&] {
            if (!p_.canReadLine())
                p_.waitForReadyRead(50);
            return p_.canReadLine() || p_.state() == QProcess::NotRunning;
        },
        timeout);
    return p_.canReadLine() ? p_.readLine().trimmed() : QByteArray("(no answer)");
}

bool Owner::hasAnswer() {
    p_.waitForReadyRead(0);
    return p_.canReadLine();
}

bool Owner::quit() {
    if (tell("quit") != "quitting")
        return false;
    p_.closeWriteChannel();
    return p_.waitForFinished(40000);
}

bool managerKeepsPictures(E2eSession& session, const QString& script) {
    const QString path = writePicture(session.home(), "small.png", quadrants(64, 48));
    Owner probe(session.start(kPython, {script}));
    if (!probe.ready() || probe.tell("copy " + path) != "copied" || !probe.quit()) {
        ADD_FAILURE() << "the program that tells the manager's kind failed";
        return false;
    }
    // Gone: the manager takes over now or never.
    return E2eSession::waitUntil(
        [&] {
            return session.run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
                .out.contains("image/png");
        },
        20s);
}

} // namespace velamo::test
