#include "core/test_support.h"
#include "main_window_fixture.h"
#include "ui/editor/editor_list.h"
#include "ui/editor/media_list.h"
#include "ui/editor/task_editor_window.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace quorlin;
using namespace quorlin::test;

class TaskEditorTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir(home.path()).mkpath("铃声");
        for (const char* file : {"铃声/上课.mp3", "铃声/下课.mp3", "铃声/雨.mp3"}) {
            write(home.filePath(QString::fromUtf8(file)), "x");
        }
        clock.time = QDateTime(QDate(2026, 12, 14), QTime(14, 5, 3));
        open();
        load();
    }

    TaskEditorWindow* editor() { return child<TaskEditorWindow>("TaskEditorWindow"); }
    template <typename T> T* in(const char* name)
    {
        return editor()->findChild<T*>(QString::fromUtf8(name));
    }
    void press(const char* name) { in<QPushButton>(name)->click(); }
    void typeTime(const char* text, const char* box = "编辑框_时间")
    {
        in<QLineEdit>(box)->setText(QString::fromUtf8(text));
    }
    QStringList column(const char* list, int column)
    {
        auto* l = in<EditorList>(list);
        QStringList texts;
        for (int r = 1; r <= l->itemRows(); ++r) {
            texts.append(l->text(r, column));
        }
        return texts;
    }
    // The editor closes by deleting itself later.
    bool editorClosed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor() == nullptr;
    }
    void newTask() { child<MainToolbar>("工具条2")->button(MainToolbar::New)->trigger(); }
    // The school gets three zones, as the 分区 window keeps them; an editor opened after sees them.
    void giveSchoolZones()
    {
        QFile settings(home.filePath("SystemConfiguration.DLL"));
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write(encodeStored(u"\r\n[ZONES]\r\nZone1=高一\r\nZone2=高二\r\nZone3=操场\r\n"));
    }
    // The new task's last time, the bell to play, and "保存"; the questions asked are kept.
    void saveBellAt(const char* time)
    {
        typeTime(time);
        emit in<QLineEdit>("编辑框_时间")->returnPressed();
        picker.files = {home.filePath("铃声/上课.mp3")};
        press("按钮_添加音乐");
        answers.questions.clear();
        press("按钮2");
    }
};

TEST_F(TaskEditorTest, FirstSaveWritesTheTenLines)
{
    QFile::remove(home.filePath("春季作息表.INI"));
    load();
    newTask();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->windowTitle(), u"增加新的打铃任务");
    typeTime("8:00");
    emit in<QLineEdit>("编辑框_时间")->returnPressed();
    picker.files = {home.filePath("铃声/上课.mp3")};
    press("按钮_添加音乐");
    EXPECT_EQ(picker.lastTitle, u"请选择您要播放的影音文件");
    EXPECT_EQ(picker.lastStart, home.path()); // 定位目录 is ticked
    press("按钮2");
    EXPECT_EQ(
        readBytes(home.filePath("春季作息表.INI")),
        encodeStored(u"<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
                     u"时间=08:00:00;\r\n名称=上课铃声\r\n"
                     u"路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n"));
    EXPECT_TRUE(editorClosed()); // 保存后关闭本窗口
    EXPECT_EQ(gridNames(), QStringList({"上课铃声", ""}));
}

TEST_F(TaskEditorTest, SavingATaskOnTheSecondOfAnotherSaysWhichOneRings)
{
    newTask();
    typeTime("9:00"); // 乙 rings at 09:00:00 every day
    emit in<QLineEdit>("编辑框_时间")->returnPressed();
    saveBellAt("10:00");
    EXPECT_EQ(answers.questions,
              QStringList{"09:00:00 与任务“乙”在同一秒，只会播放排在前面的任务"});
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", "丙", "上课铃声", ""})); // saved all the same

    // Only a shared weekday counts: 周一 rings at 09:00:00 on weekdays, the new task on Sundays.
    write(home.filePath("春季作息表.INI"), record(1, "甲") + recordText(2, {.name = "周一",
                                                                          .times = "09:00:00;"}));
    load();
    newTask();
    typeTime("9:00");
    emit in<QLineEdit>("编辑框_时间")->returnPressed();
    press("按钮_添加音乐");
    in<QCheckBox>("选择框1")->setChecked(true); // Sunday
    for (const char* day : {"选择框2", "选择框3", "选择框4", "选择框5", "选择框6"}) {
        in<QCheckBox>(day)->setChecked(false);
    }
    answers.questions.clear();
    press("按钮2");
    EXPECT_TRUE(answers.questions.isEmpty()) << answers.questions.join('|').toStdString();
}

