#include "platform/portal/hotkey.h"

#include "platform/status_record.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

#include <functional>

namespace velamo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// Travels as a D-Bus structure of a string and a string-to-variant map, the form in which the
// portal takes and lists shortcuts.
struct Shortcut {
    QString id;
    QVariantMap properties;
};
using Shortcuts = QList<Shortcut>;

// The fields must be written in the same order as operator>> reads them, since D-Bus matches
// structure members by position.
QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

} // namespace
} // namespace velamo

// The macro specialises a Qt template and so has to stand outside the namespace, which is why
// velamo is closed and reopened around it. QVariant::fromValue and the D-Bus registration need
// both types declared.
Q_DECLARE_METATYPE(velamo::Shortcut)
Q_DECLARE_METATYPE(velamo::Shortcuts)

namespace velamo {
namespace {

// One portal request: its answer comes as a Response signal on an object of its own,
// listened to before the call so that no answer is missed.
class Request : public QObject {
    Q_OBJECT
  public:
    using Answer = std::function<void(uint response, const QVariantMap& results)>;

    Request(QDBusConnection bus, const QString& path, Answer answer, QObject* parent)
        : QObject(parent), bus_(std::move(bus)), answer_(std::move(answer)) {
        listen(path);
    }

    // An older portal may put the request elsewhere than asked: listen there too.
    void at(const QString& path) {
        // Listening again adds a second subscription and leaves the first in place, so an answer
        // at either path arrives.
        if (path != path_)
            listen(path);
    }

  public slots:
    void response(uint code, const QVariantMap& results) {
        // The answer is moved to a local before it runs, since it may start the next request.
        // deleteLater takes effect only back in the event loop, so this object outlives the call.
        Answer answer = std::move(answer_);
        deleteLater();
        if (answer)
            answer(code, results);
    }

  private:
    void listen(const QString& path) {
        path_ = path;
        // The string-based SLOT must match the declared slot, and its argument types the signal's
        // signature; a mismatch shows only at run time, as an answer that never comes.
        bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    }

    QDBusConnection bus_;
    QString path_;
    Answer answer_;
};

class PortalHotkey final : public Hotkey {
    Q_OBJECT
  public:
    explicit PortalHotkey(QDBusConnection bus) : bus_(std::move(bus)) {
        // Both types must be known to Qt D-Bus before a shortcut list is sent or read, so this
        // comes ahead of any call.
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<Shortcuts>();
    }

    bool registerHotkey() override {
        if (!bus_.isConnected()) {
            said(QStringLiteral("not bound: no session bus, so no GlobalShortcuts portal"));
            return false;
        }
        if (started_)
            return false;
        started_ = true;
        said(QStringLiteral("asked of the GlobalShortcuts portal, no answer yet"));
        // Portals refuse an app without an id; older ones have no Registry, and say so.
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"));
        call << QString::fromLatin1(kAppId) << QVariantMap();
        whenAnswered(bus_.asyncCall(call), [this](const QDBusMessage&) { createSession(); });
        return true;
    }

    void unregisterHotkey() override {
        if (session_.isEmpty())
            return;
        // NoBlock sends the message without waiting for a reply, so shutting down cannot hang on
        // the portal.
        bus_.call(
            QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")),
            QDBus::NoBlock);
        session_.clear();
        registered_ = false;
    }

    bool isRegistered() const override { return registered_; }

  private slots:
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                   const QVariantMap&) {
        // The signal names the session and shortcut it belongs to, and both must be ours before
        // the press is passed on.
        if (registered_ && session.path() == session_ && id == QLatin1String(kPortalShortcutId))
            emit pressed();
    }

  private:
    static void said(const QString& state) {
        recordStatusFact(StatusFact::Hotkey, QStringLiteral("Ctrl+F12 ") + state);
    }
    static void refused() { said(QStringLiteral("refused by the GlobalShortcuts portal")); }

