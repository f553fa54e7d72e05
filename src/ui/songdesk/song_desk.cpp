/*
 * Fills a page with the desk's controls and keeps the song list in the grid itself: the cells,
 * tick boxes and mode boxes are the data, and entries() reads them back when the list is saved.
 * Edits end in changed(), which saves at once unless load() is busy filling the grid. The grid
 * keeps one blank row below the entries, so code that walks the rows stops at entryCount().
 * Playing goes to the sound router as a request marked SongDesk, either for one row with its own
 * mode or for a queue of selected and ticked rows. Until load() has run, save() writes nothing.
 */
#include "song_desk.h"

#include "core/media_path.h"
#include "schedule/sound_router.h"
#include "ui/common/media_picker.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/widget_placing.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

namespace quorlin {
namespace {

// Column numbers; column 0 is the running number. The captions and widths in reset() are listed in
// this same order.
constexpr int kTick = 1;
constexpr int kName = 2;
constexpr int kMode = 3;
constexpr int kPlay = 4;
constexpr int kPath = 5;
// These texts are both what the mode box shows and what the list file keeps, so rewording one
// makes stored entries with the old text fall back to the first choice.
const QString kOnce = QStringLiteral("单次播放");
const QString kLoop = QStringLiteral("循环播放");
const QString kFilter = QStringLiteral(
    "媒本文件(常用的类型)|*.DAT;*.MPG;*.AVI;*.MP3;*.WAV;*.WMA|电影文件|*.DAT;*.MPG;*.AVI;*.wmv;"
    "*.mpeg;*.m1v;*.mp2|音乐文件|*.MP3;*.WAV;*.WMA;*.midi;*.asf;*.wm;*.snd;*.au|所有文件|*.*");

} // namespace

SongDesk::SongDesk(QWidget* page, Edges edges) : QObject(page), m_edges(std::move(edges))
{
    auto* title = place<QLabel>(page, "标签_点歌台", {10, 4, 200, 24}, QStringLiteral("点歌台"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    m_grid = place<QTableWidget>(page, "高级表格_点歌", {10, 32, 560, 400});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // a double click edits nothing
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    const char* buttons[][2] = {{"按钮5", "添加"},
                                {"按钮6", "删除"},
                                {"按钮7", "清空"},
                                {"按钮8", "播放"},
                                {"按钮9", "停止"}};
    // Same order as the buttons above; the loop pairs the two by index.
    const std::function<void()> actions[] = {
        [this] { add(); }, [this] { remove(); }, [this] { clear(); },
        [this] { playSelectedAndTicked(); }, [this] { stop(); }};
    for (int i = 0; i < 5; ++i) {
        // 36 pixels of button and 8 of gap: the third button (i = 2) sits at 32 + 88 = 120.
        auto* button = place<QPushButton>(page, buttons[i][0], {580, 32 + i * 44, 80, 36},
                                          QString::fromUtf8(buttons[i][1]));
        connect(button, &QPushButton::clicked, this, actions[i]);
    }
    auto* note =
        place<QLabel>(page, "标签_点歌说明", {670, 32, 300, 200},
                      QStringLiteral("使用说明：\n右击列表弹出菜单，“添加”音乐；\n点击音乐后面的"
                                     "“播放”就可以播放；\n“循环播放”的音乐点“播放”会重复999遍；\n"
                                     "勾选或选中多项后点“播放”，每首播放一遍。"));
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_menu = new QMenu(m_grid);
    m_menu->addAction(QStringLiteral("播放"), this, [this] { playSelectedAndTicked(); });
    m_menu->addAction(QStringLiteral("停止"), this, [this] { stop(); });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("添加"), this, [this] { add(); });
    m_menu->addAction(QStringLiteral("删除"), this, [this] { remove(); });
    m_menu->addAction(QStringLiteral("清空"), this, [this] { clear(); });
    m_menu->addAction(QStringLiteral("刷新"), this, [this] { refresh(); });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("全部勾选"), this, [this] { tickAll(true); });
    m_menu->addAction(QStringLiteral("清除全部勾选"), this, [this] { tickAll(false); });
    m_menu->addSeparator();
    m_menu->addAction(kOnce, this, [this] { setMode(kOnce); });
    m_menu->addAction(kLoop, this, [this] { setMode(kLoop); });
    // The point arrives in the viewport's coordinates, not the grid's, so it is mapped from the
    // viewport.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    // Grid rows count from 0 and playRow() from 1. The blank last row holds no items, so a click
    // there must not reach playRow().
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == kPlay && row < entryCount()) {
            playRow(row + 1);
        }
    });
    // Setting the cell to -1 can raise this signal again, but then with column -1, which ends it.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int, int column) {
        if (column == kPath) {
            m_grid->setCurrentCell(-1, -1); // the hidden path is never current
        }
    });
    // Ticks are the one kind of cell a user can change, the mode boxes report for themselves. Code
    // that fills or ticks cells blocks the grid's signals, or each cell would trigger a save.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kTick) {
            changed();
        }
    });
    reset();
}