TEST_F(TaskEditorTest, TimeListFlows)
{
    newTask();
    typeTime("12：30");
    press("按钮5");
    EXPECT_EQ(column("高级表格_时间", 1), QStringList{"12:30:00"});
    EXPECT_EQ(in<QLineEdit>("编辑框_时间")->text(), u"13:30:00"); // increased by 60 minutes
    EXPECT_EQ(in<QPushButton>("按钮5")->text(), u"增加");

    typeTime("24:00"); // not a time: refused, never taken for another time
    press("按钮5");
    EXPECT_EQ(column("高级表格_时间", 1), QStringList{"12:30:00"});
    EXPECT_EQ(in<QLineEdit>("编辑框_时间")->text(), u"24:00");
    typeTime(""); // an empty box: an hour from now
    press("按钮5");
    EXPECT_EQ(column("高级表格_时间", 1).last(), u"15:05:03");

    in<QCheckBox>("选择框8")->click(); // automatic clear excludes the increase
    EXPECT_FALSE(in<QCheckBox>("选择框9")->isChecked());
    typeTime("8:5:3:7");
    press("按钮5");
    EXPECT_EQ(column("高级表格_时间", 1).last(), u"08:05:03");
    EXPECT_EQ(in<QLineEdit>("编辑框_时间")->text(), u"");
    EXPECT_EQ(column("高级表格_时间", 0), QStringList({"1", "2", "3"}));

    // In add mode a double-clicked time is appended anew.
    auto* list = in<EditorList>("高级表格_时间");
    list->setCursor(2, 1);
    emit list->cellDoubleClicked(1, 1);
    EXPECT_EQ(in<QPushButton>("按钮5")->text(), u"修改");
    typeTime("16:00");
    press("按钮5");
    EXPECT_EQ(column("高级表格_时间", 1).size(), 4);
}

TEST_F(TaskEditorTest, ModifyModeLoadsAndRewritesTheTask)
{
    const QString primary = "<path>\\铃声\\上课.mp3<pathend>顺序<mode>"
                            "<path>\\铃声\\下课.mp3<pathend>随机<mode>";
    write(home.filePath("春季作息表.INI"),
          recordText(1, {.name = "早操",
                         .times = "08:00:00;09:30:00;",
                         .paths = primary,
                         .rain = "<path>\\铃声\\雨.mp3<pathend>顺序<mode>",
                         .loops = 2,
                         .limit = 5400,
                         .weather = 0}) +
              record(2, "乙"));
    load();
    selectRow(0);
    command("修改");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->windowTitle(), u"修改打铃时间数据");
    EXPECT_EQ(in<QLineEdit>("编辑框3")->text(), u"90");
    EXPECT_EQ(in<QLineEdit>("编辑框1")->text(), u"00");
    EXPECT_TRUE(in<QCheckBox>("选择框13")->isChecked());
    EXPECT_EQ(in<QLineEdit>("编辑框_次数")->text(), u"2");
    EXPECT_EQ(column("高级表格_音乐", 0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column("高级表格_音乐", 1), QStringList({"上课.mp3", "下课.mp3", "雨.mp3"}));
    EXPECT_EQ(column("高级表格_音乐", 4), QStringList({"", "", "下雨第二条"}));
    EXPECT_TRUE(in<QCheckBox>("选择框_天气")->isChecked());
    EXPECT_EQ(in<QComboBox>("组合框_天气")->currentIndex(), 1);
    EXPECT_FALSE(in<EditorList>("高级表格_音乐")->isColumnHidden(4));
    EXPECT_EQ(in<QComboBox>("组合框_名称")->currentText(), u"早操");
    EXPECT_EQ(column("高级表格_时间", 1), QStringList({"08:00:00", "09:30:00"}));

    // Change the second time in place, then save.
    auto* list = in<EditorList>("高级表格_时间");
    list->setCursor(2, 1);
    emit list->cellDoubleClicked(1, 1);
    typeTime("10:00");
    press("按钮5");
    EXPECT_EQ(column("高级表格_时间", 1), QStringList({"08:00:00", "10:00:00"}));
    EXPECT_EQ(in<QLineEdit>("编辑框_时间")->text(), u"10:00:00");
    press("按钮2");
    const QString text = TimetableFile(home.filePath("春季作息表.INI")).readText().text;
    EXPECT_TRUE(text.startsWith("<start 3>\r\n循环=2\r\n时长=5400\r\n天气=1\r\n"));
    EXPECT_TRUE(text.contains("时间=08:00:00;10:00:00;"));
    EXPECT_TRUE(
        text.contains("路径2=<path>\\铃声\\雨.mp3<pathend>顺序<mode>\r\n<End>\r\n<start 2>"));
    EXPECT_EQ(gridNames(), QStringList({"早操", "乙", ""}));
}

