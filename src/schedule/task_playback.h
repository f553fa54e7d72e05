#pragma once

#include "edges.h"
#include "play_request.h"

#include <QStringList>

#include <optional>
#include <vector>

class QRandomGenerator;

namespace quorlin {

class SoundRouter;
class StatusModel;
struct SchedulerState;
struct TaskTable;

// How long the tasks playing may still play: a count for each request of a task with a limit.
struct PlaybackSession
{
    struct Limit
    {
        RequestId request = 0;
        int ticks = 0;
        int totalTicks = 0; // the task's limit in seconds × 2
    };
    std::vector<Limit> limits;
};

// Turns one task into a play request and tells the player's state to the status.
class TaskPlayback
{
public:
    struct Edges
    {
        SoundRouter& sound;
        StatusModel& status;
        EngineEvents& events;
    };

    TaskPlayback(QString programDir, const TaskTable& table, const SchedulerState& state,
                 PlaybackSession& session, Edges edges, QRandomGenerator& random);

    // Asks for task taskIndex (from 1) to be played from its primary or its rain list, for
    // `source`, in its own zones unless others are given; due is a bell's second. Returns the
    // request, 0 when nothing plays.
    RequestId play(int taskIndex, bool useRainList, SoundSource source, const QDateTime& due,
                   const std::optional<QStringList>& zones = {});
    // Gets the playlists of the tasks ringing at the next bell (one per zone) ready in their
    // zones' players ahead of their firing; a play of the same task and list then plays exactly
    // that playlist. Arming again replaces them.
    struct Armed
    {
        int task = 0;
        bool rain = false;
    };
    // `dueAtMs`: their second, in milliseconds since the epoch.
    void arm(const std::vector<Armed>& tasks, qint64 dueAtMs);
    void disarm();
    // A player of the request paused or plays an item: the status line says so.
    void OnPlayStateChange(RequestId request, int newState);
    // Whatever played ended (played through, stopped, failed).
    void onRequestEnded();

    // The files a path list plays, ordered items first, then the shuffled ones.
    QStringList buildQueue(const QString& pathList);

private:
    QString shownName(RequestId request) const;
    // What a task plays: its queue, and the items and passes the player gets.
    struct Playlist
    {
        int task = 0;
        bool rain = false;
        QStringList queue;
        QStringList items;
        int passes = 0;
    };
    Playlist playlistOf(int taskIndex, bool useRainList);

    QString m_programDir;
    const TaskTable& m_table;
    const SchedulerState& m_state;
    PlaybackSession& m_session;
    Edges m_edges;
    QRandomGenerator& m_random;
    std::vector<Playlist> m_armed;
};

} // namespace quorlin
