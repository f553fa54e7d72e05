/*
 * Builds the text-to-speech page and turns the typed text into a WAV file that can be played,
 * saved and converted to MP3. synthesise() carries the main path: it opens an engine session from
 * choice(), sends the text, collects audio piece by piece, wraps it with wavFile() and then plays
 * it or hands it to saveAndConvert(). The session id stays in m_session after a run and is ended
 * by the next run or by the destructor. The voice list depends on the engine list and the level
 * list on the codec list, so fillVoices() and fillLevels() have to follow a change of those.
 */
#include "speech_page.h"

#include "converter.h"
#include "platform/percent_player.h"
#include "platform/speech_engine.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/widget_placing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QUrl>

namespace quorlin {
namespace {

// HintFilter recognises the hint by comparing the whole text with this string, so a hint the user
// has edited counts as ordinary text.
const QString kHint = QStringLiteral("请在这里输入要合成的文本");
const QString kHelp = QStringLiteral(
    "使用说明：\n1、在左边的框里输入要合成的文字，在右边选择发音人、语速和音量。\n"
    "2、点击“开始合成”；勾选“播放生成声音”时合成后马上播放，点击“停止播放”停止。\n"
    "3、勾选“保存语音文件”时，声音保存在程序目录的“文本转音乐”文件夹里；“万能转MP3”页勾选"
    "“自动转MP3 编码”时再转成 MP3，可以在打铃任务里使用。\n"
    "方言发音人暂不支持，以普通话合成。");
// Measured from the last piece of audio, not from the start: a long text may take longer than this
// in total as long as sound keeps arriving.
constexpr int kSilenceLimitMs = 30000;

// The name is what the list shows; the code is stored as the item's data and goes to the engine as
// vcn.
struct Voice
{
    const char* name;
    const char* code;
};
// One row for each engine, in the order of kEngines: fillVoices() uses the index of the engine
// list to pick the row, so the two tables must be reordered together.
const std::vector<Voice> kVoices[] = {
    {{"小妍(青年女声)", "xiaoyan"}, {"小宇(青年男声)", "xiaoyu"}},
    {{"Catherine（英文女声）", "Catherine"}, {"henry（英文男声）", "henry"}},
    {{"小梅（粤语）", "vixm"},
     {"小莉（台湾普通话）", "vixl"},
     {"小蓉（四川话）", "vixr"},
     {"小芸（东北话）", "vixyun"},
     {"小坤（河南话）", "vixk"},
     {"小强（湖南话）", "vixqiang"},
     {"小莹（陕西话）", "vixying"},
     {"小芹（青年女声）", "vixq"},
     {"小峰（青年男声）", "vixf"},
     {"楠楠（童年女声）", "vinn"},
     {"小佳（少年女声）", "vixjia"},
     {"天畅（青年女声）", "vitch"},
     {"老孙（老年男声）", "vils"},
     {"Terry（青年女英文）", "viterry"},
     {"艳萍（带语气）", "viyping"}},
};
// Index into the matching row of kVoices. The third engine starts on 7, counted from 0, which is
// vixq.
const int kDefaultVoice[] = {0, 0, 7};
const char* kEngines[][2] = {
    {"中文合成引擎", "intp65"}, {"英文合成引擎", "intp65_en"}, {"个性化语音引擎", "vivi21"}};

// The hint leaves when the box is clicked while it shows it, and comes back when it is left blank.
class HintFilter : public QObject
{
public:
    using QObject::QObject;
    // Watches the viewport of the text box, so the box itself is the parent of the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QPlainTextEdit*>(watched->parent());
        if (box && event->type() == QEvent::MouseButtonPress && box->toPlainText() == kHint) {
            box->clear();
        }
        // The press is passed on, so the click still places the cursor in the emptied box.
        return false;
    }
};

} // namespace