// Each field changed alone on a task whose loop count is 1 (so loading it changed no box) is
// saved, and the task itself is never named as the other task on its second.
TEST_F(TaskEditorTest, EveryFieldChangedAloneInModifyModeIsSaved)
{
    using Edit = std::function<void()>;
    const auto focusTimes = [this](int row) {
        emit in<EditorList>("高级表格_时间")->focused();
        in<EditorList>("高级表格_时间")->setCursor(row, 1);
    };
    const auto focusMedia = [this](int row) {
        emit in<EditorList>("高级表格_音乐")->focused();
        in<EditorList>("高级表格_音乐")->setCursor(row, 1);
    };
    const struct
    {
        const char* field;
        Edit edit;
        const char* stored;
    } cases[] = {
        {"name", [this] { in<QComboBox>("组合框_名称")->setEditText("午休"); },
         "名称=午休\r\n"},
        {"time typed and Enter",
         [this] {
             typeTime("11:00");
             emit in<QLineEdit>("编辑框_时间")->returnPressed();
         },
         "时间=08:00:00;09:00:00;11:00:00;"},
        {"time edited in place",
         [&, this] {
             focusTimes(2);
             emit in<EditorList>("高级表格_时间")->cellDoubleClicked(1, 1);
             typeTime("9:30");
             emit in<QLineEdit>("编辑框_时间")->returnPressed();
         },
         "时间=08:00:00;09:30:00;"},
        {"time deleted",
         [&, this] {
             focusTimes(1);
             press("按钮_删除");
         },
         "时间=09:00:00;"},
        {"time moved", [&, this] {
             focusTimes(2);
             press("按钮_上");
         },
         "时间=09:00:00;08:00:00;"},
        {"weekday", [this] { in<QCheckBox>("选择框1")->click(); },
         "星期=1;1;1;1;1;1;0;"},
        {"weather", [this] { in<QCheckBox>("选择框_天气")->click(); }, "天气=1"},
        {"loop count", [this] { in<QLineEdit>("编辑框_次数")->setText("3"); },
         "循环=3"},
        {"play limit",
         [this] {
             in<QCheckBox>("选择框13")->click();
             in<QLineEdit>("编辑框3")->setText("2");
             in<QLineEdit>("编辑框1")->setText("30");
         },
         "时长=150"},
        {"media added",
         [this] {
             picker.files = {home.filePath("铃声/下课.mp3")};
             press("按钮_添加音乐");
         },
         "路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode><path>\\铃声\\下课.mp3<pathend>顺序"
         "<mode>\r\n"},
        {"media mode",
         [&, this] {
             focusMedia(1);
             editor()->fullPage().media->SetMediaMode("随机");
         },
         "路径=<path>\\铃声\\上课.mp3<pathend>随机<mode>\r\n"},
    };
    const QString bell = "<path>\\铃声\\上课.mp3<pathend>顺序<mode>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        write(home.filePath("春季作息表.INI"),
              recordText(1, {.name = "下课铃声", .times = "08:00:00;09:00:00;", .paths = bell}) +
                  record(2, "乙", "10:00:00;"));
        load();
        selectRow(0);
        command("修改");
        ASSERT_NE(editor(), nullptr);
        c.edit();
        answers.questions.clear();
        press("按钮2");
        EXPECT_TRUE(answers.questions.isEmpty()) << answers.questions.join('|').toStdString();
        EXPECT_TRUE(editorClosed());
        const QString text = TimetableFile(home.filePath("春季作息表.INI")).readText().text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.stored))) << text.toStdString();
        EXPECT_EQ(gridRows(), 3); // still two tasks, and the new row
    }
}

