// What a screen reader finds in the running program: the accessibility tree read over AT-SPI
// on the session's own bus, with the window, its dialogs and the history window opened by
// clicks at the places the tree gives.
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");

// AT-SPI's roles by their numbers (AtspiRole), which stay the same from version to version
// while their names change.
enum class Role {
    Canvas = 6,
    CheckBox = 7,
    ComboBox = 11,
    Dialog = 16,
    Filler = 20,
    Frame = 23,
    Label = 29,
    List = 31,
    ListItem = 32,
    PushButton = 43,
    Text = 61,
    ToolBar = 63,
};
Role roleOf(const QJsonObject& node) {
    return Role(node.value("role").toInt(-1));
}

using Match = std::function<bool(const QJsonObject&)>;

void collect(const QJsonObject& node, const Match& match, QList<QJsonObject>& found) {
    if (match(node))
        found << node;
    for (const QJsonValue& child : node.value("children").toArray())
        collect(child.toObject(), match, found);
}
QList<QJsonObject> all(const QJsonObject& tree, const Match& match) {
    QList<QJsonObject> found;
    collect(tree, match, found);
    return found;
}
Match named(Role role, const QString& name) {
    return [=](const QJsonObject& n) {
        return roleOf(n) == role && n.value("name").toString() == name;
    };
}
std::optional<QJsonObject> first(const QJsonObject& tree, const Match& match) {
    const QList<QJsonObject> found = all(tree, match);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}
QStringList relation(const QJsonObject& node, const char* kind) {
    QStringList names;
    for (const QJsonValue& v : node.value("relations").toObject().value(kind).toArray())
        names << v.toString();
    return names;
}
bool has(const QJsonObject& node, const char* state) {
    return node.value("states").toArray().contains(QString::fromLatin1(state));
}
// The shown window or dialog of that name among the application's children.
std::optional<QJsonObject> topLevel(const QJsonObject& tree, const QString& name) {
    for (const QJsonValue& child : tree.value("children").toArray()) {
        const QJsonObject window = child.toObject();
        if (window.value("name").toString() == name && has(window, "showing"))
            return window;
    }
    return std::nullopt;
}

// Every control a reader lands on says what it is: none shown is left without a name, or
// with blanks for one.
void expectEveryControlNamed(const QJsonObject& window) {
    static const QList<Role> controls{
        Role::PushButton, Role::CheckBox, Role::ComboBox, Role::Text,   Role::Label, Role::Canvas,
        Role::List,       Role::ToolBar,  Role::ListItem, Role::Dialog, Role::Frame};
    for (const QJsonObject& n : all(window, [](const QJsonObject& n) {
             return controls.contains(roleOf(n)) && has(n, "showing") &&
                    n.value("name").toString().trimmed().isEmpty();
         }))
        ADD_FAILURE() << "unnamed " << n.value("roleName").toString().toStdString() << " at "
                      << n.value("x").toInt() << "," << n.value("y").toInt() << " in "
                      << window.value("name").toString().toStdString();
}

// Every pixel tells its place: red 2x, green 3y, blue 100.
QByteArray coordinatePng() {
    QImage image(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(2 * x, 3 * y, 100));
    return encoded(image);
}

