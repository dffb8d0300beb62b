// The manual page documents every option the program takes.
#include "app/entry.h"
#include "platform/show_request.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <functional>

namespace velamo {
namespace {

QString manualSection(const QString& page, const QString& name) {
    const QString heading = QStringLiteral(".SH ") + name + QLatin1Char('\n');
    const qsizetype start = page.indexOf(heading);
    if (start < 0)
        return {};
    const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), start + heading.size());
    return page.mid(start, end < 0 ? -1 : end - start);
}

// Before: `--show`, which the README has users bind to a key, was missing.
TEST(ManualPage, NamesEveryOptionInTheSynopsisAndDescribesItUnderOptions) {
    QFile file(QStringLiteral(VELAMO_SOURCE_DIR "/packaging/velamo.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    const QString synopsis = manualSection(page, QStringLiteral("SYNOPSIS"));
    const QString options = manualSection(page, QStringLiteral("OPTIONS"));

    struct Option {
        const char* argument;
        const char* roff; // as written in the page, dashes escaped
        std::function<bool(int, const char* const*)> takenBy;
    };
    const Option table[] = {
        {"-hd", "\\-hd", isHiddenStart},
        {"--show", "\\-\\-show", isShowRequest},
        {"--status", "\\-\\-status", isStatusRequest},
    };
    for (const Option& option : table) {
        SCOPED_TRACE(option.argument);
        const char* argv[] = {"velamo", option.argument, nullptr};
        ASSERT_TRUE(option.takenBy(2, argv)); // the program takes it as spelled here
        EXPECT_TRUE(synopsis.contains(QLatin1String(option.roff)));
        EXPECT_TRUE(options.contains(QStringLiteral(".TP\n.B ") + QLatin1String(option.roff) +
                                     QLatin1Char('\n')));
    }
}

} // namespace
} // namespace velamo