TEST_F(TaskEditorTest, ModifyRewritesOnlyTheRecordItWasOpenedOn)
{
    // Two records under the same header, as a record copied by hand leaves them.
    const QString bell = "<path>\\铃声\\上课.mp3<pathend>顺序<mode>";
    const QString first =
        recordText(1, {.name = "甲", .weekdays = "1;1;1;1;1;1;1;", .paths = bell});
    write(home.filePath("春季作息表.INI"),
          first + recordText(1, {.name = "乙", .times = "09:00:00;",
                                 .weekdays = "1;1;1;1;1;1;1;", .paths = bell}));
    load();
    selectRow(1);
    command("修改");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(in<QComboBox>("组合框_名称")->currentText(), u"乙");
    in<QCheckBox>("选择框1")->click(); // Sunday off
    press("按钮2");
    EXPECT_TRUE(answers.questions.isEmpty()) << answers.questions.join('|').toStdString();
    const QString text = TimetableFile(home.filePath("春季作息表.INI")).readText().text;
    EXPECT_TRUE(text.startsWith(first)) << text.toStdString();
    EXPECT_TRUE(text.contains("星期=0;1;1;1;1;1;1;\r\n时间=09:00:00;\r\n名称=乙"))
        << text.toStdString();
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", ""}));
}

TEST_F(TaskEditorTest, WeatherOffHidesTheRainColumnAndCancelNeverWrites)
{
    const QByteArray before = readBytes(home.filePath("春季作息表.INI"));
    selectRow(0);
    command("修改");
    EXPECT_FALSE(in<QCheckBox>("选择框_天气")->isChecked());
    EXPECT_EQ(in<QComboBox>("组合框_天气")->currentIndex(), 0);
    EXPECT_TRUE(in<EditorList>("高级表格_音乐")->isColumnHidden(4));
    press("按钮3");
    EXPECT_TRUE(editorClosed());
    EXPECT_EQ(readBytes(home.filePath("春季作息表.INI")), before);
}

TEST_F(TaskEditorTest, SaveProblemsAreShown)
{
    newTask();
    press("按钮2");
    EXPECT_EQ(answers.questions.last(), u"没有选择要播放的音乐");
    picker.files = {home.filePath("铃声/上课.mp3")};
    press("按钮_添加音乐");
    press("按钮2");
    EXPECT_EQ(answers.questions.last(), u"你最少需要填写一个时间");
    typeTime("8:00");
    press("按钮5");
    typeTime("8:00"); // refused at once: listed already
    press("按钮5");
    EXPECT_EQ(column("高级表格_时间", 1), QStringList{"08:00:00"});
    EXPECT_EQ(in<QLineEdit>("编辑框_时间")->text(), u"8:00");
}

