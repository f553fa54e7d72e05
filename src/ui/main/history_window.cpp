/*
 * Shows the recorded events of one day in a table, sums them up in a line below and exports the
 * visible rows as CSV. m_events holds the whole day in time order, and the table is a filtered
 * view rebuilt from it, with each cell carrying the index of its event. Choosing a date reads that
 * day anew, while changing the filter only refills the table. With a running store, new events are
 * inserted as they are recorded; without one, the day is read from the program directory and stays
 * as read.
 */
#include "history_window.h"

#include "core/atomic_file.h"
#include "services/history/history_store.h"
#include "ui/common/media_picker.h"
#include "ui/common/user_dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorlin {
namespace {

// There is no default branch, so a compiler can warn when a new kind has no text here. A value
// outside the enum gives an empty text.
QString whatHappened(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::Rang: return QStringLiteral("响铃");
    case HistoryKind::Finished: return QStringLiteral("播放结束");
    case HistoryKind::Stopped: return QStringLiteral("被停止");
    case HistoryKind::Failed: return QStringLiteral("播放失败");
    case HistoryKind::Skipped: return QStringLiteral("未播放");
    case HistoryKind::Missed: return QStringLiteral("错过");
    case HistoryKind::PlayedNow: return QStringLiteral("手动播放");
    case HistoryKind::SchedulingStarted: return QStringLiteral("开始运行");
    case HistoryKind::SchedulingStopped: return QStringLiteral("停止运行");
    case HistoryKind::TimetableLoaded: return QStringLiteral("载入作息表");
    case HistoryKind::SettingsChanged: return QStringLiteral("修改设置");
    case HistoryKind::DayOff: return QStringLiteral("放假");
    case HistoryKind::EmergencyStarted: return QStringLiteral("开始紧急广播");
    case HistoryKind::EmergencyStopped: return QStringLiteral("停止紧急广播");
    case HistoryKind::LiveStarted: return QStringLiteral("开始实时广播");
    case HistoryKind::LiveEnded: return QStringLiteral("实时广播结束");
    }
    return {};
}

