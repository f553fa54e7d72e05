/*
 * Stands in for the scheduler's surroundings: a clock that the test moves by hand, and one object
 * that takes the calls to the player, power, beeper, weather and tasks. Those calls and the
 * signals of watched status models become lines of a single log, so a test can check order across
 * all of them. Timetables are built as text from RecordFields and read by the real parser, so
 * tests run on tables made the way the parser makes them.
 */
#pragma once

#include "core/clock_text.h"
#include "core/task.h"
#include "core/timetable_parser.h"
#include "schedule/clock.h"
#include "schedule/edges.h"
#include "schedule/media_player.h"
#include "schedule/panel_texts.h"
#include "schedule/sound_router.h"
#include "schedule/status_model.h"

#include <QStringList>

#include <ostream>

// Test failures print texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace quorlin::test {

// Stands still until a test assigns time, which is an invalid QDateTime before that.
class FakeClock : public Clock
{
public:
    QDateTime time;
    QDateTime now() const override { return time; }
};

// Records every edge call as a short text, in order.
class RecordingEdges : public EngineEvents,
                       public MediaPlayer,
                       public Power,
                       public Beeper,
                       public WeatherStarter,
                       public TaskStarter
{
public:
    QStringList log;
    bool playing = false;
    int row = -1;
    QString mediaName;
    QStringList playlist; // the items as they will play, passes expanded
    bool untilStopped = false;
    const Clock* clock = nullptr; // when set, firings are logged with their time

    void say(const QString& line)
    {
        // Milliseconds are dropped: a call at 08:00:03.200 is logged under 08:00:03.
        log.append(clock
                       ? FormatClock(clock->now().time().msecsSinceStartOfDay() / 1000) + ' ' + line
                       : line);
    }

    // A status and a router of its own, for the scheduler and the playback tested without an
    // engine.
    StatusModel status;
    SoundRouter sound{*this, *this};
    RecordingEdges() { watch(status); }

    // Every change of a status model is logged.
    void watch(const StatusModel& model)
    {
        // These connections have no context object and hold this, so a model from outside must not
        // emit once the recorder is gone.
        QObject::connect(&model, &StatusModel::runningChanged,
                         [this](bool running) { say(QStringLiteral("runstate %1").arg(running)); });
        QObject::connect(&model, &StatusModel::countdownChanged, [this](int seconds) {
            // Zero is still a countdown, logged as 00:00:00; only a negative value means none.
            say(seconds < 0 ? QStringLiteral("countdown none") : "countdown " + FormatClock(seconds));
        });
        QObject::connect(&model, &StatusModel::nextBellChanged, [this](int time, const QString& content) {
            // Here zero means no next bell, so midnight cannot be told as one.
            say(time == 0 ? QStringLiteral("next none") : "next " + FormatClock(time) + ' ' + content);
        });
        QObject::connect(&model, &StatusModel::lineChanged, [this, &model](StatusModel::Line line) {
            using Line = StatusModel::Line;
            switch (line) {
            case Line::None: say("clearline"); break;
            case Line::DayDone: say("alldone"); break;
            case Line::DayOff: say(model.lineDetail().isEmpty() ? QStringLiteral("holiday")
                                                                : "holiday " + model.lineDetail());
                break;
            case Line::WeatherSkip: say("weatherskip"); break;
            default: say("playstate " + model.lineText()); break;
            }
        });
    }

    void onTaskSelected(int task) override
    {
        row = task;
        say(QStringLiteral("select %1").arg(task));
    }
    // Adds no line; the "fire" lines come from PlayTask alone.
    void onTaskFired(int, int) override {}
    void onTaskFilesMissing(int task) override { say(QStringLiteral("grey %1").arg(task)); }
    void onNotice(const QString& text) override { say("balloon " + text); }
    void onRunImage(int image) override { say(QStringLiteral("image %1").arg(image)); }
    void onTemporaryPlayEnded() override { say("temporary play ended"); }
    void onBellsMissed(const QList<MissedBell>& bells) override
    {
        QStringList texts;
        for (const MissedBell& bell : bells) {
            // The text depends on today's date: a bell of an earlier day reads "12-15 23:59:58 晚",
            // one of today has no date. Without a clock each bell is told as if on its own day.
            texts.append(missedBellText(bell, clock ? clock->now().date() : bell.date));
        }
        say("missed " + texts.join(", "));
    }
    void onSkipped(int task, int, const SkipReason& reason) override
    {
        say(QStringLiteral("skipped %1 %2").arg(task).arg(reason.text()));
    }
    void onPlayLimitReached(RequestId request) override
    {
        say(QStringLiteral("limit reached %1").arg(request));
    }
    void onDayBegan(const QDate& date) override { say("day " + date.toString(Qt::ISODate)); }

    void stopNow() override { say("stop"); }
    // Logs nothing itself; the list shows in the "play" line of startPlaylist. Items a and b with
    // two passes become a,b,a,b, and a count below one still gives one pass.
    void setPlaylist(const QStringList& items, int passes) override
    {
        playlist.clear();
        untilStopped = passes == kUntilStopped;
        for (int i = 0; i < std::max(passes, 1); ++i) {
            playlist += items;
        }
    }
    void startPlaylist() override { say("play " + playlist.join(',')); }
    // An empty list is the call to drop what was prepared. The last argument is left out of the
    // log.
    void prepare(const QStringList& items, int passes, qint64) override
    {
        say(items.isEmpty() ? QStringLiteral("drop prepared")
                            : QStringLiteral("prepare %1 x%2").arg(items.join(',')).arg(passes));
    }
    QString currentMediaName() const override { return mediaName; }
    bool isPlaying() const override { return playing; }
    // Lets a test report as the player would. It leaves playing alone, so a test that needs
    // isPlaying to agree sets that too.
    void playState(int state) { reportPlayState(state); }
    void failPlaying(const QString& item, const QString& reason) { reportError(item, reason); }
    void progress(PlaybackProgress what) { reportProgress(what); }
    QString lost;
    QString lostOutput() const override { return lost; }
    void loseOutput(const QString& output)
    {
        // Set before the report, so a listener that asks lostOutput during it already gets this
        // output.
        lost = output;
        reportOutputLost(output);
    }

    void shutdownNow() override { say("shutdown"); }
    void beep() override { say("beep"); }
    void StartWeatherRefresh() override { say("weather"); }
    void PlayTask(int taskIndex, bool useRainList) override
    {
        // "rain" tells which list was asked for, even if the task's rain list is empty.
        say(QStringLiteral("fire %1 %2").arg(taskIndex).arg(useRainList ? "rain" : "primary"));
    }
};

