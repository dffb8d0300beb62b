#pragma once
// The warnings a test's code logs, gathered while a catcher lives.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velamo::test {

// Warnings logged while it lives.
class LogCatcher {
  public:
    LogCatcher() {
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type >= QtWarningMsg)
                    lines().push_back(message);
            });
    }
    ~LogCatcher() { qInstallMessageHandler(previous_); }
    int count(const QString& part) const { return lines().filter(part).size(); }
    QString text() const { return lines().join('\n'); }

  private:
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }
    QtMessageHandler previous_;
};

} // namespace velamo::test
