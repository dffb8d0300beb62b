#pragma once
// Real toolkit programs that own the clipboard (tests/tools/*_owner.py), driven through their
// standard input, and what a clipboard manager beside them does.
#include "support/e2e_session.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>

#include <chrono>

namespace velamo::test {

inline const QString kPython = QStringLiteral("/usr/bin/python3"); // where PyQt5 and gi are
inline const QString kQt5Owner = QStringLiteral(VELAMO_SOURCE_DIR "/tests/tools/qt5_owner.py");
inline const QString kGtk3Owner = QStringLiteral(VELAMO_SOURCE_DIR "/tests/tools/gtk3_owner.py");

// Writes the picture as a PNG file in folder; its path.
QString writePicture(const QString& folder, const QString& name, const QImage& image);

// A toolkit program driven through its standard input, answering a line per command.
class Owner {
  public:
    explicit Owner(QProcess& process) : p_(process) {}

    bool ready();
    QByteArray tell(const QString& command,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));
    QByteArray answer(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool hasAnswer();
    // Quits, then waits until the program has gone (with a clipboard manager, after the
    // manager took or refused the picture).
    bool quit();

  private:
    QProcess& p_;
};

// Whether the clipboard manager running in the session keeps a picture when the program
// that copied it quits (xfce4-clipman 1.6.2 does, 1.6.6 keeps only text): seen with a small
// picture, which it reads whole at once, copied by the owner script given.
bool managerKeepsPictures(E2eSession& session, const QString& script);

} // namespace velamo::test
