/*
 * Shows and edits the school's calendar: special days and silent hours in one table, with a
 * coloured month beside it. The constructor reads the stored calendar into m_school and
 * m_silences, and fill draws both, the special days first, so a row number alone tells which list
 * an item is in. Selecting a row loads it into the form through showEntry. The buttons call apply,
 * which works on copies, saves them, and only after a successful save takes them over, redraws and
 * emits calendarChanged. The statutory days passed in colour the month but are not listed or
 * edited.
 */
#include "calendar_window.h"

#include "core/calendar_files.h"
#include "core/clock_text.h"
#include "core/configuration.h"
#include "ui/common/user_dialogs.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace quorlin {
namespace {

const QString kPrompt = QStringLiteral("提示...");
// The day kinds by their numbers, then silent hours, which are no kind of day.
const QStringList kKinds = {QStringLiteral("放假"), QStringLiteral("上课"),
                            QStringLiteral("作息表"), QStringLiteral("静音")};
// The index of "静音" in kKinds and so in the kind box. It must stay clear of the DayKind values,
// because editedEntry casts the same index to DayKind.
constexpr int kSilentKind = 3;

// Used for the month and for the legend, so the two agree. Timetable leaves the switch for the
// return below it, which gives the function a result on every path.
QColor kindColour(DayKind kind)
{
    switch (kind) {
    case DayKind::Off:
        return QColor(0xff, 0xc8, 0xc8);
    case DayKind::MakeUp:
        return QColor(0xc8, 0xdc, 0xff);
    case DayKind::Timetable:
        break;
    }
    return QColor(0xff, 0xec, 0xa0);
}

// The text of the fourth column: the weekday whose timetable is followed, the timetable's name, or
// nothing for a day off.
QString whatText(const CalendarEntry& e)
{
    return e.kind == DayKind::MakeUp
               ? QStringLiteral("按星期%1作息").arg(weekdayName(e.weekday))
           : e.kind == DayKind::Timetable ? e.timetable
                                          : QString();
}

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// assignment.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

} // namespace

