// Figures for the ring history: the engine's tick with and without the history attached, and
// how fast the writer stores a burst of events.
#include "big_table.h"
#include "core/configuration.h"
#include "schedule/clock.h"
#include "schedule/engine.h"
#include "schedule/quiet_edges.h"
#include "services/history/history_recorder.h"
#include "services/history/history_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quorlin;

class SteppingClock : public Clock
{
public:
    QDateTime time{QDate(2026, 12, 14), QTime(7, 0)};
    QDateTime now() const override { return time; }
};

// The engine's tick over 500 tasks × 36 times through a school day's busiest hours, every
// firing played on a silent player. history=1 attaches the recorder and the store.
void EngineTickWithHistory(benchmark::State& state)
{
    QTemporaryDir home;
    SteppingClock clock;
    QuietEdges quiet;
    const bool weather = true;
    Engine engine(home.path(), {clock, quiet.sound, quiet, quiet}, weather);
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<HistoryRecorder> recorder;
    if (state.range(0) == 1) {
        store = std::make_unique<HistoryStore>(home.path());
        recorder = std::make_unique<HistoryRecorder>(engine, *store, clock);
    }
    LoadedTimetable loaded;
    loaded.fileExists = true;
    loaded.table = bigTable();
    engine.applyTimetable(std::move(loaded));
    for (auto _ : state) {
        clock.time = clock.time.addMSecs(500);
        engine.tick();
    }
}
BENCHMARK(EngineTickWithHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 100,000 events handed over at once, timed until the writer has stored them all.
void HistoryWrite100k(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        HistoryStore store(home.path());
        const QDateTime start(QDate(2026, 12, 14), QTime(7, 0));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 100000; ++i) {
            store.record({start.addMSecs(i * 250), HistoryKind::Rang, i % 500 + 1,
                          QStringLiteral("任务"), QStringLiteral("/home/铃声/上课.mp3"),
                          QStringLiteral("春季作息表"), i % 40, QString(),
                          QStringLiteral("9f3c2a7b1e0d4c58"), QString()});
        }
        store.flush();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(HistoryWrite100k)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_LOGGING_RULES", "quorlin.*.info=false"); // a line per bell would be measured too
    QCoreApplication app(argc, argv); // the store's writer thread runs an event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
