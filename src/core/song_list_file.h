#pragma once

#include "atomic_file.h"

#include <QList>
#include <QString>

namespace quorlin {

// One entry of the song-request desk.
struct SongEntry
{
    bool ticked = false;
    QString mode; // "单次播放" or "循环播放"
    QString path; // stored form: program-relative paths begin with "\"
    bool operator==(const SongEntry&) const = default;
};

// The desk's list file "点歌数据.GJBG": GB18030 text with CR LF, a version line, then one entry a
// line as "tick<TAB>mode<TAB>path".
QString songListPath(const QString& programDir);
// What can be read of the file; a missing, damaged or foreign file gives what it holds of entries.
QList<SongEntry> loadSongList(const QString& path);
WriteResult saveSongList(const QString& path, const QList<SongEntry>& entries);

} // namespace quorlin
