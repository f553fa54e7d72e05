/*
 * Builds tabs 1 to 4 of a tab widget as a step-by-step way to describe a task, and carries the
 * answers over to the full editor page on tab 0. The constructor lays out the four pages at fixed
 * positions, keeps the controls that are read later and records a Tab order for each page. A 下一步
 * button overwrites the matching part of the full page through one of the Done methods, while 上一步
 * only turns the page back. 完成 on the last page copies the name and shows tab 0, so the full page
 * ends up holding the whole task.
 */
#include "task_wizard.h"

#include "core/clock_text.h"
#include "editor_list.h"
#include "media_list.h"
#include "task_editor_window.h"
#include "time_list.h"
#include "ui/common/widget_placing.h"
#include "zone_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace quorlin {
namespace {

// Joins the lines into the text of a single label, so the list's entries decide the line breaks
// and word wrap only splits those too wide for the rectangle.
QLabel* helpText(QWidget* parent, const char* name, const QRect& at, const QStringList& lines)
{
    auto* label = place<QLabel>(parent, name, at, lines.join(QStringLiteral("\r\n")));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The texts were written for a small 宋体; a slightly smaller face keeps them on the page.
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    return label;
}

// Each entry is one line of the label and an empty QString gives a blank line. Literals that
// follow each other without a comma are one entry, so a comma added between them would break the
// paragraph.
const QStringList kHelpTimes = {
    QStringLiteral("说明："),
    QStringLiteral("    1、先在“要打铃的时间”后面的框中添入时间，"),
    QStringLiteral("    2、点击“增加”"),
    QStringLiteral("    3、如果需要多时间，重复第1，第2步。"),
    QStringLiteral(
        "    4、增加的时间会显示在下面的列中，如果发现时间弄错了，可以双击要修改的时间，这时，"
        "双击的时间会出现在上面的文本框中，修改好，再点击“修改”。也可以先选中，再点击“删除”"
        "重新输入。"),
    QString(),
    QStringLiteral("时间填写格式：时：分：秒 ，秒可以省略不填，省略为0秒"),
    QStringLiteral("   例10.10.10或10：10：10或10+10+10或10 10 10或10-10-10等等都可以"),
    QString(),
    QStringLiteral("提示：1、一天最多添加86400次时间（一秒一次）。"),
    QStringLiteral(
        "    2、一次添加的多次时间，都只会播放后面所添加的音乐，如果需要在不同的时间点播放不同的"
        "音乐，就需要添加多次任务。"),
    QString(),
    QStringLiteral("举例："),
    QStringLiteral(
        "   一、 1、上课铃声，一般是9：00，10：00，11：00，14：00，15：00，16：00各播放一次"),
    QStringLiteral(
        "    2、我们先填入时间“9：00”点击“增加”，再填入时间“10：00”，点击增加，再填入“11：00”"
        "点击增加，重复把所有时间都加入下面的列表框中。"),
    QStringLiteral(
        "    二、我们要在8点，12点，6点各播放一次“高山流水”音乐，我们就添加时间：8：00，12：00，"
        "6：00，就可以了，再在后面的设置中添加“高山流水”音乐。"),
};

const QStringList kHelpMedia = {
    QStringLiteral("说明："),
    QStringLiteral(
        "    这里是设置要播放的音乐，可以选择一首音乐或多首音乐，也可以是一个目录，如果是目录，"
        "会按要求播放整个目录中所有的音乐文件。表格中第三顶“播放方式”可以选择。"),
    QString(),
    QStringLiteral("例："),
    QStringLiteral("  添加“上课铃声”   "),
    QStringLiteral("    1、选择“音乐文件”，点击“添加音乐或目录”，找到“上课铃声”音乐文件"),
    QStringLiteral("    2、点击“确定”，就把“上课铃声”加进来了，加进来的音乐会显示在下面的列表中。"),
    QString(),
    QStringLiteral(
        "    如果要连续播放多首歌曲，可以重复增加文音文件或添加一个目录，还可以对添加的音乐进行"
        "播放设置，“随机播放”“顺序播放”。可以一条一条设置，也可以一次选择多项进行设置。"),
    QString(),
    QStringLiteral("播放顺序：先播放所有“顺序播放”的项目，再随机播放“随机播放”项目。"),
    QString(),
    QStringLiteral("应用例子："),
    QStringLiteral(
        "    中午吃饭时间，一般会随机播放一些音乐，我们可以先添加一条下课铃声，设置成“顺序播放”，"
        "再添加多首音乐或含有多首音乐的目录，设置成“随机播放”，这样每天中午就会随机播放不同的"
        "音乐。"),
};

const QStringList kHelpSettings = {
    QStringLiteral("说明："),
    QString(),
    QStringLiteral("   星期X："),
    QStringLiteral("      需要播放音乐的日期，勾选就会播放音乐，不勾选，这天就不会播放音乐。"),
    QString(),
    QStringLiteral("   循环次数：一首音乐需要播放的次数。（例：进行曲要播放二遍，就输入2）"),
    QString(),
    QStringLiteral(
        "   连续播放时间：设置一首音乐播放的时长，音乐时长不够会自动重复播放，时间到了会自动停止"
        "播放。（例：中午要播放30分钟的音乐，可以添加多首音乐或一个目录，会自动播放30分钟时间"
        "音乐；运动会时要一直播放进行曲；早晨要播放10分钟进行曲等）"),
    QString(),
    QStringLiteral(
        "   "
        "开启天气：这项功能要联网使用，如果是雨天就不播放，其它天气播放，（例：下雨不播放课间操。"
        "提示：此项功能会过一段时间就读取一次网页信息取得天气情况，对此有异议者不要开启此功能）"),
};

const QStringList kHelpName = {
    QStringLiteral("说明："),
    QStringLiteral("    给你添加的项目取一个方便记忆的名称，以方便以后修改。"),
    QStringLiteral("如：下课铃声，上课铃声，集会音乐等"),
};

} // namespace

