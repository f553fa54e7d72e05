// Figures for the libmpv player: handing a 2,000-item playlist to mpv and starting it.
#include "platform/mpv_player.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

void MpvPlayTwoThousandItems(benchmark::State& state)
{
    quorlin::MpvPlayer player({}, "ao=null");
    if (!player.open()) {
        state.SkipWithError(player.error().toUtf8().constData());
        return;
    }
    QStringList items;
    for (int i = 0; i < 2000; ++i) {
        // The paths point at no real media: the figure is about handing over a long list, not
        // about decoding.
        items.append(QStringLiteral("/nonexistent/音乐/%1.mp3").arg(i));
    }
    for (auto _ : state) {
        // Stopping first gives each pass the same start; without it, later passes would hand their
        // list to a player still busy with the previous one.
        player.stop();
        player.setPlaylist(items, quorlin::MediaPlayer::kUntilStopped);
        player.play();
    }
    player.stop();
}
BENCHMARK(MpvPlayTwoThousandItems)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