// The texts must stay in the order of kHeaders, since their position becomes the table column.
// Task 3 named 课间操 with a lateness of 120 gives "3 课间操" and "120"; a task number of 0 shows the
// name alone, and a negative lateness leaves its cell empty.
QStringList rowTexts(const HistoryEvent& e)
{
    return {e.at.toString(QStringLiteral("HH:mm:ss")),
            e.task > 0 ? QStringLiteral("%1 %2").arg(e.task).arg(e.taskName) : e.taskName,
            whatHappened(e.kind),
            e.latenessMs >= 0 ? QString::number(e.latenessMs) : QString(),
            itemAndReason(e)};
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
QString csvField(QString text)
{
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r')) {
        // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
        // a,"b" becomes "a,""b""".
        text.replace(u'"', QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    return text;
}

// Sets the number of table columns and is also the first line of the export.
const QStringList kHeaders = {QStringLiteral("时间"), QStringLiteral("任务"),
                              QStringLiteral("发生了什么"), QStringLiteral("迟到(毫秒)"),
                              QStringLiteral("原因或文件")};

} // namespace

HistoryWindow::HistoryWindow(QString programDir, const HistoryStore* store, MediaPicker& picker,
                             UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_programDir(std::move(programDir)), m_store(store), m_picker(picker),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("播放记录"));
    setWindowTitle(QStringLiteral("播放记录"));
    // Closing the window deletes it, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 480);
    m_day = new QDateEdit(QDate::currentDate(), this);
    m_day->setObjectName(QStringLiteral("日期_播放记录"));
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("组合框_记录筛选"));
    m_filter->addItems({QStringLiteral("全部"), QStringLiteral("只看问题")});
    auto* exportButton = new QPushButton(QStringLiteral("导出CSV"), this);
    exportButton->setObjectName(QStringLiteral("按钮_导出"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期"), this));
    top->addWidget(m_day);
    top->addWidget(m_filter);
    top->addStretch();
    top->addWidget(exportButton);
    m_table = new QTableWidget(0, int(kHeaders.size()), this);
    m_table->setObjectName(QStringLiteral("表格_播放记录"));
    m_table->setHorizontalHeaderLabels(kHeaders);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("标签_记录汇总"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table);
    layout->addWidget(m_summary);
    // Connected only after the date and the filter have their first values, so setting those up
    // triggers nothing; the call at the end does the first read.
    connect(m_day, &QDateEdit::dateChanged, this, &HistoryWindow::showDay);
    connect(m_filter, &QComboBox::currentIndexChanged, this, &HistoryWindow::fillTable);
    connect(exportButton, &QPushButton::clicked, this, &HistoryWindow::exportShownRows);
    if (m_store) {
        connect(m_store, &HistoryStore::recorded, this, &HistoryWindow::addEvent);
    }
    showDay(m_day->date());
}

// The date box decides which day is shown. For another day this only moves the box and returns,
// and the signal then calls again with equal dates, so the day is read once.
void HistoryWindow::showDay(const QDate& day)
{
    if (m_day->date() != day) {
        m_day->setDate(day); // comes back here through dateChanged
        return;
    }
    QString error;
    // The running store adds what still waits to be written.
    m_events = m_store ? m_store->readDay(day, &error) : readHistoryDay(m_programDir, day, &error);
    // A read error is reported, but whatever events did come back are still shown below.
    if (!error.isEmpty()) {
        m_dialogs.showError(QStringLiteral("提示..."),
                            QStringLiteral("无法读取播放记录：") + error);
    }
    showSummary();
    fillTable();
}

// Counts all events of the day, whether or not the filter hides some of them.
void HistoryWindow::showSummary()
{
    const QDate day = m_day->date();
    const QString dayWord = day == QDate::currentDate() ? QStringLiteral("今天")
                                                        : day.toString(QStringLiteral("yyyy-MM-dd"));
    m_summary->setText(daySummary(dayWord, m_events));
}

// In time order, as the day was read; the row the user selected and the scrolled place stay.
void HistoryWindow::addEvent(const HistoryEvent& event)
{
    // An event of another day is not lost to the view: it is read when that day is chosen.
    if (event.at.date() != m_day->date()) {
        return;
    }
    // Finds the place after all events with the same time, so simultaneous events stay in the
    // order they arrived. The search needs m_events to be sorted already.
    const auto at = std::upper_bound(m_events.begin(), m_events.end(), event,
                                     [](const HistoryEvent& a, const HistoryEvent& b) {
                                         return a.at < b.at;
                                     });
    // Worked out before the insertion, which makes the iterator invalid.
    const int index = int(at - m_events.begin());
    m_events.insert(at, event);
    const QTableWidgetItem* current = m_table->currentItem();
    // The selection is remembered as an event index, not as a row, because the two differ when the
    // filter hides events. It must be read before fillTable, which deletes the items.
    int selected = current ? current->data(Qt::UserRole).toInt() : -1;
    // The events from the insertion point on move down by one: with event 5 selected, an insertion
    // at 3 makes it 6, while one at 8 leaves it at 5.
    if (selected >= index) {
        ++selected;
    }
    const int column = current ? current->column() : 0;
    const int scrolled = m_table->verticalScrollBar()->value();
    fillTable();
    for (int r = 0; selected >= 0 && r < m_table->rowCount(); ++r) {
        if (m_table->item(r, 0)->data(Qt::UserRole).toInt() == selected) {
            m_table->setCurrentCell(r, column);
        }
    }
    // Comes after setCurrentCell, which may scroll the table to bring the selected cell into view.
    m_table->verticalScrollBar()->setValue(scrolled);
    showSummary();
}

void HistoryWindow::fillTable()
{
    const bool problemsOnly = m_filter->currentIndex() == 1;
    m_table->setRowCount(0);
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        const HistoryEvent& e = m_events[i];
        if (problemsOnly && !isProblem(e.kind)) {
            continue;
        }
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        const QStringList texts = rowTexts(e);
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setData(Qt::UserRole, int(i)); // which event, to keep the selection
            m_table->setItem(row, c, item);
        }
    }
}

// Takes the texts from the table instead of m_events, so the filter applies to the export as well.
void HistoryWindow::exportShownRows()
{
    const QString path = m_picker.pickSaveFile(
        QStringLiteral("导出播放记录"), QStringLiteral("CSV 文件|*.csv"), QStringLiteral("csv"));
    if (path.isEmpty()) {
        return;
    }
    // The headings hold no separator, quote or line break and can be joined without csvField.
    QStringList lines{kHeaders.join(u',')};
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < m_table->columnCount(); ++c) {
            // Each cell has an item, because fillTable sets one for every column; a row with fewer
            // texts than headings would give a null pointer here.
            fields.append(csvField(m_table->item(r, c)->text()));
        }
        lines.append(fields.join(u','));
    }
    // UTF-8 with a byte-order mark, so a spreadsheet reads the Chinese right.
    const QByteArray bytes = "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    if (const WriteResult written = writeFileAtomically(path, bytes); !written.ok()) {
        m_dialogs.showError(QStringLiteral("提示..."), written.error);
    }
}

} // namespace quorlin
