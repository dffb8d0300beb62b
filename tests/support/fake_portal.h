#pragma once
// A private session bus with the fake GlobalShortcuts portal of tests/tools on it (or none),
// for the hotkey of Wayland sessions. The bus and the portal end with it.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace velamo::test {

class FakePortal {
  public:
    // mode: "bind", "refuse" or "noregistry" (see fake_portal.py); empty: a bus without
    // any portal. wrap turns a program and its arguments into the command that runs it
    // (to run the bus as another user).
    using Wrap = std::function<std::pair<QString, QStringList>(const QString&, const QStringList&)>;
    explicit FakePortal(const QString& mode, Wrap wrap = {}, const QString& folder = {});
    ~FakePortal();

    bool ok() const { return !address_.isEmpty() && ready_; }
    const QString& address() const { return address_; }
    // The calls the portal got, oldest first.
    QList<QJsonObject> calls() const;
    QList<QJsonObject> calls(const QString& name) const;
    // Makes the portal fire the shortcut, as the user pressing its keys would.
    bool activate(const QString& shortcutId);

  private:
    std::unique_ptr<QTemporaryDir> ownDir_;
    QString log_;
    QString address_;
    bool ready_ = false;
    Wrap wrap_;
    QProcessEnvironment env_;
    QProcess bus_;
    QProcess portal_;
};

} // namespace velamo::test