// Brings the grid back to no entries: headings and one blank row. clear() also drops the headings,
// so they are set again here. It touches neither the file nor the load flags.
void SongDesk::reset()
{
    m_grid->clear();
    m_grid->setColumnCount(6);
    m_grid->setRowCount(1);
    // The tick column is too narrow for a caption: "媒体名称" heads the names.
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QString(),
                                       QStringLiteral("媒体名称"), QStringLiteral("播放方式"),
                                       QStringLiteral("播放"), QString()});
    const int widths[] = {45, 25, 300, 100, 50, 0};
    for (int c = 0; c < 6; ++c) {
        m_grid->setColumnWidth(c, widths[c]);
    }
    m_grid->setColumnHidden(kPath, true);
}

// A window 700 pixels tall gives a grid of 500; the width stays as it is.
void SongDesk::layout(int windowHeight)
{
    m_grid->resize(m_grid->width(), windowHeight - 200);
}

// The blank last row is not an entry: a grid of four rows holds three.
int SongDesk::entryCount() const
{
    return m_grid->rowCount() - 1;
}

QString SongDesk::absolute(const QString& stored) const
{
    return resolveStoredPath(m_edges.programDir, stored.trimmed());
}

// Fills the blank last row and then adds a new blank one. With two entries the grid has three
// rows: the new entry goes to row 2, is numbered 3, and the grid grows to four. The grid's signals
// are blocked, so the caller reports the change itself when there is one.
void SongDesk::appendEntry(const SongEntry& entry)
{
    const QSignalBlocker block(m_grid);
    const int row = entryCount(); // the trailing row
    m_grid->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    tick->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    m_grid->setItem(row, kTick, tick);
    // The part after the last separator of either kind. Without a separator both searches give -1,
    // and mid(0) keeps the whole text.
    const QString name =
        entry.path.mid(std::max(entry.path.lastIndexOf(u'\\'), entry.path.lastIndexOf(u'/')) + 1);
    m_grid->setItem(row, kName, new QTableWidgetItem(name));
    auto* mode = new QComboBox;
    mode->addItems({kOnce, kLoop});
    // A text that is not among the items changes nothing, so an unknown stored mode shows as
    // kOnce.
    mode->setCurrentText(entry.mode);
    // Connected after the stored mode is set, and so filling the list does not count as a change;
    // the blocker on the grid does not cover the box's own signal.
    connect(mode, &QComboBox::currentTextChanged, this, [this] { changed(); });
    m_grid->setCellWidget(row, kMode, mode);
    auto* play = new QTableWidgetItem(QStringLiteral("播放"));
    play->setTextAlignment(Qt::AlignCenter);
    play->setForeground(QColor(0x00, 0x66, 0xcc));
    m_grid->setItem(row, kPlay, play);
    m_grid->setItem(row, kPath, new QTableWidgetItem(entry.path));
    m_grid->setRowCount(row + 2);
}

// Reads the list back from the grid in row order; a row without a mode box counts as kOnce.
QList<SongEntry> SongDesk::entries() const
{
    QList<SongEntry> list;
    for (int row = 0; row < entryCount(); ++row) {
        const auto* mode = qobject_cast<QComboBox*>(m_grid->cellWidget(row, kMode));
        list.append({m_grid->item(row, kTick)->checkState() == Qt::Checked,
                     mode ? mode->currentText() : kOnce, m_grid->item(row, kPath)->text()});
    }
    return list;
}

// Replaces the grid's content with the stored list. m_loading keeps changed() quiet meanwhile, and
// m_loaded then allows save() to write.
void SongDesk::load()
{
    m_loading = true;
    reset();
    for (const SongEntry& entry : loadSongList(songListPath(m_edges.programDir))) {
        appendEntry(entry);
    }
    m_loading = false;
    m_loaded = true;
    m_unsaved = false;
}

// After a failed write load() also clears m_unsaved, so the lost change is not tried again by the
// next save.
void SongDesk::save()
{
    // Before the list is loaded, a save would wipe the stored one; an unchanged list is not
    // written again (at exit on a full disk that would only fail a second time).
    if (!m_loaded || !m_unsaved) {
        return;
    }
    if (const WriteResult written = saveSongList(songListPath(m_edges.programDir), entries());
        !written.ok()) {
        m_edges.dialogs.showError(QStringLiteral("提示..."), written.error);
        load(); // the list shows what is stored, not a change that was lost
        return;
    }
    m_unsaved = false;
}

void SongDesk::changed()
{
    if (!m_loading) {
        m_unsaved = true;
        save();
    }
}

