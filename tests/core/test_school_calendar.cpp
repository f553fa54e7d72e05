/*
 * Tests the way from calendar text to what a day rings. parseCalendar sorts the lines into
 * entries, silent hours and problems, and DayCalendar lays the school's entries over the statutory
 * ones to answer for a date. The first tests do this in memory; those on CalendarFilesTest go
 * through files in a program directory, including saves, other encodings and years without
 * official data. Weekdays are counted in two ways: the calendar text uses 1 for Monday, while
 * ringWeekday gives 2 for Monday and 0 for a day off.
 */
#include "core/calendar_files.h"
#include "core/clock_text.h"
#include "core/configuration.h"
#include "core/gbk_text.h"
#include "core/school_calendar.h"
#include "core/settings_file.h"
#include "test_support.h"

#include <QDir>

using namespace quorlin;
using quorlin::test::readBytes;
using quorlin::test::writeBytes;

namespace {

// Text that is not an ISO date gives an invalid QDate and no error, so a typing mistake shows up
// only in a later comparison.
QDate d(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Fields that are not set here keep their defaults. The tests compare whole entries, so a value
// left over in an unused field would make them differ.
CalendarEntry entry(const char* first, const char* last, DayKind kind, const QString& name)
{
    CalendarEntry e;
    e.first = d(first);
    e.last = d(last);
    e.kind = kind;
    e.name = name;
    return e;
}

CalendarEntry off(const char* first, const char* last, const QString& name = {})
{
    return entry(first, last, DayKind::Off, name);
}

// The weekday is the one whose tasks ring on that day, counted as in the file with Monday as 1.
CalendarEntry makeUp(const char* day, int weekday, const QString& name = {})
{
    CalendarEntry e = entry(day, day, DayKind::MakeUp, name);
    e.weekday = weekday;
    return e;
}

// The note is fixed, so a text that is compared with this entry must carry the note 期中考试 too.
CalendarEntry exam(const char* first, const char* last, const QString& timetable)
{
    CalendarEntry e = entry(first, last, DayKind::Timetable, "期中考试");
    e.timetable = timetable;
    return e;
}

} // namespace

TEST(SchoolCalendar, ReadsTheThreeSectionsAndJoinsConsecutiveDays)
{
    const ParsedCalendar parsed =
        parseCalendar("; written by hand\r\n"
                      "[放假]\r\n2025-07-12=2025-08-31;暑假\r\n"
                      "[上课]\r\n2025-09-28=2;国庆节\r\n"
                      "[作息表]\r\n2025-11-10=期中考试作息表;期中考试\r\n2025-11-11 = "
                      "期中考试作息表 ; 期中考试\r\n"
                      "2025-11-13=期中考试作息表;期中考试\r\n");
    // The remark in the first line is not listed as a problem.
    EXPECT_TRUE(parsed.problems.isEmpty()) << parsed.problems.join('\n').toStdString();
    // 10 and 11 November have the same timetable and note and become one entry, in spite of the
    // blanks around the signs in the second line. The 12th is missing, so the 13th stays on its
    // own.
    EXPECT_EQ(parsed.entries,
              (std::vector<CalendarEntry>{off("2025-07-12", "2025-08-31", "暑假"),
                                          makeUp("2025-09-28", 2, "国庆节"),
                                          exam("2025-11-10", "2025-11-11", "期中考试作息表"),
                                          exam("2025-11-13", "2025-11-13", "期中考试作息表")}));
    // Written back: one key a day outside [放假], CR LF, and it reads the same again.
    const QString text = calendarText(parsed.entries);
    EXPECT_TRUE(text.contains("[作息表]\r\n2025-11-10=期中考试作息表;期中考试\r\n"
                              "2025-11-11=期中考试作息表;期中考试\r\n"));
    EXPECT_EQ(parseCalendar(text).entries, parsed.entries);
}

TEST(SchoolCalendar, DamagedOrForeignLinesAreSkippedAndListed)
{
    const ParsedCalendar parsed = parseCalendar("2025-01-01=2025-01-01;before any section\n"
                                                "[放假]\n"
                                                "2025-13-01=2025-13-02;no such month\n"
                                                "2025-05-05=2025-05-01;ends before it begins\n"
                                                "2025-01-01=2999-01-01;longer than a year\n"
                                                "just words\n"
                                                "2025-05-01=2025-05-05;劳动节\n"
                                                "[上课]\n"
                                                "2025-04-27=7;no such weekday\n"
                                                "2025-04-27=一;not a number\n"
                                                "[作息表]\n"
                                                "2025-06-01=;no timetable\n"
                                                "[General]\n"
                                                "a=b\n");
    EXPECT_EQ(parsed.entries,
              std::vector<CalendarEntry>{off("2025-05-01", "2025-05-05", "劳动节")});
    // Counted in file order: the line before any section, four bad lines under [放假], two under
    // [上课], one under [作息表], and [General]. An unknown section counts once, so a=b adds nothing.
    ASSERT_EQ(parsed.problems.size(), 9);
    EXPECT_TRUE(parsed.problems[0].startsWith("第 1 行")) << parsed.problems[0].toStdString();
    EXPECT_TRUE(parsed.problems[3].contains("超过一年"));
    EXPECT_TRUE(parsed.problems[8].contains("[General]"));
}

TEST(SchoolCalendar, SchoolEntriesWinAndALaterEntryWinsOverAnEarlier)
{
    // The first list is the statutory calendar and the second the school's. 28 September is in
    // both, and the exam on 14 July lies inside the summer break listed before it.
    const DayCalendar calendar(
        {off("2025-10-01", "2025-10-08", "国庆节、中秋"), makeUp("2025-09-28", 2, "国庆节")},
        {off("2025-09-27", "2025-09-28", "校运会"), off("2025-07-12", "2025-08-31"),
         exam("2025-07-14", "2025-07-14", "补考作息表")});
    EXPECT_EQ(calendar.ringWeekday(d("2025-09-28")), 0); // the school's day off wins
    EXPECT_EQ(calendar.dayOffName(d("2025-09-28")), "校运会");
    EXPECT_EQ(calendar.dayRule(d("2025-09-28"))->source, CalendarSource::School);
    EXPECT_EQ(calendar.dayOffName(d("2025-10-06")), "国庆节、中秋");
    EXPECT_EQ(calendar.dayRule(d("2025-10-06"))->source, CalendarSource::Statutory);
    EXPECT_EQ(calendar.dayOffName(d("2025-07-13")), "校历放假"); // a break without a note
    // The exam comes later in the school's list than the break, so it wins for its one day and the
    // break holds on both sides of it.
    EXPECT_EQ(calendar.dayRule(d("2025-07-14"))->timetable, "补考作息表");
    EXPECT_EQ(calendar.ringWeekday(d("2025-07-14")), 2); // that Monday rings as a Monday
    EXPECT_EQ(calendar.ringWeekday(d("2025-09-29")), 2);
    // An ordinary day has no rule at all, and ringWeekday then falls back to the date's own
    // weekday.
    EXPECT_FALSE(calendar.dayRule(d("2025-09-29")));
    // Two days in September, 51 from 12 July to 31 August (20 and 31), and eight in October. 28
    // September and 14 July are each covered twice but count once.
    EXPECT_EQ(calendar.datesOf(2025).size(), 2u + 51u + 8u);
}

// An exam on a make-up day: that Saturday rings the exam timetable's Monday tasks, whichever
// section the file lists first, and over a statutory make-up day too.
TEST(SchoolCalendar, ATimetableAndAMakeUpDayOnOneDateCombineInEitherOrder)
{
    const QString timetable = QStringLiteral("[作息表]\r\n2027-02-20=期末考试作息表;期末考试\r\n");
    const QString makeUpDay = QStringLiteral("[上课]\r\n2027-02-20=1;补课\r\n");
    // Pays back another weekday than the school's entry, 3 against 1, so the result shows which of
    // the two was used.
    const std::vector<CalendarEntry> statutory{makeUp("2027-02-20", 3, "春节")};
    const struct
    {
        const char* order;
        QString text;
        std::vector<CalendarEntry> statutory;
    } cases[] = {{"make-up first", makeUpDay + timetable, {}},
                 {"timetable first", timetable + makeUpDay, {}},
                 {"make-up first, statutory under it", makeUpDay + timetable, statutory},
                 {"timetable first, statutory under it", timetable + makeUpDay, statutory}};
    for (const auto& c : cases) {
        const ParsedCalendar parsed = parseCalendar(c.text);
        ASSERT_TRUE(parsed.problems.isEmpty()) << c.order;
        const DayCalendar calendar(c.statutory, parsed.entries);
        // The rule takes the weekday from the make-up line, and the timetable and the note from
        // the exam line; the note 补课 is dropped.
        const DayRule expected{DayKind::Timetable, 1, "期末考试作息表", "期末考试",
                               CalendarSource::School};
        EXPECT_EQ(calendar.dayRule(d("2027-02-20")), expected) << c.order;
        EXPECT_EQ(calendar.ringWeekday(d("2027-02-20")), 2) << c.order; // Monday
    }
}

// Adds nothing of its own. It gives the tests that need files a program directory and a suite
// name.
class CalendarFilesTest : public quorlin::test::ProgramDirTest
{
};

TEST_F(CalendarFilesTest, TheBundledStatutoryCalendarUnlessTheProgramDirectoryHasOne)
{
    const CalendarFile bundled = readStatutoryCalendar(dir());
    // Paths that begin with ":/" are Qt resources, so this calendar comes from inside the program
    // and not from the disk.
    EXPECT_TRUE(bundled.path.startsWith(":/")) << bundled.path.toStdString();
    EXPECT_TRUE(bundled.calendar.problems.isEmpty());
    // The school's list is left empty, so the answers below come from the bundled data alone.
    const DayCalendar statutory(bundled.calendar.entries, {});
    for (QDate day = d("2025-10-01"); day <= d("2025-10-08"); day = day.addDays(1)) {
        EXPECT_EQ(statutory.ringWeekday(day), 0) << day.toString().toStdString();
    }
    EXPECT_TRUE(statutory.dayOffName(d("2025-10-01")).contains("国庆节"));
    // The first day after the holiday rings as its own weekday again.
    EXPECT_EQ(statutory.ringWeekday(d("2025-10-09")), weekdayNumber(d("2025-10-09")));
    // The make-up days ring as the weekdays they pay back: Tuesday 10-07, Wednesday 10-08.
    EXPECT_EQ(statutory.ringWeekday(d("2025-09-28")), 3);
    EXPECT_EQ(statutory.ringWeekday(d("2025-10-11")), 4);
    EXPECT_FALSE(statutory.datesOf(2020).empty());

    writeBytes(file(kStatutoryCalendarName),
               encodeStored(u"[放假]\r\n2025-10-09=2025-10-09;另定\r\n"));
    const DayCalendar own = loadDayCalendar(dir(), true);
    // The file in the program directory replaces the bundled one as a whole. It does not mention 1
    // October, so that day is an ordinary one now.
    EXPECT_EQ(own.ringWeekday(d("2025-10-01")), weekdayNumber(d("2025-10-01")));
    EXPECT_EQ(own.dayOffName(d("2025-10-09")), "另定");
}

// Past the official data the days off are reckoned, and the caretaker is told: for this year
// always, for the next one from 1 December.
TEST_F(CalendarFilesTest, YearsWithoutOfficialDataAreReckonedAndSaidToBe)
{
    const StatutoryDays days = readStatutoryDays(dir());
    // The reckoned days begin right after the last official year. When the bundled data gains a
    // year, this figure and the first reckoned date below must move with it.
    EXPECT_EQ(days.lastOfficialYear, 2026);
    ASSERT_FALSE(days.computed.empty());
    EXPECT_EQ(days.computed.front().first, d("2027-01-01"));
    EXPECT_EQ(days.computed.back().first.year(), 2050);

    // With data up to 2026, 30 November 2026 is still quiet and 1 December names 2027. With data
    // up to 2027 the same December is quiet. A last year of 0 stands for no data, and the current
    // year is named even in June.
    const struct
    {
        int lastOfficialYear;
        const char* today;
        const char* told; // the year said to be reckoned, or "" for nothing
    } cases[] = {
        {2026, "2026-11-30", ""},     {2026, "2026-12-01", "2027"}, {2026, "2027-03-01", "2027"},
        {2027, "2026-12-14", ""},     {0, "2026-06-01", "2026"},
    };
    for (const auto& c : cases) {
        const QString text = statutoryShortageText(c.lastOfficialYear, d(c.today));
        if (QString(c.told).isEmpty()) {
            EXPECT_TRUE(text.isEmpty()) << c.today;
        } else {
            EXPECT_TRUE(text.contains(QString(c.told) + " 年的假日已按规定推算")) << c.today;
        }
    }

    // An official file of its own that reaches 2027 takes over that year.
    writeBytes(file(kStatutoryCalendarName),
               encodeStored(u"[放假]\r\n2027-01-01=2027-01-03;元旦\r\n"));
    const DayCalendar own = loadDayCalendar(dir(), true);
    EXPECT_EQ(own.dayOffName(d("2027-01-02")), "元旦");
    // The source tells an official day from a reckoned one, even where both fall on the same date.
    EXPECT_EQ(own.dayRule(d("2027-01-01"))->source, CalendarSource::Statutory);
    // The file ends with 2027, so reckoning starts again with 2028.
    EXPECT_EQ(own.dayRule(d("2028-01-01"))->source, CalendarSource::Computed);
}

TEST_F(CalendarFilesTest, WithTheStatutoryOptionOffOnlyTheSchoolsCalendarCounts)
{
    ASSERT_TRUE(saveSchoolCalendar(dir(), {off("2025-07-12", "2025-08-31", "暑假")}, {}).ok());
    // The three headings are written even when a section is empty, while [静音] is left out when
    // there are no silent hours.
    EXPECT_EQ(decodeStored(readBytes(file(kSchoolCalendarName))).text,
              "[放假]\r\n2025-07-12=2025-08-31;暑假\r\n[上课]\r\n[作息表]\r\n");
    // The flag decides whether the statutory days are used. Without them 1 October is a plain
    // weekday, and with them the same directory gives a day off.
    const DayCalendar schoolOnly = loadDayCalendar(dir(), false);
    EXPECT_EQ(schoolOnly.ringWeekday(d("2025-10-01")), weekdayNumber(d("2025-10-01")));
    EXPECT_EQ(schoolOnly.dayOffName(d("2025-08-01")), "暑假");
    EXPECT_EQ(loadDayCalendar(dir(), true).ringWeekday(d("2025-10-01")), 0);
}

TEST_F(CalendarFilesTest, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    ASSERT_TRUE(saveSchoolCalendar(dir(), {off("2025-07-12", "2025-08-31", "暑假")}, {}).ok());
    const QByteArray before = readBytes(file(kSchoolCalendarName));
    // Declared outside the block so that the result outlives the limit and the checks run after it
    // has ended.
    WriteResult written;
    {
        const quorlin::test::FileSizeLimit fullDisk(8);
        // The break ends one day later than in the saved file, so unchanged bytes prove that
        // nothing of the new text got in.
        written = saveSchoolCalendar(dir(), {off("2025-07-12", "2025-09-01", "暑假")}, {});
    }
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(readBytes(file(kSchoolCalendarName)), before);
}

TEST_F(CalendarFilesTest, AnExamDayUsesItsTimetableIfItExists)
{
    // The name in the calendar entry plus .INI is the file that is looked for in the program
    // directory.
    writeBytes(file("期中考试作息表.INI"),
               encodeStored(u"<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=0;1;1;1;1;1;0;\r\n"
                            u"时间=08:30:00;\r\n名称=考试\r\n路径=\r\n路径2=\r\n<End>\r\n"));
    const DayCalendar calendar({}, {exam("2025-11-10", "2025-11-10", "期中考试作息表"),
                                    exam("2025-11-11", "2025-11-11", "没有的作息表")});
    // Stands for the timetable in normal use. Its table stays empty because the name is enough to
    // recognise it.
    LoadedTimetable active;
    active.name = "春季作息表";
    active.fileExists = true;
    const LoadedTimetable examDay = loadDayTimetable(dir(), calendar, d("2025-11-10"), active);
    EXPECT_EQ(examDay.name, "期中考试作息表");
    ASSERT_EQ(examDay.table.size(), 1);
    EXPECT_EQ(examDay.table.task(1).name, "考试");
    // A timetable that does not exist must not silence the day: the active one is used, just as on
    // a day without any rule.
    EXPECT_EQ(loadDayTimetable(dir(), calendar, d("2025-11-11"), active).name, "春季作息表");
    EXPECT_EQ(loadDayTimetable(dir(), calendar, d("2025-11-12"), active).name, "春季作息表");
}

// A calendar as people save it: UTF-8 (with or without its mark) or GB18030, with comments and a
// line that cannot be read. A save from the window keeps every line and the encoding.
TEST_F(CalendarFilesTest, ASaveKeepsEveryLineAndTheEncodingTheFileWasSavedIn)
{
    const QString text = QStringLiteral("; 本学期校历\r\n[放假]\r\n2026-07-11=2026-08-31;暑假\r\n2026-13-01=2026-13-02;写错了\r\n"
                         "[上课]\r\n2026-09-27=1;补课\r\n[备忘]\r\n家长会=周五\r\n");
    const struct
    {
        const char* name;
        QByteArray bytes;
        FileEncoding encoding;
    } cases[] = {
        {"UTF-8", text.toUtf8(), FileEncoding::Utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8(), FileEncoding::Utf8WithBom},
        {"GB18030", encodeStored(text), FileEncoding::Stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file(kSchoolCalendarName), c.bytes);
        const CalendarFile read = readSchoolCalendar(dir());
        EXPECT_EQ(read.encoding, c.encoding);
        ASSERT_EQ(read.calendar.entries.size(), 2u);
        EXPECT_EQ(read.calendar.entries[0].name, "暑假");
        EXPECT_EQ(read.calendar.problems.size(), 2); // the bad date, the unknown section

        // The save is given the full list of entries, so the new one is added to those that were
        // read; leaving them out would drop them from the file.
        std::vector<CalendarEntry> entries = read.calendar.entries;
        entries.push_back(off("2026-10-09", "2026-10-09", "运动会"));
        // Neither the encoding nor the unreadable lines are passed on, so the save has to take
        // them from the file it replaces.
        ASSERT_TRUE(saveSchoolCalendar(dir(), entries, read.calendar.silences).ok());
        const QByteArray saved = readBytes(file(kSchoolCalendarName));
        const DecodedFile decoded = decodeEditedFile(saved);
        EXPECT_EQ(decoded.encoding, c.encoding);
        // The new day goes behind the last readable line of its section and before the one that
        // could not be read. The missing [作息表] heading is added ahead of the unknown section,
        // which stays at the end with its line.
        EXPECT_EQ(decoded.text, QStringLiteral("; 本学期校历\r\n[放假]\r\n2026-07-11=2026-08-31;暑假\r\n"
                                "2026-10-09=2026-10-09;运动会\r\n2026-13-01=2026-13-02;写错了\r\n"
                                "[上课]\r\n2026-09-27=1;补课\r\n[作息表]\r\n[备忘]\r\n家长会=周五\r\n"));
        EXPECT_EQ(readSchoolCalendar(dir()).calendar.entries.size(), 3u);
    }
}

// [静音]: one key a day, consecutive days of the same hours read as one span, written back so.
TEST(SchoolCalendar, SilentHoursAreReadAndWrittenBack)
{
    const ParsedCalendar parsed = parseCalendar(QStringLiteral(
        "[静音]\r\n2027-06-07=08:30-11:30;高考\r\n2027-06-08=08:30-11:30;高考\r\n"
        "2027-06-09=9:00-8:00;反了\r\n2027-06-10=14:00:30-15:00;补考\r\n"));
    ASSERT_EQ(parsed.silences.size(), 2u);
    // Hours are held as seconds since midnight: 08:30 is 8 × 3600 + 1800 = 30600, and 11:30 is
    // 41400.
    EXPECT_EQ(parsed.silences[0], (SilentSpan{d("2027-06-07"), d("2027-06-08"), 30600, 41400, "高考"}));
    // Seconds may be given, and this span starts 30 seconds after 14:00.
    EXPECT_EQ(parsed.silences[1].from, 14 * 3600 + 30);
    EXPECT_EQ(parsed.problems.size(), 1); // the hours the wrong way round, kept
    const QString written = calendarText({}, parsed.kept, parsed.silences);
    // Readable lines are written first and kept ones after them, so 9 June now stands behind 10
    // June.
    EXPECT_TRUE(written.endsWith("[静音]\r\n2027-06-07=08:30-11:30;高考\r\n2027-06-08=08:30-11:30;高考\r\n"
                                 "2027-06-10=14:00:30-15:00;补考\r\n2027-06-09=9:00-8:00;反了\r\n"))
        << written.toStdString();
    const DayCalendar calendar({}, {}, {}, parsed.silences);
    // The last second belongs to the span: 11:30:00 is still silent and 11:30:01 is not.
    EXPECT_EQ(calendar.silenceAt(d("2027-06-08"), 41400), "高考");
    EXPECT_EQ(calendar.silenceAt(d("2027-06-08"), 41401), "");
}