CalendarWindow::CalendarWindow(QString programDir, QStringList timetables,
                               std::vector<CalendarEntry> statutory, UserDialogs& dialogs,
                               QWidget* parent)
    : QDialog(parent), m_programDir(std::move(programDir)), m_statutory(std::move(statutory)),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("校历"));
    setWindowTitle(QStringLiteral("校历"));
    // The window deletes itself on closing, so it has to be created with new and its pointer must
    // not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 520);

    m_month = named(new QCalendarWidget(this), "日历_校历");
    m_month->setGridVisible(true);
    // Month and weekday names in Chinese, whatever the desktop speaks.
    m_month->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    auto* legend = new QLabel(this);
    legend->setText(QStringLiteral("<span style='background:%1'>&nbsp;放假&nbsp;</span> "
                                   "<span style='background:%2'>&nbsp;上课&nbsp;</span> "
                                   "<span style='background:%3'>&nbsp;换作息表&nbsp;</span> "
                                   "粗体：学校自定")
                        .arg(kindColour(DayKind::Off).name(), kindColour(DayKind::MakeUp).name(),
                             kindColour(DayKind::Timetable).name()));
    m_list = named(new QTableWidget(0, 5, this), "表格_校历");
    m_list->setHorizontalHeaderLabels({QStringLiteral("开始"), QStringLiteral("结束"),
                                       QStringLiteral("类别"), QStringLiteral("星期或作息表"),
                                       QStringLiteral("备注")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);

    const QDate today = QDate::currentDate();
    m_first = named(new QDateEdit(today, this), "日期_开始");
    m_last = named(new QDateEdit(today, this), "日期_结束");
    for (QDateEdit* edit : {m_first, m_last}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    m_kind = named(new QComboBox(this), "组合框_类别");
    m_kind->addItems(kKinds);
    m_weekday = named(new QComboBox(this), "组合框_星期");
    for (int day = 0; day < 7; ++day) {
        m_weekday->addItem(QStringLiteral("星期") + weekdayName(day));
    }
    // Index 0 is Sunday; the form starts on Monday.
    m_weekday->setCurrentIndex(1);
    m_timetable = named(new QComboBox(this), "组合框_校历作息表");
    m_timetable->addItems(timetables);
    m_note = named(new QLineEdit(this), "编辑框_备注");
    m_silentFrom = named(new QTimeEdit(QTime(8, 0), this), "时间_静音开始");
    m_silentTo = named(new QTimeEdit(QTime(11, 30), this), "时间_静音结束");
    auto* hours = new QHBoxLayout;
    for (QTimeEdit* edit : {m_silentFrom, m_silentTo}) {
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        hours->addWidget(edit);
    }
    // Leaves only those fields enabled that the chosen kind uses. A disabled field keeps its
    // value.
    const auto kindChanged = [this](int kind) {
        m_weekday->setEnabled(kind == int(DayKind::MakeUp));
        m_timetable->setEnabled(kind == int(DayKind::Timetable));
        m_silentFrom->setEnabled(kind == kSilentKind);
        m_silentTo->setEnabled(kind == kSilentKind);
    };
    connect(m_kind, &QComboBox::currentIndexChanged, this, kindChanged);
    // addItems has already put the box at 0 before the connection was made, so no signal comes for
    // the first state and it is set by hand.
    kindChanged(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("开始日期"), m_first);
    form->addRow(QStringLiteral("结束日期"), m_last);
    form->addRow(QStringLiteral("类别"), m_kind);
    form->addRow(QStringLiteral("按星期作息"), m_weekday);
    form->addRow(QStringLiteral("使用作息表"), m_timetable);
    form->addRow(QStringLiteral("静音时段"), hours);
    form->addRow(QStringLiteral("备注"), m_note);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, Change> actions[] = {
        {"添加", Change::Add}, {"修改", Change::Modify}, {"删除", Change::Delete}};
    for (const auto& [caption, change] : actions) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QStringLiteral("按钮_") + QString::fromUtf8(caption));
        connect(button, &QPushButton::clicked, this, [this, change] { apply(change); });
        buttons->addWidget(button);
    }
    m_problems = named(new QLabel(this), "标签_校历问题");
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* left = new QVBoxLayout;
    left->addWidget(m_month);
    left->addWidget(legend);
    left->addLayout(form);
    left->addLayout(buttons);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(m_list);
    right->addWidget(m_problems);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // A click chooses a range of one day. setSelectedDate, which showEntry calls, does not emit
    // clicked, so a loaded range of several days is not cut down to its first.
    connect(m_month, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        m_first->setDate(day);
        m_last->setDate(day);
    });
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) { showEntry(row); });

    // What could not be read is kept as text in m_readProblems, because apply later rewrites the
    // label and has to put this back in front.
    const CalendarFile stored = readSchoolCalendar(m_programDir);
    m_school = stored.calendar.entries;
    m_silences = stored.calendar.silences;
    if (!stored.calendar.problems.isEmpty()) {
        m_readProblems = QStringLiteral("校历.INI 中读不通的内容（保存时原样保留）：\n") +
                         stored.calendar.problems.join(u'\n');
        m_problems->setText(m_readProblems);
    }
    fill();
    // It opens on today, with the focus in the month: focus in the list would select its first
    // entry, and with it that entry's day.
    m_month->setSelectedDate(today);
    m_month->setFocus();
}

