#include "platform/clipboard_offer.h"

#include "raster/bmp_writer.h"
#include "raster/png_writer.h"

#include <system_error>

namespace velamo {
namespace {

// Straight into the bytes handed out, with no second copy.
class ByteArraySink : public OutputSink {
  public:
    explicit ByteArraySink(QByteArray& out) : out_(out) {}
    void write(const void* data, std::size_t size) override {
        out_.append(static_cast<const char*>(data), qsizetype(size));
    }
    void commit() override {}
    void abort() noexcept override { out_.clear(); }

  private:
    QByteArray& out_;
};

} // namespace

OfferedPicture::OfferedPicture(Bitmap picture, int displayDepth)
    : width_(picture.width()), height_(picture.height()), displayDepth_(displayDepth),
      picture_(std::move(picture)) {}

OfferedPicture::~OfferedPicture() {
    if (ahead_.joinable())
        ahead_.join();
}

void OfferedPicture::encodeAhead() {
    if (ahead_.joinable())
        return;
    try {
        ahead_ = std::thread([this] { bytes(QStringLiteral("image/png")); });
    } catch (const std::system_error&) {
        // No thread: the first request encodes it.
    }
}

const QStringList& OfferedPicture::formats() {
    static const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/bmp")};
    return types;
}

QByteArray OfferedPicture::encode(bool png) const {
    QByteArray out;
    if (!picture_)
        return out;
    ByteArraySink sink(out);
    try {
        if (png)
            writePng(*picture_, sink);
        else
            writeBmp(*picture_, sink, displayDepth_);
    } catch (const std::exception&) {
        out.clear(); // nothing rather than part of a file
    }
    return out;
}

QByteArray OfferedPicture::bytes(const QString& mimeType) const {
    const bool png = mimeType == QLatin1String("image/png");
    if (!png && mimeType != QLatin1String("image/bmp"))
        return {};
    std::lock_guard lock(mutex_);
    std::optional<QByteArray>& file = png ? png_ : bmp_;
    if (!file)
        file = encode(png);
    if (png_ && bmp_)
        picture_.reset();
    return *file;
}

} // namespace velamo