TEST_F(TaskEditorTest, ListCellsChangeOnlyThroughTheTimeBoxAndTheDropDowns)
{
    // Typing or a double click opens a cell through edit(): only the drop-downs may open.
    command("新增向导");
    typeTime("7:00", "编辑框_时间1");
    press("按钮1");
    editor()->showPage(2);
    picker.files = {home.filePath("铃声/上课.mp3")};
    press("按钮_添加音乐1");
    editor()->showPage(0);
    typeTime("8:00");
    press("按钮5");
    press("按钮_添加音乐");
    const struct
    {
        int page;
        const char* list;
        int row;
        int column;
        bool opens;
    } cases[] = {
        {0, "高级表格_时间", 1, 1, false},  {0, "高级表格_时间", 2, 1, false}, // the new row
        {1, "高级表格_时间1", 1, 1, false}, {1, "高级表格_时间1", 2, 1, false},
        {0, "高级表格_音乐", 1, 1, false},  {0, "高级表格_音乐", 1, 3, true},
        {2, "高级表格_音乐1", 1, 1, false}, {2, "高级表格_音乐1", 1, 4, true},
    };
    for (const auto& c : cases) {
        editor()->showPage(c.page);
        auto* list = in<EditorList>(c.list);
        list->edit(list->model()->index(c.row - 1, c.column));
        QWidget* cellEditor =
            list->viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(cellEditor != nullptr, c.opens) << c.list << ' ' << c.row << ' ' << c.column;
        if (cellEditor) {
            QTest::keyClick(cellEditor, Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A time repeated in the file (written by hand) stops the save, named, with the focus on it.
TEST_F(TaskEditorTest, ARepeatedTimeTakesTheFocusSoDeleteRemovesIt)
{
    write(home.filePath("春季作息表.INI"),
          recordText(1, {.name = "甲", .times = "08:00:00;08:00:00;",
                         .paths = "<path>\\铃声\\上课.mp3<pathend>顺序<mode>"}));
    load();
    selectRow(0);
    command("修改");
    auto* media = in<EditorList>("高级表格_音乐");
    media->setFocus();
    emit media->focused(); // as a click on the list would
    media->setCursor(1, 1);
    press("按钮2");
    EXPECT_EQ(answers.questions.last(), u"设置的时间“08:00:00”有重复，请重新设置");
    EXPECT_TRUE(media->selectedItems().isEmpty());
    EXPECT_EQ(media->cursorRow(), -1);

    press("按钮_删除");
    EXPECT_EQ(column("高级表格_时间", 1), QStringList{"08:00:00"});
    EXPECT_EQ(column("高级表格_音乐", 1), QStringList{"上课.mp3"});
}

TEST_F(TaskEditorTest, MediaListCommands)
{
    newTask();
    auto* list = in<EditorList>("高级表格_音乐");
    // Refused drop-down choices on an empty list.
    in<QCheckBox>("选择框_天气")->click();
    in<QComboBox>("组合框_天气")->setCurrentIndex(1);
    list->setCursor(1, 4);
    EXPECT_FALSE(editor()->fullPage().media->CheckMediaCellEdit(1, 4, "下雨第二条"));
    editor()->fullPage().media->FinishMediaCellEdit();
    EXPECT_EQ(list->text(1, 4), u"");
    auto* balloon = window->findChild<QLabel*>("balloon");
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->text().contains("请先设置主播放音乐后再设置第二情情况要播放的音乐"));
    EXPECT_FALSE(editor()->fullPage().media->CheckMediaCellEdit(1, 3, "随机"));

    picker.files = {home.filePath("铃声/上课.mp3"), home.filePath("铃声/下课.mp3"),
                    home.filePath("铃声/雨.mp3")};
    press("按钮_添加音乐");
    EXPECT_EQ(column("高级表格_音乐", 3), QStringList({"顺序", "顺序", "顺序"}));
    list->setText(3, 4, "下雨第二条");
    in<QRadioButton>("单选框_目录")->setChecked(true);
    picker.folder = "/srv/music";
    press("按钮_添加音乐");
    EXPECT_EQ(column("高级表格_音乐", 1).last(), u"music(目录)");
    EXPECT_EQ(column("高级表格_音乐", 2).last(), u"/srv/music/");

    // Moving the rain-marked row up keeps its mark with it.
    emit list->focused();
    list->setCursor(3, 1);
    press("按钮_上");
    EXPECT_EQ(column("高级表格_音乐", 1).mid(1, 2), QStringList({"雨.mp3", "下课.mp3"}));
    EXPECT_EQ(column("高级表格_音乐", 4).mid(1, 2), QStringList({"下雨第二条", ""}));

    // Rows 2 to 3 selected: only they turn random.
    list->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 4), true);
    editor()->fullPage().media->SetMediaMode("随机");
    EXPECT_EQ(column("高级表格_音乐", 3), QStringList({"顺序", "随机", "随机", "顺序"}));

    // The time list focused last: 清空 clears times, loop count and limit, not the media.
    typeTime("9:00");
    press("按钮5");
    in<QLineEdit>("编辑框_次数")->setText("3");
    emit in<EditorList>("高级表格_时间")->focused();
    press("按钮_清空");
    EXPECT_TRUE(column("高级表格_时间", 1).isEmpty());
    EXPECT_EQ(in<QLineEdit>("编辑框_次数")->text(), u"1");
    EXPECT_EQ(in<QLineEdit>("编辑框3")->text(), u"5");
    EXPECT_EQ(column("高级表格_音乐", 1).size(), 4);
}

TEST_F(TaskEditorTest, WizardCopiesItsPagesToTheFullPage)
{
    command("新增向导");
    ASSERT_EQ(editor()->page(), 1);
    typeTime("7:00", "编辑框_时间1");
    press("按钮1");
    press("按钮15"); // quick add: nothing copied
    EXPECT_EQ(editor()->page(), 0);
    EXPECT_TRUE(column("高级表格_时间", 1).isEmpty());

    editor()->showPage(1);
    press("按钮7");
    EXPECT_EQ(column("高级表格_时间", 1), QStringList{"07:00:00"});
    picker.files = {home.filePath("铃声/上课.mp3"), home.filePath("铃声/下课.mp3")};
    press("按钮_添加音乐1");
    EXPECT_EQ(picker.lastTitle, u"请选择您要播放的音乐文件");
    in<EditorList>("高级表格_音乐1")->setText(2, 4, "下雨第二条");
    press("按钮9"); // back to the times, forward again: the wizard's media list starts empty
    press("按钮7");
    EXPECT_TRUE(column("高级表格_音乐1", 1).isEmpty());
    press("按钮_添加音乐1");
    in<EditorList>("高级表格_音乐1")->setText(2, 4, "下雨第二条");
    press("按钮8");
    EXPECT_EQ(column("高级表格_音乐", 1), QStringList({"上课.mp3", "下课.mp3"}));
    EXPECT_EQ(column("高级表格_音乐", 4), QStringList({"", ""})); // the rain mark stays behind

    in<QCheckBox>("选择框22")->setChecked(true); // Sunday
    in<QLineEdit>("编辑框_次数1")->setText("3");
    press("按钮10");
    EXPECT_TRUE(in<QCheckBox>("选择框1")->isChecked());
    EXPECT_EQ(in<QLineEdit>("编辑框_次数")->text(), u"3");
    in<QComboBox>("组合框_名称1")->setEditText("升旗仪式");
    press("按钮6");
    EXPECT_EQ(editor()->page(), 0);
    EXPECT_EQ(in<QComboBox>("组合框_名称")->currentText(), u"升旗仪式");
    press("按钮2");
    EXPECT_TRUE(TimetableFile(home.filePath("春季作息表.INI"))
                    .readText()
                    .text.contains("星期=1;1;1;1;1;1;0;\r\n时间=07:00:00;\r\n名称=升旗仪式\r\n"));
}

// The editor by keyboard: Enter adds a time (in the wizard too), a double-clicked time goes into
// the box with the focus, Tab leaves a list at once, Esc cancels.
TEST_F(TaskEditorTest, KeyboardUse)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    command("新增向导");
    auto* wizardBox = in<QLineEdit>("编辑框_时间1");
    wizardBox->setFocus();
    QTest::keyClicks(wizardBox, "7:00");
    QTest::keyClick(wizardBox, Qt::Key_Return);
    EXPECT_EQ(column("高级表格_时间1", 1), QStringList{"07:00:00"});

    newTask();
    auto* box = in<QLineEdit>("编辑框_时间");
    EXPECT_EQ(QApplication::focusWidget(), box); // the keyboard starts in the editor
    QTest::keyClicks(box, "8:00");
    QTest::keyClick(box, Qt::Key_Return);
    auto* times = in<EditorList>("高级表格_时间");
    ASSERT_EQ(column("高级表格_时间", 1).size(), 1);
    times->setFocus();
    times->setCursor(1, 1);
    emit times->cellDoubleClicked(0, 1);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), u"08:00:00");

    times->setFocus();
    QTest::keyClick(times, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), times);
    // Tab goes round the editor's own controls in reading order (the media column, the times,
    // the settings, the buttons) and comes back, never into the main window behind it nor onto
    // the caption's close box.
    box->setFocus();
    QStringList visited;
    for (int press = 0; press < 60 && (visited.isEmpty() || QApplication::focusWidget() != box);
         ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(editor()->isAncestorOf(focused)) << press;
        visited.append(focused->objectName());
    }
    EXPECT_EQ(QApplication::focusWidget(), box);
    const auto before = [&visited](const char* a, const char* b) {
        return visited.indexOf(QString::fromUtf8(a)) < visited.indexOf(QString::fromUtf8(b));
    };
    EXPECT_TRUE(before("按钮5", "组合框_名称") && before("组合框_名称", "按钮2") &&
                before("按钮2", "按钮_添加音乐") && before("按钮_添加音乐", "高级表格_音乐"))
        << visited.join(' ').toStdString();

    // A shorter name than a listed one stays as typed.
    auto* name = in<QComboBox>("组合框_名称")->lineEdit();
    name->clear();
    name->setFocus();
    for (const QChar c : QStringLiteral("上课铃")) { // typed one by one, as an input method commits
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(name, &key);
    }
    EXPECT_EQ(in<QComboBox>("组合框_名称")->currentText(), u"上课铃");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(editorClosed());
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", "丙", ""})); // nothing saved
}

