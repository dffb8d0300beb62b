// The record `velamo --status` reads: the last holdings in order, and the latest of each fact.
#include "platform/status_record.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace velamo;

TEST(StatusRecord, KeepsTheLastHoldingsOldestFirstAndTheLatestFacts) {
    clearStatusRecord();
    EXPECT_TRUE(recordedHoldings().empty());
    EXPECT_TRUE(statusFact(StatusFact::Hotkey).isEmpty());

    recordStatusFact(StatusFact::Hotkey, "asked");
    recordStatusFact(StatusFact::Hotkey, "bound");
    recordStatusFact(StatusFact::Clipboard, "X11");
    for (int i = 0; i < kHoldingsRecorded + 3; ++i) {
        if (i % 2)
            recordSkip(QString::number(i));
        else
            recordCapture("image/png", QSize(i, 2 * i), QStringLiteral("/d/%1.bmp").arg(i));
    }
    const std::vector<HoldingRecord> kept = recordedHoldings();
    ASSERT_EQ(kept.size(), std::size_t(kHoldingsRecorded));
    for (int k = 0; k < kHoldingsRecorded; ++k) {
        const int i = k + 3;
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[k].captured, i % 2 == 0);
        if (kept[k].captured) {
            EXPECT_EQ(kept[k].size, QSize(i, 2 * i));
            EXPECT_EQ(kept[k].file, QStringLiteral("/d/%1.bmp").arg(i));
        } else {
            EXPECT_EQ(kept[k].reason, QString::number(i));
        }
        EXPECT_GT(kept[k].when, 0);
    }
    EXPECT_EQ(statusFact(StatusFact::Hotkey), "bound");
    EXPECT_EQ(statusFact(StatusFact::Clipboard), "X11");
    clearStatusRecord();
}

TEST(StatusRecord, TakesRecordsFromThreadsBesideTheReader) {
    clearStatusRecord();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                recordSkip("busy");
        });
    for (int i = 0; i < 200; ++i)
        EXPECT_LE(recordedHoldings().size(), std::size_t(kHoldingsRecorded));
    for (std::thread& w : writers)
        w.join();
    EXPECT_EQ(recordedHoldings().size(), std::size_t(kHoldingsRecorded));
    clearStatusRecord();
}
