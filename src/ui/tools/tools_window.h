#pragma once

#include "cutter_page.h"

#include <QFrame>

#include <memory>

class QStatusBar;

namespace quorlin {

class ConvertPage;
class Converter;
class MediaPicker;
class PercentPlayer;
class SpeechEngine;
class SoundRouter;
class SpeechPage;
class UserDialogs;

// "Quorlin工具集 V1.0": speech synthesis, the MP3 cutter and conversion to MP3, inside the main
// window.
class ToolsWindow : public QFrame
{
    Q_OBJECT

public:
    struct Context
    {
        QString programDir;
        QString speechAppId;
        QString speechServer;
        QString audioDevice;
        QString mpvOptions;
        SpeechEngine& engine;
        MediaPicker& picker;
        UserDialogs& dialogs;
        CutterPage::Marks& marks;
        SoundRouter& sound; // the auditions play as its requests: a bell cuts them
    };

    ToolsWindow(QWidget* parent, const Context& context);
    ~ToolsWindow() override;

    SpeechPage& speech() { return *m_speech; }
    CutterPage& cutter() { return *m_cutter; }
    ConvertPage& convert() { return *m_convert; }
    Converter& converter() { return *m_converter; }
    QString statusText() const;

private:
    // Each page plays through its own player: the cutter's span loop follows only its file.
    std::unique_ptr<PercentPlayer> m_cutterPlayer;
    std::unique_ptr<PercentPlayer> m_speechPlayer;
    Converter* m_converter;
    QStatusBar* m_status;
    SpeechPage* m_speech = nullptr;
    CutterPage* m_cutter = nullptr;
    ConvertPage* m_convert = nullptr;
};

} // namespace quorlin