// Tab goes round each wizard page's own controls in reading order and Shift+Tab goes back the
// same way, never into the main window behind nor onto another page.
TEST_F(TaskEditorTest, TabGoesRoundEachWizardPage)
{
    giveSchoolZones();
    window->show();
    QApplication::setActiveWindow(window.get());
    command("新增向导");
    const struct
    {
        int page;
        QStringList order;
    } pages[] = {
        {1,
         {"编辑框_时间1", "按钮1", "选择框11", "选择框12", "编辑框4", "高级表格_时间1",
          "按钮_删除2", "按钮_清空2", "按钮15", "按钮7"}},
        {2,
         {"按钮_添加音乐1", "单选框_文件1", "单选框_目录1", "选择框14", "高级表格_音乐1",
          "按钮_上1", "按钮_下1", "按钮_删除1", "按钮_清空1", "按钮9", "按钮8"}},
        {3,
         {"选择框22", "选择框21", "选择框20", "选择框19", "选择框18", "选择框17", "选择框16",
          "选择框_天气1", "编辑框_次数1", "按钮_分区1", "选择框15", "编辑框5", "编辑框6", "按钮11",
          "按钮10"}},
        {4, {"组合框_名称1", "按钮4", "按钮6", "按钮12"}},
    };
    // The named control that holds the focus (an editable name box holds it in its line edit).
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        while (widget && widget->objectName().isEmpty()) {
            widget = widget->parentWidget();
        }
        return widget ? widget->objectName() : QString();
    };
    for (const auto& p : pages) {
        editor()->showPage(p.page);
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(QStringLiteral("page %1, %2")
                             .arg(p.page)
                             .arg(key == Qt::Key_Tab ? "Tab" : "Shift+Tab")
                             .toStdString());
            in<QWidget>(p.order.first().toUtf8().constData())->setFocus();
            QStringList visited;
            for (qsizetype i = 0; i < p.order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                visited.append(focused());
            }
            QStringList expected = p.order; // back round to the first
            if (key == Qt::Key_Tab) {
                expected.move(0, expected.size() - 1);
            } else {
                std::reverse(expected.begin(), expected.end());
            }
            EXPECT_EQ(visited, expected);
            EXPECT_EQ(editor()->page(), p.page);
        }
    }
}

