#pragma once
// The error every layer raises for a failure the user should see; the application's error
// box shows its text (UTF-8 in what()).
#include <QString>

#include <stdexcept>

namespace velamo {

class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace velamo
