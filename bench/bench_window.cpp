// Figures for the main window: from construction to the first paint with the demo timetable
// loaded, resident memory after start, and the reload of a 2,000-task timetable with its grid.
// Run with QT_QPA_PLATFORM=offscreen or under a display: bench_window data/demo
#include "core/configuration.h"
#include "core/gbk_text.h"
#include "platform/autostart.h"
#include "platform/clock_setter.h"
#include "platform/shutdown_block.h"
#include "resident_memory.h"
#include "schedule/clock.h"
#include "schedule/quiet_edges.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace quorlin;

// One inert object fills three service roles of the window, so a run changes neither the autostart
// entry, the shutdown block nor the system clock.
class NoPlatform : public Autostart, public ShutdownBlock, public ClockSetter
{
public:
    void setTime(const QDateTime&, std::function<void(ClockSetResult)> done) override
    {
        // The callback runs before setTime returns, so a caller gets its refusal without the event
        // loop turning.
        done({ClockSetResult::Outcome::Refused, QStringLiteral("bench")});
    }
    bool enable(const QString&, const QString&) override { return true; }
    void disable() override {}
    void block(const QString&) override {}
    void release() override {}
};

// Waits until the window has painted with its grid filled.
class FirstPaint : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        // False passes the event on to the viewport; true would swallow the paint that is being
        // measured.
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Started before QApplication is built, so the first figure includes Qt's own start-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    const QString demo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("data/demo");
    SystemClock clock;
    QuietEdges quiet;
    NoPlatform platform;
    QTextStream out(stdout);

    // Station and window live on the heap so that both can be destroyed before the second
    // measurement begins.
    auto station =
        std::make_unique<Station>(demo, clock, quiet, quiet, quiet, Station::Mode::Desktop);
    auto window = std::make_unique<MainWindow>(
        *station, MainServices{quiet, platform, platform, platform, nullptr, nullptr, nullptr,
                               "ao=null"});
    // The lookup goes by object name, so this string must match the name the window gives its
    // grid.
    auto* grid = window->findChild<QTableView*>(QStringLiteral("高级表格"));
    FirstPaint paint;
    // A table view paints its cells on the viewport, so the filter has to sit there and not on the
    // view itself.
    grid->viewport()->installEventFilter(&paint);
    window->show();
    station->start();
    while (!(paint.painted && grid->model()->rowCount() > 1)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (grid->model()->rowCount() > 1) {
            // A paint seen so far may have shown the grid still empty. The flag is cleared and
            // repaint() draws at once, so the filter sets it again only for a paint with the rows
            // present.
            paint.painted = false;
            grid->viewport()->repaint();
            QCoreApplication::processEvents();
        }
    }
    out << "start to first painted window with the demo timetable: " << sinceStart.elapsed()
        << " ms\n";
    out << "resident memory after start: " << residentMemory() << "\n";
    // The window goes first because it was built on a reference to the station.
    window.reset();
    station.reset();

    QTemporaryDir home;
    QString text;
    for (int n = 1; n <= 2000; ++n) {
        text +=
            QStringLiteral("<start %1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
                           "时间=08:00:00;09:00:00;10:00:00;\r\n名称=任务%1\r\n"
                           "路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n")
                .arg(n);
    }
    QFile file(home.filePath(QStringLiteral("春季作息表.INI")));
    file.open(QIODevice::WriteOnly);
    file.write(encodeStored(text));
    // Closing flushes the buffered bytes to disk before the configuration load reads the file.
    file.close();
    Station bigStation(home.path(), clock, quiet, quiet, quiet, Station::Mode::Desktop);
    MainWindow big(bigStation, {quiet, platform, platform, platform, nullptr, nullptr,
                                nullptr, "ao=null"});
    big.show();
    bigStation.applyConfiguration(LoadConfiguration(home.path()));
    // Events left from the first load are handled here, so they do not count towards the first
    // reload.
    QCoreApplication::processEvents();
    QElapsedTimer reload;
    for (int i = 0; i < 5; ++i) {
        reload.start();
        bigStation.reloadTimetable();
        // Inside the timed span, so work that the reload leaves to the event loop, such as
        // repainting, is counted too.
        QCoreApplication::processEvents();
        out << "reload of 2,000 tasks with the grid filled: " << reload.elapsed() << " ms\n";
    }
    return 0;
}