class ScreenReader : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        // The session's own bus, started inside it: the accessibility bus it brings up then
        // lives on the session's display and in its folders, not the user's.
        QProcess& bus =
            session.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QString address;
        E2eSession::waitUntil([&] {
            bus.waitForReadyRead(100);
            address += QString::fromUtf8(bus.readAllStandardOutput());
            return address.contains('\n') || bus.state() == QProcess::NotRunning;
        });
        ASSERT_FALSE(address.trimmed().isEmpty());
        session.setVariable("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        session.setVariable("QT_ACCESSIBILITY", "1");
        // What a screen reader's start does: the accessibility bus comes up, and programs
        // are told to be on it.
        ASSERT_EQ(session
                      .run("dbus-send",
                           {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                            "string:IsEnabled", "variant:boolean:true"})
                      .exitCode,
                  0);
        ASSERT_TRUE(velamo =
                        session.startWatching({.autoSave = false, .autoSaveType = 0, .args = {}}));
    }

    QJsonObject tree() {
        const E2eSession::Result r = session.run(
            "/usr/bin/python3",
            {QStringLiteral(VELAMO_SOURCE_DIR "/tests/tools/accessibility_tree.py"), "20"}, 60000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }
    // Waits until the application shows a window of that name, and returns it.
    std::optional<QJsonObject> waitForWindow(const QString& name) {
        std::optional<QJsonObject> window;
        E2eSession::waitUntil([&] { return (window = topLevel(tree(), name)).has_value(); },
                              std::chrono::seconds(20));
        return window;
    }
    void click(const QJsonObject& node) {
        const int x = node.value("x").toInt() + node.value("width").toInt() / 2;
        const int y = node.value("y").toInt() + node.value("height").toInt() / 2;
        XDriver(session).run({"mousemove", QString::number(x), QString::number(y), "click", "1"});
    }
    void clickButton(const QJsonObject& in, const QString& name) {
        const std::optional<QJsonObject> button = first(in, named(Role::PushButton, name));
        ASSERT_TRUE(button) << name.toStdString();
        click(*button);
    }
    void capture() {
        session.offerClipboard("image/png", coordinatePng());
        const QString id = session.findWindow(kWindowName);
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return session.windowName(id).endsWith(QStringLiteral("[ 60 x 40 pix ]")); }));
    }

    E2eSession session;
    QProcess* velamo = nullptr;
};

TEST_F(ScreenReader, TheToolColumnNamesEveryControl) {
    const QJsonObject app = tree();
    const std::optional<QJsonObject> window = first(app, [](const QJsonObject& n) {
        return roleOf(n) == Role::Frame && n.value("name").toString().startsWith("Velamo v");
    });
    ASSERT_TRUE(window);
    expectEveryControlNamed(*window);
    const std::optional<QJsonObject> tools = first(*window, named(Role::ToolBar, "Araçlar"));
    ASSERT_TRUE(tools);

    // The tool group's buttons are buttons that are down or up, the pointer down at start.
    struct Button {
        const char* name;
        bool checked;
    };
    const Button buttons[] = {
        {"Panodan resim oku", false},
        {"Çıkış", false},
        {"İşaretçi", true},
        {"Kalem", false},
        {"resimden renk seç", false},
        {"Çizgi rengi", false},
        {"üst kısmı sil", false},
        {"Serbest Alan Seç", false},
        {"Kırp", false},
        {"Geçmiş", false},
        {"ölçü birimi", false},
        {"Ayarlar", false},
    };
    for (const Button& b : buttons) {
        const std::optional<QJsonObject> found =
            first(*tools, named(Role::PushButton, QString::fromUtf8(b.name)));
        ASSERT_TRUE(found) << b.name;
        EXPECT_EQ(has(*found, "checked"), b.checked) << b.name;
    }
    EXPECT_TRUE(
        all(*window, [](const QJsonObject& n) { return roleOf(n) == Role::CheckBox; }).isEmpty());
    // The hint that says more than the name stays its description.
    EXPECT_EQ(first(*tools, named(Role::PushButton, "Kırp"))->value("description").toString(),
              QStringLiteral("Kırp ( Kısayol:Scrool )"));

    EXPECT_TRUE(first(*tools, named(Role::Label, "Kalem rengi: kırmızı 0, yeşil 0, mavi 0")));
    // Each read-out value is labelled by the letter beside it, named in words.
    for (const char* caption : {"Kırmızı", "Yeşil", "Mavi", "X", "Y", "Genişlik", "Yükseklik"}) {
        const QList<QJsonObject> values = all(*tools, [&](const QJsonObject& n) {
            return relation(n, "labelled-by") == QStringList{QString::fromUtf8(caption)};
        });
        ASSERT_EQ(values.size(), 1) << caption;
        EXPECT_FALSE(values.first().value("description").toString().isEmpty()) << caption;
    }

    const std::optional<QJsonObject> area = first(*window, named(Role::Filler, "Resim alanı"));
    ASSERT_TRUE(area);
    EXPECT_FALSE(area->value("description").toString().isEmpty());
    const std::optional<QJsonObject> canvas = first(*area, named(Role::Canvas, "Resim"));
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(canvas->value("description").toString().isEmpty());
}

