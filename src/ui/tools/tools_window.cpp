/*
 * Assembles the tools window: three tabs, a status bar, one converter and a player each for the
 * cutter and the speech page. Both players ask the sound router before they start and report when
 * they end, so bells take precedence over auditions. The speech page sends its messages to the
 * status bar and shares the converter with the convert page. The speech engine is initialised
 * here, while SpeechPage shuts it down.
 */
#include "tools_window.h"

#include "convert_page.h"
#include "converter.h"
#include "platform/percent_player.h"
#include "platform/speech_engine.h"
#include "schedule/sound_router.h"
#include "speech_page.h"
#include "ui/common/child_window.h"
#include "ui/common/widget_placing.h"

#include <QStatusBar>
#include <QTabWidget>

namespace quorlin {
namespace {

// An audition through the school's speakers is a request like any other: a bell stops it, and
// it does not start over a bell.
void playThrough(SoundRouter& sound, PercentPlayer& player, QStatusBar* status)
{
    // Both callbacks outlive this function and need the same id, so it lives in shared storage:
    // the gate writes it and the end callback hands it back to the router.
    auto request = std::make_shared<RequestId>(0);
    player.setGate(
        [&sound, &player, request] {
            *request = sound.playBeside(SoundSource::Preview, [&player] { player.stop(); });
            // An id of 0 means the router refused, and the gate stays shut.
            return *request != 0;
        },
        [&sound, request] { sound.besideEnded(*request); });
    QObject::connect(&player, &PercentPlayer::refused, status, [status] {
        status->showMessage(QStringLiteral(" 正在打铃，铃声结束后再试听"));
    });
}

} // namespace

ToolsWindow::ToolsWindow(QWidget* parent, const Context& context)
    : QFrame(parent),
      m_cutterPlayer(std::make_unique<PercentPlayer>(context.audioDevice, context.mpvOptions)),
      m_speechPlayer(std::make_unique<PercentPlayer>(context.audioDevice, context.mpvOptions)),
      m_converter(new Converter(context.programDir, this)), m_status(new QStatusBar(this))
{
    setObjectName(QStringLiteral("ToolsWindow"));
    const int captionHeight =
        decorateChildWindow(this, QStringLiteral("Quorlin工具集 V1.0"), {50, 50, 947, 444});
    auto* pages = place<QTabWidget>(this, "选择夹_工具", {0, captionHeight, 947, 444 - 24});
    auto* speech = new QWidget;
    auto* cutter = new QWidget;
    auto* convert = new QWidget;
    pages->addTab(speech, QStringLiteral("文字到声音"));
    pages->addTab(cutter, QStringLiteral("MP3剪辑"));
    pages->addTab(convert, QStringLiteral("万能转MP3"));
    m_status->setObjectName(QStringLiteral("状态条"));
    m_status->setGeometry(0, captionHeight + 444 - 24, 947, 24);
    m_status->setSizeGripEnabled(false);

    // Created before the speech page, which takes its autoMp3() box.
    m_convert = new ConvertPage(convert, *m_converter, context.picker, context.dialogs);
    playThrough(context.sound, *m_cutterPlayer, m_status);
    playThrough(context.sound, *m_speechPlayer, m_status);
    m_cutter =
        new CutterPage(cutter, *m_cutterPlayer, context.picker, context.dialogs, context.marks);
    // SpeechPage belongs to its tab, which is deleted after the players are gone. Its destructor
    // may therefore use the engine, but not the player.
    m_speech = new SpeechPage(speech, {context.programDir, context.speechAppId,
                                       context.speechServer, context.engine, *m_speechPlayer,
                                       *m_converter, context.dialogs, m_convert->autoMp3()});
    connect(m_speech, &SpeechPage::status, m_status,
            [this](const QString& message) { m_status->showMessage(message); });
    // The engine must be initialised before the first synthesis opens a session. A failure is only
    // shown; the window and its other tabs remain usable.
    const bool connected =
        context.engine.QTTSInit(loginParams(context.speechServer, context.speechAppId)) == 0;
    m_status->showMessage(connected ? QStringLiteral(" 已成功连接服务器")
                                    : QStringLiteral(" 初始化失败"));
}

ToolsWindow::~ToolsWindow()
{
    // Stopped, they end their requests: the router keeps no way to stop a player that is gone.
    m_cutterPlayer->stop();
    // Must happen while the router and both players still exist, hence here and not in a member's
    // destructor.
    m_speechPlayer->stop();
}

QString ToolsWindow::statusText() const
{
    return m_status->currentMessage();
}

} // namespace quorlin
