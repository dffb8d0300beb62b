#include "support/fake_portal.h"

#include "support/e2e_session.h"

#include <QFile>
#include <QJsonDocument>

namespace velamo::test {

FakePortal::FakePortal(const QString& mode, Wrap wrap, const QString& folder)
    : wrap_(wrap ? std::move(wrap)
                 : [](const QString& p, const QStringList& a) { return std::make_pair(p, a); }) {
    QString where = folder;
    if (where.isEmpty()) {
        ownDir_ = std::make_unique<QTemporaryDir>();
        where = ownDir_->path();
    }
    log_ = where + "/portal-calls.jsonl";
    QFile(log_).open(QIODevice::WriteOnly);
    QFile::setPermissions(log_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther);

    const auto [busProgram, busArgs] =
        wrap_("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--nosyslog"});
    // The services the bus starts get only what the session gives them (through
    // dbus-update-activation-environment), not the environment of the tests.
    QProcessEnvironment busEnv;
    busEnv.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    bus_.setProcessEnvironment(busEnv);
    bus_.start(busProgram, busArgs);
    E2eSession::waitUntil([&] {
        bus_.waitForReadyRead(100);
        address_ += QString::fromUtf8(bus_.readAllStandardOutput());
        return address_.contains('\n') || bus_.state() == QProcess::NotRunning;
    });
    address_ = address_.trimmed();
    if (address_.isEmpty())
        return;
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    if (mode.isEmpty()) {
        ready_ = true;
        return;
    }
    portal_.setProcessEnvironment(env_);
    // A copy beside the log: the source tree may be out of reach of the user it runs as.
    const QString script = where + "/fake_portal.py";
    QFile::copy(QStringLiteral(VELAMO_SOURCE_DIR "/tests/tools/fake_portal.py"), script);
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther);
    // Debian's own interpreter: python3-dbus is installed for it.
    const auto [program, args] = wrap_("/usr/bin/python3", {script, mode, log_});
    portal_.start(program, args);
    QByteArray said;
    E2eSession::waitUntil([&] {
        portal_.waitForReadyRead(100);
        said += portal_.readAllStandardOutput();
        return said.contains("ready") || portal_.state() == QProcess::NotRunning;
    });
    ready_ = said.contains("ready");
}

FakePortal::~FakePortal() {
    // The portal ends before the bus it is connected to.
    for (QProcess* p : {&portal_, &bus_}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

QList<QJsonObject> FakePortal::calls() const {
    QFile f(log_);
    f.open(QIODevice::ReadOnly);
    QList<QJsonObject> all;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The newline after the last entry leaves an empty piece, which would otherwise count as a
        // call.
        if (!line.trimmed().isEmpty())
            all << QJsonDocument::fromJson(line).object();
    }
    return all;
}

QList<QJsonObject> FakePortal::calls(const QString& name) const {
    QList<QJsonObject> named;
    for (const QJsonObject& call : calls()) {
        if (call.value("call").toString() == name)
            named << call;
    }
    return named;
}

bool FakePortal::activate(const QString& shortcutId) {
    QProcess send;
    send.setProcessEnvironment(env_);
    const auto [program, args] =
        wrap_("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.portal.Desktop",
                            "/org/freedesktop/portal/desktop", "org.velamo.Test.Activate",
                            "string:" + shortcutId});
    // With --print-reply, dbus-send waits for the answer, so exit code 0 means that the portal
    // handled the call, not just that it was sent.
    return E2eSession::runToEnd(send, program, args, 10000).exitCode == 0;
}

} // namespace velamo::test