TEST_F(ScreenReader, TheColourSwatchSaysTheColourUnderTheCursor) {
    capture();
    const std::optional<QJsonObject> canvas = first(tree(), named(Role::Canvas, "Resim"));
    ASSERT_TRUE(canvas);
    XDriver(session).run({"mousemove", QString::number(canvas->value("x").toInt() + 10),
                          QString::number(canvas->value("y").toInt() + 20)});
    const QString name = QStringLiteral("İmlecin altındaki renk: kırmızı 20, yeşil 60, mavi 100");
    EXPECT_TRUE(
        E2eSession::waitUntil([&] { return first(tree(), named(Role::Label, name)).has_value(); }));
}

TEST_F(ScreenReader, DialogsNameTheirFieldsByTheirLabels) {
    capture();
    clickButton(tree(), "Boyutlandır");
    std::optional<QJsonObject> dialog = waitForWindow("Boyutlandır");
    ASSERT_TRUE(dialog);
    expectEveryControlNamed(*dialog);
    for (const char* field : {"Genişlik", "Yükseklik"}) {
        const std::optional<QJsonObject> edit = first(*dialog, named(Role::Text, field));
        ASSERT_TRUE(edit) << field;
        EXPECT_EQ(relation(*edit, "labelled-by"), QStringList{QString::fromUtf8(field)});
        EXPECT_TRUE(first(*edit, named(Role::PushButton, "Artır"))) << field;
        EXPECT_TRUE(first(*edit, named(Role::PushButton, "Azalt"))) << field;
    }
    EXPECT_TRUE(first(*dialog, named(Role::ComboBox, "Genişlik birimi: Pix")));
    EXPECT_TRUE(first(*dialog, named(Role::ComboBox, "Yükseklik birimi: Pix")));
    clickButton(*dialog, "Vazgeç");

    clickButton(tree(), "Marj ayarları");
    dialog = waitForWindow("Boşluklar");
    ASSERT_TRUE(dialog);
    expectEveryControlNamed(*dialog);
    for (const char* field : {"Sol Boşluk", "Sağ Boşluk", "Üst Boşluk", "Alt Boşluk"}) {
        const std::optional<QJsonObject> edit = first(*dialog, named(Role::Text, field));
        ASSERT_TRUE(edit) << field;
        EXPECT_EQ(relation(*edit, "labelled-by"), QStringList{QString::fromUtf8(field)});
    }
    clickButton(*dialog, "Vazgeç");

    clickButton(tree(), "Ayarlar");
    dialog = waitForWindow("Ayarlar");
    ASSERT_TRUE(dialog);
    expectEveryControlNamed(*dialog);
    const std::optional<QJsonObject> format =
        first(*dialog, named(Role::ComboBox, "Varsayılan Dosya formatı: JPG"));
    ASSERT_TRUE(format);
    EXPECT_EQ(relation(*format, "labelled-by"),
              QStringList{QStringLiteral("Varsayılan Dosya formatı :")});
    // Esc closes it, as its close box does.
    ASSERT_TRUE(XDriver(session).waitForFocus("^Ayarlar$"));
    XDriver(session).keys({"Escape"});
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !topLevel(tree(), "Ayarlar"); }));

    clickButton(tree(), "Geçmiş");
    const std::optional<QJsonObject> history = waitForWindow("Geçmiş [F5]");
    ASSERT_TRUE(history);
    expectEveryControlNamed(*history);
    EXPECT_TRUE(first(*history, named(Role::List, "Geçmiş")));
}

} // namespace
} // namespace velamo::test
