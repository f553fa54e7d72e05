// Resident memory of the engine with the real libmpv player over simulated school days: the demo
// timetable's bells play (mpv with ao=null, untimed) on a clock that runs a day in seconds.
// Prints the resident memory after each day; it should level off, not grow day by day.
#include "core/configuration.h"
#include "platform/mpv_player.h"
#include "resident_memory.h"
#include "schedule/clock.h"
#include "schedule/engine.h"
#include "schedule/quiet_edges.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace quorlin;

class SimulatedClock : public Clock
{
public:
    QDateTime time{QDate(2026, 12, 14), QTime(0, 0)}; // a Monday
    QDateTime now() const override { return time; }
};

class Quiet : public QuietEdges
{
public:
    int playing = 0; // the items that started playing
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString home = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("data/demo");
    const int days = argc > 2 ? std::atoi(argv[2]) : 5;
    MpvPlayer player({}, QStringLiteral("ao=null ao-null-untimed=yes"));
    if (!player.open()) {
        QTextStream(stderr) << player.error() << '\n';
        return 1;
    }
    SimulatedClock clock;
    Quiet quiet;
    const bool weather = true;
    SoundRouter sound(player, quiet);
    Engine engine(home, {clock, sound, quiet, quiet}, weather);
    QObject::connect(&engine.status(), &StatusModel::lineChanged, &engine,
                     [&quiet](StatusModel::Line line) { quiet.playing += line == StatusModel::Line::Playing; });
    engine.applyConfiguration(LoadConfiguration(home));

    QTextStream out(stdout);
    out << "day\titems started\tresident memory\n";
    for (int day = 1; day <= days; ++day) {
        const QDateTime end = clock.time.addDays(1);
        for (; clock.time < end; clock.time = clock.time.addMSecs(500)) {
            engine.tick();
            QCoreApplication::processEvents();
        }
        out << day << '\t' << quiet.playing << '\t' << residentMemory() << Qt::endl;
    }
    return 0;
}
