/*
 * Reads and writes the song-request list as tab-separated lines under a version line. Loading is
 * lenient line by line, while saving rebuilds the whole text and replaces the file in one step.
 */
#include "song_list_file.h"

#include "gbk_text.h"

#include <QStringList>

namespace quorlin {
namespace {

const QString kVersion = QStringLiteral("QuorlinSongList 1");

} // namespace

QString songListPath(const QString& programDir)
{
    return programDir + QStringLiteral("/点歌数据.GJBG");
}

QList<SongEntry> loadSongList(const QString& path)
{
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        return {};
    }
    QList<SongEntry> entries;
    const QStringList lines = decodeStored(*bytes).text.split(u'\n');
    // A file not of ours yields nothing rather than garbage entries.
    if (lines.isEmpty() || lines.first().trimmed() != kVersion) {
        return {};
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        // Splitting at LF leaves the CR of each CR LF behind; kept, it would become part of the
        // path.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const qsizetype first = line.indexOf(u'\t');
        const qsizetype second = first < 0 ? -1 : line.indexOf(u'\t', first + 1);
        // Lines without two tabs or with an empty path are skipped. Only the first two tabs
        // separate fields, so a later tab stays in the path.
        if (second < 0 || second + 1 >= line.size()) {
            continue;
        }
        const QString mode = line.mid(first + 1, second - first - 1);
        // Any mode but the looping one, even an unknown word, is read as play once.
        entries.append({line.left(first) == u"1",
                        mode == u"循环播放" ? mode : QStringLiteral("单次播放"),
                        line.mid(second + 1)});
    }
    return entries;
}

WriteResult saveSongList(const QString& path, const QList<SongEntry>& entries)
{
    QString text = kVersion + QStringLiteral("\r\n");
    for (const SongEntry& entry : entries) {
        text += (entry.ticked ? u'1' : u'0') + QStringLiteral("\t") + entry.mode + u'\t' +
                entry.path + QStringLiteral("\r\n");
    }
    return writeFileAtomically(path, encodeStored(text));
}

} // namespace quorlin
