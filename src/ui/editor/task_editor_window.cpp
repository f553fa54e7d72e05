/*
 * Builds the full editor page, loads a task into it and writes the result to the active timetable.
 * The constructor works in a fixed order: the page's controls fill m_full, the wizard is given
 * them, and a task to be modified is loaded last. The time list and the media list share four
 * buttons, which act on the list named by m_session.focusedList. save() gathers the controls into
 * an EditorState, hands it to SaveTask, then rereads the file to attach the zones, reloads the
 * timetable and reports clashes. The session also carries the edit mode and the place of the
 * edited record into save().
 */
#include "task_editor_window.h"

#include "core/clock_text.h"
#include "core/log.h"
#include "core/media_path.h"
#include "core/same_second.h"
#include "core/save_task.h"
#include "core/spoken_notice.h"
#include "core/task_zones.h"
#include "core/timetable_file.h"
#include "core/timetable_parser.h"
#include "editor_list.h"
#include "media_list.h"
#include "task_wizard.h"
#include "time_list.h"
#include "ui/common/child_window.h"
#include "ui/common/focus_round.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/widget_placing.h"
#include "zone_chooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>

namespace quorlin {
namespace {

const QString kPrompt = QStringLiteral("提示...");

// The name a loaded path shows: the text after its last separator before the final character,
// so a folder keeps its trailing separator.
QString displayName(const QString& programDir, const QString& path)
{
    // A spoken notice is recognised by its resolved path, so the stored path is resolved first. It
    // shows a caption made from its text instead of a file name.
    if (const auto spoken = spokenNoticeOf(programDir, resolveStoredPath(programDir, path))) {
        return spokenCaption(spoken->text);
    }
    // The bare path is wrapped in the markers so that firstEntryName gets it as a list of one
    // entry.
    return firstEntryName(QStringLiteral("<path>") + path + QStringLiteral("<pathend>"));
}

// Pads with a leading zero to at least two digits: 7 gives "07". The width is a minimum, so 100
// stays "100" and nothing is cut off.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

} // namespace

// buildFullPage must run before the wizard is created and before attachTooltips and loadTask,
// because all of them use the controls it makes. The session is held by reference and must outlive
// the window.
TaskEditorWindow::TaskEditorWindow(QWidget* parent, Context context, EditorSession& session,
                                   const TimetableRecord* task)
    : QFrame(parent), m_context(std::move(context)), m_session(session)
{
    setObjectName(QStringLiteral("TaskEditorWindow"));
    // A time row picked for editing in an earlier window must not take this window's first time.
    session.pendingTimeRow = 0;
    // The shared buttons need a list to act on before either list has been focused; they start
    // with the times.
    session.focusedList = FocusedList::Times;
    session.rejectedEdit = false;
    const QString caption = session.mode == EditorMode::Add ? QStringLiteral("增加新的打铃任务")
                                                            : QStringLiteral("修改打铃时间数据");
    // The caption strip sits above the client area, which keeps the page's coordinates.
    const int captionHeight = decorateChildWindow(this, caption, {80, 80, 780, 400});
    auto* client = new QWidget(this);
    client->setGeometry(0, captionHeight, 780, 400);
    m_pages = place<QTabWidget>(client, "选择夹1", {0, 0, 792, 392});
    m_pages->tabBar()->hide(); // the program switches the pages
    // All pages exist before the wizard is created, since it is handed the tab widget. Page 0 is
    // the full page; showPage() and focusNextPrevChild() rely on that index.
    for (int i = 0; i < 8; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("选择夹1_%1").arg(i));
        m_pages->addTab(page, QString());
    }
    buildFullPage(m_pages->widget(0));
    m_wizard = new TaskWizard(m_pages, m_full, session, m_context.programDir, m_context.picker,
                              m_context.now, this);
    connect(m_wizard, &TaskWizard::cancelled, this, &QWidget::close);
    attachTooltips();
    // In add mode, or without a record, the page keeps the defaults set by buildFullPage.
    if (session.mode == EditorMode::Modify && task) {
        loadTask(*task);
    }
    // Leaving the editor in any way puts the session back to adding. The lambda captures the
    // session and not this, because destroyed is emitted from ~QObject, when the window's own
    // members are already gone.
    connect(this, &QObject::destroyed, this, [&session] { session.mode = EditorMode::Add; });
}

