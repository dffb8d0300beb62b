// The one rule every backend reads a holding by: the capture's ranking of the offered
// formats, then the first answer that looks like its format, else the first with bytes.
#include "capture/read_clipboard.h"
#include "capture/read_clipboard_fixtures.h"
#include "platform/format_picker.h"

#include <gtest/gtest.h>

#include <map>

using namespace velamo;
using namespace velamo::test;

TEST(FormatPicker, TakesTheFirstAnswerThatLooksLikeItsFormat) {
    const QByteArray png = encode(fImage(), "PNG"), bmp = encode(fImage(), "BMP");
    const QByteArray jpeg = encode(fImage(), "JPEG");
    struct Case {
        const char* name;
        QStringList offered;                   // in the owner's order
        std::map<QString, QByteArray> answers; // none: answered with nothing
        QStringList asked;
        QString picked; // empty: nothing handed over
    } cases[] = {
        {"nothing offered", {}, {}, {}, {}},
        {"empty answer",
         {"image/png", "image/bmp"},
         {{"image/bmp", bmp}},
         {"image/png", "image/bmp"},
         "image/bmp"},
        {"cut off",
         {"image/png", "image/bmp"},
         {{"image/png", png.left(60)}, {"image/bmp", bmp}},
         {"image/png", "image/bmp"},
         "image/bmp"},
        {"not of its kind",
         {"image/png", "image/bmp"},
         {{"image/png", bmp}, {"image/bmp", bmp}},
         {"image/png", "image/bmp"},
         "image/bmp"},
        {"lossy before lossless",
         {"image/jpeg", "image/png"},
         {{"image/jpeg", jpeg}, {"image/png", png}},
         {"image/png"},
         "image/png"},
        {"lossless cut off, lossy whole",
         {"image/jpeg", "image/png"},
         {{"image/jpeg", jpeg}, {"image/png", png.left(60)}},
         {"image/png", "image/jpeg"},
         "image/jpeg"},
        {"none looks right: the first with bytes",
         {"image/png", "image/bmp", "image/gif"},
         {{"image/bmp", "BMjunk"}, {"image/gif", "junk"}},
         {"image/png", "image/bmp", "image/gif"},
         "image/bmp"},
        {"nothing answers", {"image/png", "image/jpeg"}, {}, {"image/png", "image/jpeg"}, {}},
        {"parameters are no part of the type",
         {"image/PNG;q=1", "image/bmp"},
         {{"image/PNG;q=1", png}},
         {"image/PNG;q=1"},
         "image/PNG;q=1"},
        {"text blocks", {"image/png", "text/plain"}, {{"image/png", png}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatPicker picker(formatsToFetch(c.offered));
        QStringList asked;
        while (picker.more()) {
            const QString format = picker.next();
            asked.push_back(format);
            const auto answer = c.answers.find(format);
            if (picker.answer(format, answer == c.answers.end() ? QByteArray() : answer->second))
                break;
        }
        EXPECT_EQ(asked, c.asked);
        const std::optional<PickedFormat> picked = picker.result();
        EXPECT_EQ(picked ? picked->format : QString(), c.picked);
        if (picked) {
            EXPECT_EQ(picked->bytes, c.answers.at(c.picked));
        }
    }
}

TEST(FormatPicker, CountsWhatItKeeps) {
    FormatPicker picker({"image/png", "image/bmp"});
    EXPECT_EQ(picker.bytesHeld(), 0);
    picker.answer(picker.next(), "no png at all");
    EXPECT_EQ(picker.bytesHeld(), 13);
    picker.answer(picker.next(), "no bmp");
    EXPECT_EQ(picker.bytesHeld(), 13) << "only the first is kept";
    EXPECT_FALSE(picker.more());
    EXPECT_EQ(picker.result()->format, "image/png");
}
