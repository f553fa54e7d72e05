#pragma once

#include "speech_text.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace quorlin {

class Converter;
class PercentPlayer;
class SpeechEngine;
class UserDialogs;

// The "文字到声音" page: text to a spoken WAV (and MP3) file in the program directory's
// "文本转音乐" folder.
class SpeechPage : public QObject
{
    Q_OBJECT

public:
    struct Edges
    {
        QString programDir;
        QString appId;
        QString server;
        SpeechEngine& engine;
        PercentPlayer& player; // the page's own, so the cutter never hears of it
        Converter& converter;
        UserDialogs& dialogs;
        QCheckBox* autoMp3; // "自动转MP3 编码" of the convert page
    };

    SpeechPage(QWidget* page, Edges edges);
    ~SpeechPage() override;

    QString outputFolder() const;
    void restoreDefaults();
    SpeechChoice choice() const;
    void synthesise();

signals:
    void status(const QString& message);

private:
    void fillVoices();
    void fillLevels();
    void saveAndConvert(const QByteArray& wav);

    Edges m_edges;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_remaining = nullptr;
    QPushButton* m_start = nullptr;
    QCheckBox* m_play = nullptr;
    QCheckBox* m_save = nullptr;
    QComboBox* m_engineType = nullptr;
    QComboBox* m_voice = nullptr;
    QComboBox* m_speed = nullptr;
    QComboBox* m_volume = nullptr;
    QComboBox* m_textType = nullptr;
    QComboBox* m_encoding = nullptr;
    QComboBox* m_background = nullptr;
    QComboBox* m_codec = nullptr;
    QComboBox* m_level = nullptr;
    QComboBox* m_format = nullptr;
    QString m_session;
    QString m_lastWav;
};

} // namespace quorlin
