#pragma once
// The clipboard backend over QClipboard (X11 now, any Qt platform later). Opening never
// fails: the windowing system has no clipboard lock to hold.
#include "platform/clipboard.h"

namespace velamo {

class QtClipboard : public Clipboard {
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
