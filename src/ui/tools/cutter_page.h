#pragma once

#include <QByteArray>
#include <QObject>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace quorlin {

class MediaPicker;
class PercentPlayer;
class UserDialogs;

// The bytes between two percentages of a file, as the cutter copies them (no decoding).
QByteArray cutBytes(const QString& path, int startPercent, int endPercent);

// The "MP3剪辑" page: play a file from a percentage, mark a span (which then loops) and save it.
class CutterPage : public QObject
{
    Q_OBJECT

public:
    // Marks outlive the window, as the program's own.
    struct Marks
    {
        int start = 0;
        int end = 0;
        int current = 0;
        bool endSet = false;
        QString source;
    };

    CutterPage(QWidget* page, PercentPlayer& player, MediaPicker& picker, UserDialogs& dialogs,
               Marks& marks);

    void openFile();
    void markStart();
    void markEnd();
    void stop();
    void cutAndSave();
    void onProgress(int percent);

private:
    void resetStart();

    PercentPlayer& m_player;
    MediaPicker& m_picker;
    UserDialogs& m_dialogs;
    Marks& m_marks;
    QLineEdit* m_file = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_startLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QLabel* m_selection = nullptr;
    QPushButton* m_endButton = nullptr;
    QPushButton* m_cutButton = nullptr;
};

} // namespace quorlin
