// The song-request desk's list file of any content; what is read of it is saved and read again
// unchanged.
#include "core/song_list_file.h"
#include "fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir home;
    const QString path = songListPath(home.path());
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            std::abort(); // the temporary folder itself failed
        }
    }
    const QList<SongEntry> entries = loadSongList(path);
    QUORLIN_REQUIRE(saveSongList(path, entries).ok());
    QUORLIN_REQUIRE(loadSongList(path) == entries);
    return 0;
}
