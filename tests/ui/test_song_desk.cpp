/*
 * Drives the song desk inside the main window and follows its list from the file picker through
 * the grid to the list file and the player. The fixture puts two files on disk before it opens and
 * loads the window; a test then adds songs through the picker, changes or plays them, and often
 * reads the list file back to show that the change was stored. The last test needs no window and
 * hands damaged bytes straight to the loader.
 */
#include "core/song_list_file.h"
#include "core/test_support.h"
#include "main_window_fixture.h"
#include "ui/songdesk/song_desk.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>

using namespace quorlin;
using namespace quorlin::test;

class SongDeskTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir(home.path()).mkpath("铃声");
        write(home.filePath("铃声/警报.mp3"), "x");
        write(home.filePath("铃声/国歌.mp3"), "x");
        open();
        load();
    }
    SongDesk& desk() { return *window->findChild<SongDesk*>(); }
    QTableWidget* grid() { return child<QTableWidget>("高级表格_点歌"); }
    void addFile(const QString& path)
    {
        picker.files = {path};
        desk().add();
    }
};

TEST_F(SongDeskTest, AddedFilesAreStoredAtOnceProgramRelative)
{
    addFile(home.filePath("铃声/警报.mp3"));
    addFile("/srv/其它/歌.mp3");
    EXPECT_EQ(grid()->item(0, 2)->text(), u"警报.mp3");
    EXPECT_EQ(grid()->rowCount(), 3);
    // Written after the change, as a crash right now would find it.
    EXPECT_EQ(loadSongList(songListPath(home.path())),
              (QList<SongEntry>{{false, "单次播放", "\\铃声\\警报.mp3"},
                                {false, "单次播放", "/srv/其它/歌.mp3"}}));

    grid()->setCurrentCell(2, 0); // the trailing row
    desk().remove();
    EXPECT_EQ(desk().entries().size(), 2);
    grid()->setCurrentCell(0, 0);
    desk().remove();
    // The remaining song was number 2 and is renumbered once the first has gone.
    EXPECT_EQ(grid()->item(0, 0)->text(), u"1");
    EXPECT_EQ(loadSongList(songListPath(home.path())).size(), 1);

    // A new start reads the list back.
    window.reset();
    // The old window is gone by now, so the entries below can only have come from the file.
    open();
    load();
    EXPECT_EQ(desk().entries(), (QList<SongEntry>{{false, "单次播放", "/srv/其它/歌.mp3"}}));
}

TEST_F(SongDeskTest, AddPicksOneFileAndDeleteTakesOnlyTheSelectedRow)
{
    addFile(home.filePath("铃声/警报.mp3"));
    addFile(home.filePath("铃声/国歌.mp3"));
    EXPECT_EQ(picker.singlePicks, 2);
    auto* remove = window->findChild<QWidget*>("选择夹_主_点歌")->findChild<QPushButton*>("按钮6");

    // The cursor rests on row 1, but nothing is selected.
    grid()->setCurrentCell(0, 2, QItemSelectionModel::NoUpdate);
    // NoUpdate moved the cursor without touching the selection, so a selection left by the adds
    // must be dropped separately.
    grid()->clearSelection();
    remove->click();
    EXPECT_EQ(desk().entries().size(), 2);

    grid()->selectRow(1);
    remove->click();
    EXPECT_EQ(desk().entries(), (QList<SongEntry>{{false, "单次播放", "\\铃声\\警报.mp3"}}));
    EXPECT_EQ(loadSongList(songListPath(home.path())), desk().entries());
}

TEST_F(SongDeskTest, TheGridGrowsWithTheWindowAndShowsItsHeadersWhole)
{
    window->resize(1100, 800);
    EXPECT_EQ(grid()->height(), 600);
    const QHeaderView* header = grid()->horizontalHeader();
    for (int column = 0; column < grid()->columnCount(); ++column) {
        const QString caption = grid()->horizontalHeaderItem(column)->text();
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption))
            << caption.toStdString();
    }
}

