/*
 * Keeps the custom timetable names in step between the list box, the main window's chooser and the
 * settings, and copies one timetable file over another. The chooser is the master copy:
 * SaveTimetableNames() stores what it holds, so an edit has to reach the chooser before the save.
 * The chooser's signals are blocked while it is edited here, and chooserChanged is called by hand
 * once its contents are final.
 */
#include "timetable_names_editor.h"

#include "core/atomic_file.h"
#include "core/settings_model.h"
#include "core/timetable_file.h"
#include "core/timetable_names.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/widget_placing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quorlin {
namespace {

const QString kPrompt = QStringLiteral("提示...");

// Refills a combo box without its signals, so nobody acts on a half-filled list. Code that refills
// the chooser this way has to call chooserChanged itself afterwards, as selectStoredIndex() does.
void setItems(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
}

} // namespace

// Builds both groups at fixed positions; the copy combos offer the built-in names until
// applyNames() or a toggle refills them. The editor is a child of the page, and the objects that
// the edges refer to have to outlive it.
TimetableNamesEditor::TimetableNamesEditor(QWidget* page, Edges edges)
    : QObject(page), m_edges(std::move(edges))
{
    auto* names = new QGroupBox(page);
    names->setObjectName(QStringLiteral("分组框2"));
    names->setGeometry(647, 9, 250, 350);
    m_namesGroup = names;
    m_custom =
        place<QCheckBox>(names, "选择框3", {15, -3, 129, 24}, QStringLiteral("自定义作息时间名称"));
    m_list = place<QListWidget>(names, "列表框1", {4, 20, 200, 264});
    place<QLabel>(names, "标签27", {4, 289, 48, 24}, QStringLiteral("自定义"));
    m_newName = place<QLineEdit>(names, "编辑框4", {43, 289, 161, 32});
    auto* add = place<QPushButton>(names, "按钮1", {207, 290, 40, 24}, QStringLiteral("添加"));
    auto* clear = place<QPushButton>(names, "按钮2", {207, 59, 40, 32}, QStringLiteral("清空"));
    auto* remove = place<QPushButton>(names, "按钮3", {207, 115, 40, 24}, QStringLiteral("删除"));

    auto* copy = new QGroupBox(page);
    copy->setObjectName(QStringLiteral("分组框3"));
    copy->setGeometry(621, 358, 464, 40);
    place<QLabel>(copy, "标签28", {8, 10, 72, 24}, QStringLiteral("要复制的源表"));
    m_source = place<QComboBox>(copy, "组合框_作息1", {80, 10, 140, 27});
    auto* copyButton = place<QPushButton>(copy, "按钮4", {225, 10, 48, 24}, QStringLiteral("复制"));
    place<QLabel>(copy, "标签29", {278, 10, 40, 24}, QStringLiteral("目的表"));
    m_target = place<QComboBox>(copy, "组合框_作息2", {317, 10, 140, 27});
    fillCombos(builtInTimetableNames());

    // Unlike toggled, clicked does not fire on setChecked(), so setting the box from code does not
    // store the setting again.
    connect(m_custom, &QCheckBox::clicked, this, &TimetableNamesEditor::OnCustomNamesToggled);
    connect(add, &QPushButton::clicked, this, &TimetableNamesEditor::AddTimetableName);
    connect(remove, &QPushButton::clicked, this, &TimetableNamesEditor::DeleteTimetableName);
    connect(clear, &QPushButton::clicked, this, &TimetableNamesEditor::ClearTimetableNames);
    connect(copyButton, &QPushButton::clicked, this, &TimetableNamesEditor::CopyTimetable);
}

void TimetableNamesEditor::layout(int pageWidth)
{
    // 252 is the group's width of 250 plus a gap of 2: a page 1000 wide puts it at x = 748. The
    // height on the page stays as it was.
    m_namesGroup->move(pageWidth - 252, m_namesGroup->y());
}

void TimetableNamesEditor::fillCombos(const QStringList& names)
{
    setItems(m_source, names);
    setItems(m_target, names);
}

QStringList TimetableNamesEditor::chooserItems() const
{
    QStringList items;
    for (int i = 0; i < m_edges.chooser.count(); ++i) {
        items.append(m_edges.chooser.itemText(i));
    }
    return items;
}

void TimetableNamesEditor::applyNames(const TimetableNameLists& names)
{
    setItems(m_source, names.copySource);
    setItems(m_target, names.copyTarget);
    // The indexes count into the new items, so they can be set only after the refill.
    m_source->setCurrentIndex(names.copySourceIndex);
    m_target->setCurrentIndex(names.copyTargetIndex);
    m_list->clear();
    m_list->addItems(names.customList);
    m_list->setCurrentRow(names.customListIndex);
    const QSignalBlocker block(m_custom);
    m_custom->setChecked(names.customTicked);
}

// Goes back to the timetable index in the settings, fitted to what the chooser now holds, and
// makes that timetable active. The chooser has to be refilled before this is called.
void TimetableNamesEditor::selectStoredIndex()
{
    const int stored = selectableIndex(m_edges.settings.timetableIndex(), chooserItems());
    {
        const QSignalBlocker block(&m_edges.chooser);
        m_edges.chooser.setCurrentIndex(stored);
    }
    m_source->setCurrentIndex(stored);
    m_target->setCurrentIndex(1);
    // The chooser's own signal was blocked above, so this call does the activation, once, even
    // when the index did not change.
    m_edges.chooserChanged();
}

