// Figures for the stored-data layer: timetable parsing and settings writes.
#include "core/gbk_text.h"
#include "core/settings_file.h"
#include "core/task.h"
#include "core/timetable_parser.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Records are numbered from 1 with five times each, and the text is encoded as on disk, so the
// benchmark has real decoding to do.
QByteArray timetableBytes(int records)
{
    QString text;
    for (int n = 1; n <= records; ++n) {
        text += QStringLiteral(
                    "<start %1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
                    "时间=08:00:00;08:55:00;10:20:00;11:15:00;14:00:00;\r\n名称=上课铃声%1\r\n"
                    "路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n")
                    .arg(n);
    }
    return quorlin::encodeStored(text);
}

// Decoding the file bytes and building the task table, as a timetable load does.
void ParseTimetableFile(benchmark::State& state)
{
    // Built once outside the loop, so the figure leaves out the cost of making the input.
    const QByteArray bytes = timetableBytes(int(state.range(0)));
    for (auto _ : state) {
        quorlin::TaskTable table{quorlin::ParseTimetable(quorlin::decodeStored(bytes).text)};
        benchmark::DoNotOptimize(table);
    }
    // The rate is records times iterations per second, and kInvert turns it into seconds per
    // record: 1000 records in a 5 ms iteration give 5 µs.
    state.counters["per_record"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(ParseTimetableFile)->Arg(1000)->Unit(benchmark::kMillisecond);

// Successive key writes, each an atomic rewrite of the whole file.
void SettingsWrites(benchmark::State& state)
{
    QTemporaryDir dir;
    const quorlin::SettingsFile settings(dir.path());
    // The twenty keys exist before timing starts, so each timed write replaces a value and the
    // file keeps its number of entries.
    for (int i = 0; i < 20; ++i) {
        settings.write(QStringLiteral("键%1").arg(i), QStringLiteral("值"));
    }
    int i = 0;
    for (auto _ : state) {
        settings.write(QStringLiteral("键%1").arg(i % 20), QString::number(i));
        ++i;
    }
    // i stands one past the last write: after 1000 iterations it is 1000, so key 19 must hold 999.
    if (settings.read(QStringLiteral("键%1").arg((i - 1) % 20)) != QString::number(i - 1)) {
        state.SkipWithError("the settings file lost a write");
    }
}
BENCHMARK(SettingsWrites)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