// A school with zones chooses where each task plays; the choice is kept beside the timetable,
// comes back when the task is opened again, and the same-second warning names the zones shared.
TEST_F(TaskEditorTest, ATasksZonesAreChosenSavedAndShownAgain)
{
    newTask();
    ASSERT_NE(in<QToolButton>("按钮_分区"), nullptr);
    EXPECT_TRUE(in<QToolButton>("按钮_分区")->isHidden()); // no zones: nothing to choose
    editor()->close();
    ASSERT_TRUE(editorClosed());
    giveSchoolZones();

    newTask();
    auto* chooser = in<QToolButton>("按钮_分区");
    ASSERT_FALSE(chooser->isHidden());
    EXPECT_EQ(chooser->text(), u"分区：全部分区");
    for (const char* zone : {"分区_操场", "分区_高一"}) {
        chooser->menu()->findChild<QAction*>(QString::fromUtf8(zone))->trigger();
    }
    EXPECT_EQ(chooser->text(), u"分区：高一、操场"); // in the school's order
    saveBellAt("9:00"); // 乙 rings at 09:00:00 in every zone
    EXPECT_EQ(answers.questions,
              QStringList{"09:00:00 与任务“乙”在同一秒（分区：高一、操场），只会播放排在前面的任务"});
    ASSERT_TRUE(editorClosed());

    const QByteArray kept = readBytes(home.filePath("春季作息表.分区"));
    EXPECT_TRUE(decodeStored(kept).text.endsWith(u"=高一;操场\r\n")) << kept.toStdString();
    selectRow(3);
    command("修改");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(in<QToolButton>("按钮_分区")->text(), u"分区：高一、操场");

    // Renamed in modify mode: the task is another one by identity, and keeps its zones.
    in<QComboBox>("组合框_名称")->setEditText(QStringLiteral("听力"));
    press("按钮2");
    ASSERT_TRUE(editorClosed());
    load();
    selectRow(3);
    command("修改");
    EXPECT_EQ(in<QToolButton>("按钮_分区")->text(), u"分区：高一、操场");
}

