/*
 * Fills and edits the list of files, folders and spoken notices that a task plays. The list's
 * cells are the store: AddMediaEntries appends rows from what the picker returns, and entries()
 * reads them back. On the full page a choice in columns 3 and 4 goes through CheckMediaCellEdit
 * before it is written; a refusal is noted in the session and settled by FinishMediaCellEdit when
 * the cell's editor closes. Rows are counted as EditorList counts them, one more than Qt's.
 */
#include "media_list.h"

#include "core/spoken_notice.h"

#include "core/media_path.h"
#include "editor_list.h"
#include "editor_session.h"
#include "ui/common/media_picker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace quorlin {
namespace {

// These are cell texts as well as labels: CheckMediaCellEdit compares the chosen text with kRain,
// so the drop-down and the check must use the same string.
const QString kInOrder = QStringLiteral("顺序");
const QString kRain = QStringLiteral("下雨第二条");

const QString kFilterFullPage = QStringLiteral(
    "媒本文件(常用的类型)|*.DAT;*.MPG;*.AVI;*.MP3;*.WAV;*.WMA|电影文件|*.DAT;*.MPG;*.AVI;*.wmv;"
    "*.mpeg;*.m1v;*.mp2|音乐文件|*.MP3;*.WAV;*.WMA;*.midi;*.asf;*.wm;*.snd;*.au|所有文件|*.*");
const QString kFilterWizard = QStringLiteral(
    "音乐文件|*.MP3;*.AAC;*.M4A;*.MP4;*.WMA;*.APE;*.MPC;*.OGG;*.WAV;*.RM;*.TTA|所有文件|*.*");

// A drop-down editor for a cell; the list's check decides whether a choice is written.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    // An empty check lets every choice through.
    ChoiceDelegate(QStringList choices, std::function<bool(int, int, const QString&)> check,
                   QObject* parent)
        : QStyledItemDelegate(parent), m_choices(std::move(choices)), m_check(std::move(check))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->addItems(m_choices);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // A text that is not among the choices, such as an empty cell, gives index -1; the box
        // then opens on the first choice.
        combo->setCurrentIndex(std::max(0, int(m_choices.indexOf(index.data().toString()))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        const QString text = static_cast<QComboBox*>(editor)->currentText();
        // The check counts the header as row 0, so Qt's row 0 is passed as 1. After a refusal the
        // model keeps its old text.
        if (!m_check || m_check(index.row() + 1, index.column(), text)) {
            model->setData(index, text);
        }
    }

private:
    QStringList m_choices;
    std::function<bool(int, int, const QString&)> m_check;
};

} // namespace

MediaList::MediaList(Controls controls, Context context, QObject* parent)
    : QObject(parent), m_controls(controls), m_context(std::move(context))
{
    EditorList* list = controls.list;
    // Only the full page checks choices; elsewhere the null function makes the delegates write
    // them all.
    const auto check = m_context.fullPage ? std::function<bool(int, int, const QString&)>(
                                                [this](int row, int column, const QString& text) {
                                                    return CheckMediaCellEdit(row, column, text);
                                                })
                                          : nullptr;
    auto* modes = new ChoiceDelegate({kInOrder, QStringLiteral("随机")}, check, list);
    auto* other = new ChoiceDelegate({QStringLiteral("无"), kRain}, check, list);
    // The view does not take ownership of a delegate; these are freed with the list, their parent.
    list->setItemDelegateForColumn(3, modes);
    list->setItemDelegateForColumn(4, other);
    list->setEditableColumns({3, 4});
    if (m_context.fullPage) {
        list->setSelectionMode(QAbstractItemView::ContiguousSelection);
        // The delegate commits its data before it closes the editor, so a refusal is already noted
        // when FinishMediaCellEdit runs. An edit given up with Escape closes without a commit and
        // leaves the flag alone.
        for (auto* delegate : {modes, other}) {
            connect(delegate, &QAbstractItemDelegate::closeEditor, this,
                    &MediaList::FinishMediaCellEdit);
        }
    }
    connect(controls.add, &QPushButton::clicked, this, &MediaList::AddMediaEntries);
    reset();
}

void MediaList::reset()
{
    // Column 2 has width 0: it holds the path, which entries() reads but the user does not see.
    const int otherWidth = m_context.fullPage ? (m_rainShown ? 70 : 0) : 60;
    m_controls.list->reset({QStringLiteral("序号"), QStringLiteral("文件或目录"), QString(),
                            QStringLiteral("播放方式"), QStringLiteral("其它")},
                           {30, 160, 0, 60, otherWidth});
    m_controls.list->setEditTriggers(QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::SelectedClicked);
}

void MediaList::setRainColumnShown(bool shown)
{
    // Kept outside the full page too, but only the full page's widths depend on it, here and at
    // the next reset().
    m_rainShown = shown;
    if (m_context.fullPage) {
        m_controls.list->setColumnHidden(4, !shown);
        m_controls.list->setColumnWidth(4, shown ? 70 : 0);
    }
}

void MediaList::appendEntry(const QString& name, const QString& path, const QString& mode,
                            const QString& other)
{
    // Cells are filled from column 1 on: name 1, path 2, mode 3, other 4. Column 0 gets the row's
    // number from the list.
    m_controls.list->appendItem({name, path, mode, other});
}

