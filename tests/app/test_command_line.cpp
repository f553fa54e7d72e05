/*
 * Starts the built programs as separate processes and judges them from outside, by exit status,
 * output, log and ring history. Commands that end by themselves go through runQuorlin(), while an
 * engine that has to keep running is held by a QProcess or a Headless object and watched for lines
 * in its output. Most tests work in a temporary program directory, often with a timetable from
 * writeBellSoon() whose bell falls due within seconds. Those tests skip themselves when that
 * moment would fall on the next day. Waits are bounded by deadlines, so a program that stays
 * silent fails a test instead of hanging it.
 */
#include "core/gbk_text.h"
#include "headless_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// What one finished run left behind.
struct Outcome
{
    // -1 stands for a run that did not exit normally, so a crash cannot be taken for the statuses
    // 0, 1 and 2 the tests expect.
    int status = -1;
    QStringList lines;
    QString err;
};

// `home` is handed over in the environment, not as an argument, so a test can show that
// QUORLIN_HOME is enough without --home. Left empty, the child inherits the environment unchanged.
// `program` lets the same helper run the headless program.
Outcome runQuorlin(const QStringList& args, const QString& home = {},
                   const QString& program = QStringLiteral(QUORLIN_BIN))
{
    QProcess process;
    if (!home.isEmpty()) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORLIN_HOME", home);
        process.setProcessEnvironment(env);
    }
    process.start(program, args);
    process.waitForFinished(60000);
    Outcome run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Blank lines are dropped, so the line counts in the tests are counts of lines with text. Tabs
    // stay, as they separate the fields.
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The demo directory is shared by the tests: those that need other settings copy its files to a
// temporary directory and change the copies.
const QString kDemo = QStringLiteral(QUORLIN_DEMO);

// Writes a timetable whose one bell plays `items` (program-relative paths, in order) a few
// seconds from now, every day; returns its time, or "" when that would fall on tomorrow.
QString writeBellSoon(const QTemporaryDir& home, const QStringList& items, int seconds = 3)
{
    // The timetable holds a time without a date, so a bell at 23:59:59 plus 3 seconds would be
    // written as 00:00:02 and be long past today.
    const QDateTime due = QDateTime::currentDateTime().addSecs(seconds);
    if (due.date() != QDate::currentDate()) {
        return {};
    }
    const QString dueText = due.toString("HH:mm:ss");
    // The joining text closes one item and opens the next. Items a and b become
    // "<path>a<pathend>顺序<mode><path>b<pathend>顺序<mode>". The seven 1s let the bell ring on each
    // day of the week, whatever day the test runs.
    const QString record =
        "<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n时间=" + dueText +
        ";\r\n名称=上课铃声\r\n路径=<path>" + items.join("<pathend>顺序<mode><path>") +
        "<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n";
    // Opening for writing empties the file first, so a second call replaces the earlier bell; the
    // test that edits a running timetable relies on this.
    QFile file(home.filePath("春季作息表.INI"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(quorlin::encodeStored(record));
    }
    return dueText;
}

} // namespace

