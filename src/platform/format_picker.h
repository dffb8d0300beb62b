#pragma once
// The one rule every clipboard backend reads a holding's picture by: the chooser's formats
// are asked for in turn, best first; the first answer that looks like its format (see
// looksDecodable, which sees the MIME type without its parameters) is taken, and when
// none does, the first that brought any bytes, so that the capture says what is wrong
// with it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace velamo {

struct PickedFormat {
    QString format; // as the owner offered it
    QByteArray bytes;
};

class FormatPicker {
  public:
    explicit FormatPicker(QStringList wanted = {}) : left_(std::move(wanted)) {}

    // Whether a format is still to be asked for: none once an answer was taken.
    bool more() const { return !taken_ && !left_.isEmpty(); }
    // The next format to ask for (more() must hold).
    QString next() { return left_.takeFirst(); }
    // The answer to a format asked for (empty: none, or refused). True when it is taken;
    // else the first answer with bytes is kept for result().
    bool answer(const QString& format, QByteArray bytes);
    // What the holding hands over: the answer taken, else the first with bytes; none when
    // no answer brought any. Called once, at the end.
    std::optional<PickedFormat> result();

    // The bytes kept: the answer taken, or the one kept for want of a better one.
    std::int64_t bytesHeld() const { return kept_ ? kept_->bytes.size() : 0; }

  private:
    QStringList left_;
    std::optional<PickedFormat> kept_;
    bool taken_ = false;
};

} // namespace velamo