void MediaList::AddMediaEntries()
{
    // The spoken choice is optional: without its radio button only files and folders can be added.
    if (m_controls.spokenRadio && m_controls.spokenRadio->isChecked()) {
        addSpokenNotice();
    } else if (m_controls.fileRadio->isChecked()) {
        const QString title = m_context.fullPage ? QStringLiteral("请选择您要播放的影音文件")
                                                 : QStringLiteral("请选择您要播放的音乐文件");
        const QString start = m_controls.locate->isChecked() ? m_context.programDir : QString();
        const QStringList files = m_context.picker.pickFiles(
            title, m_context.fullPage ? kFilterFullPage : kFilterWizard, start);
        for (const QString& file : files) {
            appendEntry(QFileInfo(file).fileName(), file, kInOrder);
        }
    } else {
        const QString folder = m_context.picker.pickFolder(QStringLiteral("请选择要播放的文件夹"));
        // A cancelled dialog returns "", which becomes "/" with length 1 and ends below.
        // "D:/songs" becomes "D:/songs/" and is listed as "songs(目录)".
        const QString path = folder.endsWith(u'/') ? folder : folder + u'/';
        if (path.size() <= 1) {
            return; // cancelled
        }
        appendEntry(QDir(folder).dirName() + QStringLiteral("(目录)"), path, kInOrder);
    }
}

// Its text is kept at once; it is spoken off the window when the task is saved.
void MediaList::addSpokenNotice()
{
    const QString text = m_context.picker.askText(
        QStringLiteral("朗读"), QStringLiteral("到时要朗读的文字（至多 %1 字）：").arg(kSpokenTextLimit));
    if (text.trimmed().isEmpty()) {
        return; // cancelled
    }
    const auto kept = keepSpokenNotice(m_context.programDir, text);
    // The result holds either the reason for a failure or the notice kept; after a failure the
    // reason is shown and no row is added.
    if (const auto* why = std::get_if<QString>(&kept)) {
        m_context.balloon(*why);
        return;
    }
    const SpokenNotice& notice = std::get<SpokenNotice>(kept);
    appendEntry(spokenCaption(notice.text), notice.wav, kInOrder);
}

void MediaList::SetMediaMode(const QString& mode)
{
    const QList<QTableWidgetSelectionRange> ranges = m_controls.list->selectedRanges();
    for (const QTableWidgetSelectionRange& range : ranges) {
        // Qt's ranges count from 0 and include their last row, so a selection of Qt rows 0 to 2
        // covers list rows 1 to 3. Rows without a name are skipped, which keeps the empty new row
        // blank.
        for (int row = range.topRow() + 1; row <= range.bottomRow() + 1; ++row) {
            if (!m_controls.list->text(row, 1).trimmed().isEmpty()) {
                m_controls.list->setText(row, 3, mode);
            }
        }
    }
}

QList<MediaEntry> MediaList::entries() const
{
    QList<MediaEntry> entries;
    // Stops before the empty new row, so a list without items gives no entries.
    for (int r = 1; r <= m_controls.list->itemRows(); ++r) {
        entries.append({m_controls.list->text(r, 2), m_controls.list->text(r, 3),
                        m_controls.list->text(r, 4)});
    }
    return entries;
}

bool MediaList::CheckMediaCellEdit(int row, int column, const QString& text)
{
    const EditorList* list = m_controls.list;
    QString refusal;
    // A list of n items counts n + 2 rows, so fewer than 3 means it has none. The second test
    // refuses a choice in either column on a row that has no name yet.
    if (column == 4 && text == kRain && list->rows() < 3) {
        refusal = QStringLiteral("请先设置主播放音乐后再设置第二情情况要播放的音乐");
    } else if ((column == 4 || column == 3) && list->text(row, 1).trimmed().isEmpty()) {
        refusal = QStringLiteral("请先添加要播放的音乐");
    }
    if (refusal.isEmpty()) {
        return true;
    }
    // The delegate only learns that the choice is refused; the flag tells FinishMediaCellEdit to
    // clear the cells once the editor has closed.
    m_context.session.rejectedEdit = true;
    m_context.balloon(refusal);
    return false;
}

void MediaList::FinishMediaCellEdit()
{
    if (!m_context.session.rejectedEdit) {
        return;
    }
    const int row = m_controls.list->cursorRow();
    if (row >= 1) {
        m_controls.list->setText(row, 3, QString());
        m_controls.list->setText(row, 4, QString());
    }
    // Lowered even when no row was cleared; left up, it would make the next editor to close wipe a
    // choice that had been accepted.
    m_context.session.rejectedEdit = false;
}

void MediaList::MoveListRowUp()
{
    EditorList* list = m_controls.list;
    const int r = list->cursorRow();
    // With three items rows() is 5, so rows 2 and 3 can move up: row 1 has only the header above
    // it, and row 4 is the empty new row.
    if (r >= 2 && r <= list->rows() - 2) {
        // Starts at column 1, so the numbers in column 0 stay in order while the entries change
        // places.
        list->swapRows(r, r - 1, 1, lastColumn());
        list->setCursor(r - 1, 1);
    }
}

void MediaList::MoveListRowDown()
{
    EditorList* list = m_controls.list;
    const int r = list->cursorRow();
    // The last item stays put, as below it is only the new row: with three items rows 1 and 2 can
    // move down.
    if (r >= 1 && r <= list->rows() - 3) {
        list->swapRows(r, r + 1, 1, lastColumn());
        // The cursor goes along with the entry, so pressing again moves the same one further.
        list->setCursor(r + 1, 1);
    }
}

void MediaList::DeleteListRow()
{
    const int r = m_controls.list->cursorRow();
    // Leaves the header and the empty new row in place, whichever the cursor is on.
    if (m_controls.list->isItemRow(r)) {
        m_controls.list->deleteItem(r);
    }
}

} // namespace quorlin