// Creates the controls at fixed coordinates, then the two list helpers, then the connections. The
// object names are looked up again by attachTooltips, so a renamed control loses its tooltip. The
// connections to m_full.times and m_full.media need both helpers to exist already.
void TaskEditorWindow::buildFullPage(QWidget* page)
{
    auto* media = place<QGroupBox>(page, "分组框2", {3, -3, 341, 370});
    auto* addMedia = place<QPushButton>(media, "按钮_添加音乐", {11, 11, 144, 32},
                                        QStringLiteral("添加音乐或目录"));
    m_fileRadio =
        place<QRadioButton>(media, "单选框_文件", {162, 9, 72, 16}, QStringLiteral("音乐文件"));
    m_fileRadio->setChecked(true);
    m_folderRadio =
        place<QRadioButton>(media, "单选框_目录", {162, 29, 64, 16}, QStringLiteral("文件夹"));
    auto* locate =
        place<QCheckBox>(media, "选择框10", {259, 9, 69, 14}, QStringLiteral("定位目录"));
    locate->setChecked(true);
    auto* spoken =
        place<QRadioButton>(media, "单选框_朗读", {259, 29, 76, 16}, QStringLiteral("朗读文字"));
    auto* mediaList = place<EditorList>(media, "高级表格_音乐", {3, 48, 335, 318});

    auto* times = place<QGroupBox>(page, "分组框3", {346, -3, 253, 371});
    auto* timeLabel = place<QLabel>(times, "标签2", {4, 12, 56, 24}, QStringLiteral("时间"));
    timeLabel->setFont(QFont(QStringLiteral("SimHei")));
    m_timeBox = place<QLineEdit>(times, "编辑框_时间", {54, 10, 140, 30});
    m_addTime = place<QPushButton>(times, "按钮5", {194, 10, 54, 32}, QStringLiteral("添加"));
    auto* autoClear =
        place<QCheckBox>(times, "选择框8", {11, 48, 70, 16}, QStringLiteral("自动清空"));
    // The gap in the caption is where the minutes box goes. That box is created later with the
    // same parent, so it is stacked above this check box; created earlier it would lie underneath.
    auto* autoIncrease = place<QCheckBox>(times, "选择框9", {80, 49, 165, 16},
                                          QStringLiteral("时间自动增加            分"));
    autoIncrease->setChecked(true);
    auto* minutes = placeDigits(times, "编辑框2", {175, 44, 30, 24}, QStringLiteral("60"), 1000);
    const char* buttons[][2] = {
        {"按钮_上", "上移"}, {"按钮_下", "下移"}, {"按钮_删除", "删除"}, {"按钮_清空", "清空"}};
    const int tops[] = {104, 148, 200, 256};
    // The index fixes the meaning in the connections below: 0 moves up, 1 moves down, 2 deletes, 3
    // clears.
    QPushButton* shared[4];
    for (int i = 0; i < 4; ++i) {
        shared[i] = place<QPushButton>(times, buttons[i][0], {9, tops[i], 40, 32},
                                       QString::fromUtf8(buttons[i][1]));
    }
    auto* timeList = place<EditorList>(times, "高级表格_时间", {57, 69, 180, 297});

    place<QLabel>(page, "标签1", {601, 12, 48, 15}, QStringLiteral("项目名称"));
    m_full.name = place<QComboBox>(page, "组合框_名称", {652, 5, 124, 27});
    m_full.name->setEditable(true);
    // Typing a shorter name ("上课铃") must not be completed into a listed one ("上课铃声").
    m_full.name->setCompleter(nullptr);
    m_full.name->addItems({"上课铃声", "下课铃声", "自习铃声", "放学铃声", "课间操", "升旗",
                           "眼保操", "早晨音乐", "午间音乐", "放学音乐"});
    auto* settings =
        place<QGroupBox>(page, "分组框1", {585, 40, 190, 248}, QStringLiteral("播放设置"));
    const int dayTops[] = {12, 33, 55, 77, 99, 121, 143};
    for (int i = 0; i < 7; ++i) {
        // Box names count from 1 and the array from 0, so "选择框1" is weekdays[0], Sunday. The byte
        // array has to stay alive while place() reads its constData().
        const QByteArray name = "选择框" + QByteArray::number(i + 1);
        m_full.weekdays[i] = place<QCheckBox>(settings, name.constData(), {5, dayTops[i], 66, 20},
                                              QStringLiteral("星期") + weekdayName(i));
        // Index 0 is Sunday and 6 is Saturday, so a new task starts with Monday to Friday ticked.
        m_full.weekdays[i]->setChecked(i >= 1 && i <= 5);
    }
    m_full.weather =
        place<QCheckBox>(settings, "选择框_天气", {74, 14, 69, 16}, QStringLiteral("开启天气"));
    m_weatherChoice = place<QComboBox>(settings, "组合框_天气", {72, 32, 108, 20});
    // The order matters: applyRainColumnRule and loadTask take index 1 to be the choice that plays
    // the second entry.
    m_weatherChoice->addItems({QStringLiteral("不播放"), QStringLiteral("转播放第二条")});
    auto* wizardButton =
        place<QPushButton>(settings, "按钮13", {127, 64, 55, 128}, QStringLiteral("新增向导"));
    m_full.zones = new ZoneChooser(settings, readZones(m_context.programDir), kTaskZonesLabel);
    m_full.zones->setGeometry(5, 190, 178, 24);
    place<QLabel>(settings, "标签23", {5, 162, 51, 24}, QStringLiteral("循环次数"));
    m_full.loopCount =
        placeDigits(settings, "编辑框_次数", {57, 162, 32, 24}, QStringLiteral("1"), 100);
    // The two gaps in the caption hold the minutes and seconds boxes, at x 69 and x 129. They are
    // created after it so that they lie on top.
    m_full.limit = place<QCheckBox>(settings, "选择框13", {2, 219, 188, 16},
                                    QStringLiteral("连续播放          分          秒"));
    m_full.limitMinutes =
        placeDigits(settings, "编辑框3", {69, 217, 28, 20}, QStringLiteral("5"), 99);
    m_full.limitSeconds =
        placeDigits(settings, "编辑框1", {129, 217, 28, 20}, QStringLiteral("0"), 59);
    auto* cancel = place<QPushButton>(page, "按钮3", {601, 296, 80, 45}, QStringLiteral("取消"));
    auto* saveButton =
        place<QPushButton>(page, "按钮2", {690, 295, 80, 45}, QStringLiteral("保存"));
    m_closeAfterSave = place<QCheckBox>(page, "选择框_关闭", {602, 354, 117, 15},
                                        QStringLiteral("保存后关闭本窗口"));
    m_closeAfterSave->setChecked(true);
    m_tabStops = {addMedia,         m_fileRadio,       m_folderRadio,     locate,   spoken,
                  mediaList,        m_timeBox,         m_addTime,         autoClear,
                  autoIncrease,     minutes,           shared[0],         shared[1],
                  shared[2],        shared[3],         timeList,          m_full.name};
    // The day boxes are added in a loop between the two fixed parts, so the Tab order runs from
    // the name over the days to the weather box. A new control on this page has to be entered in
    // m_tabStops, or Tab passes it by.
    for (QCheckBox* day : m_full.weekdays) {
        m_tabStops.append(day);
    }
    m_tabStops += {m_full.weather, m_weatherChoice, wizardButton,        m_full.loopCount,
                   m_full.zones,   m_full.limit,    m_full.limitMinutes, m_full.limitSeconds,
                   cancel,         saveButton,      m_closeAfterSave};

    m_full.times = new TimeList({m_timeBox, m_addTime, autoClear, autoIncrease, minutes, timeList},
                                m_session, m_addTime, m_context.now, this);
    m_full.media =
        new MediaList({addMedia, m_fileRadio, spoken, locate, mediaList},
                      {true, m_context.programDir, m_context.picker, m_session,
                       [this](const QString& text) {
                           // pos() is the window's place in the main window, and height() - 400 is
                           // what the window has above the 400 high client area. At (80, 80) the
                           // balloon points to x 30 and y 110 plus that extra height.
                           m_context.balloon(text, pos() + QPoint(-50, height() - 400 + 30));
                       }},
                      this);

    connect(timeList, &QTableWidget::cellDoubleClicked, m_full.times, &TimeList::EditTimeRow);
    connect(timeList, &EditorList::focused, this, [this] { focusList(FocusedList::Times); });
    connect(mediaList, &EditorList::focused, this, [this] { focusList(FocusedList::Media); });
    // clicked is not emitted when code calls setChecked, so code that ticks the box has to apply
    // the rule itself, as loadTask does.
    connect(m_full.weather, &QCheckBox::clicked, this, [this] { applyRainColumnRule(); });
    connect(m_weatherChoice, &QComboBox::currentIndexChanged, this,
            [this] { applyRainColumnRule(); });
    connect(wizardButton, &QPushButton::clicked, this, [this] { m_context.openWizard(); });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context Escape closes the editor only while the focus is in the window or one of
    // its children. The rest of the main window is not affected.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close); // as "取消"
    connect(saveButton, &QPushButton::clicked, this, &TaskEditorWindow::save);

    // Makes a click handler for a shared button. The focused list is looked up at the click, not
    // when connecting, so one connection serves both lists. The inner lambda copies both actions
    // because the parameters of the outer one are gone by then.
    const auto onFocused = [this](auto timeAction, auto mediaAction) {
        return [this, timeAction, mediaAction] {
            if (m_session.focusedList == FocusedList::Media) {
                (m_full.media->*mediaAction)();
            } else {
                timeAction();
            }
        };
    };
    EditorList* tl = timeList;
    connect(shared[0], &QPushButton::clicked, this,
            onFocused(
                [tl] {
                    const int r = tl->cursorRow();
                    // Row 0 and the last row never take part in a move. With 5 rows the times are
                    // in rows 1 to 3, so rows 2 and 3 can go up, and the check below lets rows 1
                    // and 2 go down.
                    if (r >= 2 && r <= tl->rows() - 2) {
                        tl->swapRows(r, r - 1, 1, 1);
                        // The cursor follows the moved time, so repeated clicks carry the same
                        // time further.
                        tl->setCursor(r - 1, 1);
                    }
                },
                &MediaList::MoveListRowUp));
    connect(shared[1], &QPushButton::clicked, this,
            onFocused(
                [tl] {
                    const int r = tl->cursorRow();
                    if (r >= 1 && r <= tl->rows() - 3) {
                        tl->swapRows(r, r + 1, 1, 1);
                        tl->setCursor(r + 1, 1);
                    }
                },
                &MediaList::MoveListRowDown));
    connect(shared[2], &QPushButton::clicked, this,
            onFocused(
                [tl] {
                    if (tl->isItemRow(tl->cursorRow())) {
                        tl->deleteItem(tl->cursorRow());
                    }
                },
                &MediaList::DeleteListRow));
    connect(shared[3], &QPushButton::clicked, this, &TaskEditorWindow::clearFocusedList);

    mediaList->setContextMenuPolicy(Qt::CustomContextMenu);
    // shared is captured by value, which copies its four pointers, so the menu still has them
    // after this function has returned.
    connect(mediaList, &QWidget::customContextMenuRequested, this,
            [this, mediaList, shared, spoken](const QPoint& at) {
                QMenu menu(this);
                menu.addAction(QStringLiteral("添加文件"), this, [this] {
                    m_fileRadio->setChecked(true);
                    m_full.media->AddMediaEntries();
                });
                menu.addAction(QStringLiteral("添加目录"), this, [this] {
                    // The radio button is set before the call because the choice of what to add is
                    // read from the buttons. The three share a parent, so ticking one unticks the
                    // others; MediaList is handed the file and the spoken one, but not this one.
                    m_folderRadio->setChecked(true);
                    m_full.media->AddMediaEntries();
                });
                menu.addAction(QStringLiteral("添加朗读"), this, [this, spoken] {
                    spoken->setChecked(true);
                    m_full.media->AddMediaEntries();
                });
                menu.addSeparator();
                // Clicking the shared button runs its own handler, so the menu entry follows the
                // focused list just as the button does.
                menu.addAction(QStringLiteral("删除"), shared[2], &QPushButton::click);
                menu.addAction(QStringLiteral("清空"), shared[3], &QPushButton::click);
                menu.addSeparator();
                menu.addAction(QStringLiteral("顺序播放"), this,
                               [this] { m_full.media->SetMediaMode(QStringLiteral("顺序")); });
                menu.addAction(QStringLiteral("随机播放"), this,
                               [this] { m_full.media->SetMediaMode(QStringLiteral("随机")); });
                menu.addSeparator();
                menu.addAction(QStringLiteral("上移"), shared[0], &QPushButton::click);
                menu.addAction(QStringLiteral("下移"), shared[1], &QPushButton::click);
                // The position of the request is in viewport coordinates, as for any scroll area,
                // so it is mapped from the viewport. exec() returns after the menu has closed,
                // which lets the menu live on the stack.
                menu.exec(mediaList->viewport()->mapToGlobal(at));
            });
    // Brings the rain column in line with the starting state, in which the weather box is not
    // ticked and the column is hidden.
    applyRainColumnRule();
}