    void whenAnswered(const QDBusPendingCall& pending,
                      std::function<void(const QDBusMessage&)> then) {
        // The watcher is a child of this object, so a call still pending when the hotkey is
        // destroyed runs no callback. finished also comes for errors, so the callback has to check
        // the reply type where that matters.
        auto* watcher = new QDBusPendingCallWatcher(pending, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [watcher, then = std::move(then)] {
                    watcher->deleteLater();
                    then(watcher->reply());
                });
    }

    // Calls a portal method that answers through a Request; a call the portal refuses
    // outright ends here, silently.
    void ask(const QString& method, QList<QVariant> args, QVariantMap options,
             Request::Answer answer) {
        const QString token =
            QStringLiteral("velamo%1").arg(QRandomGenerator::global()->generate());
        options.insert(QStringLiteral("handle_token"), token);
        QString sender = bus_.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        auto* request =
            new Request(bus_, kPath + "/request/" + sender + "/" + token, std::move(answer), this);
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kShortcuts, method);
        args << options;
        call.setArguments(args);
        whenAnswered(bus_.asyncCall(call), [request](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                const QString error = reply.errorName();
                if (error.endsWith(QLatin1String(".ServiceUnknown")) ||
                    error.endsWith(QLatin1String(".UnknownInterface")) ||
                    error.endsWith(QLatin1String(".UnknownMethod")))
                    said(QStringLiteral("not bound: no GlobalShortcuts portal (%1)").arg(error));
                else
                    said(QStringLiteral("refused by the GlobalShortcuts portal (%1)")
                             .arg(error.isEmpty() ? QStringLiteral("no answer") : error));
                request->deleteLater();
                return;
            }
            request->at(qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path());
        });
    }

    void createSession() {
        const QVariantMap options{
            {QStringLiteral("session_handle_token"), QStringLiteral("velamo")}};
        ask(QStringLiteral("CreateSession"), {}, options,
            [this](uint code, const QVariantMap& results) {
                if (code != 0)
                    return refused();
                const QVariant handle = results.value(QStringLiteral("session_handle"));
                session_ = handle.canConvert<QDBusObjectPath>()
                               ? handle.value<QDBusObjectPath>().path()
                               : handle.toString();
                if (session_.isEmpty())
                    return;
                bus_.connect(kService, kPath, kShortcuts, QStringLiteral("Activated"), this,
                             SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
                listShortcuts();
            });
    }

    void listShortcuts() {
        ask(QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(session_))}, {},
            [this](uint code, const QVariantMap& results) {
                if (code != 0)
                    return refused();
                // The portal keeps bindings per app: bound in an earlier run, it stays so.
                if (shortcutIn(results)) {
                    registered_ = true;
                    said(QStringLiteral("bound through the GlobalShortcuts portal"));
                } else {
                    bindShortcuts();
                }
            });
    }

    void bindShortcuts() {
        const Shortcuts wanted{
            {QString::fromLatin1(kPortalShortcutId),
             {{QStringLiteral("description"), QStringLiteral("Velamo penceresini göster")},
              {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+F12")}}}};
        ask(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(wanted),
             QString()},
            {}, [this](uint code, const QVariantMap& results) {
                registered_ = code == 0 && shortcutIn(results);
                if (registered_)
                    said(QStringLiteral("bound through the GlobalShortcuts portal"));
                else
                    refused();
            });
    }

    static bool shortcutIn(const QVariantMap& results) {
        // A nested list arrives as a still-encoded QDBusArgument, and qdbus_cast unpacks it
        // through operator>> above.
        const Shortcuts listed = qdbus_cast<Shortcuts>(
            results.value(QStringLiteral("shortcuts")).value<QDBusArgument>());
        for (const Shortcut& s : listed) {
            if (s.id == QLatin1String(kPortalShortcutId))
                return true;
        }
        return false;
    }

    QDBusConnection bus_;
    bool started_ = false;
    bool registered_ = false;
    // Object path of the open session; empty before CreateSession has answered and again after
    // unregisterHotkey.
    QString session_;
};

} // namespace

std::unique_ptr<Hotkey> makePortalHotkey(const QDBusConnection& bus) {
    return std::make_unique<PortalHotkey>(bus);
}

} // namespace velamo

#include "hotkey.moc"
