#pragma once
// What every private desktop of the whole-program tests has, whatever its display server:
// its own HOME, XDG folders and runtime folder in a temporary folder, the programs started
// in it (stopped when it goes out of scope), and a clipboard to copy to.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace velamo::test {

class DesktopSession {
  public:
    virtual ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    virtual bool ok() const = 0;
    // Why the session could not be started, for the test's failure.
    virtual QString failure() const = 0;

    QString root() const { return dir_.path(); }
    QString home() const { return root() + "/home"; }
    QString desktop() const { return home() + "/Desktop"; }
    // The files saved on the desktop, by name (hidden temporary files are not listed).
    QStringList desktopFiles() const;
    QString configHome() const { return home() + "/.config"; }
    QString configDirs() const { return root() + "/etc-xdg"; }
    QString runtimeDir() const { return root() + "/runtime"; }

    // Starts build/velamo with these arguments; the session stops it at the end.
    virtual QProcess& startVelamo(const QStringList& args = {}) = 0;
    // Starts any program inside the session; the session stops it at the end.
    virtual QProcess& start(const QString& program, const QStringList& args) = 0;

    // Runs a helper program to its end inside the session.
    struct Result {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    virtual Result run(const QString& program, const QStringList& args, int timeoutMs = 10000,
                       const QByteArray& input = {}) = 0;
    // The same for a process prepared by the caller (its environment, working folder).
    static Result runToEnd(QProcess& process, const QString& program, const QStringList& args,
                           int timeoutMs, const QByteArray& input = {});

    // Puts bytes on the clipboard under one type, held by a program of the session until
    // replaced or the session ends; returns once the display server offers them.
    virtual void copy(const QString& mimeType, const QByteArray& bytes) = 0;
    // Writes a file under the session's folder that its programs can read, and gives its path.
    virtual QString writeFile(const QString& name, const QByteArray& bytes);
    // The settings Velamo reads at start.
    void writeSettings(const QByteArray& ini) { writeFile("home/.config/velamo.ini", ini); }
    // The usual ones: automatic saves on or off, their type (0 JPEG, 1 BMP), and whether a
    // file name is asked for.
    void writeSettings(bool autoSave, int autoSaveType, bool askFileName = false);

    // True once this Velamo watches the clipboard: a probe it is offered shows in its
    // clipboard log (which the session turns on). The probe stays on the clipboard.
    bool waitUntilWatching(QProcess& velamo);

    // How each line of that log on Velamo's stderr begins; what Velamo itself says does not.
    static constexpr const char* kClipboardLog = "velamo.clipboard: ";
    // How many lines of that log so far begin with the word ("notice": a holding seen,
    // "done": one dealt with), left for the test to read.
    static int clipboardLogLines(QProcess& velamo, const char* word);
    // Waits until that log has a line more than it had.
    static bool waitForLogLine(QProcess& velamo, const char* word, int before,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // How a test starts Velamo: the settings it reads, and its arguments.
    struct Start {
        bool autoSave = true;
        int autoSaveType = 1; // 0 JPEG, 1 BMP (its pixels compare exactly)
        bool askFileName = false;
        QStringList args{QStringLiteral("-hd")}; // without "-hd" it starts shown
    };
    // Writes the settings, starts Velamo, waits for its window when it starts shown, and
    // until it watches the clipboard. Null when it does not, with the test's failure added
    // (and what Velamo said on standard error).
    QProcess* startWatching(const Start& how);
    QProcess* startWatching() { return startWatching(Start{}); }
    // Whether a window whose title matches the pattern is shown (the X tools by default).
    virtual bool showsWindow(const QString& titlePattern);
    // What a program said on standard error so far, left for the test to read.
    static QByteArray errorsSoFar(QProcess& process);

    // Polls the condition until it holds or the time runs out.
    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // A memory figure of a running process in MB, from /proc/<pid>/status ("VmRSS:" is
    // resident memory now, "VmHWM:" its peak); -1 when it cannot be read.
    static double memoryMb(qint64 pid, const char* field);

  protected:
    DesktopSession();
    // The session's folders and Velamo's clipboard log set in an environment.
    QProcessEnvironment withFolders(QProcessEnvironment env) const;
    // Starts a program the session then owns and stops before its display server.
    QProcess& spawn(const QString& program, const QStringList& args,
                    const QProcessEnvironment& env);
    // How a program is run in the session: itself, unless the session says otherwise.
    virtual std::pair<QString, QStringList> command(const QString& program,
                                                    const QStringList& args) const {
        return {program, args};
    }
    // Stops what spawn started, the newest first; the display server's destructor calls it
    // before it stops the server.
    void stopPrograms();
    static void stop(QProcess& process);

    QTemporaryDir dir_;

  private:
    std::vector<std::unique_ptr<QProcess>> children_;
};

// The desktops the capture tests run on alike.
enum class SessionKind { Xvfb, Sway, Kwin };
const char* nameOf(SessionKind kind);
inline void PrintTo(SessionKind kind, std::ostream* os) {
    *os << nameOf(kind);
}
std::unique_ptr<DesktopSession> startSession(SessionKind kind);

// What a session's Velamo saves on the desktop, told apart copy by copy.
class SavedPictures {
  public:
    explicit SavedPictures(const DesktopSession& session) : session_(session) {}
    // The pictures saved since the last call.
    QStringList newFiles();
    // Waits for the next saved picture and checks that it is this one, pixel for pixel
    // (saved as BMP), and the only one saved for its copy.
    void expectNext(const QImage& picture, const char* what);

  private:
    const DesktopSession& session_;
    QSet<QString> seen_;
};

// The picture as a program offers it on the clipboard: the file bytes of a format Qt
// writes ("png", "bmp", "jpg" at a quality), PNG by default.
QByteArray encoded(const QImage& image, const char* format = "png", int quality = -1);

// Flat quadrants of four colours, wider than high: shows flips, swapped channels and
// transposition. The shade shifts three of the colours, to tell pictures apart.
QImage quadrants(int width = 64, int height = 48, int shade = 30);

// Noise does not compress: a picture of about 3 bytes per pixel as PNG.
QImage noise(int width, int height, quint32 seed);

// Every pixel tells its place: red 2x, green 3y, blue 100 (each channel kept to its low byte).
QRgb coordinateColour(int x, int y);
// A picture of those pixels.
QImage coordinatePicture(int width, int height);

// Where a picture whose pixels tell their place (colourAt(x, y)) shows on a screenshot: the
// first place its top-left corner's three pixels show; none when they show nowhere.
std::optional<QPoint> findPicture(const QImage& screen,
                                  const std::function<QRgb(int, int)>& colourAt);

} // namespace velamo::test