void TaskEditorWindow::attachTooltips()
{
    const std::pair<const char*, const char*> tips[] = {
        {"选择框_天气", "开启后，如果是雨天，就不会播放"},
        {"编辑框_次数", "要播放的次数，可选1-99，1为播放1遍，2为播放2遍，以此类推"},
        {"编辑框_时间", "要播放的时间，格式为：10：10：10，具体查看帮助文档"},
        {"单选框_文件", "可以选择要播放的单个音乐文件上多个音乐文件"},
        {"单选框_目录", "要播放的目录，到了设定时间，会按要求播放此目录下的所有音乐文件"},
        {"选择框1", "勾选则星期天播放，不勾选则星期天不播放"},
        {"选择框2", "勾选则星期一播放，不勾选则星期一不播放"},
        {"选择框3", "勾选则星期二播放，不勾选则星期二不播放"},
        {"选择框4", "勾选则星期三播放，不勾选则星期三不播放"},
        {"选择框5", "勾选则星期四播放，不勾选则星期四不播放"},
        {"选择框6", "勾选则星期五播放，不勾选则星期五不播放"},
        {"选择框7", "勾选则星期六播放，不勾选则星期六不播放"},
        {"选择框8", "勾选则在加入设定的时间后，自动清空"},
        {"选择框9",
         "在输入的时间上自动增加设定的时间，如输入12：00：00，自动增加40分，加入第一条后，"
         "时间会自动变成12：40：00"},
        {"选择框13", "对此条音乐进行限时播放，如果音乐时间不够会重复播放"},
        {"编辑框2", "自动增加的时间，单位：分钟"},
        {"编辑框3", "限时播放的时间，单位为分"},
        {"编辑框1", "限时播放的时间，单位为秒"},
    };
    QWidget* page = m_pages->widget(0);
    for (const auto& [name, tip] : tips) {
        // The search covers nested children too, so controls inside the group boxes are found. A
        // name without a control is passed over silently.
        if (QWidget* control = page->findChild<QWidget*>(QString::fromUtf8(name))) {
            control->setToolTip(QString::fromUtf8(tip));
        }
    }
}

