/*
 * Takes times typed into a box, brings them to one written form and keeps them as rows of a list
 * in which a typed time may appear once. A double-clicked row is remembered in the shared
 * EditorSession by EditTimeRow, and the next AddTimeEntry of the full page's copy writes over that
 * row instead of appending. The full page and the wizard each have a copy working on their own
 * controls, but the session and the full page's add button are common to both.
 */
#include "time_list.h"

#include "core/stored_number.h"
#include "core/time_text.h"
#include "editor_list.h"
#include "editor_session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

namespace quorlin {

TimeList::TimeList(Controls controls, EditorSession& session, QPushButton* fullPageButton,
                   std::function<QTime()> now, QObject* parent)
    : QObject(parent), m_controls(controls), m_session(session), m_fullPageButton(fullPageButton),
      m_now(std::move(now))
{
    // Clearing and increasing exclude each other.
    connect(controls.autoClear, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_controls.autoIncrease->setChecked(false);
        }
    });
    connect(controls.autoIncrease, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_controls.autoClear->setChecked(false);
        }
    });
    connect(controls.add, &QPushButton::clicked, this, &TimeList::AddTimeEntry);
    connect(controls.box, &QLineEdit::returnPressed, this, &TimeList::AddTimeEntry);
    reset();
}

void TimeList::reset()
{
    m_controls.list->reset({QStringLiteral("序号"), QStringLiteral("时间")}, {50, 120});
}

void TimeList::AddTimeEntry()
{
    QLineEdit* box = m_controls.box;
    const QString typed = box->text().trimmed();
    const QString normal = NormaliseTimeText(typed);
    // An empty box stands for the current time, taken from m_now.
    const QString time = normal.isEmpty() ? defaultTimeText(m_now()) : normal;
    // Only the full page's copy may change a row, as pendingTimeRow counts rows of that list. With
    // row 3 pending, entering its own time again is accepted, while the time of row 5 is refused.
    const bool editing = m_session.mode == EditorMode::Modify && m_session.pendingTimeRow > 0 &&
                         m_controls.add == m_fullPageButton;
    // A mistyped time is never taken for another one (the clock's, as an empty box is), and a
    // time is listed once.
    QString refusal;
    if (!typed.isEmpty() && normal.isEmpty()) {
        refusal = QStringLiteral("“%1”不是时间，请按 时:分:秒 填写，例如 08:00:00").arg(typed);
    } else if (const int row = listedRow(time);
               row > 0 && !(editing && row == m_session.pendingTimeRow)) {
        refusal = QStringLiteral("%1 已经在第 %2 行").arg(time).arg(row);
    }
    // A refusal returns before pendingTimeRow is cleared, so the corrected text still goes into
    // the row being changed.
    if (!refusal.isEmpty()) {
        box->setFocus();
        box->selectAll();
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), refusal, box);
        return;
    }
    box->setText(time);
    // Ends the "修改" caption set by EditTimeRow, also when the time was added in the wizard.
    m_fullPageButton->setText(QStringLiteral("增加"));
    EditorList* list = m_controls.list;
    if (editing) {
        list->setText(m_session.pendingTimeRow, 1, time);
    } else {
        appendTime(time);
        if (m_controls.autoClear->isChecked()) {
            box->clear();
        }
        if (m_controls.autoIncrease->isChecked()) {
            box->setText(increasedTimeText(box->text(), storedInt(m_controls.minutes->text())));
        }
    }
    m_session.pendingTimeRow = 0;
}

int TimeList::listedRow(const QString& time) const
{
    // Rows start at 1, which leaves 0 free to mean "not listed".
    for (int r = 1; !time.isEmpty() && r <= m_controls.list->itemRows(); ++r) {
        if (m_controls.list->text(r, 1) == time) {
            return r;
        }
    }
    return 0;
}

// Makes no check for duplicates; that is done in AddTimeEntry, before the call.
void TimeList::appendTime(const QString& time)
{
    m_controls.list->appendItem({time});
}

void TimeList::EditTimeRow()
{
    const int row = m_controls.list->cursorRow();
    // The new row holds no time to change.
    if (!m_controls.list->isItemRow(row)) {
        return;
    }
    m_session.pendingTimeRow = row;
    m_controls.box->setText(m_controls.list->text(row, 1));
    m_controls.add->setText(QStringLiteral("修改"));
    // Typed over at once, and Enter puts it back.
    m_controls.box->setFocus();
    m_controls.box->selectAll();
}

void TimeList::DeleteWizardTime()
{
    const int row = m_controls.list->cursorRow();
    if (m_controls.list->isItemRow(row)) {
        m_controls.list->deleteItem(row);
    }
}

QStringList TimeList::times() const
{
    QStringList times;
    for (int r = 1; r <= m_controls.list->itemRows(); ++r) {
        times.append(m_controls.list->text(r, 1));
    }
    return times;
}

} // namespace quorlin
