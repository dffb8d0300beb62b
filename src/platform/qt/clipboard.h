#pragma once
// Clipboards that are asked for their content: Qt's (any Qt platform), and the tests'
// doubles. They read a holding when told of a change, within a counted open and close.
#include "platform/clipboard.h"

namespace velamo {

class AskedClipboard : public Clipboard {
    Q_OBJECT
  public:
    using Clipboard::Clipboard;

    // Counted: only the first open of a nesting opens the clipboard; a refusal throws
    // ClipboardOpenError and leaves the count as it was. Only the close that brings the
    // count back to zero closes; a close at zero does nothing.
    void open();
    void close();
    int openCount() const { return openCount_; }

    // The offered formats in the clipboard's order, without the windowing system's own
    // targets (see isSystemTarget). Needs no open clipboard.
    virtual QStringList formats() const = 0;
    bool hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }
    // The bytes offered under a format; empty when it is not offered.
    virtual QByteArray data(const QString& mimeType) const = 0;

    // What the clipboard holds now, read: its formats, and the chooser's pick of their
    // answers. The clipboard is opened only when a format is to be read (throws
    // ClipboardOpenError when it cannot be).
    ClipboardHolding read(bool asked);

    // Read at once (throws ClipboardOpenError), handed over from the loop.
    void readCurrent() override { deliverHolding(read(true)); }

  protected:
    // Really open (false: another program holds it) and really close.
    virtual bool openNow() = 0;
    virtual void closeNow() = 0;
    // For every change of the CLIPBOARD selection: read now, or once the capture under way
    // has ended. A change to nothing (the owner went away) is no holding. Throws
    // ClipboardOpenError when the clipboard cannot be opened.
    void reportChange();
    void captureEnded() override;

  private:
    int openCount_ = 0;
    bool changePending_ = false;
};

// Over QClipboard. Opening never fails: the windowing system has no clipboard lock to hold.
class QtClipboard : public AskedClipboard {
    Q_OBJECT
  public:
    explicit QtClipboard(QObject* parent = nullptr);

    QStringList formats() const override;
    // For an image type whose bytes come back empty (as some targets do), the clipboard's
    // image is encoded in that same type, so the bytes always match the name they came
    // under; a type Qt cannot write then stays empty.
    QByteArray data(const QString& mimeType) const override;

  protected:
    bool openNow() override { return true; }
    void closeNow() override {}
};

} // namespace velamo