void TaskEditorWindow::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    // The keyboard starts on the page's first control: the time box on the full page.
    QWidget* shown = m_pages->currentWidget();
    QWidget* first = page == 0 ? m_timeBox : shown->nextInFocusChain();
    // The focus chain is a ring through the whole top-level window, so controls outside this page,
    // disabled ones and those without Tab focus are skipped. If none fits, the walk comes back to
    // the page itself, which ends the loop and takes the focus.
    while (first != shown && !(shown->isAncestorOf(first) && first->focusPolicy() & Qt::TabFocus &&
                               first->isEnabled())) {
        first = first->nextInFocusChain();
    }
    first->setFocus();
}

bool TaskEditorWindow::focusNextPrevChild(bool next)
{
    // Qt would hand Tab on to the main window around the editor; it goes round the page's
    // controls in reading order instead, on the full page as on each wizard page.
    const QList<QWidget*> stops = page() == 0 ? m_tabStops : m_wizard->tabStops(page());
    // If focusRound does not move the focus, Qt's usual handling takes over.
    return focusRound(stops, next) || QFrame::focusNextPrevChild(next);
}

int TaskEditorWindow::page() const
{
    return m_pages->currentIndex();
}

void TaskEditorWindow::resetWizardTimes()
{
    m_wizard->resetTimes();
}

