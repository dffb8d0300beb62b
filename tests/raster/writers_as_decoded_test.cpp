// Files written while their picture is still being decoded: the very bytes the writers make
// of the finished picture, whatever order and pace the rows come in, and nothing of use
// when the rows stop coming.
#include "raster/bitmap.h"
#include "raster/bmp_writer.h"
#include "raster/jpeg_writer.h"
#include "raster/png_writer.h"
#include "raster/row_progress.h"
#include "support/failing_sink.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <thread>

namespace velamo {
namespace {

Bitmap noise(int width, int height) {
    Bitmap bitmap = Bitmap::unwritten(width, height);
    QRandomGenerator random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(bitmap.scanLine(y))[x] =
                random.generate() | 0xFF000000u;
    return bitmap;
}

// Tells the bitmap's rows to the progress from another thread, step rows at a time, and
// gives up after stopAt rows (never when it is past the height).
std::thread decodeLater(Bitmap& bitmap, RowProgress& progress, int step, int stopAt) {
    return std::thread([&bitmap, &progress, step, stopAt] {
        progress.started({bitmap.scanLine(0), bitmap.stride(), bitmap.width(), bitmap.height()});
        for (int rows = step; rows < bitmap.height() + step; rows += step) {
            const int done = std::min(rows, bitmap.height());
            if (done > stopAt) {
                progress.abandon();
                return;
            }
            progress.finished(done);
            std::this_thread::yield();
        }
        progress.stop();
    });
}

TEST(WritersAsDecoded, GiveTheFileOfTheFinishedPicture) {
    // Tall enough for the BMP writer to place several chunks, the last one short.
    Bitmap bitmap = noise(2001, 1503);
    const struct {
        const char* name;
        int depth; // 0: JPEG, -1: PNG
        int step;
    } cases[] = {
        {"JPEG", 0, 37},
        {"PNG, a row at a time", -1, 1},
        {"PNG, in uneven steps", -1, 251},
        {"BMP at depth 24", 24, 1},
        {"BMP at depth 16", 16, 500},
        {"BMP at depth 15", 15, 1503},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink expected;
        if (c.depth > 0)
            writeBmp(bitmap, expected, c.depth);
        else if (c.depth < 0)
            writePng(bitmap, expected);
        else
            writeJpeg(bitmap, expected);
        RowProgress progress;
        std::thread decoder = decodeLater(bitmap, progress, c.step, bitmap.height());
        MemorySink streamed;
        const bool whole = c.depth > 0   ? writeBmpAsDecoded(progress, streamed, c.depth)
                           : c.depth < 0 ? writePngAsDecoded(progress, streamed)
                                         : writeJpegAsDecoded(progress, streamed);
        decoder.join();
        EXPECT_TRUE(whole);
        EXPECT_TRUE(streamed.bytes() == expected.bytes());
    }
}

TEST(WritersAsDecoded, StopWhenTheRowsStopComing) {
    Bitmap bitmap = noise(64, 300);
    for (int depth : {0, 24, -1}) {
        for (int stopAt : {0, 150}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << ", stopped at " << stopAt);
            RowProgress progress;
            std::thread decoder = decodeLater(bitmap, progress, 10, stopAt);
            MemorySink sink;
            const bool whole = depth > 0   ? writeBmpAsDecoded(progress, sink, depth)
                               : depth < 0 ? writePngAsDecoded(progress, sink)
                                           : writeJpegAsDecoded(progress, sink);
            decoder.join();
            EXPECT_FALSE(whole);
        }
    }
    // A decoding that never tells its rows (it took another way).
    RowProgress progress;
    progress.stop();
    MemorySink sink;
    EXPECT_FALSE(writeJpegAsDecoded(progress, sink));
    EXPECT_FALSE(writeBmpAsDecoded(progress, sink, 24));
    EXPECT_FALSE(writePngAsDecoded(progress, sink));
}

TEST(WritersAsDecoded, JpegInStrips_WaitsForEachStripsRowsAndStopsWithThem) {
    Bitmap bitmap = noise(300, 200);
    MemorySink expected;
    writeJpeg(bitmap, expected, {1, 0});
    const JpegThreads split{3, 0};
    // Rows a few at a time, not at strip edges, then rows that stop before the top strip
    // is done and half way down.
    for (int step : {1, 7, 200}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        RowProgress progress;
        std::thread decoder = decodeLater(bitmap, progress, step, bitmap.height());
        MemorySink streamed;
        const bool whole = writeJpegAsDecoded(progress, streamed, split);
        decoder.join();
        EXPECT_TRUE(whole);
        EXPECT_TRUE(streamed.bytes() == expected.bytes());
    }
    for (int stopAt : {0, 40, 100, 199}) {
        SCOPED_TRACE(testing::Message() << "stopped at " << stopAt);
        RowProgress progress;
        std::thread decoder = decodeLater(bitmap, progress, 5, stopAt);
        MemorySink sink;
        EXPECT_FALSE(writeJpegAsDecoded(progress, sink, split));
        decoder.join();
        EXPECT_TRUE(sink.bytes().empty());
    }
}

TEST(WritersAsDecoded, JpegInStrips_PassOnTheSinksError) {
    Bitmap bitmap = noise(400, 300);
    MemorySink whole;
    writeJpeg(bitmap, whole, {1, 0});
    for (std::size_t limit : {std::size_t(0), whole.bytes().size() / 2}) {
        RowProgress progress;
        std::thread decoder = decodeLater(bitmap, progress, 9, bitmap.height());
        test::FailingSink sink(limit);
        EXPECT_THROW(writeJpegAsDecoded(progress, sink, {4, 0}), test::FailingSink::Full)
            << "limit " << limit;
        decoder.join();
    }
}

} // namespace
} // namespace velamo
