#pragma once

#include "core/song_list_file.h"

#include <QObject>

#include <functional>

class QMenu;
class QTableWidget;
class QWidget;

namespace quorlin {

class MediaPicker;
class SoundRouter;
class UserDialogs;

// The song-request desk 点歌台: a hand-kept list of files to play at any moment. Its list is
// saved after every change, so a crash or a power cut loses nothing.
class SongDesk : public QObject
{
    Q_OBJECT

public:
    struct Edges
    {
        QString programDir;
        SoundRouter& sound;
        MediaPicker& picker;
        UserDialogs& dialogs;
        // A balloon at a point of the main window's client area.
        std::function<void(const QString&, const QPoint&)> balloon;
    };

    SongDesk(QWidget* page, Edges edges);

    // The grid grows and shrinks with the main window: H − 200 pixels tall.
    void layout(int windowHeight);
    // Loads the list file (the start-up load).
    void load();
    // Writes the list file once it has been loaded; a failure is shown.
    void save();
    QList<SongEntry> entries() const;

    void add();
    void remove();
    void clear();
    void refresh();
    void tickAll(bool ticked);
    void setMode(const QString& mode);
    void playSelectedAndTicked();
    void stop();
    // A click on the play cell of `row` (from 1).
    void playRow(int row);

signals:
    // Files started from the desk, in playing order.
    void playedByHand(const QStringList& items);

private:
    void reset();
    void appendEntry(const SongEntry& entry);
    QString absolute(const QString& stored) const;
    int entryCount() const;
    void changed();

    Edges m_edges;
    QTableWidget* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_unsaved = false; // changed since the last load or save
};

} // namespace quorlin