// The rain column is shown only when the weather box is ticked and the second choice is selected;
// either one alone leaves it hidden.
void TaskEditorWindow::applyRainColumnRule()
{
    m_full.media->setRainColumnShown(m_full.weather->isChecked() &&
                                     m_weatherChoice->currentIndex() == 1);
}

// Fills the page from a stored record. The lists are appended to, not replaced, so it expects them
// to be empty, as they are in a new window.
void TaskEditorWindow::loadTask(const TimetableRecord& record)
{
    const Task& task = record.task;
    for (int i = 0; i < 7; ++i) {
        // Task counts the weekdays from 1 and the boxes count from 0: box 0, Sunday, reads element
        // 1 and box 6 reads element 7. Only the value 1 ticks a box.
        m_full.weekdays[i]->setChecked(task.weekdays[std::size_t(i + 1)] == 1);
    }
    // save() passes this header on, together with the session's recordOccurrence, to find the
    // record to replace. The occurrence is not set here.
    m_session.recordHeader = record.header;
    for (const PathItem& item : ParsePathList(task.paths)) {
        m_full.media->appendEntry(displayName(m_context.programDir, item.path), item.path, item.mode);
    }
    const QList<PathItem> rain = ParsePathList(task.rainPaths);
    if (task.rainPaths.size() > 2 && !rain.isEmpty()) {
        m_full.weather->setChecked(true);
        m_weatherChoice->setCurrentIndex(1);
        // The column is shown before the rain entries are added. They follow the ordinary entries
        // in the same list and differ from them by the mark in their last argument.
        applyRainColumnRule();
        for (const PathItem& item : rain) {
            m_full.media->appendEntry(displayName(m_context.programDir, item.path), item.path, item.mode,
                                      QStringLiteral("下雨第二条"));
        }
    }
    // 330 seconds are shown as "05" and "30". Without a limit the box stays unticked and the
    // default 5 minutes and 0 seconds remain.
    if (task.playLimitSeconds > 0) {
        m_full.limitMinutes->setText(twoDigits(task.playLimitSeconds / 60));
        m_full.limitSeconds->setText(twoDigits(task.playLimitSeconds % 60));
        m_full.limit->setChecked(true);
    }
    m_full.loopCount->setText(QString::number(task.loopCount));
    // A weather rule without a rain list ticks the box but leaves the first choice selected, so
    // the rain column stays hidden.
    if (task.weatherRule != 0) {
        m_full.weather->setChecked(true);
    }
    m_full.name->setEditText(task.name);
    m_full.zones->setChoice(task.zones);
    for (int t : task.times) {
        // Times are kept as seconds since midnight: 45296 gives 12 hours, 34 minutes and 56
        // seconds, written as "12:34:56".
        m_full.times->appendTime(twoDigits(t / 3600) + u':' + twoDigits(t % 3600 / 60) + u':' +
                                 twoDigits(t % 60));
    }
}