TEST(CommandLine, ListsTheDemoTimetable)
{
    const Outcome run = runQuorlin({"--home", kDemo, "--list"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The heading and five tasks.
    ASSERT_EQ(run.lines.size(), 6);
    const QStringList header = run.lines[0].split('\t');
    EXPECT_EQ(header.size(), 50); // column 12 left out
    EXPECT_EQ(header[12], u"播放时长");
    EXPECT_EQ(header.back(), u"分区");
    const QStringList row = run.lines[2].split('\t');
    ASSERT_EQ(row.size(), 50);
    EXPECT_EQ(row.back(), u"全部分区");
    // The first 20 cells: the number, name and item, then the day ticks, then 0 in cell 12 under
    // 播放时长, and from cell 13 on seven bell times.
    EXPECT_EQ(row.mid(0, 20),
              QStringList({"2",        "上课铃声", "上课.mp3", "",         "√",
                           "√",        "√",        "√",        "√",        "",
                           "1",        "",         "0",        "08:00:00", "08:55:00",
                           "10:20:00", "11:15:00", "14:00:00", "14:55:00", "15:50:00"}));
    // An item that is a folder is listed with a mark saying so.
    EXPECT_EQ(run.lines[5].split('\t').mid(0, 3), QStringList({"5", "午间音乐", "音乐\\ (目录)"}));
}

TEST(CommandLine, NamedAndMissingTimetables)
{
    QTemporaryDir empty;
    // QUORLIN_HOME chooses the program directory too; a missing timetable lists the header only.
    Outcome run = runQuorlin({"--list", "期末考试作息表"}, empty.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines.size(), 1);
    run = runQuorlin({"--home", kDemo, "--list", "春季作息表"});
    EXPECT_EQ(run.lines.size(), 6);
}

// A line break or tab inside a name would split the record for whoever reads the output by lines
// and tabs. The breaks are expected to vanish, joining 上课 and 铃声, while the tab and the control
// character turn into one blank each, hence the two blanks after the name.
TEST(CommandLine, ANameHoldingALineBreakStaysOnItsLine)
{
    QTemporaryDir home;
    QFile file(home.filePath("春季作息表.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(quorlin::encodeStored(
        u"<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n时间=08:00:00;\r\n"
        u"名称=上课\r\n铃声\t\x01\n\r\n路径=<path>\\a.mp3<pathend>顺序<mode>\r\n路径2=\r\n<End>\r\n"));
    file.close();
    const Outcome plan = runQuorlin({"--home", home.path(), "--plan", "2026-12-14"});
    ASSERT_EQ(plan.lines.size(), 1) << plan.lines.join('|').toStdString();
    EXPECT_EQ(plan.lines[0], u"08:00:00\t1\tprimary\t上课铃声  \t全部分区"); // tab and control as blanks
    // The heading and the one task, so the list keeps to one line for it as well.
    EXPECT_EQ(runQuorlin({"--home", home.path(), "--list"}).lines.size(), 2);
}

TEST(CommandLine, BadArgumentsGiveUsageAndStatus2)
{
    // Covers an unknown option, a stray word, one name too many, a name that leads out of the
    // folder, missing or malformed values, two commands at once, and emergency arguments that do
    // not belong together.
    for (const QStringList& args :
         {QStringList{"--bogus"}, QStringList{"stray"}, QStringList{"--list", "a", "b"},
          QStringList{"--list", "../x"}, QStringList{"--home"}, QStringList{"--calendar", "x"},
          QStringList{"--calendar", "2025", "--plan", "2025-01-01"},
          QStringList{"--emergency", "begin"}, QStringList{"--emergency", "stop", "a.mp3"},
          QStringList{"--text", "集合"}, QStringList{"--emergency", "start", "--list"}}) {
        // --home with the demo comes first, so in the case of a bare "--home" it is the second one
        // that lacks its value.
        const Outcome run = runQuorlin(QStringList{"--home", kDemo} + args);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage:")) << args.join(' ').toStdString();
    }
}

TEST(CommandLine, PlansADay)
{
    Outcome run = runQuorlin({"--home", kDemo, "--plan", "2026-12-14"}); // a Monday
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(run.lines.size(), 18);
    // The fields are time, task number, which of the task's lists plays, name and zones.
    EXPECT_EQ(run.lines[0], u"07:55:00\t1\tprimary\t预备铃\t全部分区");
    // The demo fetches no weather, so its weather-rule task plays its rain list, as the engine does.
    EXPECT_TRUE(run.lines.contains(u"09:45:00\t4\train\t课间操\t全部分区"));

    // With a weather site the plan cannot know the weather: fair, unless told otherwise.
    QTemporaryDir withSite;
    // Copied, because the weather site is added to the settings below and the demo must stay
    // without one.
    for (const char* name : {"春季作息表.INI", "SystemConfiguration.DLL"}) {
        QFile::copy(kDemo + '/' + name, withSite.filePath(name));
    }
    {
        QFile settings(withSite.filePath("SystemConfiguration.DLL"));
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("WeatherSite=http://127.0.0.1:9/\r\n");
    }
    run = runQuorlin({"--home", withSite.path(), "--plan", "2026-12-14"});
    EXPECT_TRUE(run.lines.contains(u"09:45:00\t4\tprimary\t课间操\t全部分区"));
    // The same home and day as before: the option alone switches the task from its primary list to
    // its rain list.
    run = runQuorlin({"--home", withSite.path(), "--plan", "2026-12-14", "--bad-weather"});
    EXPECT_TRUE(run.lines.contains(u"09:45:00\t4\train\t课间操\t全部分区"));

    // A day without bells is a valid answer: status 0 and no output, unlike the bad arguments
    // below.
    run = runQuorlin({"--home", kDemo, "--plan", "2026-12-13"}); // a Sunday
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.lines.isEmpty());

    // A month 13, a missing date, and the weather option without a plan to apply it to.
    for (const QStringList& args : {QStringList{"--plan", "2026-13-01"}, QStringList{"--plan"},
                                    QStringList{"--bad-weather"}}) {
        EXPECT_EQ(runQuorlin(QStringList{"--home", kDemo} + args).status, 2)
            << args.join(' ').toStdString();
    }
}

// The demo home with the statutory option on and a school calendar: a summer break, a make-up
// day of its own on a statutory holiday and an exam day with its own timetable.
TEST(CommandLine, PlansFollowTheCalendar)
{
    QTemporaryDir home;
    for (const QString name : {"SystemConfiguration.DLL", "春季作息表.INI"}) {
        ASSERT_TRUE(QFile::copy(kDemo + '/' + name, home.filePath(name)));
    }
    // The mode matters: Append keeps the settings copied from the demo, WriteOnly starts the file
    // anew.
    const auto write = [&home](const QString& name, QStringView text, QIODevice::OpenMode mode) {
        QFile file(home.filePath(name));
        ASSERT_TRUE(file.open(mode));
        file.write(quorlin::encodeStored(text));
    };
    write("SystemConfiguration.DLL", u"法定班休=1\r\n", QIODevice::Append);
    // Each section gives its value a meaning of its own, with the reason after the semicolon: the
    // last day of a break, the weekday whose bells a make-up day rings, the timetable to use, or
    // the silent hours. So 2025-07-12=2025-08-31 covers the whole summer, with 2025-07-15 inside
    // it.
    write("校历.INI",
          u"[放假]\r\n2025-07-12=2025-08-31;暑假\r\n[上课]\r\n2025-10-08=3;补课\r\n"
          u"[作息表]\r\n2025-11-10=期中考试作息表;期中考试\r\n2025-09-28=期中考试作息表;补考\r\n"
          u"2025-11-15=期中考试作息表;周六考试\r\n[静音]\r\n2025-11-12=00:00-23:59:59;统考\r\n",
          QIODevice::WriteOnly);
    // One bell, on weekdays alone: the first and last day flags are 0. That is what sets the two
    // weekend exams below apart.
    write("期中考试作息表.INI",
          u"<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
          u"时间=08:30:00;\r\n名称=考试\r\n路径=\r\n路径2=\r\n<End>\r\n",
          QIODevice::WriteOnly);

    // The counts tell which timetable was used: 18 is a full weekday of the demo, 1 is the exam
    // timetable, 0 is a day without bells. Dates next to each other check that an entry ends where
    // it should, as with the exam on 2025-11-10 and the normal day after it.
    const struct
    {
        const char* date;
        int bells;
        const char* why;
    } cases[] = {
        {"2025-10-01", 0, "National Day"},
        {"2025-09-28", 1, "an exam on a Sunday made a working day rings as the weekday it stands for"},
        {"2025-11-15", 0, "an exam timetable without Saturdays on a plain Saturday"},
        {"2025-10-08", 18, "the school's make-up day over the statutory holiday"},
        {"2025-07-15", 0, "a Tuesday of the summer break"},
        {"2025-11-10", 1, "an exam day"},
        {"2025-11-11", 18, "the day after it"},
        {"2025-11-12", 0, "a day of silent hours"},
        {"2027-01-01", 0, "New Year's Day of a year without official data"},
        {"2027-02-05", 0, "the eve of the Spring Festival, reckoned"},
        {"2027-01-04", 18, "a Monday of that year"},
    };
    for (const auto& c : cases) {
        const Outcome plan = runQuorlin({"--home", home.path(), "--plan", c.date});
        EXPECT_EQ(plan.status, 0) << c.why;
        EXPECT_EQ(plan.lines.size(), c.bells) << c.why;
    }
    EXPECT_EQ(runQuorlin({"--home", home.path(), "--plan", "2025-11-10"}).lines.value(0),
              u"08:30:00\t1\tprimary\t考试\t全部分区");
    // The plan itself is empty that day; the reason goes to the error output, so that a reader of
    // the plan does not take it for a bell.
    EXPECT_EQ(runQuorlin({"--home", home.path(), "--plan", "2025-11-15"}).err.trimmed(),
              u"2025-11-15 用作息表“期中考试作息表”，它在星期六没有铃声");

    const Outcome calendar = runQuorlin({"--home", home.path(), "--calendar", "2025"});
    ASSERT_EQ(calendar.status, 0) << calendar.err.toStdString();
    // The fields are date, kind, value, reason and source. 2025-10-08 carries the school's make-up
    // entry where the statutory holiday would otherwise stand.
    for (const QStringView line :
         {u"2025-09-28\ttimetable\t期中考试作息表\t补考\tschool",
          u"2025-10-07\toff\t\t国庆节、中秋\tstatutory", u"2025-10-08\tmake-up\t3\t补课\tschool",
          u"2025-11-10\ttimetable\t期中考试作息表\t期中考试\tschool"}) {
        EXPECT_TRUE(calendar.lines.contains(line.toString())) << line.toString().toStdString();
    }
    EXPECT_TRUE(calendar.lines.contains(u"2025-07-12\toff\t\t暑假\tschool"));
    // For a year without official data the holidays are marked as computed.
    const Outcome reckoned = runQuorlin({"--home", home.path(), "--calendar", "2027"});
    EXPECT_EQ(reckoned.lines.value(0), u"2027-01-01\toff\t\t元旦（按规定推算，调休待公布）\tcomputed");
    EXPECT_FALSE(reckoned.lines.join('\n').contains("make-up")); // never guessed

    // With the statutory option off only the school's calendar counts.
    write("SystemConfiguration.DLL", u"[SYSTEM]\r\n法定班休=0\r\n", QIODevice::WriteOnly);
    // A Wednesday in the statutory holiday: it gave no bells above and rings in full now. Writing
    // the settings anew also drops what was copied from the demo, while the school's calendar file
    // is still there.
    EXPECT_EQ(runQuorlin({"--home", home.path(), "--plan", "2025-10-01"}).lines.size(), 18);
    EXPECT_FALSE(runQuorlin({"--home", home.path(), "--calendar", "2025"})
                     .lines.join('\n')
                     .contains("statutory"));
}

// Follows one bell from the timetable to the sound output: it plays once, not before its second
// and less than half a second after it.
TEST(Headless, RingsTheDueBellOnceAtItsSecond)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("铃声");
    ASSERT_TRUE(QFile::copy(kDemo + "/铃声/上课.mp3", home.filePath("铃声/上课.mp3")));
    const QString dueText = writeBellSoon(home, {"\\铃声\\上课.mp3"});
    if (dueText.isEmpty()) {
        GTEST_SKIP() << "too close to midnight";
    }

    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    // The player writes its samples to a file, so the test needs no sound card and can measure
    // what was played.
    env.insert("QUORLIN_MPV_OPTIONS", "ao=pcm ao-pcm-file=" + home.filePath("out.pcm"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUORLIN_BIN), {"--headless", "--home", home.path()});
    QString out;
    QDeadlineTimer deadline(15000);
    // The engine reports the day as done after its last bell; the output is gathered in pieces, as
    // the line may arrive in any of them.
    while (!out.contains("今天任务已全部完成") && !deadline.hasExpired()) {
        process.waitForReadyRead(200);
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    process.terminate(); // SIGTERM ends it cleanly
    ASSERT_TRUE(process.waitForFinished(5000));
    // What was written between the last read and the exit still counts, for a second play line
    // would show up here.
    out += QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    // The tab in front ties the match to the start of the message, right after the time.
    const QStringList played = out.split('\n').filter("\t正在播放:");
    ASSERT_EQ(played.size(), 1) << out.toStdString();
    EXPECT_EQ(played[0].section('\t', 1), u"正在播放:上课.mp3");
    // The line starts with its time in milliseconds: a bell due at 10:00:03 and told at
    // 10:00:03.120 is 120 late. A negative value would mean it rang early.
    const QTime at = QTime::fromString(played[0].section('\t', 0, 0), "HH:mm:ss.zzz");
    const int late = QTime::fromString(dueText, "HH:mm:ss").msecsTo(at);
    EXPECT_GE(late, 0);
    EXPECT_LT(late, 500);
    // Far more than an empty or barely started file holds, so sound really reached the output.
    EXPECT_GT(QFileInfo(home.filePath("out.pcm")).size(), 100000);
}

// The window program allows one copy at a time: the second ends by itself with status 0 and leaves
// the first running.
TEST(Desktop, SecondCopyLeavesAtOnce)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A runtime directory of the test's own keeps its lock apart from that of a copy the user may
    // have open. Both processes get the same one, or they would not notice each other.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QUORLIN_MPV_OPTIONS", "ao=null");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(QUORLIN_BIN), {"--home", home.path()});
    ASSERT_TRUE(first.waitForStarted());
    QDeadlineTimer deadline(10000);
    // The lock file shows that the first copy has got far enough; a second one started sooner
    // could win the race and stay.
    while (QDir(runtime.path()).entryList({"*.lock"}, QDir::Files).isEmpty() &&
           !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    ASSERT_FALSE(QDir(runtime.path()).entryList({"*.lock"}, QDir::Files).isEmpty());

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QUORLIN_BIN), {"--home", home.path()});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // Status 0, not a failure: starting the program twice on a desktop is no error.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// The weather comes from a small server inside this test, so the rule is checked from the fetched
// page to the file that plays, and then once more after the settings change.
TEST(Headless, WeatherRuleFollowsTheFetchedWeather)
{
    // QCoreApplication keeps references to these, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv); // for the weather server below

    QTcpServer server;
    // Without a port given the system picks a free one; writeSettings() puts it into the site's
    // address.
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* client = server.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client] {
            // Two weather sites on one server: rain on the first, sun on the second.
            const bool second = client->readAll().startsWith("GET /sunny/");
            // The length is sent in bytes, so it is taken from the encoded page and not from the
            // text.
            const QByteArray body = quorlin::encodeStored(second ? u"<span>今天</span><b>晴</b>"
                                                                 : u"<span>今天</span><b>小雨</b>");
            client->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body);
            client->disconnectFromHost();
        });
    });

    QTemporaryDir home;
    QDir(home.path()).mkpath("铃声");
    QFile::copy(kDemo + "/铃声/上课.mp3", home.filePath("铃声/上课.mp3"));
    QFile::copy(kDemo + "/铃声/下课.mp3", home.filePath("铃声/下课.mp3"));
    // The weather has to be fetched before the bell falls due, hence a little more time than the
    // usual three seconds.
    const QDateTime due = QDateTime::currentDateTime().addSecs(4);
    if (due.date() != QDate::currentDate()) {
        GTEST_SKIP() << "too close to midnight";
    }
    // With 天气=1 the weather decides between the two lists. They hold different files, so the name
    // in the play line tells which list was used.
    const QString record =
        "<start 1>\r\n循环=1\r\n时长=0\r\n天气=1\r\n星期=1;1;1;1;1;1;1;\r\n时间=" +
        due.toString("HH:mm:ss") +
        ";\r\n名称=课间操\r\n路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>"
        "\r\n路径2=<path>\\铃声\\下课.mp3<pathend>顺序<mode>\r\n<End>\r\n";
    QFile timetable(home.filePath("春季作息表.INI"));
    ASSERT_TRUE(timetable.open(QIODevice::WriteOnly));
    timetable.write(quorlin::encodeStored(record));
    timetable.close();
    // Rewrites the whole settings file; `site` is the path on the test's server, and "sunny/"
    // leads to the page with sun.
    const auto writeSettings = [&](const char* site) {
        QFile settings(home.filePath("SystemConfiguration.DLL"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(quorlin::encodeStored(
            QStringLiteral("[SYSTEM]\r\n开启更新=1\r\n不播放天气词=10000\r\n"
                           "WeatherSite=http://127.0.0.1:%1/%2\r\n")
                .arg(server.serverPort())
                .arg(QString::fromLatin1(site))));
    };
    writeSettings("");

    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORLIN_MPV_OPTIONS", "ao=null");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUORLIN_BIN), {"--headless", "--home", home.path()});
    QString out;
    // The server lives in this process, so its events must be handled while waiting for the child;
    // blocking on the child's output alone would leave its request without an answer. The output
    // is kept from call to call, so a text that has already appeared is found at once.
    const auto waitFor = [&](const QString& text) {
        QDeadlineTimer deadline(15000);
        while (!out.contains(text) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process.waitForReadyRead(20);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return out.contains(text);
    };
    EXPECT_TRUE(waitFor("正在播放"));
    // The weather line is in the output by the time the bell plays, so the choice below rests on
    // the fetched rain.
    EXPECT_TRUE(out.contains("\t天气 北京市 小雨")) << out.toStdString();
    EXPECT_TRUE(out.contains("\t正在播放:下课.mp3")) << out.toStdString(); // the rain list

    // A weather site edited in the settings file is used from the reload on.
    writeSettings("sunny/");
    EXPECT_TRUE(waitFor("\t天气 北京市 晴")) << out.toStdString();
    process.terminate();
    process.waitForFinished(5000);
}

// Checks the headless program in two ways: by the libraries it is linked with, and by comparing
// its plan with the window program's.
TEST(HeadlessProgram, NeedsNoGuiLibraryAndPlansAsTheWindowProgramDoes)
{
    QProcess ldd;
    ldd.start("ldd", {QStringLiteral(QUORLIN_HEADLESS_BIN)});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // Shows that the listing is a real one; an empty output would pass the two checks below.
    EXPECT_TRUE(libraries.contains("libQt6Core")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Gui")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.toStdString();

    const QStringList args{"--home", kDemo, "--plan", "2027-03-01"};
    const Outcome headless = runQuorlin(args, {}, QStringLiteral(QUORLIN_HEADLESS_BIN));
    ASSERT_EQ(headless.status, 0) << headless.err.toStdString();
    EXPECT_EQ(headless.lines.size(), 18);
    // Equal line for line, not just in number.
    EXPECT_EQ(headless.lines, runQuorlin(args).lines);
}


// One bell with three items: a file that is no sound, a file that does not exist and a good one.
// The first two must be reported and passed over, and the third must still play.
TEST(HeadlessProgram, ABellThatCannotBePlayedIsToldAndTheNextItemPlays)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("铃声");
    QFile broken(home.filePath("铃声/坏.mp3"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 4096 equal bytes: there is a file to open, but no sound format in it.
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();
    ASSERT_TRUE(QFile::copy(kDemo + "/铃声/预备.mp3", home.filePath("铃声/预备.mp3")));
    if (writeBellSoon(home, {"\\铃声\\坏.mp3", "\\铃声\\不存在.mp3", "\\铃声\\预备.mp3"})
            .isEmpty()) {
        GTEST_SKIP() << "too close to midnight";
    }
    Headless headless(home);
    // The play line says what plays until the bell has played; then the day is done.
    EXPECT_TRUE(headless.waitFor(QRegularExpression(
        "正在播放:预备.mp3\n.*今天任务已全部完成",
        QRegularExpression::DotMatchesEverythingOption)));
    QThread::msleep(1500); // the output drains before the player goes idle
    const HeadlessRun run = headless.end();
    EXPECT_EQ(run.status, 0);
    const QString told = QStringLiteral("无法播放文件：") + home.filePath("铃声/坏.mp3");
    EXPECT_TRUE(run.out.contains(told)) << run.out.toStdString();

    QFile log(home.filePath("日志/quorlin.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
    // Filtered by category and then by path; one line is expected, so the failure is logged once
    // and not repeated.
    const QStringList failed = lines.filter("quorlin.player").filter(home.filePath("铃声/坏.mp3"));
    ASSERT_EQ(failed.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(failed[0].contains("unrecognized file format")) << failed[0].toStdString();
    EXPECT_FALSE(lines.filter("quorlin.schedule").filter("fired").isEmpty());
    EXPECT_TRUE(run.err.contains(home.filePath("铃声/坏.mp3"))); // stderr has the same lines

    // The ring history: the bell at its second with its lateness measured at its first sound
    // (after the two failed items), both failures under the task, and its end.
    const Outcome history = runQuorlin({"--home", home.path(), "--history"});
    ASSERT_EQ(history.status, 0) << history.err.toStdString();
    // Number and name between tabs pick the lines that belong to this task.
    const QStringList ofTask = history.lines.filter("\t1\t上课铃声\t");
    // The second field of a history line is its kind. Their order is checked as well: the ring
    // comes first, both failures lie under it, and the end closes it.
    const QStringList kinds = [&] {
        QStringList k;
        for (const QString& line : ofTask) {
            k.append(line.section('\t', 1, 1));
        }
        return k;
    }();
    EXPECT_EQ(kinds, QStringList({"rang", "failed", "failed", "finished"}))
        << history.lines.join('\n').toStdString();
    const QStringList rang = ofTask.filter("\trang\t");
    ASSERT_EQ(rang.size(), 1);
    // Field 4, after time, kind, number and name. The two failed items cost some time, so it is
    // above 0, yet the good one must sound within a second.
    const int lateness = rang[0].section('\t', 4, 4).toInt();
    EXPECT_GT(lateness, 0);
    EXPECT_LT(lateness, 1000);
    ASSERT_EQ(ofTask.size(), 4);
    EXPECT_TRUE(ofTask[1].endsWith("坏.mp3：unrecognized file format")) << ofTask[1].toStdString();
    EXPECT_TRUE(ofTask[2].contains("不存在.mp3：")) << ofTask[2].toStdString();
    // The summary counts one ring although two of its items failed; failures are counted apart.
    EXPECT_TRUE(run.out.contains(QStringLiteral("今天：响铃 1 次，最晚 ")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("失败 2"))) << run.out.toStdString();
}

TEST(HeadlessProgram, ATimetableEditedWhileRunningRingsItsNewBellAndSighupReloads)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("铃声");
    ASSERT_TRUE(QFile::copy(kDemo + "/铃声/上课.mp3", home.filePath("铃声/上课.mp3")));
    // An hour ahead, so this bell does not ring during the test and the engine just waits for it.
    if (writeBellSoon(home, {"\\铃声\\上课.mp3"}, 3600).isEmpty()) {
        GTEST_SKIP() << "too close to midnight";
    }
    Headless headless(home);
    // Editing before the engine has read the first timetable would prove nothing about reloading.
    ASSERT_TRUE(headless.waitFor("下一次")); // running, its files watched
    // Edited by hand while it runs: a bell a few seconds from now.
    if (writeBellSoon(home, {"\\铃声\\上课.mp3"}, 8).isEmpty()) {
        GTEST_SKIP() << "too close to midnight";
    }
    EXPECT_TRUE(headless.waitFor("作息表已重新载入"));
    EXPECT_TRUE(headless.waitFor("正在播放:上课.mp3")) << headless.out().toStdString();

    ::kill(pid_t(headless.pid()), SIGHUP);
    EXPECT_TRUE(headless.waitFor("设置已重新载入", 5000));
    EXPECT_TRUE(headless.running());
    EXPECT_EQ(headless.end().status, 0);
}

// A box set up without its timetables, or with a sound output that is not there, says so on
// its first lines (and in the log, on stderr) instead of staying silent all day.
TEST(HeadlessProgram, SaysAtStartWhenItWillNotRingAndWhichOutputItChose)
{
    // No timetable at all: the engine still starts and names the folder it looked in, which helps
    // when the wrong one was given.
    QTemporaryDir empty;
    Headless nothing(empty);
    EXPECT_TRUE(nothing.waitFor(QDir::toNativeSeparators(empty.path()) + " 里没有作息表，不会打铃"));
    EXPECT_TRUE(nothing.waitFor("声音输出：系统默认输出"));
    const HeadlessRun ended = nothing.end();
    // A log line on stderr carries its level and category before the message, separated by tabs.
    EXPECT_TRUE(ended.err.contains("warning\tquorlin.core\t" +
                                   QDir::toNativeSeparators(empty.path()) + " 里没有作息表"))
        << ended.err.toStdString();

    QTemporaryDir home;
    // The file it names is not needed here: the test ends long before the bell, and a timetable
    // with a bell is enough to avoid the warning above.
    if (writeBellSoon(home, {"\\铃声\\上课.mp3"}, 3600).isEmpty()) {
        GTEST_SKIP() << "too close to midnight";
    }
    QFile settings(home.filePath("SystemConfiguration.DLL"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // A sound card that is not there, as after a device was unplugged.
    settings.write("[SYSTEM]\r\nAudioDevice=alsa/plughw:CARD=Gone,DEV=0\r\n");
    settings.close();
    Headless unplugged(home);
    EXPECT_TRUE(unplugged.waitFor(
        "声音输出“alsa/plughw:CARD=Gone,DEV=0”现在不可用，铃声将用系统默认输出"));
    EXPECT_TRUE(unplugged.waitFor("下一次"));
    // A missing output is no reason to stay silent: the bells move to the default output, so the
    // warning about not ringing must not appear.
    EXPECT_FALSE(unplugged.out().contains("不会打铃"));
}

// Two engines on one folder would ring each bell twice. The second ends with status 1 and names
// the process that holds the folder.
TEST(HeadlessProgram, ASecondEngineOnTheSameFolderRefuses)
{
    QTemporaryDir home;
    if (writeBellSoon(home, {"\\铃声\\上课.mp3"}, 3600).isEmpty()) {
        GTEST_SKIP() << "too close to midnight";
    }
    // Waiting for the next-bell line makes sure the first engine holds the folder before the
    // second one tries.
    Headless first(home);
    ASSERT_TRUE(first.waitFor("下一次"));
    const Outcome second =
        runQuorlin({"--home", home.path()}, {}, QStringLiteral(QUORLIN_HEADLESS_BIN));
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("正由另一个 Quorlin（进程 %1）使用").arg(first.pid())))
        << second.err.toStdString();
    EXPECT_TRUE(first.running());
    EXPECT_EQ(first.end().status, 0);
    // Once the first has ended, the folder is free again.
    Headless again(home);
    EXPECT_TRUE(again.waitFor("下一次"));
}

// What a fire panel's relay calls: the emergency reaches the running engine through its local
// socket, holds the bell due meanwhile, and is recorded with where it came from.
TEST(HeadlessProgram, AnEmergencyFromTheCommandLineHoldsTheBellUntilStopped)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("铃声");
    ASSERT_TRUE(QFile::copy(kDemo + "/铃声/预备.mp3", home.filePath("铃声/预备.mp3")));
    // The emergency has to be under way before this bell is due, so the engine has about four
    // seconds to start and take the command.
    const QString due = writeBellSoon(home, {"\\铃声\\预备.mp3"}, 4);
    if (due.isEmpty()) {
        GTEST_SKIP() << "too close to midnight";
    }
    Headless headless(home);
    // The command needs a running engine to talk to; sent sooner, it would fail as in the last
    // case below.
    ASSERT_TRUE(headless.waitFor(QStringLiteral("运行中")));
    const Outcome started = runQuorlin({"--home", home.path(), "--emergency", "start"});
    EXPECT_EQ(started.status, 0) << started.err.toStdString();
    EXPECT_EQ(started.lines, QStringList{"紧急广播已开始"});
    // The bell is reported as skipped, with its own time and the reason, instead of being played
    // late after the emergency.
    EXPECT_TRUE(headless.waitFor(QStringLiteral("已跳过:") + due));
    EXPECT_TRUE(headless.out().contains(due + QStringLiteral(" 上课铃声 紧急广播中")))
        << headless.out().toStdString();
    // A start that names a missing sound file fails with status 1. The emergency already under way
    // is not ended by it, as the stop that follows still finds one.
    const Outcome missing = runQuorlin({"--home", home.path(), "--emergency", "start", "无.mp3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("找不到警报声音文件"))) << missing.err.toStdString();
    EXPECT_EQ(runQuorlin({"--home", home.path(), "--emergency", "stop"}).lines,
              QStringList{"紧急广播已停止"});
    // Stopping twice is harmless: the second call reports that there is nothing to stop.
    EXPECT_EQ(runQuorlin({"--home", home.path(), "--emergency", "stop"}).lines,
              QStringList{"现在没有紧急广播"});
    headless.end();

    const QStringList history = runQuorlin({"--home", home.path(), "--history"}).lines;
    QStringList kinds;
    for (const QString& line : history) {
        // Joins the kind (field 1) with what stands from field 5 on: where the command came from,
        // or why the bell was skipped.
        kinds.append(line.section('\t', 1, 1) + ' ' + line.section('\t', 5));
    }
    // Other kinds are filtered out; the three left must come in this order, with the skipped bell
    // between start and stop.
    EXPECT_EQ(kinds.filter(QRegularExpression("emergency|skipped")),
              QStringList({"emergency-started 命令行", "skipped 紧急广播中",
                           "emergency-stopped 命令行"}))
        << history.join('\n').toStdString();

    // With no engine running on the folder the caller is told so, and fails.
    QTemporaryDir idle;
    // This folder is new and no engine was started on it, so the command has no one to reach.
    const Outcome nobody = runQuorlin({"--home", idle.path(), "--emergency", "start"});
    EXPECT_EQ(nobody.status, 1);
    EXPECT_TRUE(nobody.err.contains(QStringLiteral("没有正在运行的 Quorlin"))) << nobody.err.toStdString();
}
