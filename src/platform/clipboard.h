#pragma once
// The system clipboard as capture sees it: counted opening and closing, the offered formats
// (MIME types) in the clipboard's own order, their bytes, and a change notice for the
// CLIPBOARD selection.
#include "raster/error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace velamo {

// The refusal of a clipboard held by another program: "Cannot open clipboard".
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
    // compositor) took the clipboard over as its owner went away. Empty for a copy.
    QString takeover;
};

// Two kinds of backend fit here:
//  - asking ones (Qt's clipboard, test doubles) override formats() and data() and call
//    reportChange() for every change;
//  - fetching ones (our X11 and Wayland backends) read each holding themselves as soon as
//    it is announced and hand it over whole with deliverHolding(), once per holding, in
//    holding order, without ever waiting on its owner. They leave formats() and data()
//    alone; what the clipboard holds at start comes as a change.
class Clipboard : public QObject {
    Q_OBJECT
  public:
    explicit Clipboard(QObject* parent = nullptr) : QObject(parent) {}
    ~Clipboard() override = default;

    // Counted: only the first open of a nesting opens the clipboard; a refusal throws
    // Error("Cannot open clipboard") and leaves the count as it was.
    void open();
    // Only the close that brings the count back to zero closes; a close at zero does
    // nothing. A delivered holding's bytes are let go here: a capture keeps no clipboard
    // bytes, and the next read asks the clipboard anew.
    void close();
    int openCount() const { return openCount_; }

    // The offered formats in the clipboard's order, without the windowing system's own
    // targets (see isSystemTarget). Needs no open clipboard.
    virtual QStringList formats() const;
    bool hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }
    // The bytes offered under a format; empty when it is not offered.
    virtual QByteArray data(const QString& mimeType) const;

    // Which offered formats capture will read, best first, told in advance to a backend
    // that fetches the bytes before it reports a change (empty: none). Such a backend
    // fetches the first, and passes on to the next when its answer is empty or cannot be
    // that format (see looksDecodable). Others ignore it.
    using FetchChooser = std::function<QStringList(const QStringList& formats)>;
    virtual void setFetchChooser(FetchChooser chooser) { chooser_ = std::move(chooser); }

    // Whether this backend fetches each holding itself (see above).
    virtual bool fetches() const { return false; }

    // A read that is no change (the paste button, the first read at start): what the clipboard
    // holds now is reported as changed() once it is read, even when it offers nothing, or
    // readFailed() when it cannot be read. Never waits. Asking backends report at once.
    virtual void readCurrent();

    // Why the current holding may be no new copy (see ClipboardHolding::takeover). A read
    // that was asked for (the paste button) is never one.
    QString takeover() const { return current().asked ? QString() : current().takeover; }

    // X11's bookkeeping targets and Qt's in-process image type: never a picture format.
    static bool isSystemTarget(const QString& format);
    static QStringList withoutSystemTargets(const QStringList& formats);

  signals:
    // The CLIPBOARD selection changed and now offers at least one format. A change that
    // happens while the clipboard is open is reported once, after the close that brings
    // the count back to zero, from the event loop (the clipboard being "held" meanwhile).
    void changed();
    // A readCurrent() whose content could not be read; why, for the log, was logged.
    void readFailed();

  protected:
    // Backend hooks: really open (false: another program holds it) and really close.
    virtual bool openNow() = 0;
    virtual void closeNow() = 0;
    // Asking backends call this for every change of the CLIPBOARD selection.
    void reportChange();

    // Fetching backends: one holding, whole. It is reported as changed() when the
    // clipboard is closed, after the holdings delivered before it.
    void deliverHolding(ClipboardHolding holding);
    // The bytes of holdings delivered and not yet read by a capture.
    std::int64_t bytesWaiting() const;
    const FetchChooser& chooser() const { return chooser_; }

  private:
    void emitIfOffered();
    void deliverNext();
    const ClipboardHolding& current() const;

    int openCount_ = 0;
    bool changePending_ = false;
    FetchChooser chooser_;
    std::deque<ClipboardHolding> waiting_;
    std::optional<ClipboardHolding> current_;
};

} // namespace velamo
