#include "task_playback.h"

#include "core/media_path.h"
#include "core/spoken_notice.h"
#include "core/task.h"
#include "core/timetable_parser.h"
#include "media_player.h"
#include "sound_router.h"
#include "panel_texts.h"
#include "scheduler_state.h"
#include "status_model.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace quorlin {
namespace {

// The MP3 files of a folder, whatever the letter case of their extension, in name order.
QStringList folderFiles(const QString& folder)
{
    const QDir dir(folder);
    QStringList files;
    const auto names = dir.entryList({QStringLiteral("*.mp3")},
                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        files.append(dir.filePath(name));
    }
    return files;
}

} // namespace

TaskPlayback::TaskPlayback(QString programDir, const TaskTable& table, const SchedulerState& state,
                           PlaybackSession& session, Edges edges, QRandomGenerator& random)
    : m_programDir(std::move(programDir)), m_table(table), m_state(state), m_session(session),
      m_edges(edges), m_random(random)
{
}

QStringList TaskPlayback::buildQueue(const QString& pathList)
{
    QStringList queue;
    QStringList pool;
    for (const PathItem& item : ParsePathList(pathList)) {
        const QString path = resolveStoredPath(m_programDir, item.path);
        QStringList& target = item.mode == u"顺序" ? queue : pool;
        if (isFolderPath(path)) {
            target.append(folderFiles(path));
        } else {
            target.append(path);
        }
    }
    std::shuffle(pool.begin(), pool.end(), m_random);
    return queue + pool;
}

TaskPlayback::Playlist TaskPlayback::playlistOf(int taskIndex, bool useRainList)
{
    const Task& task = m_table.task(taskIndex);
    Playlist list{taskIndex, useRainList, buildQueue(useRainList ? task.rainPaths : task.paths),
                  {}, 0};
    for (const QString& entry : std::as_const(list.queue)) {
        if (!entry.trimmed().isEmpty()) {
            list.items.append(entry);
        }
    }
    // A limited task repeats its whole queue until the tick stops it.
    const bool limited = task.playLimitSeconds > 0;
    list.passes = limited ? MediaPlayer::kUntilStopped : task.loopCount;
    if (list.passes <= 0 && !limited) {
        list.items.clear();
    }
    return list;
}

void TaskPlayback::arm(const std::vector<Armed>& tasks, qint64 dueAtMs)
{
    disarm();
    for (const Armed& task : tasks) {
        m_armed.push_back(playlistOf(task.task, task.rain));
        m_edges.sound.prepare(m_armed.back().items, m_armed.back().passes,
                              m_table.task(task.task).zones, dueAtMs);
    }
}

void TaskPlayback::disarm()
{
    if (!m_armed.empty()) {
        m_armed.clear();
        m_edges.sound.dropPrepared();
    }
}

RequestId TaskPlayback::play(int taskIndex, bool useRainList, SoundSource source,
                             const QDateTime& due, const std::optional<QStringList>& zones)
{
    // The armed playlist is the one to play, shuffled items and all: it is what the player holds.
    const auto armed = std::find_if(m_armed.begin(), m_armed.end(), [&](const Playlist& list) {
        return list.task == taskIndex && list.rain == useRainList;
    });
    Playlist list;
    if (armed == m_armed.end()) {
        list = playlistOf(taskIndex, useRainList);
    } else {
        list = std::move(*armed);
        m_armed.erase(armed);
    }
    const Task& task = m_table.task(taskIndex);
    QString missing;
    for (const QString& entry : std::as_const(list.queue)) {
        if (!QFileInfo(entry).isFile()) {
            const std::optional<SpokenNotice> spoken = spokenNoticeOf(m_programDir, entry);
            missing += (spoken ? spokenCaption(spoken->text) + QStringLiteral("（还没有合成）")
                               : entry) +
                       QStringLiteral("\r\n");
        }
    }
    if (!missing.isEmpty()) {
        m_edges.events.onNotice(QStringLiteral("您要播放的文件：\r\n") + missing +
                                QStringLiteral("\r\n不存在，请检查设置"));
        m_edges.events.onTaskFilesMissing(taskIndex);
    }
    // Nothing to play (a weather skip without a rain list) still stops what played.
    const RequestId request =
        m_edges.sound.play({source, list.items, list.passes, due, zones.value_or(task.zones)});
    if (request != 0 && task.playLimitSeconds > 0) {
        m_session.limits.push_back({request, 0, task.playLimitSeconds * 2});
    }
    return request;
}

// Told when a request ends, not at each item's end: a looped bell between its passes plays on.
void TaskPlayback::onRequestEnded()
{
    // While the next task is still being found (after a reload, say) the day is not done.
    m_edges.status.setLine(m_state.nextTaskTime > 0 || m_state.refreshPending
                               ? StatusModel::Line::PlayEnded
                               : StatusModel::Line::DayDone);
}

// What the panel says plays: the voice of a live announcement, a notice's text, else the file.
QString TaskPlayback::shownName(RequestId request) const
{
    if (m_edges.sound.sourceOf(request) == SoundSource::Live) {
        return QStringLiteral("实时广播");
    }
    const QString name = m_edges.sound.mediaName(request);
    const std::optional<SpokenNotice> spoken =
        spokenNoticeOf(m_programDir, QDir(spokenFolder(m_programDir)).filePath(name));
    return spoken ? spokenCaption(spoken->text) : name;
}

void TaskPlayback::OnPlayStateChange(RequestId request, int newState)
{
    StatusModel& status = m_edges.status;
    switch (newState) {
    case kPaused:
        status.setLine(StatusModel::Line::Paused);
        break;
    case kPlaying:
        status.setLine(StatusModel::Line::Playing, shownName(request));
        break;
    default:
        break;
    }
}

} // namespace quorlin