SpeechPage::SpeechPage(QWidget* page, Edges edges) : QObject(page), m_edges(std::move(edges))
{
    m_text = place<QPlainTextEdit>(page, "编辑框_内容", {10, 10, 560, 300});
    // Mouse presses in a scrolling text box arrive at its viewport; a filter on the box itself
    // would not see them.
    m_text->viewport()->installEventFilter(new HintFilter(this));
    m_remaining = place<QLabel>(page, "标签_剩于", {10, 316, 200, 20});
    auto* group =
        place<QGroupBox>(page, "分组框_合成设置", {580, 4, 340, 300}, QStringLiteral("合成设置"));
    auto* form = new QFormLayout(group);
    // Makes one labelled list in the form. The rows appear in the order of the calls below.
    const auto combo = [&](const char* name, const char* label) {
        auto* c = new QComboBox(group);
        c->setObjectName(QString::fromUtf8(name));
        form->addRow(QString::fromUtf8(label), c);
        return c;
    };
    m_engineType = combo("组合框_引擎类型", "引擎类型");
    m_voice = combo("组合框_发音人", "发音人");
    m_speed = combo("组合框_语速", "语速");
    m_volume = combo("组合框_音量", "音量");
    m_textType = combo("组合框_文本类型", "文本类型");
    m_encoding = combo("组合框_文本编码", "文本编码");
    m_background = combo("组合框_背景音", "背景音");
    m_codec = combo("组合框_音频编码", "音频编码");
    m_level = combo("组合框_压缩等级", "压缩等级");
    m_format = combo("组合框_音频格式", "音频格式");
    // The shown name and the engine's code are kept apart: choice() reads the data, not the text.
    for (const auto& engine : kEngines) {
        m_engineType->addItem(QString::fromUtf8(engine[0]), QString::fromUtf8(engine[1]));
    }
    for (int i = 0; i <= 10; ++i) {
        m_speed->addItem(QString::number(i));
        m_volume->addItem(QString::number(i));
    }
    m_textType->addItem(QStringLiteral("普通格式文本"), QStringLiteral("text"));
    m_textType->addItem(QStringLiteral("ssml格式文本"), QStringLiteral("ssml"));
    m_encoding->addItems({"AUTO", "GB2312", "GBK", "BIG5", "UNICODE", "GB18030", "UTF8"});
    m_background->addItems({"0", "1"});
    m_codec->addItems({"raw", "amr", "amr-fx", "amr-wb", "amr-wb-fx", "speex", "speex-wb"});
    // The order matters: synthesise() takes index 0 as 8000 Hz and anything else as 16000 Hz for
    // the WAV header.
    m_format->addItems({"audio/L16;rate=8000", "audio/L16;rate=16000"});

    auto* actions = place<QGroupBox>(page, "分组框_合成", {580, 306, 340, 60});
    m_start =
        place<QPushButton>(actions, "按钮_开始合成", {8, 18, 90, 32}, QStringLiteral("开始合成"));
    m_play = place<QCheckBox>(actions, "选择框_播放", {110, 14, 110, 20},
                              QStringLiteral("播放生成声音"));
    m_save = place<QCheckBox>(actions, "选择框_保存", {110, 34, 110, 20},
                              QStringLiteral("保存语音文件"));
    m_play->setChecked(true);
    m_save->setChecked(true);
    auto* stop =
        place<QPushButton>(actions, "按钮_停止播放", {230, 18, 90, 32}, QStringLiteral("停止播放"));
    auto* defaults =
        place<QPushButton>(page, "按钮_恢复默认", {226, 312, 70, 28}, QStringLiteral("默认值"));
    auto* clearText =
        place<QPushButton>(page, "按钮_清空文本", {300, 312, 70, 28}, QStringLiteral("清空文本"));
    auto* openFolder =
        place<QPushButton>(page, "按钮5", {374, 312, 130, 28}, QStringLiteral("打开音乐文件目录"));
    auto* help = place<QPushButton>(page, "按钮_帮助", {508, 312, 62, 28}, QStringLiteral("帮助"));

    // activated comes from the user's choice only, not from setCurrentIndex() or setCurrentText().
    // Code that changes the engine or codec must therefore refill the dependent list itself, as
    // restoreDefaults() does.
    connect(m_engineType, &QComboBox::activated, this, &SpeechPage::fillVoices);
    connect(m_voice, &QComboBox::activated, this, [this] {
        if (SpeechEngine::isDialectVoice(m_voice->currentData().toString())) {
            emit status(QStringLiteral("方言发音人暂不支持，以普通话合成"));
        }
    });
    connect(m_codec, &QComboBox::activated, this, &SpeechPage::fillLevels);
    // Connected before the hint is set at the end of the constructor, so that the first text
    // already fills the label.
    connect(m_text, &QPlainTextEdit::textChanged, this,
            [this] { m_remaining->setText(remainingText(m_text->toPlainText())); });
    connect(m_start, &QPushButton::clicked, this, &SpeechPage::synthesise);
    connect(stop, &QPushButton::clicked, &m_edges.player, &PercentPlayer::stop);
    connect(defaults, &QPushButton::clicked, this, &SpeechPage::restoreDefaults);
    connect(clearText, &QPushButton::clicked, m_text, &QPlainTextEdit::clear);
    connect(help, &QPushButton::clicked, this,
            [this] { m_edges.dialogs.inform(QStringLiteral("帮助"), kHelp); });
    connect(openFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(outputFolder())); });

    restoreDefaults();
    QDir().mkpath(outputFolder());
    m_text->setPlainText(kHint);
}