// The tab widget must already hold pages 0 to 4, because each builder uses its page as the parent
// of the new controls. The full page's controls must be complete as well: the builders read its
// time list and its zones. Only a reference to them is kept, so they have to outlive the wizard.
TaskWizard::TaskWizard(QTabWidget* pages, const FullPageControls& full, EditorSession& session,
                       const QString& programDir, MediaPicker& picker, std::function<QTime()> now,
                       QObject* parent)
    : QObject(parent), m_pages(pages), m_full(full)
{
    buildTimesPage(pages->widget(1), session, std::move(now));
    buildMediaPage(pages->widget(2), session, programDir, picker);
    buildSettingsPage(pages->widget(3));
    buildNamePage(pages->widget(4));
}

// Lays out page 1 and hands its input controls to a TimeList of its own, separate from the full
// page's. The clock function is moved on to that list and can't be used here afterwards.
void TaskWizard::buildTimesPage(QWidget* page, EditorSession& session, std::function<QTime()> now)
{
    auto* label = place<QLabel>(page, "标签3", {8, 18, 144, 24}, QStringLiteral("要打铃的时间"));
    label->setFont(QFont(QStringLiteral("SimHei")));
    auto* box = place<QLineEdit>(page, "编辑框_时间1", {154, 16, 140, 30});
    auto* add = place<QPushButton>(page, "按钮1", {302, 16, 54, 32}, QStringLiteral("增加"));
    auto* autoClear =
        place<QCheckBox>(page, "选择框11", {50, 54, 70, 16}, QStringLiteral("自动清空"));
    auto* autoIncrease =
        place<QCheckBox>(page, "选择框12", {122, 55, 94, 16}, QStringLiteral("时间自动增加"));
    autoIncrease->setChecked(true);
    auto* minutes = placeDigits(page, "编辑框4", {216, 50, 30, 24}, QStringLiteral("60"), 1000);
    place<QLabel>(page, "标签10", {267, 50, 16, 24}, QStringLiteral("分"));
    auto* list = place<EditorList>(page, "高级表格_时间1", {25, 75, 226, 285});
    auto* remove =
        place<QPushButton>(page, "按钮_删除2", {256, 128, 40, 32}, QStringLiteral("删除"));
    auto* clear =
        place<QPushButton>(page, "按钮_清空2", {256, 216, 40, 32}, QStringLiteral("清空"));
    helpText(page, "标签6", {360, 8, 416, 312}, kHelpTimes);
    auto* quick =
        place<QPushButton>(page, "按钮15", {368, 328, 96, 40}, QStringLiteral("使用快速添加"));
    auto* next = place<QPushButton>(page, "按钮7", {680, 328, 96, 40}, QStringLiteral("下一步"));

    // Looked up by object name below the parent of the full page's time list. Renaming that button
    // or giving the list another parent makes findChild return null.
    auto* fullPageButton = m_full.times->parent()->findChild<QPushButton*>(QStringLiteral("按钮5"));
    m_times = new TimeList({box, add, autoClear, autoIncrease, minutes, list}, session,
                           fullPageButton, std::move(now), this);
    // The order in the braces is the order Tab follows. Page 1 is stored at index 0, and the later
    // pages follow in the same way.
    m_tabStops[0] = {box, add, autoClear, autoIncrease, minutes, list, remove, clear, quick, next};
    // Only the buttons that are not part of the list's controls are connected here; the add button
    // reaches the TimeList through its Controls.
    connect(remove, &QPushButton::clicked, m_times, &TimeList::DeleteWizardTime);
    connect(clear, &QPushButton::clicked, m_times, &TimeList::reset);
    // Leaves the wizard without copying anything: the times entered so far stay in the wizard's
    // list and the full page keeps its own.
    connect(quick, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
    connect(next, &QPushButton::clicked, this, &TaskWizard::WizardTimesDone);
}

void TaskWizard::buildMediaPage(QWidget* page, EditorSession& session, const QString& programDir,
                                MediaPicker& picker)
{
    // Narrower than on the full page, so that "自动定位到程序目录" fits before the help text.
    auto* add = place<QPushButton>(page, "按钮_添加音乐1", {24, 11, 104, 32},
                                   QStringLiteral("添加音乐或目录"));
    auto* file =
        place<QRadioButton>(page, "单选框_文件1", {134, 8, 76, 16}, QStringLiteral("音乐文件"));
    // One of the two has to be ticked from the start. With neither ticked, the file button would
    // read the same as if the folder had been chosen.
    file->setChecked(true);
    auto* folder =
        place<QRadioButton>(page, "单选框_目录1", {134, 27, 76, 16}, QStringLiteral("文件夹"));
    auto* locate =
        place<QCheckBox>(page, "选择框14", {212, 8, 138, 27}, QStringLiteral("自动定位到程序目录"));
    locate->setChecked(true);
    auto* list = place<EditorList>(page, "高级表格_音乐1", {16, 48, 280, 318});
    // Object name and caption of each button, matched by index with its top edge: i = 2 gives
    // 按钮_删除1 with the caption 删除 at y = 171. The connections below rely on the same order, so a
    // reordered table would wire the buttons to the wrong actions.
    const char* buttons[][2] = {
        {"按钮_上1", "上移"}, {"按钮_下1", "下移"}, {"按钮_删除1", "删除"}, {"按钮_清空1", "清空"}};
    const int tops[] = {75, 119, 171, 227};
    QPushButton* shared[4];
    for (int i = 0; i < 4; ++i) {
        shared[i] = place<QPushButton>(page, buttons[i][0], {299, tops[i], 40, 32},
                                       QString::fromUtf8(buttons[i][1]));
    }
    helpText(page, "标签7", {352, 16, 416, 312}, kHelpMedia);
    auto* back = place<QPushButton>(page, "按钮9", {420, 328, 96, 40}, QStringLiteral("上一步"));
    auto* next = place<QPushButton>(page, "按钮8", {680, 328, 96, 40}, QStringLiteral("下一步"));

    m_tabStops[1] = {add,       file,      folder,    locate, list, shared[0],
                     shared[1], shared[2], shared[3], back,   next};
    // The folder button is not handed over. Radio buttons with the same parent exclude each other,
    // so the state of the file button alone tells which one is chosen.
    m_media =
        new MediaList({add, file, nullptr, locate, list}, {false, programDir, picker, session, {}}, this);
    connect(shared[0], &QPushButton::clicked, m_media, &MediaList::MoveListRowUp);
    connect(shared[1], &QPushButton::clicked, m_media, &MediaList::MoveListRowDown);
    connect(shared[2], &QPushButton::clicked, m_media, &MediaList::DeleteListRow);
    connect(shared[3], &QPushButton::clicked, m_media, &MediaList::reset);
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(1); });
    connect(next, &QPushButton::clicked, this, &TaskWizard::WizardMediaDone);
}

