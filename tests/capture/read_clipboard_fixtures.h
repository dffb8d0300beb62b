#pragma once
// A main window stand-in for capture tests that writes down every call in order, and
// clipboard offers made from small asymmetric pictures.
#include "capture/read_clipboard.h"
#include "support/fake_clipboard.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace velamo::test {

class RecordingHost : public CaptureHost {
  public:
    RecordingHost() {
        picture_.setChangeHandler([this] { log.push_back("picture changed"); });
    }

    bool autoSave = false;
    bool prompt = false;
    int formatIndex = 0;
    bool visible = false;
    std::function<void()> onSaveAs; // runs inside runSaveAs (may throw)
    mutable std::vector<std::string> log;
    int freshUndoStarts = 0;
    QString saveFolder; // the settings' folder of automatic saves

    Settings settings() const override {
        Settings settings;
        settings.autoSave = autoSave;
        settings.askFileName = prompt;
        settings.autoSaveType = autoSaveFormatOfIndex(formatIndex);
        settings.saveFolder = saveFolder;
        return note("read settings", settings);
    }
    RandomGenerator names; // a fresh run's, for the captures this host takes
    Picture& picture() override { return picture_; }
    bool isMainWindowVisible() const override { return note("read visible", visible); }
    void setShowMainWindow(bool on) override {
        log.push_back(on ? "show flag on" : "show flag off");
    }
    void showMainWindow() override {
        log.push_back("show window");
        visible = true;
    }
    void runSaveAs() override {
        log.push_back("save as");
        if (onSaveAs)
            onSaveAs();
    }
    void cutBackHistory() override { log.push_back("cut back"); }
    void startFreshUndo() override { ++freshUndoStarts; }
    void sizeImageControl(int width, int height) override {
        log.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    QString captionPrefix() const override { return QStringLiteral("Velamo v.1.1 -   "); }
    void setCaption(const QString& caption) override {
        log.push_back("caption " + caption.toStdString());
    }
    void tickColourDepthEntry(int entry) override {
        log.push_back("tick " + std::to_string(entry));
    }

    // The log without the settings and visibility reads, for checking what was done.
    std::vector<std::string> actions() const {
        std::vector<std::string> done;
        for (const std::string& entry : log)
            if (entry.rfind("read ", 0) != 0)
                done.push_back(entry);
        return done;
    }
    bool logged(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

  private:
    template <typename T> T note(const char* what, T value) const {
        log.push_back(what);
        return value;
    }

    Picture picture_;
};

// The capture of what the double holds now, read as the program reads an asked clipboard
// (throws "Cannot open clipboard" when it refuses).
inline void readClipboard(RecordingHost& host, FakeClipboard& clipboard,
                          const QString& autoSaveFolder = {}) {
    clipboard.setTextChooser(textToFetch);
    clipboard.setFetchChooser(formatsToFetch);
    ReadClipboard(host, clipboard.read(false), host.names, autoSaveFolder);
}

// The 6x5 "F" of the engine's fixtures as a QImage (red on blue).
inline QImage fImage() {
    QImage image(kFWidth, kFHeight, QImage::Format_RGB32);
    for (int y = 0; y < kFHeight; ++y)
        for (int x = 0; x < kFWidth; ++x)
            image.setPixel(x, y, fIsInk(x, y) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

// A 3x2 picture of six colours, for telling pictures apart.
inline QImage smallImage() {
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[6] = {qRgb(255, 0, 0),  qRgb(0, 255, 0),    qRgb(0, 0, 255),
                             qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(255, 255, 0)};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

inline QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A valid PNG whose header claims width x height (the pixel data is that of a 1x1 picture).
inline QByteArray pngClaiming(quint32 width, quint32 height) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::white);
    QByteArray png = encode(one, "PNG");
    // Signature (8), then the IHDR chunk: length (4), "IHDR" (4), data (13), CRC (4).
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, width);
    put32(20, height);
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= quint8(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, crc ^ 0xFFFFFFFFu);
    return png;
}

// A 4x3 SVG: the left two columns red, the rest left empty (white once drawn).
inline QByteArray svgBytes(const char* size = "width=\"4\" height=\"3\"") {
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + size +
           "><rect x=\"0\" y=\"0\" width=\"2\" height=\"3\" fill=\"#ff0000\"/></svg>";
}

} // namespace velamo::test
