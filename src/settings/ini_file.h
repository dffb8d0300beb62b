#pragma once
// The settings file: an ini file read and written by our own rules, which follow the
// Windows profile functions rather than QSettings. Sections and keys compare
// case-insensitively; every line that is not written to survives byte for byte.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace velamo {

// Reads a whole number as the settings file stores it: decimal with an optional sign
// (within the 32-bit range), or hexadecimal after "0x"/"0X" (at most 32 bits, read as
// a 32-bit pattern, so 0xFFFFFFFF is -1). Surrounding blanks are ignored; anything else
// is no number.
std::optional<int> parseIniInteger(QStringView text);

// The most the settings file is read to: the program's own file is a few lines.
inline constexpr qsizetype kIniFileLimit = 1024 * 1024;

class IniFile {
  public:
    // Reads the file now, never blocking; a missing file reads as empty. A file that exists
    // but cannot be read (not a regular file, larger than kIniFileLimit, no permission)
    // also reads as empty, and save() refuses to replace it.
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }

    // The value of the first matching key in the first matching section, blanks and a pair of
    // enclosing quotes removed; nothing when the section or key is missing.
    std::optional<QString> readString(QStringView section, QStringView key) const;
    // Any integer other than 0 is true; no integer gives the default.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;
    int readInteger(QStringView section, QStringView key, int defaultValue) const;

    // Change the text in memory; save() puts it on disk.
    void writeBool(QStringView section, QStringView key, bool value);
    void writeInteger(QStringView section, QStringView key, int value);
    // In double quotes, so that blanks at either end survive. A line break would end the
    // line and let the rest read as keys of its own: such a text throws Error and nothing
    // is changed.
    void writeString(QStringView section, QStringView key, const QString& value);

    // Writes the whole file atomically (temporary file in the same folder, then rename),
    // creating the folder when missing; where the folder refuses a temporary file, the file
    // is written in place. Throws Error("\"<path>\" dosyasına yazılamıyor", with the reason when
    // the file was not read) and leaves the file as it was when anything else fails.
    void save() const;

    // The file's bytes as save() would write them.
    QByteArray contents() const;

  private:
    struct Line {
        QByteArray text;
        QByteArray eol; // "\n", "\r\n" or empty on a last line without one
    };

    std::optional<size_t> findSection(QStringView section) const;
    std::optional<size_t> findKey(size_t sectionLine, QStringView key) const;
    size_t sectionEnd(size_t sectionLine) const;
    void writeValue(QStringView section, QStringView key, const QByteArray& value);
    QByteArray newline() const;

    QString path_;
    std::vector<Line> lines_;
    std::optional<QString> unreadable_; // why the file was not read
};

} // namespace velamo
