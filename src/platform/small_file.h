#pragma once
// Reading a small file of the user's (the settings file, the autostart entry) safely: a
// FIFO would hang the start, a device or a huge file would fill the memory.
#include <QByteArray>
#include <QString>

#include <optional>

namespace velamo {

// The whole file, opened without blocking and read only when it is a plain file (a link to
// one is followed) of at most limit bytes. A missing file reads as empty. Otherwise nothing,
// and whyNot says why in a sentence.
std::optional<QByteArray> readSmallFile(const QString& path, qsizetype limit, QString& whyNot);

} // namespace velamo
