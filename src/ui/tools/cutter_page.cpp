/*
 * Lets the user mark a span of a file while listening and copies that part of its bytes to a new
 * file. Positions are whole percentages throughout: onProgress() records the current one,
 * markStart() and markEnd() copy it, and cutBytes() turns the two into byte offsets. The marks
 * live in a structure owned by the caller. The buttons lead through the order start, end, cut, and
 * endSet tells whether a complete span exists.
 */
#include "cutter_page.h"

#include "platform/percent_player.h"
#include "ui/common/media_picker.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/widget_placing.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace quorlin {
namespace {

const QString kFilter = QStringLiteral("音乐文件|*.mp3");
// Left edge shared by the slider, the grey scale and the marked bar. The scale is 500 pixels wide
// for 0 to 100, which is where the factor of 5 pixels per percent in markStart() and markEnd()
// comes from; change them together.
constexpr int kScaleLeft = 56;

} // namespace

// Reads the span into memory. For a file of 4,000,000 bytes, 25 to 75 gives offset 1,000,000 and
// length 2,000,000; fractions of a byte are cut off. An empty result stands for a file that cannot
// be opened or read, and also for an end that is not after the start.
QByteArray cutBytes(const QString& path, int startPercent, int endPercent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const double size = double(file.size());
    const auto offset = qint64(size / 100 * startPercent);
    const auto length = qint64(size / 100 * (endPercent - startPercent));
    if (length <= 0 || !file.seek(offset)) {
        return {};
    }
    return file.read(length);
}

CutterPage::CutterPage(QWidget* page, PercentPlayer& player, MediaPicker& picker,
                       UserDialogs& dialogs, Marks& marks)
    : QObject(page), m_player(player), m_picker(picker), m_dialogs(dialogs), m_marks(marks)
{
    // A new window plays nothing yet: the position and the loop start afresh, the file stays.
    m_marks.current = 0;
    m_marks.endSet = false;
    auto* open =
        place<QPushButton>(page, "按钮_打开文件", {10, 10, 80, 28}, QStringLiteral("打开文件"));
    m_file = place<QLineEdit>(page, "编辑框_分割文件名", {100, 10, 460, 28}, marks.source);
    m_file->setReadOnly(true);
    m_slider = place<QSlider>(page, "滑块条_分割播放", {kScaleLeft, 60, 500, 24});
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setRange(0, 100);
    m_position = place<QLabel>(page, "标签_播放位置", {566, 60, 60, 24}, QStringLiteral("0%"));
    auto* scale = place<QLabel>(page, "标签21", {kScaleLeft, 90, 500, 14});
    scale->setStyleSheet(QStringLiteral("background: #dddddd;"));
    m_selection = place<QLabel>(page, "标签_显示", {kScaleLeft, 90, 1, 14});
    m_selection->setStyleSheet(QStringLiteral("background: #2b8a3e;"));
    m_selection->hide();
    m_startLabel = place<QLabel>(page, "标签_起", {kScaleLeft, 108, 60, 20});
    m_endLabel = place<QLabel>(page, "标签_止", {kScaleLeft + 440, 108, 60, 20});
    const char* buttons[][2] = {
        {"按钮_播放", "播放"}, {"按钮_暂停", "暂停"}, {"按钮_停止", "停止"}};
    QPushButton* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = place<QPushButton>(page, buttons[i][0], {10 + i * 90, 140, 80, 28},
                                     QString::fromUtf8(buttons[i][1]));
    }
    auto* startButton =
        place<QPushButton>(page, "按钮_起点", {290, 140, 80, 28}, QStringLiteral("开始位置"));
    m_endButton =
        place<QPushButton>(page, "按钮_止点", {380, 140, 80, 28}, QStringLiteral("结束位置"));
    m_cutButton =
        place<QPushButton>(page, "按钮_开始分割", {470, 140, 90, 28}, QStringLiteral("切割并保存"));
    // Enabled step by step: markStart() releases the end button and markEnd() the cut button.
    m_endButton->setEnabled(false);
    m_cutButton->setEnabled(false);
    auto* note = place<QLabel>(
        page, "标签_剪辑说明", {10, 190, 600, 120},
        QStringLiteral(
            "使用说明：\n1、点击“打开文件”选择 MP3 文件，点击“播放”。\n"
            "2、听到要剪辑的开始处点“开始位置”，到结束处点“结束位置”，选中的一段会反复播放。\n"
            "3、点击“切割并保存”保存这一段。"));
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(open, &QPushButton::clicked, this, &CutterPage::openFile);
    // Starts from the start mark, which is 0 once resetStart() has run, and not from where the
    // slider stands.
    connect(made[0], &QPushButton::clicked, this, [this] {
        if (!m_marks.source.isEmpty()) {
            m_player.play(m_marks.source, m_marks.start);
        }
    });
    connect(made[1], &QPushButton::clicked, &m_player, &PercentPlayer::pause);
    connect(made[2], &QPushButton::clicked, this, &CutterPage::stop);
    connect(startButton, &QPushButton::clicked, this, &CutterPage::markStart);
    connect(m_endButton, &QPushButton::clicked, this, &CutterPage::markEnd);
    connect(m_cutButton, &QPushButton::clicked, this, &CutterPage::cutAndSave);
    // sliderReleased comes only from the user letting go of the handle, so the setValue() in
    // onProgress() does not cause a seek.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_position->setText(QStringLiteral("%1%").arg(m_slider->value()));
        if (!m_marks.source.isEmpty()) {
            m_player.play(m_marks.source, m_slider->value());
        }
    });
    connect(&m_player, &PercentPlayer::progress, this, &CutterPage::onProgress);
}

