#pragma once

#include "edges.h"

#include <QStringList>

class QRandomGenerator;

namespace quorlin {

class MediaPlayer;
class StatusModel;
struct SchedulerState;
struct TaskTable;

// What is playing for the current task and how long it may still play.
struct PlaybackSession
{
    int task = 0;      // the current task (from 1); 0 before any
    QStringList queue; // media files of the current task
    bool limitActive = false;
    int limitTicks = 0;
    int limitTotalTicks = 0; // the task's limit in seconds × 2
};

// Turns one task into sound and tells the player's state to the status.
class TaskPlayback : public TaskStarter
{
public:
    struct Edges
    {
        MediaPlayer& player;
        StatusModel& status;
        EngineEvents& events;
    };

    TaskPlayback(QString programDir, const TaskTable& table, const SchedulerState& state,
                 PlaybackSession& session, Edges edges, QRandomGenerator& random);

    // Plays task taskIndex (from 1) from its primary or its rain list.
    void PlayTask(int taskIndex, bool useRainList) override;
    // Gets the task's playlist ready in the player ahead of its firing; a PlayTask of the same
    // task and list then plays exactly that playlist. Arming another task replaces it.
    void arm(int taskIndex, bool useRainList);
    void disarm();
    void OnPlayStateChange(int newState);

    // The files a path list plays, ordered items first, then the shuffled ones.
    QStringList buildQueue(const QString& pathList);

private:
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
    Playlist m_armed; // task 0 = none
};

} // namespace quorlin
