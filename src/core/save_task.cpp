#include "save_task.h"

#include "media_path.h"
#include "spoken_notice.h"
#include "stored_number.h"
#include "time_text.h"
#include "timetable_file.h"
#include "timetable_parser.h"

#include <QFileInfo>

#include <limits>

namespace quorlin {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

SaveProblem error(const QString& message, SaveFocus focus = SaveFocus::None, int row = 0)
{
    return {message, focus, row, false};
}

bool mediaFileExists(const QString& programDir, const QString& path)
{
    // A drive letter such as "D:" counts as absolute as well, and such a path is looked up
    // unchanged.
    const bool absolute = path.startsWith(u'/') || (path.size() > 1 && path[1] == u':');
    if (absolute) {
        return QFileInfo(path).isFile();
    }
    if (path.startsWith(u'\\')) {
        return QFileInfo(resolveStoredPath(programDir, path)).isFile();
    }
    // Other paths are taken relative to the program directory for this check.
    return QFileInfo(programDir + u'/' + path).isFile();
}

QString pathItem(const QString& path, const QString& mode)
{
    return QStringLiteral("<path>") + path + QStringLiteral("<pathend>") + mode +
           QStringLiteral("<mode>");
}

} // namespace

std::variant<QString, SaveProblem> BuildTaskRecord(const EditorState& state, SaveMode mode,
                                                   int recordNumber, const QString& programDir,
                                                   bool emptyNameAccepted)
{
    if (state.media.isEmpty()) {
        return error(QStringLiteral("没有选择要播放的音乐"));
    }
    if (state.times.isEmpty()) {
        return error(QStringLiteral("你最少需要填写一个时间"), SaveFocus::TimeEntry);
    }
    if (state.name.isEmpty() && !emptyNameAccepted) {
        return SaveProblem{QStringLiteral("您没有输入名称，真的不需要输入名称吗？"),
                           SaveFocus::NameBox, 0, true};
    }

    QString record = QStringLiteral("<start %1>").arg(recordNumber) + kCrLf;
    record += QStringLiteral("循环=") +
              (storedInt(state.loopCount) >= 1 ? state.loopCount : QStringLiteral("1")) + kCrLf;
    const long long limit =
        state.limitTicked
            ? std::min<long long>(storedInt(state.limitMinutes) * 60LL + storedInt(state.limitSeconds),
                                  std::numeric_limits<int>::max())
            : 0;
    record += QStringLiteral("时长=%1").arg(limit) + kCrLf;
    record += QStringLiteral("天气=") + (state.weatherTicked ? u'1' : u'0') + kCrLf;
    record += QStringLiteral("星期=");
    for (bool day : state.weekdays) {
        record += day ? QStringLiteral("1;") : QStringLiteral("0;");
    }
    record += kCrLf;

    QString times;
    QStringList seen;
    for (int i = 0; i < state.times.size(); ++i) {
        const QString& time = state.times[i];
        if (time.isEmpty()) {
            continue;
        }
        // The time box writes only well-formed times; a text that is not one would ring at
        // another second than it shows.
        if (!isClockText(time)) {
            return error(QStringLiteral("设置的时间“%1”格式不对，请重新设置").arg(time),
                         SaveFocus::TimeList, i + 1);
        }
        if (seen.contains(time)) {
            return error(QStringLiteral("设置的时间“%1”有重复，请重新设置").arg(time), SaveFocus::TimeList,
                         i + 1);
        }
        seen.append(time);
        times += time + u';';
    }
    record += QStringLiteral("时间=") + times + kCrLf;
    record += QStringLiteral("名称=") + state.name.trimmed() + kCrLf;

    QString primary;
    QString rain;
    for (const MediaEntry& entry : state.media) {
        // A notice typed in is spoken into its file after the save.
        if (!isFolderPath(entry.path) && !mediaFileExists(programDir, entry.path) &&
            !spokenNoticeOf(programDir, resolveStoredPath(programDir, entry.path))) {
            return error(QStringLiteral("你选择的音乐文件，可能不存在，请检查配置！\r\n") +
                         entry.path);
        }
        const QString stored = toStoredPath(programDir, entry.path);
        if (stored.size() <= 1) {
            continue; // the program directory itself
        }
        const bool toRain = state.weatherTicked && entry.other == u"下雨第二条";
        (toRain ? rain : primary) += pathItem(stored, entry.mode);
    }
    record += QStringLiteral("路径=") + primary + kCrLf;
    record += QStringLiteral("路径2=") + rain + kCrLf;
    record += QStringLiteral("<End>");
    if (mode == SaveMode::NewTask) {
        record += kCrLf;
    }
    return record;
}

std::variant<QString, SaveProblem> SaveTask(const EditorState& state, SaveMode mode,
                                            const RecordPlace& place, const QString& programDir,
                                            const TimetableFile& timetable, bool emptyNameAccepted)
{
    // A replacement takes a number from this call as well, so its header can differ from
    // place.header.
    const int number = NextRecordNumber(timetable.readText().text);
    auto built = BuildTaskRecord(state, mode, number, programDir, emptyNameAccepted);
    if (auto* problem = std::get_if<SaveProblem>(&built)) {
        return *problem;
    }
    const QString& record = std::get<QString>(built);
    const WriteResult written = mode == SaveMode::NewTask
                                    ? timetable.AppendTaskRecord(record)
                                    : timetable.ReplaceTaskRecord(place.header, place.occurrence, record);
    if (!written.ok()) {
        return error(written.error);
    }
    // The first line with its line break, "<start 12>" plus CR LF for record 12. A caller that
    // refers to the record later needs this header rather than the one it passed in.
    return record.first(record.indexOf(kCrLf) + kCrLf.size());
}

} // namespace quorlin
