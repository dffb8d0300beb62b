#pragma once
// The system clipboard as capture sees it: one finished holding of the CLIPBOARD selection
// per change, with the offered formats (MIME types) in the clipboard's own order and the
// bytes of the one format read.
#include "raster/error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace velamo {

// The refusal of a clipboard held by another program: "Cannot open clipboard" (asking
// backends, see AskedClipboard).
class ClipboardOpenError : public Error {
  public:
    ClipboardOpenError() : Error(QStringLiteral("Cannot open clipboard")) {}
};

// One holding of the clipboard (one ownership on X11, one selection event on Wayland) as a
// backend fetched it: the formats in the owner's order, and the bytes of the one format
// the capture reads (none when it reads none: text, sound, no picture).
struct ClipboardHolding {
    QStringList formats;
    QString fetchedFormat;
    QByteArray bytes;
    // Read for readCurrent(), not for a change: handed over even when it offers nothing.
    bool asked = false;
    // Why this holding may be no new copy: another program (a clipboard manager, the
    // compositor) took the clipboard over as its owner went away. Empty for a copy, and
    // for a read that was asked for (the paste button).
    QString takeover;

    // The text offered beside the picture, read when it may be only the picture's own
    // name or source (see Clipboard::TextChooser); empty otherwise.
    QString textFormat;
    QByteArray text;

    // What the holding keeps, as the byte bound counts it.
    std::int64_t byteCount() const { return bytes.size() + text.size(); }
};

// Every backend hands over finished holdings: changed() carries one, once per holding, in
// holding order. Fetching backends (our X11 and Wayland ones) read each holding themselves
// as soon as it is announced, without ever waiting on its owner; asking ones (Qt's
// clipboard, test doubles) read it when told of the change. While a capture runs
// (setCapturing), further holdings wait here, within the fetching backends' byte bound,
// and come one by one once it ends.
class Clipboard : public QObject {
    Q_OBJECT
  public:
    explicit Clipboard(QObject* parent = nullptr) : QObject(parent) {}
    ~Clipboard() override = default;

    // Which offered formats capture will read, best first (empty: none). A backend asks for
    // the first, and passes on to the next when its answer is empty or cannot be that
    // format (see FormatPicker).
    using FetchChooser = std::function<QStringList(const QStringList& formats)>;
    virtual void setFetchChooser(FetchChooser chooser) { chooser_ = std::move(chooser); }

    // Which offered text format is read beside the picture (empty: none), once the picture
    // is: text that may be only the picture's own name or source, for the capture to judge.
    using TextChooser = std::function<QString(const QStringList& formats)>;
    virtual void setTextChooser(TextChooser chooser) { textChooser_ = std::move(chooser); }

    // Whether this backend fetches each holding itself (see above).
    virtual bool fetches() const { return false; }

    // A read that is no change (the paste button, the first read at start): what the clipboard
    // holds now comes as changed() once it is read, marked asked, even when it offers
    // nothing, or readFailed() when it cannot be read. Fetching backends never wait.
    virtual void readCurrent() = 0;

    // The format (a MIME type without parameters) the picture captured last was read in. A
    // holding that may be a takeover of it is read in that format first where it is
    // offered, so that telling it from the picture before does not depend on the format
    // (a BMP without transparency against a PNG with it).
    void setCapturedFormat(const QString& format) { capturedFormat_ = format; }
    const QString& capturedFormat() const { return capturedFormat_; }

    // A capture runs (on) or has ended (off): holdings wait meanwhile.
    void setCapturing(bool on);
    bool capturing() const { return capturing_; }

    // X11's bookkeeping targets and Qt's in-process image type: never a picture format.
    static bool isSystemTarget(const QString& format);
    static QStringList withoutSystemTargets(const QStringList& formats);

  signals:
    // A holding of the CLIPBOARD selection that offers at least one format, or one that
    // was asked for.
    void changed(const velamo::ClipboardHolding& holding);
    // A readCurrent() whose content could not be read; why, for the log, was logged.
    void readFailed();

  protected:
    // One holding, whole. It is handed over from the event loop, after the holdings
    // delivered before it, once no capture runs.
    void deliverHolding(ClipboardHolding holding);
    // The bytes of holdings delivered and not yet handed over.
    std::int64_t bytesWaiting() const;
    const FetchChooser& chooser() const { return chooser_; }
    const TextChooser& textChooser() const { return textChooser_; }
    // A holding was handed over or a capture ended: room for more.
    virtual void roomMade() {}
    // A capture ended (asking backends read a change that came meanwhile).
    virtual void captureEnded() {}

  private:
    void deliverNext();

    bool capturing_ = false;
    QString capturedFormat_;
    FetchChooser chooser_;
    TextChooser textChooser_;
    std::deque<ClipboardHolding> waiting_;
};

// The formats to read, with the one named captured (see Clipboard::setCapturedFormat) moved
// to the front where it is among them.
QStringList capturedFirst(QStringList wanted, const QString& captured);

} // namespace velamo
