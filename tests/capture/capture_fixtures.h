#pragma once
// Small pictures and file readers shared by the saving tests.
#include "raster/bitmap.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace velamo::test {

inline constexpr Colour kRed = rgb(255, 0, 0);
inline constexpr Colour kBlue = rgb(0, 0, 255);
inline constexpr Colour kGreen = rgb(0, 255, 0);

// A 6 x 5 "F", red on blue, with a green pixel at the bottom right: a flip, a swap of
// channels or an off-by-one row shows.
inline Bitmap fPicture() {
    static const char* rows[] = {"RRRRBB", "RBBBBB", "RRRBBB", "RBBBBB", "RBBBBG"};
    Bitmap bitmap(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            bitmap.setPixel(x, y, rows[y][x] == 'R' ? kRed : rows[y][x] == 'G' ? kGreen : kBlue);
    return bitmap;
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline std::uint32_t le32(const QByteArray& bytes, int at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes.at(at + i));
    return v;
}
inline std::uint16_t le16(const QByteArray& bytes, int at) {
    return std::uint16_t(std::uint8_t(bytes.at(at)) | (std::uint8_t(bytes.at(at + 1)) << 8));
}

inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace velamo::test
