#include "platform/wayland/pipe_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace velamo {
namespace {

QByteArray pattern(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 4096);
    return bytes;
}

QByteArray readToEnd(int fd) {
    QByteArray got;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            got.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(fd);
    return got;
}

TEST(PipeWriters, WriteTheWholeAnswerThenClose) {
    PipeWriters writers;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Far more than a pipe holds: the writer waits for the reader.
    const QByteArray bytes = pattern(3 << 20);
    writers.start(ends[1], [&] { return bytes; });
    EXPECT_EQ(readToEnd(ends[0]), bytes);
}

TEST(PipeWriters, AReaderThatGoesAwayEndsOnlyItsWrite) {
    PipeWriters writers;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    writers.start(ends[1], [] { return pattern(1 << 20); });
    // The next one is still served: the program did not end on the broken pipe.
    ASSERT_EQ(::pipe(ends), 0);
    writers.start(ends[1], [] { return QByteArray("next"); });
    EXPECT_EQ(readToEnd(ends[0]), QByteArray("next"));
}

TEST(PipeWriters, BoundedAndStoppedWithReadersThatNeverRead) {
    std::vector<int> readers;
    {
        PipeWriters writers;
        for (std::size_t i = 0; i < PipeWriters::kMaxWriters; ++i) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            readers.push_back(ends[0]);
            writers.start(ends[1], [] { return pattern(1 << 20); });
        }
        // One more is refused at once: its reader sees the end straight away.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        writers.start(ends[1], [] { return QByteArray("refused"); });
        EXPECT_EQ(readToEnd(ends[0]), QByteArray());
        EXPECT_EQ(writers.count(), PipeWriters::kMaxWriters);
    } // the stalled writes are given up here, not waited out
    for (int fd : readers) {
        // Each got part of its answer and then its end.
        const QByteArray got = readToEnd(fd);
        EXPECT_LT(got.size(), 1 << 20);
    }
}

} // namespace
} // namespace velamo
