/*
 * Turns the arguments into one mode of work and runs it. runCommandLine checks the options before
 * any application object exists and refuses contradictions with a usage error; then it settles the
 * program directory and hands it to the function of the chosen mode. The printing modes read the
 * stored timetable, calendar or history and write tab-separated lines to stdout, with problems on
 * stderr, so that the output can be piped. The emergency and live modes send a request to an
 * engine that already runs, while the desktop and headless modes go through prepareToRun first.
 */
#include "command_line.h"

#include "core/atomic_file.h"
#include "core/clock_text.h"
#include "core/configuration.h"
#include "core/log.h"
#include "core/password_protection.h"
#include "core/settings_file.h"
#include "core/task_grid_text.h"
#include "core/timetable_file.h"
#include "headless_mode.h"
#include "program_home.h"
#include "core/zones.h"
#include "schedule/day_plan.h"
#include "services/control/control_client.h"
#include "services/history/history_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace quorlin {
namespace {

// Exit status for a wrong command line, distinct from the 1 that a failed history read or control
// request returns, so that a calling script can tell them apart.
constexpr int kUsageError = 2;

int usageError(const QCommandLineParser& parser, const QString& message)
{
    // The message and the help go to stderr, so a script that reads stdout does not take them for
    // data.
    QTextStream err(stderr);
    err << "quorlin: " << message << "\n" << parser.helpText();
    return kUsageError;
}

QString programDirectory(const QCommandLineParser& parser)
{
    // The executable's own folder, known without an application object.
    const QString executableDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // An absent option or variable arrives as an empty string and is passed over. A relative name
    // is taken from the working directory: --home bells, started in /srv, gives /srv/bells.
    return chooseProgramHome(parser.value(QStringLiteral("home")),
                             qEnvironmentVariable("QUORLIN_HOME"), executableDir,
                             userProgramHome());
}

// A save cut short by a kill or a power cut leaves its temporary copy beside the file.
void removeInterruptedSaves(const QString& programDir)
{
    // The call itself deletes the copies and returns their names; the loop only logs them, so
    // logging has to be installed before this runs.
    for (const QString& name :
         removeStaleTemporaryCopies(programDir, QDateTime::currentDateTime())) {
        qCInfo(logCore, "Removed %s, left by an interrupted save", qUtf8Printable(name));
    }
}

// Logging and the clean-up of an interrupted save, for the modes that run on: the user's own
// folder is filled on its first start.
QString prepareToRun(const QString& programDir, bool logToStderr)
{
    // Both sides are cleaned paths, since chooseProgramHome returns one, so comparing the text is
    // enough, also when --home names the user's own folder. Any other folder is taken as it is and
    // not filled.
    const bool userHome = programDir == QDir::cleanPath(userProgramHome());
    const WriteResult prepared = userHome ? prepareUserHome(programDir) : WriteResult{};
    // The user's folder is made before logging is set up on it, so a failure waits in prepared
    // until there is a log to tell it. It does not stop the start.
    installLogging(programDir, logToStderr);
    if (!prepared.ok()) {
        qCCritical(logCore, "%s", qUtf8Printable(prepared.error));
    }
    removeInterruptedSaves(programDir);
    hashClearTextPassword(SettingsFile(programDir));
    return programDir;
}

// A stored text as one field of one line: tabs, line breaks and other control characters
// become blanks.
QString oneField(QString text)
{
    // Each control character becomes exactly one blank, so the length stays the same: "Hall\tEast"
    // turns into "Hall East", and a CR LF pair into two blanks. Without this a stored tab would
    // shift the later columns and a line break would split the record.
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    return text;
}

// A grid row as one tab-separated line: the hidden header column left out, trailing empty
// cells trimmed.
QString listLine(QStringList cells)
{
    // Removed before the trimming, because the index counts in the full row.
    cells.removeAt(kHeaderColumn);
    // Only the end is trimmed; empty cells in the middle stay, so later ones keep their column.
    // The cells 1, Bell, empty, Hall, empty, empty leave 1, Bell, empty, Hall. A row with nothing
    // in it becomes an empty line.
    while (!cells.isEmpty() && cells.back().isEmpty()) {
        cells.removeLast();
    }
    for (QString& cell : cells) {
        cell = oneField(cell);
    }
    return cells.join(u'\t');
}

int listTimetable(const QString& programDir, const QString& name)
{
    // An empty name stands for the active timetable, which the configuration names.
    const QString active =
        name.isEmpty() ? LoadConfiguration(programDir).names.activeName() : name;
    const LoadedTimetable loaded = loadTimetable(programDir, active);
    QTextStream out(stdout);
    out << listLine(taskGridHeaders()) << '\n';
    int k = 0;
    for (const TimetableRecord& record : loaded.table.records) {
        // Rows are numbered from 1, as k is raised before the row is made. Header and rows pass
        // through the same listLine, so both lose the same column and stay aligned.
        out << listLine(taskGridRow(++k, record)) << '\n';
    }
    return 0;
}

int historyOutput(const QString& programDir, const QDate& day)
{
    QString error;
    const std::vector<HistoryEvent> events = readHistoryDay(programDir, day, &error);
    // An empty error text means success. The check comes before stdout is touched, so a failed
    // read prints no partial list.
    if (!error.isEmpty()) {
        QTextStream(stderr) << "quorlin: cannot read the ring history: " << error << '\n';
        return 1;
    }
    QTextStream out(stdout);
    for (const HistoryEvent& e : events) {
        // A negative lateness means there is none to tell and prints as an empty field, while 0
        // prints as "0". The tab is written either way, so the last text stays in the sixth field.
        out << e.at.toString(QStringLiteral("HH:mm:ss.zzz")) << '\t' << kindName(e.kind) << '\t'
            << e.task << '\t' << oneField(e.taskName) << '\t'
            << (e.latenessMs >= 0 ? QString::number(e.latenessMs) : QString()) << '\t'
            << oneField(itemAndReason(e));
        // A line therefore has six fields, or seven when the event carries a zone; a reader must
        // accept both.
        if (!e.zone.isEmpty()) {
            out << '\t' << oneField(e.zone); // a school without zones reads as it always did
        }
        out << '\n';
    }
    return 0;
}

int planDayOutput(const QString& programDir, const QDate& date, bool badWeather)
{
    // A problem with the day's timetable is told on stderr but does not end the command: the plan
    // is still printed and the exit status stays 0.
    if (const QString problem =
            timetableDayProblem(programDir, LoadConfiguration(programDir).calendar, date);
        !problem.isEmpty()) {
        QTextStream(stderr) << problem << '\n';
    }
    QTextStream out(stdout);
    // The times come as seconds since midnight, so 28800 is eight o'clock.
    for (const auto& firing : planDayOf(programDir, date, badWeather)) {
        out << FormatClock(firing.secondsOfDay) << '\t' << firing.task << '\t'
            << listName(firing.list) << '\t' << oneField(firing.name) << '\t'
            << oneField(zonesCaption(firing.zones)) << '\n';
    }
    return 0;
}

int calendarOutput(const QString& programDir, int year)
{
    const LoadedConfiguration config = LoadConfiguration(programDir);
    QTextStream out(stdout);
    for (const QDate& date : config.calendar.datesOf(year)) {
        // Dereferenced without a test: this relies on datesOf returning only dates for which the
        // same calendar has a rule.
        const DayRule rule = *config.calendar.dayRule(date);
        if (const QString problem = timetableDayProblem(programDir, config.calendar, date);
            !problem.isEmpty()) {
            QTextStream(stderr) << problem << '\n';
        }
        // The meaning of the third field depends on the kind: the weekday number for a make-up
        // day, the timetable's name for a timetable day. For other kinds it is empty but keeps its
        // tab, so the day's name stays in the fourth field.
        const QString what = rule.kind == DayKind::MakeUp      ? QString::number(rule.weekday)
                             : rule.kind == DayKind::Timetable ? oneField(rule.timetable)
                                                               : QString();
        out << date.toString(Qt::ISODate) << '\t' << dayKindName(rule.kind) << '\t' << what << '\t'
            << oneField(rule.name) << '\t'
            << (rule.source == CalendarSource::School     ? "school"
                : rule.source == CalendarSource::Computed ? "computed"
                                                          : "statutory")
            << '\n';
    }
    return 0;
}

// Asks the engine running on the program directory to start or stop an emergency broadcast or
// a live announcement.
int controlCommand(const QString& programDir, const ControlRequest& request)
{
    // Five seconds, the time limit handed to sendControlRequest.
    constexpr int kAnswerMs = 5000;
    const ControlReply reply = sendControlRequest(programDir, request, kAnswerMs);
    // The reply's own message is printed in both cases. A refusal goes to stderr with the
    // program's name in front and gives exit status 1.
    QTextStream(reply.ok ? stdout : stderr)
        << (reply.ok ? QString() : QStringLiteral("quorlin: ")) << reply.message << '\n';
    return reply.ok ? 0 : 1;
}

} // namespace

