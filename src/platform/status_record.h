#pragma once
// What `velamo --status` tells of the running copy beyond its settings: the backends it
// chose and why, the hotkey's state, and what became of the last holdings of the
// clipboard. Each is recorded where the program already says it (on standard error, or
// where the backend decides), from any thread.
#include <QSize>
#include <QString>

#include <vector>

namespace velamo {

enum class StatusFact {
    Clipboard, // the clipboard backend and why it was chosen
    Hotkey,    // Ctrl+F12: grab taken or refused, portal bound, refused or absent
};
void recordStatusFact(StatusFact fact, const QString& text);
// Empty when nothing was recorded.
QString statusFact(StatusFact fact);

// One holding of the clipboard: captured (with its format, pixel size and the file
// written, empty when it went to the window) or skipped with its reason.
struct HoldingRecord {
    // Milliseconds since the epoch: a local time would be worked out on a thread that
    // records, and the C library's time-zone state is not the threads' to share.
    qint64 when = 0;
    bool captured = false;
    QString format;
    QSize size;
    QString file;
    QString reason;
};
// The last holdings kept, oldest first.
constexpr int kHoldingsRecorded = 10;
void recordCapture(const QString& format, QSize size, const QString& file);
void recordSkip(const QString& reason);
std::vector<HoldingRecord> recordedHoldings();
// Forgets everything (tests).
void clearStatusRecord();

} // namespace velamo
