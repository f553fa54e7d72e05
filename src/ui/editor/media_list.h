#pragma once

#include "core/save_task.h"

#include <QObject>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QPushButton;

namespace quorlin {

class EditorList;
class MediaPicker;
struct EditorSession;

// One copy of the media list (the full page's or the wizard's): files and folders with their play
// mode and, on the full page, the rain mark in column 4.
class MediaList : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QPushButton* add;
        QAbstractButton* fileRadio;
        QAbstractButton* spokenRadio; // null where notices are not offered (the wizard)
        QCheckBox* locate;
        EditorList* list;
    };
    struct Context
    {
        bool fullPage;
        QString programDir;
        MediaPicker& picker;
        EditorSession& session;
        // A refused cell edit is explained in a balloon.
        std::function<void(const QString&)> balloon;
    };

    MediaList(Controls controls, Context context, QObject* parent);

    // ResetEditorGrid 1 or 3.
    void reset();
    void AddMediaEntries();
    void SetMediaMode(const QString& mode);
    void setRainColumnShown(bool shown);
    void appendEntry(const QString& name, const QString& path, const QString& mode,
                     const QString& other = {});
    QList<MediaEntry> entries() const;
    EditorList* list() const { return m_controls.list; }

    void MoveListRowUp();
    void MoveListRowDown();
    void DeleteListRow();

    // Checks a drop-down cell's new text before it is written; false refuses it.
    bool CheckMediaCellEdit(int row, int column, const QString& text);
    void FinishMediaCellEdit();

private:
    void addSpokenNotice();
    int lastColumn() const { return m_context.fullPage ? 4 : 3; }

    Controls m_controls;
    Context m_context;
    bool m_rainShown = false;
};

} // namespace quorlin
