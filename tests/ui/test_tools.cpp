/*
 * Checks speech parameter strings, WAV wrapping, byte-wise MP3 cutting and ffmpeg conversion,
 * first as plain functions and then through the tools window. The early tests need no window and
 * work on temporary folders. The later ones share a fixture that opens the window from the main
 * toolbar, then drive its widgets by object name and read back status text, labels and files on
 * disk. Conversion finishes asynchronously, so those tests attach a signal spy before starting
 * work and wait on it. Real conversions need a working ffmpeg that the converter can locate.
 */
#include "core/test_support.h"
#include "main_window_fixture.h"
#include "ui/tools/convert_page.h"
#include "ui/tools/converter.h"
#include "ui/tools/cutter_page.h"
#include "ui/tools/speech_page.h"
#include "ui/tools/speech_text.h"
#include "ui/tools/tools_window.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace quorlin;
using namespace quorlin::test;

namespace {

// Builds a square wave as 16-bit little-endian mono samples, two bytes each. One period is 40
// samples, so at 16000 Hz it sounds at 400 Hz, and tone(16000) is one second in 32000 bytes.
QByteArray tone(int samples)
{
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        const auto v = qint16((i % 40 < 20) ? 6000 : -6000);
        pcm.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    return pcm;
}

} // namespace

TEST(SpeechText, ParametersHeaderCounterAndName)
{
    SpeechChoice choice;
    EXPECT_EQ(sessionParams(choice), u"ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,"
                                     u"tte=GB2312,bgs=0,aue=speex;7,auf=audio/L16;rate=16000");
    // The raw codec goes out bare, without the number that follows the semicolon in speex;7.
    choice.codec = "raw";
    EXPECT_TRUE(sessionParams(choice).contains(",aue=raw,auf="));
    EXPECT_EQ(loginParams("tts.example", "7c3e90fb"),
              u"server_url=tts.example:80/index.htm,appid=7c3e90fb,timeout=10000,"
              u"coding_libs=speex.dll,max_text_size=2048");

    for (const int rate : {8000, 16000}) {
        // Ten payload bytes behind a 44-byte header make 54. The RIFF size leaves out its own
        // first eight bytes, hence 46 (0x2e), while the data size at offset 40 is the bare 10.
        const QByteArray wav = wavFile(QByteArray(10, 'x'), rate);
        ASSERT_EQ(wav.size(), 54);
        EXPECT_EQ(wav.left(4), "RIFF");
        // The explicit length matters: built from the literal alone, the array would stop at the
        // first zero byte.
        EXPECT_EQ(wav.mid(4, 4), QByteArray("\x2e\0\0\0", 4)); // 10 + 36
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
        const auto le32 = [&](int at) {
            return quint32(quint8(wav[at])) | quint32(quint8(wav[at + 1])) << 8 |
                   quint32(quint8(wav[at + 2])) << 16 | quint32(quint8(wav[at + 3])) << 24;
        };
        EXPECT_EQ(le32(16), 16u);
        EXPECT_EQ(le32(24), quint32(rate));
        // Bytes per second are twice the sample rate because the audio is one channel of two-byte
        // samples.
        EXPECT_EQ(le32(28), quint32(rate * 2));
        EXPECT_EQ(wav.mid(20, 4), QByteArray("\1\0\1\0", 4));
        EXPECT_EQ(wav.mid(32, 4), QByteArray("\2\0\x10\0", 4));
        EXPECT_EQ(wav.mid(36, 4), "data");
        EXPECT_EQ(le32(40), 10u);
    }

    // Each Chinese character counts as two against the 2048 limit: 2048 - 1500 * 2 = -952. Text
    // that is too long gives a negative remainder rather than a clamp at zero.
    EXPECT_EQ(remainingText(QString(1500, QChar(0x4e0a))), u"剩于：-952字符");
    // Outer spaces go first, then the stem is held to ten bytes at two per Chinese character. Five
    // characters fit here; after a leading "a" only four do, since a fifth would reach eleven.
    EXPECT_EQ(speechFileStem("  上课铃声响了请回教室 "), u"上课铃声响");
    EXPECT_EQ(speechFileStem("a上课铃声响了"), u"a上课铃声"); // never half a character
    // The leading dot and both slashes become underscores, so typed text cannot lead the file name
    // into another folder; later dots stay.
    EXPECT_EQ(speechFileStem("../../x"), u"_._.._x");
}