void TaskWizard::buildSettingsPage(QWidget* page)
{
    auto* group = place<QGroupBox>(page, "分组框4", {16, 16, 202, 248}, QStringLiteral("详细设置"));
    const int tops[] = {12, 33, 55, 77, 99, 121, 143};
    for (int i = 0; i < 7; ++i) {
        // Sunday is 选择框22 and Saturday 选择框16: the numbering runs backwards.
        const QByteArray name = "选择框" + QByteArray::number(22 - i);
        // The name is held in a local QByteArray so that the pointer from constData stays valid
        // during the call.
        m_weekdays[i] = place<QCheckBox>(group, name.constData(), {5, tops[i], 70, 20},
                                         QStringLiteral("星期") + weekdayName(i));
        // Index 0 is Sunday, so 1 to 5 tick Monday to Friday and leave the weekend off.
        m_weekdays[i]->setChecked(i >= 1 && i <= 5);
    }
    m_weather =
        place<QCheckBox>(group, "选择框_天气1", {82, 14, 96, 16}, QStringLiteral("此条开启天气"));
    place<QLabel>(group, "标签4", {5, 162, 51, 24}, QStringLiteral("循环次数"));
    m_loopCount = placeDigits(group, "编辑框_次数1", {57, 162, 32, 24}, QStringLiteral("1"), 100);
    // The gaps in the caption leave room for the two number boxes, which lie on top of the check
    // box at x = 74 and x = 134. They must be created after it, because Qt stacks later children
    // above earlier ones; the other way round the check box would take their clicks.
    m_limit = place<QCheckBox>(group, "选择框15", {7, 219, 190, 16},
                               QStringLiteral("连续播放          分          秒"));
    m_limitMinutes = placeDigits(group, "编辑框5", {74, 217, 28, 20}, QStringLiteral("5"), 99);
    m_limitSeconds = placeDigits(group, "编辑框6", {134, 217, 28, 20}, QStringLiteral("0"), 59);
    // As on the full page, which saves the choice with the task.
    m_zones = new ZoneChooser(group, m_full.zones->zones(), kTaskZonesLabel);
    // Replaces the name set by the ZoneChooser constructor, so that this button and the full
    // page's can be told apart by name.
    m_zones->setObjectName(QStringLiteral("按钮_分区1"));
    m_zones->setGeometry(5, 190, 178, 24);
    helpText(page, "标签8", {232, 8, 488, 304}, kHelpSettings);
    auto* back = place<QPushButton>(page, "按钮11", {420, 328, 96, 40}, QStringLiteral("上一步"));
    auto* next = place<QPushButton>(page, "按钮10", {680, 328, 96, 40}, QStringLiteral("下一步"));
    for (QCheckBox* day : m_weekdays) {
        m_tabStops[2].append(day);
    }
    // Follows the page from top to bottom: the loop count at y = 162, the zones at 190, then the
    // time limit at 219 with its minutes before its seconds.
    m_tabStops[2] +=
        {m_weather, m_loopCount, m_zones, m_limit, m_limitMinutes, m_limitSeconds, back, next};
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(2); });
    connect(next, &QPushButton::clicked, this, &TaskWizard::WizardSettingsDone);
}