TEST_F(SongDeskTest, AnAddThatCannotBeStoredIsShownAndTakenBack)
{
    addFile("/srv/其它/歌.mp3");
    {
        // The limit lives only in this block. The song added before it leaves a stored list of
        // one, and both desk and file must end with that entry alone.
        const FileSizeLimit full(1);
        addFile(home.filePath("铃声/警报.mp3"));
    }
    EXPECT_TRUE(answers.questions.last().startsWith(QStringLiteral("无法写入文件 ")));
    EXPECT_EQ(desk().entries(), (QList<SongEntry>{{false, "单次播放", "/srv/其它/歌.mp3"}}));
    EXPECT_EQ(loadSongList(songListPath(home.path())), desk().entries());
}

TEST_F(SongDeskTest, PlayQueuesEachFileOnce)
{
    addFile(home.filePath("铃声/警报.mp3"));
    addFile(home.filePath("铃声/国歌.mp3"));
    desk().tickAll(true);
    // Row 0 is now both ticked and selected, row 1 at least ticked. Joining both groups unchecked
    // would queue a file twice; the playlist must have 2 entries.
    grid()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 4), true);
    player.log.clear();
    desk().playSelectedAndTicked();
    EXPECT_EQ(player.playlist,
              QStringList({home.filePath("铃声/警报.mp3"), home.filePath("铃声/国歌.mp3")}));
    EXPECT_TRUE(loadSongList(songListPath(home.path())).first().ticked);
}

TEST_F(SongDeskTest, PlayCellHonoursTheMode)
{
    addFile(home.filePath("铃声/警报.mp3"));
    // playRow counts from 1, while the grid's own calls count from 0.
    desk().playRow(1);
    EXPECT_EQ(player.playlist, QStringList{home.filePath("铃声/警报.mp3")});

    grid()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 4), true);
    desk().setMode("循环播放");
    desk().playRow(1);
    // One file in loop mode fills the playlist with 999 entries, against one for 单次播放 above.
    EXPECT_EQ(player.playlist.size(), 999);
    EXPECT_EQ(loadSongList(songListPath(home.path())).first().mode, u"循环播放");

    QFile::remove(home.filePath("铃声/警报.mp3"));
    desk().playRow(1);
    const auto* balloon = window->findChild<QLabel*>("balloon");
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->text().contains("不存在,请确认后再试"));
}

TEST_F(SongDeskTest, ClearEmptiesAndStops)
{
    addFile(home.filePath("铃声/警报.mp3"));
    // Emptied first, so that a stop found below must come from clear().
    player.log.clear();
    desk().clear();
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_TRUE(player.log.contains("stop"));
    EXPECT_TRUE(loadSongList(songListPath(home.path())).isEmpty());
}

TEST(SongListFile, DamagedOrForeignFilesLoadWhatTheyCan)
{
    QTemporaryDir dir;
    const QString path = songListPath(dir.path());
    EXPECT_TRUE(loadSongList(path).isEmpty()); // missing
    // The length is given because the data holds a zero byte: without it QByteArray would stop
    // after the 4 letters.
    writeBytes(path, QByteArray("GJBG\x00\x01\x02 binary grid data", 24));
    EXPECT_TRUE(loadSongList(path).isEmpty()); // not ours
    // Four lines follow the header and three load: the one without tabs is dropped, the unknown
    // mode 奇怪 falls back to 单次播放, and the bad byte 0xff, added after encoding, becomes U+FFFD
    // instead of costing the entry.
    writeBytes(path, encodeStored(u"QuorlinSongList 1\r\n1\t循环播放\t\\a.mp3\r\nbroken line\r\n"
                                  u"0\t奇怪\t/b.mp3\r\n0\t单次播放\t") +
                         QByteArray("\xff\r\n"));
    EXPECT_EQ(loadSongList(path), (QList<SongEntry>{{true, "循环播放", "\\a.mp3"},
                                                    {false, "单次播放", "/b.mp3"},
                                                    {false, "单次播放", "\uFFFD"}}));
}