void CutterPage::resetStart()
{
    // m_marks.end keeps its old value; with endSet false nothing acts on it.
    m_marks.start = 0;
    m_marks.endSet = false; // no span is left to loop
    m_selection->hide();
    m_startLabel->clear();
    m_endLabel->clear();
}

void CutterPage::openFile()
{
    // Done before the picker opens: cancelling keeps the former file, but playback has stopped and
    // the marks are gone.
    m_player.stop();
    resetStart();
    if (const QString file = m_picker.pickFile(QString(), kFilter, QString()); !file.isEmpty()) {
        m_marks.source = file;
        m_file->setText(m_marks.source);
    }
}

void CutterPage::stop()
{
    m_player.stop();
    resetStart();
    m_endButton->setEnabled(false);
    m_cutButton->setEnabled(false);
}

void CutterPage::onProgress(int percent)
{
    // The source of both marks, so a mark is as fine as the reported progress: one whole percent.
    m_marks.current = percent;
    m_position->setText(QStringLiteral("%1%").arg(percent));
    // While the user holds the handle it is left alone, or playback would pull it away from the
    // mouse.
    if (!m_slider->isSliderDown()) {
        m_slider->setValue(percent);
    }
    // endSet has to be tested too, since an old end, say 60, outlives resetStart() and markStart()
    // and would otherwise still send playback back to the start.
    if (percent == m_marks.end && m_marks.endSet) {
        m_player.play(m_marks.source, m_marks.start); // the marked span repeats
    }
}

void CutterPage::markStart()
{
    // Ends the looping of the former span, so playback can run on past its end to where the new
    // one is to be marked.
    m_marks.endSet = false;
    m_marks.start = m_marks.current;
    // A thin line until the end is known: a start at 30 puts it at x = 56 + 150 = 206.
    m_selection->setGeometry(kScaleLeft + 5 * m_marks.start, m_selection->y(), 1,
                             m_selection->height());
    m_selection->show();
    m_startLabel->setText(QStringLiteral("%1%").arg(m_marks.start));
    m_endButton->setEnabled(true);
}

void CutterPage::markEnd()
{
    m_marks.end = m_marks.current;
    m_endLabel->setText(QStringLiteral("%1%").arg(m_marks.end));
    m_marks.endSet = true;
    // From 30 to 50 the bar begins at 206 and is 100 pixels wide. An end at or before the start
    // would give a width of zero or less, so at least 1 pixel is kept.
    m_selection->setGeometry(kScaleLeft + 5 * m_marks.start, m_selection->y(),
                             std::max(1, 5 * (m_marks.end - m_marks.start)), m_selection->height());
    // Goes back to the start mark at once, so the user hears the span; onProgress() then repeats
    // it.
    m_player.play(m_marks.source, m_marks.start);
    m_cutButton->setEnabled(true);
}

void CutterPage::cutAndSave()
{
    // Needed although the button is disabled at first: markStart() clears endSet but leaves the
    // cut button enabled, so a press between the two marks ends here.
    if (!m_marks.endSet) {
        return;
    }
    // Read before the target is chosen and truncated, so that picking the source as target does
    // not empty it before the span is in memory.
    const QByteArray bytes = cutBytes(m_marks.source, m_marks.start, m_marks.end);
    if (bytes.isEmpty()) {
        m_dialogs.showError(QStringLiteral("提示..."), QStringLiteral("读取数据错误，请重试!"));
        return;
    }
    const QString target = m_picker.pickSaveFile(QString(), kFilter, QStringLiteral("MP3"));
    if (target.isEmpty()) {
        return;
    }
    QFile out(target);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size()) {
        m_dialogs.inform(QStringLiteral("提示..."), QStringLiteral("分割并保存成功！"));
        // After a save a new start mark is needed to release the buttons again. On failure they
        // stay enabled with the marks intact, so another target can be tried.
        m_endButton->setEnabled(false);
        m_cutButton->setEnabled(false);
    } else {
        m_dialogs.showError(QStringLiteral("提示..."), out.errorString());
    }
}

} // namespace quorlin
