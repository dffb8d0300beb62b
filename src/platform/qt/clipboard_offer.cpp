#include "platform/qt/clipboard_offer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velamo {
namespace {

class OfferedMimeData : public QMimeData {
  public:
    explicit OfferedMimeData(std::shared_ptr<const OfferedPicture> picture)
        : picture_(std::move(picture)) {}

    QStringList formats() const override { return OfferedPicture::formats(); }
    bool hasFormat(const QString& mimeType) const override {
        return OfferedPicture::formats().contains(mimeType);
    }

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        return picture_->bytes(mimeType);
    }

  private:
    std::shared_ptr<const OfferedPicture> picture_;
};

} // namespace

void QtClipboardOffer::offer(std::shared_ptr<const OfferedPicture> picture) {
    if (picture)
        QGuiApplication::clipboard()->setMimeData(new OfferedMimeData(std::move(picture)),
                                                  QClipboard::Clipboard);
}

bool QtClipboardOffer::owns() const {
    return QGuiApplication::clipboard()->ownsClipboard();
}

} // namespace velamo