void TaskEditorWindow::focusList(FocusedList list)
{
    // The shared buttons act on the focused list, so only that one may show a cursor.
    m_session.focusedList = list;
    (list == FocusedList::Times ? m_full.media->list() : m_full.times->list())->setCursor(-1, -1);
}

// The media list is cleared alone. Clearing the times also empties the time box, unticks the play
// limit and puts the loop count back to 1.
void TaskEditorWindow::clearFocusedList()
{
    if (m_session.focusedList == FocusedList::Media) {
        m_full.media->reset();
        return;
    }
    m_full.times->reset();
    m_timeBox->clear();
    m_full.limit->setChecked(false);
    m_full.loopCount->setText(QStringLiteral("1"));
    m_full.limitMinutes->setText(QStringLiteral("5"));
}

bool TaskEditorWindow::saveZones(const QString& timetable, TaskTable& table, SaveMode mode,
                                 const QString& header)
{
    // The saved record: appended last, or in place of the occurrence it replaced.
    int occurrence = mode == SaveMode::NewTask ? -1 : m_session.recordOccurrence;
    int row = 0;
    // Runs from the end, so a new task, with occurrence -1, takes the last record with its header:
    // of matches in rows 2 and 5 it takes 5. A modified task must also match the remembered
    // occurrence, because several records can have the same header. Rows count from 1, the vector
    // from 0, and row 0 means not found.
    for (int k = table.size(); k >= 1 && row == 0; --k) {
        if (table.records[std::size_t(k - 1)].header.compare(header, Qt::CaseInsensitive) == 0 &&
            (occurrence < 0 || recordOccurrence(table, k) == occurrence)) {
            row = k;
        }
    }
    if (row == 0) {
        return true;
    }
    table.records[std::size_t(row - 1)].task.zones = m_full.zones->choice();
    // The whole table is written, so it must already hold the zones of the other tasks. By now the
    // task itself is in the timetable, and a failure here loses only its zones, as the message
    // says.
    if (const WriteResult written = writeTaskZones(timetable, table); !written.ok()) {
        qCWarning(logCore).noquote() << "task zones not saved:" << written.error;
        m_context.dialogs.showError(kPrompt, QStringLiteral("任务已保存，但它的分区没有保存：") +
                                                 written.error);
        return false;
    }
    return true;
}

