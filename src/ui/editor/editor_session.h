#pragma once

#include <QString>

namespace quorlin {

enum class EditorMode { Add, Modify };
enum class FocusedList { Times, Media };

// The editor state that outlives one editor window: owned by the main window.
struct EditorSession
{
    EditorMode mode = EditorMode::Add;
    QString recordHeader; // of the task being modified
    int recordOccurrence = 0; // how many records before it begin with the same header
    int pendingTimeRow = 0;
    FocusedList focusedList = FocusedList::Times;
    bool rejectedEdit = false;
};

} // namespace quorlin