// The defaults make a bell at 08:00:00 from Monday to Friday, as weekdays starts with Sunday.
// Designated initializers must follow the order of these fields, so moving one breaks tests that
// name several.
struct RecordFields
{
    QString name = QStringLiteral("任务");
    QString times = QStringLiteral("08:00:00;");
    QString weekdays = QStringLiteral("0;1;1;1;1;1;0;");
    QString paths = QStringLiteral("<path>\\a.mp3<pathend>顺序<mode>");
    QString rain;
    int loops = 1;
    int limit = 0;
    int weather = 0;
    QStringList zones; // kept beside the record, not in it
};

inline QString recordText(int n, const RecordFields& r)
{
    // The five texts go in with one arg call, so a percent sign and digit inside a name or path is
    // not taken for a later placeholder.
    return QStringLiteral("<start %1>\r\n循环=%2\r\n时长=%3\r\n天气=%4\r\n星期=%5\r\n时间=%6\r\n"
                          "名称=%7\r\n路径=%8\r\n路径2=%9\r\n<End>\r\n")
        .arg(n)
        .arg(r.loops)
        .arg(r.limit)
        .arg(r.weather)
        .arg(r.weekdays, r.times, r.name, r.paths, r.rain);
}

inline TaskTable tableOf(const QList<RecordFields>& records)
{
    QString text;
    for (int i = 0; i < records.size(); ++i) {
        // Records are numbered from 1, the list from 0.
        text += recordText(i + 1, records[i]);
    }
    TaskTable table{ParseTimetable(text)};
    for (int i = 0; i < records.size(); ++i) {
        // Zones are matched by position, so each text must parse to exactly one record, in the
        // same order.
        table.records[std::size_t(i)].task.zones = records[i].zones;
    }
    return table;
}

} // namespace quorlin::test
