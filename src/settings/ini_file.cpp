#include "settings/ini_file.h"

#include "platform/small_file.h"

#include "raster/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdint>

namespace velamo {

namespace {

constexpr std::int64_t kInt32Min = -2147483648LL;
constexpr std::int64_t kInt32Max = 2147483647LL;
constexpr std::int64_t kUint32Max = 4294967295LL;

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The text of a line without a UTF-8 byte order mark, for matching only.
QByteArray withoutBom(const QByteArray& text, bool firstLine) {
    if (firstLine && text.startsWith("\xEF\xBB\xBF"))
        return text.mid(3);
    return text;
}

// The section name of a header line "[name]", or nothing.
std::optional<QString> sectionName(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    qsizetype close = t.indexOf(']');
    if (close < 0)
        close = t.size();
    return QString::fromUtf8(t.mid(1, close - 1)).trimmed();
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<int> parseIniInteger(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) {
        std::int64_t value = 0;
        for (qsizetype i = 2; i < t.size(); ++i) {
            const int d = hexDigit(t[i]);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + d;
            if (value > kUint32Max)
                return std::nullopt;
        }
        return static_cast<int>(static_cast<std::uint32_t>(value));
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        value = value * 10 + (u - '0');
        if (value > kInt32Max + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < kInt32Min || value > kInt32Max)
        return std::nullopt;
    return static_cast<int>(value);
}

IniFile::IniFile(const QString& path) : path_(path) {
    QString whyNot;
    const std::optional<QByteArray> read = readSmallFile(path, kIniFileLimit, whyNot);
    if (!read) {
        unreadable_ = whyNot;
        return;
    }
    const QByteArray& bytes = *read;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            lines_.push_back({bytes.mid(start), {}});
            break;
        }
        const bool crlf = nl > start && bytes[nl - 1] == '\r';
        const qsizetype textEnd = crlf ? nl - 1 : nl;
        lines_.push_back({bytes.mid(start, textEnd - start), crlf ? "\r\n" : "\n"});
        start = nl + 1;
    }
}

std::optional<size_t> IniFile::findSection(QStringView section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(withoutBom(lines_[i].text, i == 0));
        if (name && sameName(*name, section))
            return i;
    }
    return std::nullopt;
}

size_t IniFile::sectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < lines_.size() && !sectionName(lines_[i].text))
        ++i;
    return i;
}

std::optional<size_t> IniFile::findKey(size_t sectionLine, QStringView key) const {
    const size_t end = sectionEnd(sectionLine);
    for (size_t i = sectionLine + 1; i < end; ++i) {
        const qsizetype eq = lines_[i].text.indexOf('=');
        if (eq < 0)
            continue;
        if (sameName(QString::fromUtf8(lines_[i].text.left(eq)).trimmed(), key))
            return i;
    }
    return std::nullopt;
}

std::optional<QString> IniFile::readString(QStringView section, QStringView key) const {
    const auto s = findSection(section);
    if (!s)
        return std::nullopt;
    const auto k = findKey(*s, key);
    if (!k)
        return std::nullopt;
    const QByteArray& text = lines_[*k].text;
    QString value = QString::fromUtf8(text.mid(text.indexOf('=') + 1)).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const {
    const auto text = readString(section, key);
    if (!text)
        return defaultValue;
    return parseIniInteger(*text).value_or(defaultValue);
}

void IniFile::writeBool(QStringView section, QStringView key, bool value) {
    writeValue(section, key, value ? "1" : "0");
}

void IniFile::writeString(QStringView section, QStringView key, const QString& value) {
    if (value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar(0)))
        throw Error(QStringLiteral("\"%1\" ayarı satır sonu içeremez: %2")
                        .arg(key.toString(), value.simplified()));
    writeValue(section, key, '"' + value.toUtf8() + '"');
}

void IniFile::writeInteger(QStringView section, QStringView key, int value) {
    writeValue(section, key, QByteArray::number(value));
}

QByteArray IniFile::newline() const {
    for (const Line& line : lines_)
        if (!line.eol.isEmpty())
            return line.eol;
    return "\n";
}

void IniFile::writeValue(QStringView section, QStringView key, const QByteArray& value) {
    const QByteArray eol = newline();
    const QByteArray keyLine = key.toUtf8() + '=' + value;
    const auto s = findSection(section);
    if (!s) {
        if (!lines_.empty()) {
            if (lines_.back().eol.isEmpty())
                lines_.back().eol = eol;
            if (!lines_.back().text.trimmed().isEmpty())
                lines_.push_back({{}, eol});
        }
        lines_.push_back({'[' + section.toUtf8() + ']', eol});
        lines_.push_back({keyLine, eol});
        return;
    }
    if (const auto k = findKey(*s, key)) {
        QByteArray& text = lines_[*k].text;
        text = text.left(text.indexOf('=') + 1) + value;
        return;
    }
    // A new key goes after the section's last non-blank line, before blank lines that
    // separate it from the next section.
    size_t at = sectionEnd(*s);
    while (at > *s + 1 && lines_[at - 1].text.trimmed().isEmpty())
        --at;
    if (lines_[at - 1].eol.isEmpty())
        lines_[at - 1].eol = eol;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{keyLine, eol});
}

QByteArray IniFile::contents() const {
    QByteArray out;
    for (const Line& line : lines_)
        out += line.text + line.eol;
    return out;
}

void IniFile::save() const {
    const auto fail = [this] {
        return Error(QStringLiteral("\"%1\" dosyasına yazılamıyor").arg(path_));
    };
    // Never replace a file whose contents could not be read: they would be lost.
    if (unreadable_)
        throw Error(QStringLiteral("\"%1\" dosyasına yazılamıyor. %2; okunamadığı için olduğu gibi "
                                   "bırakıldı")
                        .arg(path_, *unreadable_));
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        throw fail();
    QSaveFile file(path_);
    // A folder that refuses a temporary file beside a file that may be written: write in
    // place rather than not at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    const QByteArray bytes = contents();
    // flush() on its own: a failure while commit() flushes is not always caught by it.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw fail();
}

} // namespace velamo
