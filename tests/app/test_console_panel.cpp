/*
 * Drives a status model through a whole countdown and checks which lines the console panel
 * watching it writes. The clock stands still and the test sets the seconds itself, so no real time
 * passes. The panel writes to a temporary stdio stream, which is read back as UTF-8 and filtered
 * down to the countdown lines.
 */
#include "console_panel.h"
#include "schedule/clock.h"
#include "schedule/status_model.h"

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>

using namespace quorlin;

namespace {

class NoonClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(12, 0)); }
};

} // namespace

// The headless output tells the countdown once for each next bell and at its second: a line a
// minute would only fill the journal.
TEST(ConsolePanel, TheCountdownIsToldOnceForEachBellAndAtItsSecond)
{
    NoonClock clock;
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        StatusModel status;
        ConsolePanel panel(clock, out);
        panel.watch(status);
        status.setNextBell(12 * 3600 + 300, QStringLiteral("上课铃声"));
        for (int left = 300; left >= 0; --left) {
            status.setCountdown(left);
        }
        // This bell is 55 minutes after the first, 3300 s. Its opening value is told and 3299 is
        // not.
        status.setNextBell(13 * 3600, QStringLiteral("下课铃声"));
        status.setCountdown(3300);
        status.setCountdown(3299);
    }
    std::rewind(out);
    QFile file;
    ASSERT_TRUE(file.open(out, QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n').filter("距下次时间");
    std::fclose(out);
    EXPECT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.value(0).endsWith("距下次时间 00:05:00"));
    EXPECT_TRUE(lines.value(1).endsWith("距下次时间 00:00:00"));
    EXPECT_TRUE(lines.value(2).endsWith("距下次时间 00:55:00"));
}