void TaskWizard::buildNamePage(QWidget* page)
{
    place<QLabel>(page, "标签5", {32, 16, 32, 32}, QStringLiteral("名称"));
    m_name = place<QComboBox>(page, "组合框_名称1", {60, 16, 228, 27});
    m_name->setEditable(true);
    m_name->setCompleter(nullptr); // a shorter name typed stays as typed
    // The first item added to an empty combo box becomes the current one, so the name starts as
    // 上课铃声 and stays so if the user types nothing.
    m_name->addItems({"上课铃声", "下课铃声", "自习铃声", "放学铃声", "课间操", "升旗"});
    helpText(page, "标签9", {344, 0, 416, 320}, kHelpName);
    auto* back = place<QPushButton>(page, "按钮12", {420, 328, 96, 40}, QStringLiteral("上一步"));
    auto* cancel = place<QPushButton>(page, "按钮4", {88, 265, 60, 45}, QStringLiteral("取消"));
    auto* done = place<QPushButton>(page, "按钮6", {196, 264, 70, 45}, QStringLiteral("完成"));
    m_tabStops[3] = {m_name, cancel, done, back};
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(3); });
    connect(cancel, &QPushButton::clicked, this, &TaskWizard::cancelled);
    // Only the name is left to copy, because each earlier page was handed over by its own 下一步.
    connect(done, &QPushButton::clicked, this, [this] {
        m_full.name->setEditText(m_name->currentText());
        m_pages->setCurrentIndex(0);
    });
}