// A task made with the wizard rings in the zones ticked on its settings page: "下一步" hands the
// choice to the full page, whose "保存" keeps it as for any task. Without zones there is nothing
// to tick.
TEST_F(TaskEditorTest, AWizardTasksZonesAreSavedWithIt)
{
    command("新增向导");
    ASSERT_NE(in<QToolButton>("按钮_分区1"), nullptr);
    EXPECT_TRUE(in<QToolButton>("按钮_分区1")->isHidden());
    editor()->close();
    ASSERT_TRUE(editorClosed());
    giveSchoolZones();

    command("新增向导");
    typeTime("10:00", "编辑框_时间1");
    press("按钮1");
    press("按钮7");
    picker.files = {home.filePath("铃声/上课.mp3")};
    press("按钮_添加音乐1");
    press("按钮8");
    auto* chooser = in<QToolButton>("按钮_分区1");
    ASSERT_FALSE(chooser->isHidden());
    EXPECT_EQ(chooser->text(), u"分区：全部分区");
    for (const char* zone : {"分区_操场", "分区_高二"}) {
        chooser->menu()->findChild<QAction*>(QString::fromUtf8(zone))->trigger();
    }
    EXPECT_EQ(chooser->text(), u"分区：高二、操场");
    press("按钮10");
    EXPECT_EQ(in<QToolButton>("按钮_分区")->text(), u"分区：高二、操场");
    in<QComboBox>("组合框_名称1")->setEditText("早操");
    press("按钮6");
    answers.questions.clear();
    press("按钮2");
    EXPECT_TRUE(answers.questions.isEmpty()) << answers.questions.join('|').toStdString();
    ASSERT_TRUE(editorClosed());

    const QByteArray kept = readBytes(home.filePath("春季作息表.分区"));
    EXPECT_TRUE(decodeStored(kept).text.endsWith(u"=高二;操场\r\n")) << kept.toStdString();
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", "丙", "早操", ""}));
    selectRow(3);
    command("修改");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(in<QToolButton>("按钮_分区")->text(), u"分区：高二、操场");
}

// A notice to speak is typed into the media list: the timetable keeps the path of the file it
// is spoken into, its text kept beside it, and the task opened again shows the text.
TEST_F(TaskEditorTest, ASpokenNoticeIsSavedAsItsFileAndShownAsItsText)
{
    QFile::remove(home.filePath("春季作息表.INI"));
    load();
    newTask();
    typeTime("15:50");
    emit in<QLineEdit>("编辑框_时间")->returnPressed();
    in<QRadioButton>("单选框_朗读")->setChecked(true);
    picker.typed = QString();
    press("按钮_添加音乐"); // cancelled: nothing added
    EXPECT_TRUE(column("高级表格_音乐", 1).isEmpty());
    picker.typed = QStringLiteral("请各班班主任到会议室开会");
    press("按钮_添加音乐");
    EXPECT_EQ(column("高级表格_音乐", 1), QStringList{"朗读：请各班班主任到会议室开会"});
    press("按钮2");
    const QString text = TimetableFile(home.filePath("春季作息表.INI")).readText().text;
    const QRegularExpression stored("路径=<path>\\\\朗读\\\\(请各班班主任到会议室-[0-9a-f]{12})\\.wav<pathend>顺序<mode>");
    const QRegularExpressionMatch match = stored.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_EQ(decodeStored(readBytes(home.filePath("朗读/" + match.captured(1) + ".txt"))).text,
              "请各班班主任到会议室开会");
    selectRow(0);
    command("修改");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(column("高级表格_音乐", 1), QStringList{"朗读：请各班班主任到会议室开会"});
}