void CalendarWindow::fill()
{
    // Changing the rows can move the current cell. With the signals blocked, showEntry does not
    // run on a half-filled table and overwrite the form.
    const QSignalBlocker block(m_list);
    const int entries = int(m_school.size());
    m_list->setRowCount(entries + int(m_silences.size()));
    for (int row = 0; row < m_list->rowCount(); ++row) {
        QStringList cells;
        if (row < entries) {
            const CalendarEntry& e = m_school[std::size_t(row)];
            cells = {e.first.toString(Qt::ISODate), e.last.toString(Qt::ISODate),
                     kKinds.value(int(e.kind)), whatText(e), e.name};
        } else {
            // With 3 special days and 2 silent spans, rows 0 to 2 are m_school and rows 3 and 4
            // are m_silences[0] and [1]. showEntry and apply count the same way.
            const SilentSpan& s = m_silences[std::size_t(row - entries)];
            cells = {s.first.toString(Qt::ISODate), s.last.toString(Qt::ISODate),
                     kKinds.value(kSilentKind), silentHoursText(s), s.name};
        }
        for (int column = 0; column < cells.size(); ++column) {
            // The table owns its items and deletes the one that was in the cell.
            m_list->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    colourMonth();
}

// Paints in layers, each replacing the whole format of a day: first the statutory days, then the
// school's, then today's mark. A day in both lists shows the school's colour and tooltip.
void CalendarWindow::colourMonth()
{
    m_month->setDateTextFormat(QDate(), QTextCharFormat()); // clears every date's format
    const auto colour = [this](const std::vector<CalendarEntry>& entries, bool bold) {
        for (const CalendarEntry& e : entries) {
            QTextCharFormat format;
            format.setBackground(kindColour(e.kind));
            format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            format.setToolTip(e.name);
            // Both ends belong to the range, so an entry with equal dates colours one day.
            for (QDate d = e.first; d <= e.last; d = d.addDays(1)) {
                m_month->setDateTextFormat(d, format);
            }
        }
    };
    colour(m_statutory, false);
    colour(m_school, true); // the school's days win, as in the engine
    const QDate today = QDate::currentDate();
    // Read back after the colouring, so today keeps the colour and tooltip of its entry and gains
    // the underline.
    QTextCharFormat todayFormat = m_month->dateTextFormat(today);
    todayFormat.setFontUnderline(true);
    todayFormat.setFontWeight(QFont::Bold);
    m_month->setDateTextFormat(today, todayFormat);
}

void CalendarWindow::showEntry(int row)
{
    const int entries = int(m_school.size());
    if (row >= entries && row < entries + int(m_silences.size())) {
        const SilentSpan& s = m_silences[std::size_t(row - entries)];
        m_first->setDate(s.first);
        m_last->setDate(s.last);
        m_kind->setCurrentIndex(kSilentKind);
        // Silent hours are held as seconds from midnight: 28800 becomes 08:00.
        m_silentFrom->setTime(QTime(0, 0).addSecs(s.from));
        m_silentTo->setTime(QTime(0, 0).addSecs(s.to));
        m_note->setText(s.name);
        m_month->setSelectedDate(s.first);
        return;
    }
    // -1 arrives when the table has no current cell; the form is then left as it is.
    if (row < 0 || row >= entries) {
        return;
    }
    const CalendarEntry& e = m_school[std::size_t(row)];
    m_first->setDate(e.first);
    m_last->setDate(e.last);
    m_kind->setCurrentIndex(int(e.kind));
    m_weekday->setCurrentIndex(e.weekday);
    if (e.kind == DayKind::Timetable) {
        m_timetable->setCurrentText(e.timetable);
    }
    m_note->setText(e.name);
    m_month->setSelectedDate(e.first);
}

bool CalendarWindow::silentKindChosen() const
{
    return m_kind->currentIndex() == kSilentKind;
}

// Reads the form as a silent span. On a wrong range it tells the user and returns nothing, and
// apply then stops with both lists unchanged.
std::optional<SilentSpan> CalendarWindow::editedSilence()
{
    // Milliseconds are divided down to whole seconds from midnight, so 11:30 gives 41400, the form
    // showEntry turns back.
    SilentSpan s{m_first->date(), m_last->date(), m_silentFrom->time().msecsSinceStartOfDay() / 1000,
                 m_silentTo->time().msecsSinceStartOfDay() / 1000, m_note->text().simplified()};
    // daysTo is 0 for a single day, so >= allows at most kLongestRangeDays days with both ends
    // counted.
    if (s.last < s.first || s.first.daysTo(s.last) >= kLongestRangeDays) {
        m_dialogs.showError(kPrompt, QStringLiteral("日期不对：结束日期不能早于开始日期，一项最长一年。"));
        return std::nullopt;
    }
    // Equal times pass. A span lies within one day, so silence across midnight takes two items.
    if (s.to < s.from) {
        m_dialogs.showError(kPrompt, QStringLiteral("静音结束时间不能早于开始时间。"));
        return std::nullopt;
    }
    return s;
}

std::optional<CalendarEntry> CalendarWindow::editedEntry()
{
    CalendarEntry e;
    e.first = m_first->date();
    e.last = m_last->date();
    // Valid only because apply asks silentKindChosen first: index 3 is no DayKind.
    e.kind = DayKind(m_kind->currentIndex());
    e.weekday = m_weekday->currentIndex();
    // For the other kinds the name is left empty, so whatever the disabled box still shows is not
    // stored.
    e.timetable = e.kind == DayKind::Timetable ? m_timetable->currentText().trimmed() : QString();
    // A line break or ";" would end the stored value early.
    e.name = m_note->text().simplified();
    if (e.last < e.first) {
        m_dialogs.showError(kPrompt, QStringLiteral("结束日期不能早于开始日期。"));
        return std::nullopt;
    }
    if (e.first.daysTo(e.last) >= kLongestRangeDays) {
        m_dialogs.showError(kPrompt, QStringLiteral("一项最长一年。"));
        return std::nullopt;
    }
    // This kind needs a timetable's name, and one containing ";" is refused with the same message.
    if (e.kind == DayKind::Timetable && (e.timetable.isEmpty() || e.timetable.contains(u';'))) {
        m_dialogs.showError(kPrompt, QStringLiteral("请选择一个作息表。"));
        return std::nullopt;
    }
    return e;
}

void CalendarWindow::apply(Change change)
{
    const int row = m_list->currentRow();
    const int entries = int(m_school.size());
    // Adding needs no selected row; changing and deleting do.
    if (change != Change::Add && (row < 0 || row >= entries + int(m_silences.size()))) {
        m_dialogs.inform(kPrompt, QStringLiteral("请先在列表中选择一项。"));
        return;
    }
    // All edits go into copies, so a refused form or a failed save leaves the window's lists as
    // they were.
    std::vector<CalendarEntry> changed = m_school;
    std::vector<SilentSpan> changedSilences = m_silences;
    // A changed row takes the place of the old one in its own list (its kind may have moved it
    // to the other).
    int at = -1;
    // Both changing and deleting take the old item out first. For a change, `at` remembers its
    // index within its own list, not its table row.
    if (change != Change::Add) {
        if (row < entries) {
            changed.erase(changed.begin() + row);
            at = row;
        } else {
            changedSilences.erase(changedSilences.begin() + (row - entries));
            at = row - entries;
        }
    }
    if (change != Change::Delete) {
        if (silentKindChosen()) {
            const auto silence = editedSilence();
            if (!silence) {
                return;
            }
            // Changing row 1 of 3 special days within its kind erases index 1 and inserts at index
            // 1 again, so the order stays. Turned into silent hours it goes to the end of the
            // silent list, since `at` counts in the other one.
            const bool samePlace = change == Change::Modify && row >= entries;
            changedSilences.insert(samePlace ? changedSilences.begin() + at : changedSilences.end(),
                                   *silence);
        } else {
            const auto entry = editedEntry();
            if (!entry) {
                return;
            }
            const bool samePlace = change == Change::Modify && row < entries;
            changed.insert(samePlace ? changed.begin() + at : changed.end(), *entry);
        }
    }
    // The file is written before the members change, so the window never shows as stored what was
    // not saved.
    const WriteResult written = saveSchoolCalendar(m_programDir, changed, changedSilences);
    if (!written.ok()) {
        m_dialogs.showError(kPrompt, QStringLiteral("校历没有保存：") + written.error);
        return;
    }
    m_school = std::move(changed);
    m_silences = std::move(changedSilences);
    // A timetable day that would ring nothing is said at once.
    if (change != Change::Delete && m_kind->currentIndex() == int(DayKind::Timetable)) {
        // Built from the new m_school, so it has to come after the move above.
        const DayCalendar calendar(m_statutory, m_school);
        QStringList silent;
        // editedEntry has limited the range, so this runs for kLongestRangeDays days at most.
        for (QDate d = m_first->date(); d <= m_last->date(); d = d.addDays(1)) {
            if (const QString problem = timetableDayProblem(m_programDir, calendar, d);
                !problem.isEmpty()) {
                silent.append(problem);
            }
        }
        // The reading problems stay on top. If there are none, the empty first line goes with
        // trimmed(), and the label ends up empty when no day has a problem.
        silent.prepend(m_readProblems);
        m_problems->setText(silent.join(u'\n').trimmed());
    }
    fill();
    // A new special day is the last of m_school, not of the table: with 3 days and 2 silent spans
    // it becomes row 3 of 6. A new silent span is the last row. After deleting the last of 5 rows,
    // min(4, 3) selects the row above. Selecting also loads the item into the form, as the signals
    // are no longer blocked.
    m_list->selectRow(change == Change::Add ? (silentKindChosen() ? m_list->rowCount() - 1
                                                                  : int(m_school.size()) - 1)
                                            : std::min(row, m_list->rowCount() - 1));
    // Sent after file and members agree, so a listener that reads either gets the new calendar.
    emit calendarChanged();
}

} // namespace quorlin
