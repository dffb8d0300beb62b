// The program's start with a clipboard that is asked: the first capture goes through the
// pipeline like any other, and a held clipboard stops the start before the watch.
#include "app/program.h"
#include "capture/modal_driver.h"
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "support/fake_clipboard.h"
#include "support/scoped_env.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ProgramStart : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
        QFile ini(dir.filePath("config/velamo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Velamo]\nautoSave=0\n");
        ini.close();
        setClipboardFactory([this] {
            auto fake = std::make_unique<FakeClipboard>();
            fake->setContent({{QStringLiteral("image/png"), png(7, 3)}});
            fake->refuseOpen = refuseOpen;
            clipboard = fake.get();
            return fake;
        });
    }
    void TearDown() override { setClipboardFactory({}); }
    static QSize pictureSize(Program& program) {
        const auto* imgx = program.window().findChild<ImageControl*>(QStringLiteral("imgx"));
        return imgx ? QSize(imgx->picture().width(), imgx->picture().height()) : QSize();
    }

    QTemporaryDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config"))};
    bool refuseOpen = false;
    FakeClipboard* clipboard = nullptr;
};

TEST_F(ProgramStart, FirstCaptureIsDecodedBesideTheWindowAndArrivesFromTheLoop) {
    Program program;
    program.start();
    // The clipboard was read as the start ran; the picture comes once the worker is done.
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(clipboard->systemOpens, 1);
    EXPECT_TRUE(program.watchClipboard());
    EXPECT_NE(pictureSize(program), QSize(7, 3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictureSize(program) == QSize(7, 3); }, 5000));
    EXPECT_EQ(clipboard->systemCloses, 1);
    program.window().hide();
}

TEST_F(ProgramStart, HeldClipboardAtTheStartMeansNoWatching) {
    refuseOpen = true;
    Program program;
    EXPECT_THROW(program.start(), ClipboardOpenError);
    EXPECT_FALSE(program.watchClipboard());
    ASSERT_TRUE(clipboard);
    clipboard->refuseOpen = false;
    // Read, but not watched: nothing is captured (a check that nothing happens: the loop
    // is run for a fixed time).
    clipboard->changeContent({{QStringLiteral("image/png"), png(4, 9)}});
    QTest::qWait(300);
    EXPECT_NE(pictureSize(program), QSize(4, 9));
}

// A backend that fetches for itself and cannot read what the clipboard holds (an empty
// PNG): every read asked of it fails, from the event loop.
class UnreadableClipboard : public FakeClipboard {
  public:
    bool fetches() const override { return true; }
    void readCurrent() override {
        QMetaObject::invokeMethod(
            this, [this] { emit readFailed(); }, Qt::QueuedConnection);
    }
};

TEST_F(ProgramStart, UnreadablePictureAtTheStartShowsNoBoxButThePasteButtonDoes) {
    UnreadableClipboard* unreadable = nullptr;
    setClipboardFactory([&] {
        auto fake = std::make_unique<UnreadableClipboard>();
        unreadable = fake.get();
        return fake;
    });
    ModalDriver driver([](QFileDialog& d, int) { d.reject(); });
    Program program;
    program.start();
    ASSERT_TRUE(unreadable);
    // Connected after the program: counted once the program has dealt with the failure.
    int failures = 0;
    QObject::connect(unreadable, &Clipboard::readFailed, [&] { ++failures; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, 5000));
    EXPECT_TRUE(driver.boxes().empty());

    auto* paste = program.window().findChild<QAbstractButton*>(QStringLiteral("SpeedButton3"));
    ASSERT_TRUE(paste);
    paste->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.boxes().size() == 1; }, 5000));
    EXPECT_EQ(driver.boxes()[0].text, QStringLiteral("Panodaki resim okunamadı."));
    EXPECT_TRUE(program.watchClipboard());
    program.window().hide();
}

} // namespace
} // namespace velamo::test