SpeechPage::~SpeechPage()
{
    // The session has to end before QTTSFini() shuts the engine down. The engine is held by
    // reference and must outlive this page.
    if (!m_session.isEmpty()) {
        m_edges.engine.QTTSSessionEnd(m_session, QStringLiteral("正常关闭"));
    }
    m_edges.engine.QTTSFini();
}

QString SpeechPage::outputFolder() const
{
    // Ends with a slash, so saveAndConvert() can append the file name directly.
    return m_edges.programDir + QStringLiteral("/文本转音乐/");
}

void SpeechPage::restoreDefaults()
{
    m_engineType->setCurrentIndex(0);
    // Needed after the engine is reset, since the voice list may still hold another engine's
    // voices.
    fillVoices();
    m_speed->setCurrentText(QStringLiteral("5"));
    m_volume->setCurrentText(QStringLiteral("5"));
    m_textType->setCurrentIndex(0);
    m_encoding->setCurrentText(QStringLiteral("GB2312"));
    m_background->setCurrentIndex(0);
    m_codec->setCurrentText(QStringLiteral("speex"));
    // Runs after the codec is set: for speex it offers 0 to 10 and selects 7.
    fillLevels();
    m_format->setCurrentIndex(1);
}

void SpeechPage::fillVoices()
{
    // An engine list without a selection reports -1; the first row is used then instead of reading
    // before the table.
    const int engine = std::max(0, m_engineType->currentIndex());
    m_voice->clear();
    for (const Voice& voice : kVoices[engine]) {
        m_voice->addItem(QString::fromUtf8(voice.name), QString::fromUtf8(voice.code));
    }
    m_voice->setCurrentIndex(kDefaultVoice[engine]);
}

void SpeechPage::fillLevels()
{
    // Three letters are enough to tell the families apart: amr-wb-fx becomes amr and gets levels 0
    // to 7, speex-wb becomes spe and gets 0 to 10.
    const QString codec = m_codec->currentText().left(3);
    m_level->clear();
    if (codec == u"raw") {
        // raw has no level, but the list still gets one entry, because synthesise() refuses to
        // start when no level is selected. sessionParams() leaves this label out.
        m_level->addItem(QStringLiteral("无压缩"));
    } else {
        const int top = codec == u"amr" ? 7 : 10;
        for (int i = 0; i <= top; ++i) {
            m_level->addItem(QString::number(i));
        }
        m_level->setCurrentText(codec == u"amr" ? QStringLiteral("5") : QStringLiteral("7"));
    }
}

SpeechChoice SpeechPage::choice() const
{
    // The values fill SpeechChoice by position and are all strings, so a swapped pair would
    // compile and send wrong parameters. Keep the order of the struct's members.
    return {m_engineType->currentData().toString(),
            m_voice->currentData().toString(),
            m_speed->currentText(),
            m_volume->currentText(),
            m_textType->currentData().toString(),
            m_encoding->currentText(),
            m_background->currentText(),
            m_codec->currentText(),
            m_level->currentText(),
            m_format->currentText()};
}