// Percentages map to byte offsets: 20 and 50 of 1000 bytes select 200 up to 500, which is 300
// bytes. The pattern repeats only every 251 bytes, so a slightly shifted slice would not compare
// equal. An empty span and a missing file both yield an empty result.
TEST(Cutter, CopiesTheBytesOfThePercentages)
{
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes.append(char(i % 251));
    }
    writeBytes(dir.filePath("a.mp3"), bytes);
    EXPECT_EQ(cutBytes(dir.filePath("a.mp3"), 20, 50), bytes.mid(200, 300));
    EXPECT_TRUE(cutBytes(dir.filePath("a.mp3"), 30, 30).isEmpty());
    EXPECT_TRUE(cutBytes(dir.filePath("none.mp3"), 0, 50).isEmpty());
}

TEST(Converter, FindsFfmpegAndNamesTheOutput)
{
    QTemporaryDir home;
    Converter converter(home.path());
    // Only the last suffix of the file name is replaced, and a dot in a folder name is not taken
    // for one. An input already ending in .MP3 would be its own output, so it gets a different
    // name.
    const std::pair<const char*, const char*> names[] = {
        {"/x/a.flac", "/x/a.MP3"}, {"/x/a.wav", "/x/a.MP3"},     {"/x/a.b.opus", "/x/a.b.MP3"},
        {"/x.d/a", "/x.d/a.MP3"},  {"/x/a.mp3", "/x/a.MP3"},     {"/x/a.MP3", "/x/a(转换).MP3"},
    };
    for (const auto& [input, output] : names) {
        EXPECT_EQ(Converter::outputPath(QString::fromUtf8(input)), QString::fromUtf8(output));
    }
    // This has to come before the loop, because a copy in the home folder takes precedence over
    // the one on PATH.
    EXPECT_EQ(converter.locate(), QStandardPaths::findExecutable("ffmpeg")); // on PATH
    // The order counts: the first copy is still there when the second is written, which shows that
    // the subfolder wins over the home folder itself.
    for (const char* place : {"ffmpeg", "文本转音乐/ffmpeg"}) {
        QDir(home.path()).mkpath("文本转音乐");
        writeBytes(home.filePath(place), "#!/bin/sh\n");
        QFile::setPermissions(home.filePath(place), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(converter.locate(), home.filePath(place)) << place;
    }
}

TEST(Converter, ConvertsForRealAndReportsFailures)
{
    QTemporaryDir dir;
    // The space and semicolon in the folder name check that the path reaches ffmpeg whole.
    QDir(dir.path()).mkpath("a b;c");
    const QString good = dir.filePath("a b;c/铃 声.wav");
    writeBytes(good, wavFile(tone(16000), 16000));
    writeBytes(dir.filePath("bad.wav"), "not audio at all");
    Converter converter(dir.path() + "/nowhere");
    QSignalSpy done(&converter, &Converter::converted);
    const int first = converter.convert(good);
    const int second = converter.convert(dir.filePath("bad.wav"));
    // One wait may see both signals or just one, so the count is tested first; a wait that times
    // out after 20 seconds ends the loop.
    while (done.size() < 2 && done.wait(20000)) {
    }
    ASSERT_EQ(done.size(), 2);
    // Results are keyed by the id that convert returned, so the test does not depend on which job
    // finishes first.
    QHash<int, bool> results;
    for (const auto& signal : done) {
        results[signal[0].toInt()] = signal[1].toBool();
    }
    EXPECT_TRUE(results[first]);
    EXPECT_FALSE(results[second]);
    EXPECT_GT(QFileInfo(dir.filePath("a b;c/铃 声.MP3")).size(), 1000);
}

// Brings up the main window, loads it and triggers the toolbar's tools button, so each test starts
// with the tools window open. A failed assertion in SetUp keeps the test body from running with a
// null pointer.
class ToolsTest : public MainWindowTest
{
protected:
    ToolsWindow* tools = nullptr;
    void SetUp() override
    {
        MainWindowTest::SetUp();
        open();
        load();
        child<MainToolbar>("工具条2")->button(MainToolbar::Tools)->trigger();
        tools = child<ToolsWindow>("ToolsWindow");
        ASSERT_NE(tools, nullptr);
    }
    // Finds a descendant of the tools window by type and object name. It returns null if either
    // does not match, and the callers dereference the result unchecked.
    template <typename T> T* in(const char* name)
    {
        return tools->findChild<T*>(QString::fromUtf8(name));
    }
};

TEST_F(ToolsTest, WindowAndSpeechChoices)
{
    EXPECT_EQ(tools->windowTitle(), u"Quorlin工具集 V1.0");
    EXPECT_EQ(tools->statusText(), u" 已成功连接服务器");
    EXPECT_TRUE(QDir(home.filePath("文本转音乐")).exists());
    EXPECT_EQ(in<QPlainTextEdit>("编辑框_内容")->toPlainText(), u"请在这里输入要合成的文本");

    auto* engine = in<QComboBox>("组合框_引擎类型");
    engine->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the tests emit it
    // themselves to reach the page's handler.
    emit engine->activated(1);
    auto* codec = in<QComboBox>("组合框_音频编码");
    codec->setCurrentText("amr");
    emit codec->activated(codec->currentIndex());
    EXPECT_TRUE(
        sessionParams(tools->speech().choice()).startsWith("ssm=1,ent=intp65_en,vcn=Catherine,"));
    EXPECT_TRUE(sessionParams(tools->speech().choice()).contains(",aue=amr;5,"));
    in<QPushButton>("按钮_恢复默认")->click();
    EXPECT_TRUE(sessionParams(tools->speech().choice()).contains("vcn=xiaoyan"));
    in<QPlainTextEdit>("编辑框_内容")->setPlainText(QString(1500, QChar(0x4e0a)));
    EXPECT_EQ(in<QLabel>("标签_剩于")->text(), u"剩于：-952字符");
}

TEST_F(ToolsTest, SynthesisSavesAWavAndConvertsItToMp3)
{
    in<QCheckBox>("选择框_播放")->setChecked(false);
    in<QPlainTextEdit>("编辑框_内容")->setPlainText("课间操时间到了");
    QSignalSpy converted(&tools->converter(), &Converter::converted);
    in<QPushButton>("按钮_开始合成")->click();
    ASSERT_TRUE(converted.wait(20000));
    const QStringList files = QDir(home.filePath("文本转音乐")).entryList(QDir::Files);
    // A single file ending in .MP3 means the intermediate WAV is gone once the conversion is done.
    // Its name begins with the first five characters of the text.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith("课间操时间_") && files.first().endsWith(".MP3"))
        << files.first().toStdString();
    EXPECT_TRUE(tools->statusText().startsWith("语音文件已合成并保存于程序目录      路径："));

    // Text of nothing but spaces counts as empty and is refused with a message.
    in<QPlainTextEdit>("编辑框_内容")->setPlainText("   ");
    in<QPushButton>("按钮_开始合成")->click();
    EXPECT_EQ(tools->statusText(), u"请输入要合成语音的文本");
}

TEST_F(ToolsTest, AnnouncementsPlayApartFromTheCuttersLoop)
{
    EXPECT_EQ(in<QSlider>("滑块条_分割播放")->value(), 0);
    // The cutter's span armed on its own file.
    CutterPage& cutter = tools->cutter();
    writeBytes(home.filePath("song.mp3"), QByteArray(1000, 'm'));
    picker.files = {home.filePath("song.mp3")};
    cutter.openFile();
    cutter.onProgress(20);
    cutter.markStart();
    cutter.onProgress(50);
    cutter.markEnd();

    in<QCheckBox>("选择框_保存")->setChecked(false);
    in<QPlainTextEdit>("编辑框_内容")->setPlainText("请同学们到操场集合");
    in<QPushButton>("按钮_开始合成")->click();
    // The announcement plays for a second or two; the cutter hears nothing of it.
    EXPECT_FALSE(
        QTest::qWaitFor([&] { return in<QLabel>("标签_播放位置")->text() != u"50%"; }, 1500));
    EXPECT_EQ(in<QSlider>("滑块条_分割播放")->value(), 50);
    in<QPushButton>("按钮_停止播放")->click();
}

TEST_F(ToolsTest, SpeechStillWorksWhenTheWindowIsOpenedAgain)
{
    in<QToolButton>("关闭")->click();
    // The closed window is deleted through a deferred event, which must be delivered by hand here.
    // Until tools is assigned again below, it points at a destroyed object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(child<ToolsWindow>("ToolsWindow"), nullptr);
    child<MainToolbar>("工具条2")->button(MainToolbar::Tools)->trigger();
    tools = child<ToolsWindow>("ToolsWindow");
    ASSERT_NE(tools, nullptr);
    in<QCheckBox>("选择框_播放")->setChecked(false);
    in<QCheckBox>("选择框_保存")->setChecked(false);
    in<QPlainTextEdit>("编辑框_内容")->setPlainText("上课了");
    in<QPushButton>("按钮_开始合成")->click();
    EXPECT_EQ(tools->statusText(), u"语音已合成");
}

TEST_F(ToolsTest, SpeechPageButtonsAndDialectNotice)
{
    auto* text = in<QPlainTextEdit>("编辑框_内容");
    text->setPlainText("放学了");
    in<QPushButton>("按钮_清空文本")->click();
    EXPECT_TRUE(text->toPlainText().isEmpty());
    in<QPushButton>("按钮_帮助")->click();
    EXPECT_TRUE(answers.questions.last().startsWith("使用说明："));

    auto* engine = in<QComboBox>("组合框_引擎类型");
    engine->setCurrentIndex(2);
    emit engine->activated(2);
    auto* voice = in<QComboBox>("组合框_发音人");
    voice->setCurrentIndex(voice->findData("vixr")); // 四川话
    emit voice->activated(voice->currentIndex());
    EXPECT_EQ(tools->statusText(), u"方言发音人暂不支持，以普通话合成");
}

TEST_F(ToolsTest, FilesWithFourLetterExtensionsConvertAndFailuresSayWhy)
{
    // The file holds WAV data despite its extension; ffmpeg goes by the content.
    writeBytes(home.filePath("铃声.flac"), wavFile(tone(16000), 16000));
    writeBytes(home.filePath("坏.opus"), "not audio at all");
    picker.files = {home.filePath("铃声.flac"), home.filePath("坏.opus")};
    in<QPushButton>("按钮1")->click();
    QSignalSpy done(&tools->converter(), &Converter::converted);
    in<QPushButton>("按钮4")->click();
    while (done.size() < 2 && done.wait(20000)) {
    }
    auto* list = in<QListWidget>("列表框1");
    // Rows keep the order in which the files were picked, whichever conversion ends first.
    EXPECT_EQ(list->item(0)->text(), home.filePath("铃声.flac") + "  转换成功");
    EXPECT_GT(QFileInfo(home.filePath("铃声.MP3")).size(), 1000);
    const QString failed = list->item(1)->text();
    EXPECT_FALSE(QFileInfo::exists(home.filePath("坏.MP3"))); // nothing half-made is left
    EXPECT_EQ(QDir(home.path()).entryList({"*.part"}, QDir::Files), QStringList());
    EXPECT_TRUE(failed.startsWith(home.filePath("坏.opus") + "  转换失败："))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains("Invalid data found")) << failed.toStdString();
}