// An empty file name means nothing was picked, and the list stays as it was. A new entry starts
// unticked and in single play, with its path in the stored form.
void SongDesk::add()
{
    const QString file = m_edges.picker.pickFile(QString(), kFilter, m_edges.programDir);
    if (file.isEmpty()) {
        return;
    }
    appendEntry({false, kOnce, toStoredPath(m_edges.programDir, file)});
    changed();
}

void SongDesk::remove()
{
    // Only what the user selected goes; the cursor alone sits on row 1 without a click.
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows()) {
        // The blank last row can be selected too, but it must stay.
        if (index.row() < entryCount()) {
            rows.append(index.row());
        }
    }
    if (rows.isEmpty()) {
        return;
    }
    // From the bottom up, because each removal moves the rows below it: taking out row 1 before
    // row 3 would turn row 3 into row 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) {
        m_grid->removeRow(row);
    }
    const QSignalBlocker block(m_grid);
    // The numbers follow the rows again: with the second of four gone, 3 and 4 become 2 and 3.
    for (int r = 0; r < entryCount(); ++r) {
        m_grid->item(r, 0)->setText(QString::number(r + 1));
    }
    changed();
}

// Empties the list, stops the sound and writes the empty list to the file.
void SongDesk::clear()
{
    reset();
    stop();
    changed();
}

// Takes the current cell away; the list is not read again from the file.
void SongDesk::refresh()
{
    m_grid->setCurrentCell(-1, -1);
}

// The blocker makes this one save for the whole list instead of one for each row that changes.
void SongDesk::tickAll(bool ticked)
{
    {
        const QSignalBlocker block(m_grid);
        for (int row = 0; row < entryCount(); ++row) {
            m_grid->item(row, kTick)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    changed();
}

// There is no call to changed() here: a box whose text really changes reports it through the
// connection made in appendEntry(), and rows already in that mode write nothing.
void SongDesk::setMode(const QString& mode)
{
    const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
    if (entryCount() < 1 || ranges.isEmpty()) {
        return;
    }
    for (const QTableWidgetSelectionRange& range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow() && row < entryCount(); ++row) {
            if (auto* combo = qobject_cast<QComboBox*>(m_grid->cellWidget(row, kMode))) {
                combo->setCurrentText(mode);
            }
        }
    }
}

// Queues the selected rows first and the ticked ones after them, each file once. With row 3
// selected and rows 1 and 3 ticked, the order is 3, 1. Files are compared by their absolute paths,
// so two entries for one file play once. The rows' own modes are not used here: the queue plays
// through one time.
void SongDesk::playSelectedAndTicked()
{
    QStringList queue;
    const auto enqueue = [&](int row) {
        const QString stored = m_grid->item(row, kPath)->text().trimmed();
        if (!stored.isEmpty() && !queue.contains(absolute(stored))) {
            queue.append(absolute(stored));
        }
    };
    if (entryCount() > 0) {
        for (const QTableWidgetSelectionRange& range : m_grid->selectedRanges()) {
            for (int row = range.topRow(); row <= range.bottomRow() && row < entryCount(); ++row) {
                enqueue(row);
            }
        }
    }
    for (int row = 0; row < entryCount(); ++row) {
        if (m_grid->item(row, kTick)->checkState() == Qt::Checked) {
            enqueue(row);
        }
    }
    m_edges.sound.play({SoundSource::SongDesk, queue, 1, {}, {}}); // none ticked: what plays stops
    if (!queue.isEmpty()) {
        emit playedByHand(queue);
    }
}

void SongDesk::stop()
{
    m_edges.sound.stopAll(replacedBy(SoundSource::SongDesk), SoundSource::SongDesk);
}

// An entry without a path stops the sound. Otherwise the router is asked first whether the desk
// may play; a reason given back is shown in a balloon and nothing starts.
void SongDesk::playRow(int row)
{
    const QString stored = m_grid->item(row - 1, kPath)->text();
    if (stored.isEmpty()) {
        stop();
    } else if (const QString held = m_edges.sound.refusal(SoundSource::SongDesk, {});
               !held.isEmpty()) {
        m_edges.balloon(held + QStringLiteral("，不能点播"), QPoint(80, 200));
    } else {
        const QString path = absolute(stored);
        if (!QFileInfo(path).isFile()) {
            m_edges.balloon(QStringLiteral("你要播放的文件:\r\n") + path +
                                QStringLiteral("\r\n不存在,请确认后再试"),
                            QPoint(80, 200));
        }
        const auto* mode = qobject_cast<QComboBox*>(m_grid->cellWidget(row - 1, kMode));
        // "循环播放" repeats the file 999 times: a count, not an endless loop.
        m_edges.sound.play(
            {SoundSource::SongDesk, {path}, mode && mode->currentText() == kLoop ? 999 : 1, {}, {}});
        emit playedByHand({path});
    }
    // Whatever happened above, the clicked row becomes the current one, at its number cell.
    m_grid->setCurrentCell(row - 1, 0);
}

} // namespace quorlin