void SpeechPage::synthesise()
{
    // The loop below processes events, so a second click could otherwise start a run inside this
    // one. Every return from here on goes through finish(), which enables the button again.
    m_start->setEnabled(false);
    // Stopped first, because the file it may be playing is replaced further down.
    m_edges.player.stop();
    const auto finish = [this](const QString& message) {
        if (!message.isEmpty()) {
            emit status(message);
        }
        m_start->setEnabled(true);
    };
    const QString text = m_text->toPlainText();
    // Spaces and line breaks alone count as no text. The removal works on a copy; the engine gets
    // the text as typed.
    if (QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).isEmpty()) {
        return finish(QStringLiteral("请输入要合成语音的文本"));
    }
    if (m_voice->currentIndex() < 0 || m_level->currentIndex() < 0) {
        return finish(QStringLiteral("请将合成参数设置完整!"));
    }
    // The previous session is still held here, including one whose run stopped after an error.
    if (!m_session.isEmpty()) {
        m_edges.engine.QTTSSessionEnd(m_session, QStringLiteral("正常关闭"));
        m_session.clear(); // an ended session is never ended twice
    }
    int error = 0;
    m_session = m_edges.engine.QTTSSessionBegin(sessionParams(choice()), &error);
    if (m_session.isEmpty()) {
        return finish(QStringLiteral("启动会话失败，请检查appid是否可用"));
    }
    // On failure the session stays in m_session and is ended later, like that of a finished run.
    if (m_edges.engine.QTTSTextPut(m_session, text, 0, QString()) != 0) {
        return finish(QStringLiteral("发送转换文本失败"));
    }
    emit status(QStringLiteral("成功发送转换文本，等待返回结果中......"));
    // Bounded: it ends on an error code, or after a long spell without any audio.
    QByteArray audio;
    int audioStatus = 0;
    QDeadlineTimer quiet(kSilenceLimitMs);
    while (audioStatus != SpeechEngine::kStatusDone && !quiet.hasExpired()) {
        int length = 0;
        const QByteArray piece =
            m_edges.engine.QTTSAudioGet(m_session, &length, &audioStatus, &error);
        if (error != 0) {
            break;
        }
        // An empty piece does not renew the time limit, so an engine that keeps answering without
        // sound still runs into it.
        if (length > 0) {
            emit status(QStringLiteral("正在合成语音，请稍候..."));
            // Lets the window repaint and show the message while this function holds the thread.
            QCoreApplication::processEvents();
            audio += piece;
            quiet.setRemainingTime(kSilenceLimitMs);
        }
    }
    const int rate = m_format->currentIndex() == 0 ? 8000 : 16000;
    const QByteArray wav = wavFile(audio, rate);
    if (m_play->isChecked()) {
        // The player reads files: the WAV goes through a file that lives until the next synthesis.
        QFile::remove(m_lastWav);
        // The process number keeps two running programs apart. Within one program the name stays
        // the same, so one temporary file is reused.
        m_lastWav = QDir::temp().filePath(
            QStringLiteral("quorlin-speech-%1.wav").arg(QCoreApplication::applicationPid()));
        QFile file(m_lastWav);
        // A file that could not be written whole is not played.
        if (file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size()) {
            // Closing flushes the buffered end of the WAV before the player opens it.
            file.close();
            m_edges.player.play(m_lastWav);
        }
    }
    emit status(QStringLiteral("语音已合成"));
    if (m_save->isChecked()) {
        saveAndConvert(wav);
    }
    finish({});
}

void SpeechPage::saveAndConvert(const QByteArray& wav)
{
    // For 大家好同学们 the stem holds five characters of two bytes each, giving for example
    // 大家好同学_4821.wav. The number runs from 1111 to 9999, as bounded() excludes its upper end, and
    // lets the same text be saved more than once.
    const QString path = outputFolder() + speechFileStem(m_text->toPlainText()) + u'_' +
                         QString::number(QRandomGenerator::global()->bounded(1111, 10000)) +
                         QStringLiteral(".wav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
        emit status(QStringLiteral("保存语音文件失败：") + file.errorString());
        return;
    }
    // The converter reads the file by its path, so the data must be on its way to disk before
    // convert() is called.
    file.close();
    emit status(QStringLiteral("语音文件已合成并保存于程序目录"));
    if (!m_edges.autoMp3->isChecked()) {
        return;
    }
    if (!m_edges.converter.locate()) {
        m_edges.dialogs.showError(
            QStringLiteral("提示..."),
            QStringLiteral("缺少必要的系统文件，无法转换，请重新安装本软件或联系开发者。"));
        return;
    }
    // The result of this one conversion, once it has really finished.
    auto id = std::make_shared<int>(0);
    // The id is known only after convert() returns and the connection only after connect()
    // returns, yet the lambda needs both. Shared storage lets it read them when the signal
    // arrives, after this function has returned.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        &m_edges.converter, &Converter::converted, this,
        [this, id, path, connection](int done, bool ok) {
            // The converter also serves the convert page, so signals of other conversions pass
            // through here.
            if (done != *id) {
                return;
            }
            // Otherwise each saved file would leave one more listener on the converter.
            disconnect(*connection);
            const QString mp3 = Converter::outputPath(path);
            if (ok) {
                // The WAV goes only once its MP3 exists; after a failed conversion it stays in the
                // folder.
                QFile::remove(path);
                emit status(QStringLiteral("语音文件已合成并保存于程序目录      路径：") + mp3);
            } else {
                emit status(QStringLiteral("文件转换失败"));
            }
        });
    *id = m_edges.converter.convert(path);
}

} // namespace quorlin
