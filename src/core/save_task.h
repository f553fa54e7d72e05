#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <variant>

namespace quorlin {

class TimetableFile;

// One row of the editor's media list.
struct MediaEntry
{
    QString path;  // full path; a folder ends with a separator
    QString mode;  // "顺序" or "随机"
    QString other; // "", "无" or "下雨第二条"
};

// What the task editor holds when "保存" is pressed.
struct EditorState
{
    QStringList times; // the time list's entries, in list order
    QList<MediaEntry> media;
    QString name;      // the name box as typed
    QString loopCount; // the loop-count box as typed
    bool limitTicked = false;
    QString limitMinutes;
    QString limitSeconds;
    bool weatherTicked = false;
    std::array<bool, 7> weekdays{}; // Sunday … Saturday
};

enum class SaveMode { NewTask, ModifiedTask };

enum class SaveFocus { None, TimeEntry, NameBox, TimeList };

// Why a save stopped: the message for the user and where the editor puts the focus.
struct SaveProblem
{
    QString message;
    SaveFocus focus = SaveFocus::None;
    int timeRow = 0;       // with TimeList: the row (from 1) of the repeated time
    bool question = false; // a Yes/No question: on Yes, save again with the empty name accepted
};

// The record text for the editor state, or the problem that stops the save. Files are looked
// up to check that they exist; nothing is written.
std::variant<QString, SaveProblem> BuildTaskRecord(const EditorState& state, SaveMode mode,
                                                   int recordNumber, const QString& programDir,
                                                   bool emptyNameAccepted);

// The record a modified task replaces: the occurrence-th (from 0) that begins with header.
struct RecordPlace
{
    QString header;
    int occurrence = 0;
};

// Checks the state and writes it into the timetable: appended as a new task, or in place of its
// record when a task is modified (always: whether an edit changed it is not worth guessing).
// The header of the record written, or the problem.
std::variant<QString, SaveProblem> SaveTask(const EditorState& state, SaveMode mode,
                                    const RecordPlace& place, const QString& programDir,
                                    const TimetableFile& timetable, bool emptyNameAccepted);

} // namespace quorlin
