#pragma once
// `velamo --status`: what a user needs to know of why a copy was or was not caught, told
// by the running copy, or by the command itself when none runs.
#include "platform/status_record.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace velamo {

struct StatusInputs {
    bool running = false; // told by the running copy
    qint64 pid = 0;
    QString clipboard; // the backend and why
    QString hotkey;    // empty when no copy holds one
    std::vector<HoldingRecord> holdings;
};

// The status as lines of text; the session and the picture folder are read here.
QByteArray statusReport(const StatusInputs& inputs);

// The status of this process, the running copy.
QByteArray runningStatus();

} // namespace velamo