TEST_F(ToolsTest, CutterAndConvertPages)
{
    CutterPage& cutter = tools->cutter();
    writeBytes(home.filePath("song.mp3"), QByteArray(1000, 'm'));
    picker.files = {home.filePath("song.mp3")};
    cutter.openFile();
    EXPECT_EQ(in<QLineEdit>("编辑框_分割文件名")->text(), home.filePath("song.mp3"));
    cutter.onProgress(20);
    cutter.markStart();
    // The marker is drawn at five pixels per percent from x = 56: 20% adds 100, and the span from
    // 20 to 50 is 150 wide.
    EXPECT_EQ(in<QLabel>("标签_显示")->geometry().x(), 56 + 100);
    cutter.onProgress(20);
    cutter.markEnd(); // the same percentage: nothing to cut
    cutter.cutAndSave();
    EXPECT_EQ(answers.questions.last(), u"读取数据错误，请重试!");
    // The start mark survives the refused cut, so moving only the end to 50 gives a valid span of
    // 30% of 1000 bytes, the 300 checked below.
    cutter.onProgress(50);
    cutter.markEnd();
    EXPECT_EQ(in<QLabel>("标签_显示")->width(), 150);
    picker.saveAs = home.filePath("cut.mp3");
    cutter.cutAndSave();
    EXPECT_EQ(answers.questions.last(), u"分割并保存成功！");
    EXPECT_EQ(QFileInfo(home.filePath("cut.mp3")).size(), 300);
    EXPECT_FALSE(in<QPushButton>("按钮_开始分割")->isEnabled());

    picker.files = {"a.mp3", home.filePath("x.wav")}; // a.mp3 is only 5 bytes long
    tools->convert().addFiles();
    EXPECT_EQ(in<QListWidget>("列表框1")->count(), 1);
}
