#pragma once
// The system clipboard as capture sees it: counted opening and closing, the offered formats
// (MIME types) in the clipboard's own order, their bytes, and a change notice for the
// CLIPBOARD selection.
#include "raster/error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace velamo {

// The refusal of a clipboard held by another program: "Cannot open clipboard".
class ClipboardOpenError : public Error {
  public:
    ClipboardOpenError() : Error(QStringLiteral("Cannot open clipboard")) {}
};

class Clipboard : public QObject {
    Q_OBJECT
  public:
    explicit Clipboard(QObject* parent = nullptr) : QObject(parent) {}
    ~Clipboard() override = default;

    // Counted: only the first open of a nesting opens the clipboard; a refusal throws
    // Error("Cannot open clipboard") and leaves the count as it was.
    void open();
    // Only the close that brings the count back to zero closes; a close at zero does nothing.
    void close();
    int openCount() const { return openCount_; }

    // The offered formats in the clipboard's order, without the windowing system's own
    // targets (see isSystemTarget). Needs no open clipboard.
    virtual QStringList formats() const = 0;
    bool hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }
    // The bytes offered under a format; empty when it is not offered.
    virtual QByteArray data(const QString& mimeType) const = 0;

    // Which offered format capture will read, told in advance to a backend that fetches
    // the bytes before it reports a change (empty: none). Others ignore it.
    using FetchChooser = std::function<QString(const QStringList& formats)>;
    virtual void setFetchChooser(FetchChooser) {}

    // X11's bookkeeping targets and Qt's in-process image type: never a picture format.
    static bool isSystemTarget(const QString& format);
    static QStringList withoutSystemTargets(const QStringList& formats);

  signals:
    // The CLIPBOARD selection changed and now offers at least one format. A change that
    // happens while the clipboard is open is reported once, after the close that brings
    // the count back to zero, from the event loop (the clipboard being "held" meanwhile).
    void changed();

  protected:
    // Backend hooks: really open (false: another program holds it) and really close.
    virtual bool openNow() = 0;
    virtual void closeNow() = 0;
    // Backends call this for every change of the CLIPBOARD selection.
    void reportChange();

  private:
    void emitIfOffered();

    int openCount_ = 0;
    bool changePending_ = false;
};

} // namespace velamo