void TimetableNamesEditor::OnCustomNamesToggled(bool ticked)
{
    // The setting is stored before a widget changes, so on failure putting the tick back is all
    // there is to undo.
    if (const WriteResult written = m_edges.settings.setCustomNames(ticked); !written.ok()) {
        m_edges.dialogs.showError(kPrompt, written.error);
        const QSignalBlocker block(m_custom);
        m_custom->setChecked(!ticked);
        return;
    }
    if (ticked) {
        m_list->clear();
        const QStringList names = m_edges.settings.nameList();
        if (!names.isEmpty()) {
            setItems(&m_edges.chooser, names);
            fillCombos(names);
            m_list->addItems(names);
        } else {
            // With no names stored yet, the list box starts from what the chooser offers, and the
            // chooser and copy combos keep their items.
            m_list->addItems(chooserItems());
        }
    } else {
        m_list->clear();
        setItems(&m_edges.chooser, builtInTimetableNames());
        fillCombos(builtInTimetableNames());
    }
    selectStoredIndex();
}

void TimetableNamesEditor::AddTimetableName()
{
    const QString name = m_newName->text().trimmed();
    // TimetablePath() yields no path for a name it rejects; the check comes before the name enters
    // either widget.
    if (!name.isEmpty() && !TimetablePath(m_edges.programDir, name)) {
        m_edges.dialogs.showError(
            kPrompt, QStringLiteral("作息表名称不能含有 / \\ .. 或控制字符，请换一个名称。"));
        return;
    }
    m_list->addItem(name);
    // SaveTimetableNames() reads the chooser, so the name has to be in it before the save. It is
    // the last item in both widgets, which lets the failure branch remove it by position.
    const QSignalBlocker block(&m_edges.chooser);
    m_edges.chooser.addItem(name);
    if (!SaveTimetableNames()) { // the name could not be stored: it is not offered either
        delete m_list->takeItem(m_list->count() - 1);
        m_edges.chooser.removeItem(m_edges.chooser.count() - 1);
    }
}

void TimetableNamesEditor::DeleteTimetableName()
{
    QListWidgetItem* selected = m_list->currentItem();
    // Deleting the item takes it out of the list box, so its text is copied first.
    const QString name = selected ? selected->text() : QString();
    delete selected;
    const QString active = m_edges.chooser.currentText();
    {
        const QSignalBlocker block(&m_edges.chooser);
        // Runs backwards because removing item i shifts the items after it, and those have been
        // checked already.
        for (int i = m_edges.chooser.count() - 1; i >= 0; --i) {
            if (m_edges.chooser.itemText(i) == name) {
                m_edges.chooser.removeItem(i);
                if (const auto path = TimetablePath(m_edges.programDir, name)) {
                    QFile::remove(*path);
                }
            }
        }
    }
    SaveTimetableNames();
    if (m_edges.chooser.currentText() != active || active == name) {
        m_edges.chooserChanged(); // the active timetable went with its name
    }
}

// Empties the list box and the chooser and stores an empty name list. Unlike
// DeleteTimetableName(), it removes no timetable file.
void TimetableNamesEditor::ClearTimetableNames()
{
    m_list->clear();
    {
        const QSignalBlocker block(&m_edges.chooser);
        m_edges.chooser.clear();
    }
    m_edges.chooserChanged();
    SaveTimetableNames();
}

// Stores the chooser's names in their order, leaving out blank ones and repeats: "A", " ", "B",
// "A" is stored as "A", "B". Repeats are compared untrimmed, so "A" and "A " both stay. The
// widgets themselves are not changed.
bool TimetableNamesEditor::SaveTimetableNames()
{
    QStringList kept;
    for (const QString& item : chooserItems()) {
        if (!item.trimmed().isEmpty() && !kept.contains(item)) {
            kept.append(item);
        }
    }
    if (const WriteResult written = m_edges.settings.setNameList(kept); !written.ok()) {
        m_edges.dialogs.showError(kPrompt, written.error);
        return false;
    }
    return true;
}

// Copies the source timetable's file byte for byte to the target's path. The source is read in
// full before the user is asked about overwriting, so a missing source ends the copy without that
// question and leaves the target untouched.
void TimetableNamesEditor::CopyTimetable()
{
    const QString source = m_source->currentText();
    const QString target = m_target->currentText();
    if (source == target) {
        m_edges.dialogs.showError(kPrompt,
                                  QStringLiteral("源作息表与目标作息表名称相同，无法复制"));
        return;
    }
    const auto from = TimetablePath(m_edges.programDir, source);
    const auto to = TimetablePath(m_edges.programDir, target);
    const auto bytes = from ? readWholeFile(*from) : std::nullopt;
    if (!bytes || !to) {
        m_edges.dialogs.showError(kPrompt, QStringLiteral("选择的源作息表不存在，请确定后再试!"));
        return;
    }
    if (QFile::exists(*to) &&
        !m_edges.dialogs.askYesNo(QStringLiteral("重要提示..."),
                                  QStringLiteral("目标作息表已经存在，复制会覆盖，是否继续？"))) {
        return;
    }
    if (const WriteResult written = writeFileAtomically(*to, *bytes); !written.ok()) {
        m_edges.dialogs.showError(kPrompt, written.error);
        return;
    }
    m_edges.dialogs.notify(QStringLiteral("提示"), QStringLiteral("复制完成！"));
    // Comes only after a successful write, since the listener reloads the file if the target is
    // the active timetable.
    m_edges.timetableReplaced(target);
}

} // namespace quorlin