QList<QWidget*> TaskWizard::tabStops(int page) const
{
    // Page 3, for example, reads index 2. The range is checked before the cast, as page 0 would
    // otherwise turn into a huge unsigned index.
    return page >= 1 && page <= 4 ? m_tabStops[std::size_t(page - 1)] : QList<QWidget*>();
}

// Clears page 1 only; the music, settings and name pages keep what they hold.
void TaskWizard::resetTimes()
{
    m_times->reset();
}

// Replaces the full page's times with the wizard's. It also empties the wizard's music list, so
// going back to page 1 and on again means choosing the music anew.
void TaskWizard::WizardTimesDone()
{
    m_pages->setCurrentIndex(2);
    m_full.times->reset();
    m_media->reset();
    for (const QString& time : m_times->times()) {
        // Skips entries of one or two characters and empty ones: "10" is left out, "9:00" with its
        // four characters is passed on.
        if (time.size() > 2) {
            m_full.times->appendTime(time);
        }
    }
}

void TaskWizard::WizardMediaDone()
{
    m_pages->setCurrentIndex(3);
    const EditorList* list = m_media->list();
    // With no music collected the full page keeps the music it has, which is why this test must
    // come before the reset below.
    if (list->itemRows() < 1) {
        return;
    }
    m_full.media->reset();
    // Item rows are counted from 1 up to and including itemRows().
    for (int r = 1; r <= list->itemRows(); ++r) {
        if (!list->text(r, 1).trimmed().isEmpty()) {
            // The rain mark of the wizard's list is not carried over.
            m_full.media->appendEntry(list->text(r, 1), list->text(r, 2), list->text(r, 3));
        }
    }
}

// Copies every setting as it stands, without looking at the values: an empty number box empties
// the one on the full page too.
void TaskWizard::WizardSettingsDone()
{
    m_pages->setCurrentIndex(4);
    for (int i = 0; i < 7; ++i) {
        // Relies on both arrays using the same weekday order, with Sunday at 0.
        m_full.weekdays[i]->setChecked(m_weekdays[i]->isChecked());
    }
    m_full.weather->setChecked(m_weather->isChecked());
    m_full.loopCount->setText(m_loopCount->text());
    m_full.limit->setChecked(m_limit->isChecked());
    m_full.limitMinutes->setText(m_limitMinutes->text());
    m_full.limitSeconds->setText(m_limitSeconds->text());
    // The full page's chooser puts the names in its own zone order. No picked signal comes from
    // this, since setChoice doesn't emit it.
    m_full.zones->setChoice(m_zones->choice());
}

} // namespace quorlin