// Everything but the desktop program runs without the widget application, so also where there
// is no display.
int runCommandLine(int argc, char* argv[], DesktopMode desktop)
{
    QCoreApplication::setApplicationName(QStringLiteral("quorlin"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // Collected by hand because QCoreApplication::arguments() needs an application object, and
        // which kind to make depends on these arguments. The program name in argv[0] stays in, as
        // the parser expects it first.
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORLIN_VERSION));
    QCommandLineParser parser;
    const QString description = QStringLiteral("Quorlin school bell player");
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("home"),
                      QStringLiteral("Program directory (default: QUORLIN_HOME; else the "
                                     "executable's directory when it holds a settings file and "
                                     "can be written; else ~/.local/share/Quorlin)."),
                      QStringLiteral("DIR")});
    // Declared without a value name, so it is a plain flag. A parser option that takes a value
    // demands one; the optional NAME comes as a positional argument instead, and so does the date
    // of --history.
    parser.addOption({QStringLiteral("list"),
                      QStringLiteral("Print the task grid of the active timetable, or of "
                                     "timetable NAME, as tab-separated lines.")});
    parser.addOption({QStringLiteral("plan"),
                      QStringLiteral("Print the firings of the day DATE (YYYY-MM-DD) as the "
                                     "scheduler would make them; plays nothing."),
                      QStringLiteral("DATE")});
    parser.addOption({QStringLiteral("bad-weather"),
                      QStringLiteral("With --plan: the weather forbids weather-rule tasks.")});
    parser.addOption({QStringLiteral("history"),
                      QStringLiteral("Print the ring history of the day DATE (YYYY-MM-DD, default "
                                     "today) as tab-separated lines.")});
    parser.addOption({QStringLiteral("calendar"),
                      QStringLiteral("Print the days of YEAR that the calendar changes (date, "
                                     "off|make-up|timetable, weekday 0-6 or timetable, name, "
                                     "statutory|computed|school)."),
                      QStringLiteral("YEAR")});
    parser.addOption({QStringLiteral("headless"),
                      QStringLiteral("Run the engine without windows; the status panel prints on "
                                     "stdout. Ends on SIGTERM or SIGINT.")});
    parser.addOption({QStringLiteral("emergency"),
                      QStringLiteral("start: the running engine plays the alarm (FILE, else the "
                                     "school's own) in every zone until stopped; stop: it ends."),
                      QStringLiteral("start|stop")});
    parser.addOption({QStringLiteral("live"),
                      QStringLiteral("start: the running engine plays a chime, then the "
                                     "microphone, into ZONE (else every zone) until stopped; "
                                     "stop: it ends."),
                      QStringLiteral("start|stop")});
    parser.addOption({QStringLiteral("text"),
                      QStringLiteral("With --emergency start: TEXT is spoken after the alarm."),
                      QStringLiteral("TEXT")});
    parser.addPositionalArgument(
        QStringLiteral("NAME"),
        QStringLiteral("Timetable for --list, date for --history, alarm file for --emergency, "
                       "zone for --live."),
        QStringLiteral("[NAME|DATE|FILE|ZONE]"));
    // parse() only reports errors and sets the options; unlike process(), it does not exit or
    // answer --help and --version, which are handled further down.
    if (!parser.parse(arguments)) {
        return usageError(parser, parser.errorText());
    }
    const QStringList names = parser.positionalArguments();
    const bool history = parser.isSet(QStringLiteral("history"));
    // An option that was not given reads as an empty string, so comparing with "start" also covers
    // its absence.
    const QString emergency = parser.value(QStringLiteral("emergency"));
    const bool emergencyStart = emergency == u"start";
    const QString live = parser.value(QStringLiteral("live"));
    // At most one positional argument is taken, and only by a mode that can use it: "--list
    // Spring" passes, while "--emergency stop alarm.mp3" and a bare "Spring" are refused.
    if (names.size() > 1 || (!names.isEmpty() && !parser.isSet(QStringLiteral("list")) &&
                             !history && !emergencyStart && live != u"start")) {
        return usageError(parser, QStringLiteral("unexpected argument"));
    }
    if (parser.isSet(QStringLiteral("emergency")) && !emergencyStart && emergency != u"stop") {
        return usageError(parser, QStringLiteral("--emergency takes start or stop"));
    }
    if (parser.isSet(QStringLiteral("live")) && live != u"start" && live != u"stop") {
        return usageError(parser, QStringLiteral("--live takes start or stop"));
    }
    if (parser.isSet(QStringLiteral("text")) && !emergencyStart) {
        return usageError(parser, QStringLiteral("--text needs --emergency start"));
    }
    // Counts the modes asked for: --list together with --headless gives 2 and is refused.
    // Modifiers such as --home, --text and --bad-weather do not count. With at most one mode left,
    // the order of the branches below does not decide between modes.
    const int modes = int(parser.isSet(QStringLiteral("list"))) +
                      int(parser.isSet(QStringLiteral("plan"))) + int(history) +
                      int(parser.isSet(QStringLiteral("calendar"))) +
                      int(parser.isSet(QStringLiteral("headless"))) +
                      int(parser.isSet(QStringLiteral("emergency"))) +
                      int(parser.isSet(QStringLiteral("live")));
    if (modes > 1) {
        return usageError(parser, QStringLiteral("choose one of --list, --plan, --history, "
                                                 "--calendar, --headless, --emergency and --live"));
    }
    // Worked out in every mode, so it may be invalid when the argument is a timetable, file or
    // zone; it is judged only with --history.
    const QDate historyDay = names.isEmpty() ? QDate::currentDate()
                                             : QDate::fromString(names.value(0), QStringLiteral("yyyy-MM-dd"));
    if (history && !historyDay.isValid()) {
        return usageError(parser, QStringLiteral("not a date: ") + names.value(0));
    }
    if (parser.isSet(QStringLiteral("bad-weather")) && !parser.isSet(QStringLiteral("plan"))) {
        return usageError(parser, QStringLiteral("--bad-weather needs --plan"));
    }
    const QDate date =
        QDate::fromString(parser.value(QStringLiteral("plan")), QStringLiteral("yyyy-MM-dd"));
    if (parser.isSet(QStringLiteral("plan")) && !date.isValid()) {
        return usageError(parser, QStringLiteral("not a date: ") + parser.value("plan"));
    }

    bool yearOk = false;
    // Without --calendar the text is empty and yearOk becomes false, which is why the option is
    // tested first. "0" converts well but falls to the range check.
    const int year = parser.value(QStringLiteral("calendar")).toInt(&yearOk);
    if (parser.isSet(QStringLiteral("calendar")) && (!yearOk || year < 1 || year > 9999)) {
        return usageError(parser, QStringLiteral("not a year: ") + parser.value("calendar"));
    }

    // Help and version leave the desktop path, so they can be printed where there is no display.
    const bool asked = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"));
    if (modes == 0 && desktop && !asked) {
        // The directory is chosen and readied only when the desktop program calls back, after it
        // has made its application. The lambda refers to the local parser, so it must not be kept
        // beyond this call.
        return desktop(argc, argv,
                       [&parser] { return prepareToRun(programDirectory(parser), false); });
    }
    // Made only after the desktop branch, since a process may hold one application object and that
    // branch makes its own.
    QCoreApplication app(argc, argv);
    const QString programDir = programDirectory(parser);
    // showVersion() and showHelp() end the process, so nothing after them runs. With both options
    // given, the version wins.
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The description is set again because the resolved directory was not known when the
        // parser was set up.
        parser.setApplicationDescription(description + QStringLiteral("\nProgram directory: ") +
                                         programDir);
        parser.showHelp(0);
    }
    if (parser.isSet(QStringLiteral("plan"))) {
        return planDayOutput(programDir, date, parser.isSet(QStringLiteral("bad-weather")));
    }
    if (parser.isSet(QStringLiteral("calendar"))) {
        return calendarOutput(programDir, year);
    }
    if (history) {
        return historyOutput(programDir, historyDay);
    }
    // Without a file argument the path stays empty, which asks for the school's own alarm.
    if (emergencyStart) {
        // The running engine may have another working folder: the file goes as a whole path.
        const QString file = names.isEmpty() ? QString() : QFileInfo(names.front()).absoluteFilePath();
        return controlCommand(programDir,
                                EmergencyStart{file, parser.value(QStringLiteral("text"))});
    }
    if (parser.isSet(QStringLiteral("emergency"))) {
        return controlCommand(programDir, EmergencyStop{});
    }
    if (live == u"start") {
        // The list holds one zone or none; none stands for every zone.
        return controlCommand(programDir, LiveStart{names});
    }
    if (parser.isSet(QStringLiteral("live"))) {
        return controlCommand(programDir, LiveStop{});
    }
    // No mode at all gets here only when desktop is null, as in the headless executable.
    if (parser.isSet(QStringLiteral("headless")) || modes == 0) {
        return runHeadless(prepareToRun(programDir, true));
    }
    // Only --list is left by now. A name for which TimetablePath gives no path is a usage error;
    // an empty one skips the test and means the active timetable.
    const QString name = names.value(0);
    if (!name.isEmpty() && !TimetablePath(programDir, name)) {
        return usageError(parser, QStringLiteral("not a timetable name: ") + name);
    }
    return listTimetable(programDir, name);
}

} // namespace quorlin