void TaskEditorWindow::save()
{
    EditorState state;
    state.times = m_full.times->times();
    state.media = m_full.media->entries();
    state.name = m_full.name->currentText();
    state.loopCount = m_full.loopCount->text();
    state.limitTicked = m_full.limit->isChecked();
    state.limitMinutes = m_full.limitMinutes->text();
    state.limitSeconds = m_full.limitSeconds->text();
    state.weatherTicked = m_full.weather->isChecked();
    for (int i = 0; i < 7; ++i) {
        // Unlike Task, EditorState counts the weekdays from 0, so there is no shift here.
        state.weekdays[std::size_t(i)] = m_full.weekdays[i]->isChecked();
    }
    const QString path = m_context.timetablePath();
    if (path.isEmpty()) {
        m_context.dialogs.showError(kPrompt, QStringLiteral("请先选择一个作息表"));
        return;
    }
    const SaveMode mode =
        m_session.mode == EditorMode::Add ? SaveMode::NewTask : SaveMode::ModifiedTask;
    const TimetableFile file(path);
    const RecordPlace place{m_session.recordHeader, m_session.recordOccurrence};
    // The first call passes false, so a doubtful case comes back as a question instead of being
    // decided. After a yes the same state is passed again with true; after a no nothing more is
    // done and the name gets the focus.
    auto saved = SaveTask(state, mode, place, m_context.programDir, file, false);
    if (auto* question = std::get_if<SaveProblem>(&saved); question && question->question) {
        if (!m_context.dialogs.askYesNo(kPrompt, question->message)) {
            m_full.name->setFocus();
            return;
        }
        saved = SaveTask(state, mode, place, m_context.programDir, file, true);
    }
    // This check covers both calls, since the confirmed one can also end in a problem.
    if (auto* problem = std::get_if<SaveProblem>(&saved)) {
        m_context.dialogs.showError(kPrompt, problem->message);
        if (problem->focus == SaveFocus::TimeEntry) {
            m_timeBox->setFocus();
        } else if (problem->focus == SaveFocus::TimeList) {
            // The shared buttons then act on the row the message points at.
            m_full.times->list()->setFocus();
            focusList(FocusedList::Times);
            m_full.times->list()->setCursor(problem->timeRow, 1);
        }
        return;
    }
    // From here on a save from this window adds a new task. The local mode still tells how this
    // one was saved, which saveZones needs to pick the right record.
    m_session.mode = EditorMode::Add;
    // The timetable as saved, the other tasks with their zones.
    TaskTable table{ParseTimetable(file.readText().text)};
    // Has to come before saveZones, which writes the zones of the whole table and not just those
    // of the saved task.
    readTaskZones(path, table);
    const bool zonesSaved = saveZones(path, table, mode, std::get<QString>(saved));
    // Comes after both writes so that the reload sees the task and its zones. It also runs when
    // the zones failed, because the task itself has changed.
    m_context.reloadTimetable();
    // The clashes are only reported; the task is already saved and stays so.
    if (const QStringList clashes =
            sameSecondClashes(state.times, state.weekdays, m_full.zones->choice(), table.records,
                              std::get<QString>(saved));
        !clashes.isEmpty()) {
        m_context.dialogs.inform(kPrompt, clashes.join(QStringLiteral("\r\n")));
    }
    if (!zonesSaved) {
        return; // the editor stays open with the choice, to be saved again
    }
    if (m_closeAfterSave->isChecked()) {
        close();
    } else {
        // Only the times and the media are emptied. The name, weekdays and other settings stay for
        // the next task.
        m_full.times->reset();
        m_full.media->reset();
    }
}

} // namespace quorlin
