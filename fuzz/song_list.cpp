// The song-request desk's list file of any content; what is read of it is saved and read again
// unchanged.
#include "core/song_list_file.h"
#include "fuzz_support.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = songListPath(fuzz::programDir());
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    const QList<SongEntry> entries = loadSongList(path);
    QUORLIN_REQUIRE(saveSongList(path, entries).ok());
    QUORLIN_REQUIRE(loadSongList(path) == entries);
    return 0;
}
