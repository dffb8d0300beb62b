#include "platform/status_record.h"

#include <QDateTime>

#include <deque>
#include <map>
#include <mutex>

namespace velamo {
namespace {

struct Record {
    std::mutex lock;
    std::map<StatusFact, QString> facts;
    std::deque<HoldingRecord> holdings;
};

Record& record() {
    static Record r;
    return r;
}

void keep(HoldingRecord holding) {
    Record& r = record();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.holdings.push_back(std::move(holding));
    while (r.holdings.size() > std::size_t(kHoldingsRecorded))
        r.holdings.pop_front();
}

} // namespace

void recordStatusFact(StatusFact fact, const QString& text) {
    Record& r = record();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.facts[fact] = text;
}

QString statusFact(StatusFact fact) {
    Record& r = record();
    const std::lock_guard<std::mutex> hold(r.lock);
    const auto it = r.facts.find(fact);
    return it == r.facts.end() ? QString() : it->second;
}

void recordCapture(const QString& format, QSize size, const QString& file) {
    keep({QDateTime::currentMSecsSinceEpoch(), true, format, size, file, {}});
}

void recordSkip(const QString& reason) {
    keep({QDateTime::currentMSecsSinceEpoch(), false, {}, {}, {}, reason});
}

std::vector<HoldingRecord> recordedHoldings() {
    Record& r = record();
    const std::lock_guard<std::mutex> hold(r.lock);
    return {r.holdings.begin(), r.holdings.end()};
}

void clearStatusRecord() {
    Record& r = record();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.facts.clear();
    r.holdings.clear();
}

} // namespace velamo
