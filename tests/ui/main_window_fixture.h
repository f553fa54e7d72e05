/*
 * Sets up a main window on a real Station in a temporary school folder, with sound, clock,
 * dialogs, pickers and platform calls replaced by fakes. The fakes answer from public fields that
 * a test fills in beforehand, and note what they were asked for it to check afterwards. SetUp only
 * writes the timetable files; a test calls open() to build the station and window, then load() to
 * bring the files in. The helpers below those two reach widgets by object name and need the window
 * to exist.
 */
#pragma once

#include "core/configuration.h"
#include "core/gbk_text.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "core/timetable_file.h"
#include "platform/audio_outputs.h"
#include "platform/autostart.h"
#include "platform/clock_setter.h"
#include "platform/shutdown_block.h"
#include "platform/sound_sources.h"
#include "schedule/quiet_edges.h"
#include "schedule/recording_edges.h"
#include "station/station.h"
#include "ui/common/media_picker.h"
#include "ui/common/user_dialogs.h"
#include "ui/main/main_toolbar.h"
#include "ui/main/main_window.h"
#include "ui/main/status_panel_widget.h"
#include "ui/main/task_menu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quorlin::test {

// Stands in for the password box and the message boxes without blocking. Questions, errors and
// notices all land in questions in the order shown, so a test can check their sequence as well as
// their text.
class Answers : public PasswordPrompt, public UserDialogs
{
public:
    QStringList passwords;
    int asked = 0;
    bool yes = true;
    QStringList questions;
    QStringList plainNotices; // shown without an icon
    std::function<void()> whileAsking; // what happens elsewhere while the box is open
    QString ask(const QString&) override
    {
        ++asked;
        // Runs before the password is taken, so the hook can still change passwords or alter the
        // window's state under an open box.
        if (whileAsking) {
            whileAsking();
        }
        // Passwords are used up from the front, one for each asking; once they run out the answer
        // is a null string.
        return passwords.isEmpty() ? QString() : passwords.takeFirst();
    }
    bool askYesNo(const QString&, const QString& text) override
    {
        questions.append(text);
        return yes;
    }
    void showError(const QString&, const QString& text) override { questions.append(text); }
    void inform(const QString&, const QString& text) override { questions.append(text); }
    void notify(const QString&, const QString& text) override
    {
        // Entered in both lists: questions keeps the overall order, plainNotices tells this kind
        // apart from inform().
        questions.append(text);
        plainNotices.append(text);
    }
};

class FakePlatform : public Autostart, public ShutdownBlock, public ClockSetter
{
public:
    ClockSetResult clockAnswer; // set, by default
    QList<QDateTime> clockSet;
    void setTime(const QDateTime& time, std::function<void(ClockSetResult)> done) override
    {
        clockSet.append(time);
        // The result is reported before setTime returns, so a caller sees its callback run inside
        // its own call.
        done(clockAnswer);
    }
    bool registers = true;
    QStringList calls;
    bool enable(const QString& program, const QString& dir) override
    {
        // Noted even when registers is false, so a refused registration can still be checked. Only
        // the program's file name is kept, which makes the entry independent of where the test
        // binary lies.
        calls.append("enable " + QFileInfo(program).fileName() + ' ' + dir);
        return registers;
    }
    void disable() override { calls.append("disable"); }
    void block(const QString& reason) override { calls.append("block " + reason); }
    void release() override { calls.append("release"); }
};

// Two sound cards and a plugin as mpv would list them; what the window asks of them is noted.
class FakeAudio : public AudioOutputs
{
public:
    QList<AudioDevice> list{{"alsa/hw:1,0", "USB 扩音机声卡"},
                            {"alsa/lavrate", "Rate Converter Plugin Using Libav/FFmpeg Library"},
                            {"alsa/hw:0,0", "内置音频"}};
    QStringList calls;
    QList<AudioDevice> devices() override { return list; }
    void use(const QString& name) override { calls.append("use " + name); }
    // Empty until tryOut has been called; calling it before then throws std::bad_function_call.
    std::function<void(const TrialReport&)> told; // of the last try-out
    void tryOut(const QString& name, const QString& file,
                std::function<void(const TrialReport&)> report) override
    {
        // The report is kept rather than called, so the test decides when the try-out reports and
        // with what result.
        told = std::move(report);
        // A missing file and an empty one both have size 0 and are both noted with " (no file)".
        calls.append("try " + name + ' ' + QFileInfo(file).fileName() +
                     (QFileInfo(file).size() > 0 ? "" : " (no file)"));
    }
    void stopTrial() override { calls.append("stop trial"); }
};

// The sound server's sources, as it would answer (on a worker thread).
class FakeSources : public SoundSources
{
public:
    // Two entries share one description and differ only in name, and the last name contains a
    // space, so a choice has to be carried by the exact name.
    QList<AudioDevice> list{{"alsa_input.usb-mic", "USB 话筒"},
                            {"out.monitor", "Monitor of Null Output"},
                            {"mic.monitor", "Monitor of Null Output"},
                            {"话筒 二", "名称带空格的话筒"}};
    QList<AudioDevice> sources() override { return list; }
};

// Returns what the test has put in its fields and remembers the last title, start folder or filter
// it was given. Fields left unset give empty results.
class FakePicker : public MediaPicker
{
public:
    QStringList files;
    QString folder;
    QString lastTitle;
    QString lastStart;
    QStringList pickFiles(const QString& title, const QString&, const QString& start) override
    {
        lastTitle = title;
        lastStart = start;
        return files;
    }
    // pickFile and pickFiles both answer from files, so this count is what shows that the
    // single-file picker was used.
    int singlePicks = 0;
    QString pickFile(const QString& title, const QString&, const QString& start) override
    {
        lastTitle = title;
        lastStart = start;
        ++singlePicks;
        // value(0) gives a null string for an empty list, where indexing would be out of range.
        return files.value(0);
    }
    QString pickFolder(const QString& title) override
    {
        lastTitle = title;
        return folder;
    }
    QString typed; // what the spoken notice's box is given
    QString askText(const QString& title, const QString&) override
    {
        lastTitle = title;
        return typed;
    }
    QString saveAs;
    QString lastSaveFilter;
    QString lastSuffix;
    QString pickSaveFile(const QString& title, const QString& filter, const QString& suffix) override
    {
        lastTitle = title;
        lastSaveFilter = filter;
        lastSuffix = suffix;
        return saveAs;
    }
};

// A stored record for task n that rings on all seven weekdays, at 08:00:00 unless other times are
// given.
inline QString record(int n, const QString& name, const QString& times = "08:00:00;")
{
    return recordText(n, {.name = name, .times = times, .weekdays = "1;1;1;1;1;1;1;"});
}

// Stores text in the encoding the timetable files use. ASSERT_TRUE returns from this function
// only, so after a failed open the calling test is marked failed but runs on.
inline void write(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeStored(text));
}

// A networked zone's player that plays nothing.
class QuietStream : public QuietEdges, public StreamFed
{
public:
    void feedInto(const QString&, int) override {}
};

class MainWindowTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order: the window goes first, then the station, then the
    // fakes and the folder they were built on. Keep station and window last, in this order.
    QTemporaryDir home;
    FakeClock clock;
    RecordingEdges player;
    QuietEdges transport;
    Answers answers;
    FakePlatform platform;
    FakePicker picker;
    FakeAudio audio;
    FakeSources sources;
    QStringList zoneOutputs; // of the zones' players made, in order
    std::unique_ptr<Station> station;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        // An hour before the earliest task. 甲 and 丙 both take the default 08:00:00, while 乙 rings
        // at 09:00:00 between them in the file.
        clock.time = QDateTime(QDate(2026, 12, 14), QTime(7, 0));
        write(home.filePath("春季作息表.INI"),
              record(1, "甲") + record(2, "乙", "09:00:00;") + record(3, "丙"));
        write(home.filePath("夏季作息表.INI"), record(1, "夏"));
    }

    // Call it once in a test: a second call would replace the station while the earlier window,
    // built on it, still exists.
    MainWindow& open()
    {
        // One RecordingEdges fills all three roles, so what the station asks of them ends up in a
        // single log.
        station = std::make_unique<Station>(home.path(), clock, player, player, player,
                                            Station::Mode::Desktop);
        station->setUpZones([this](const Zone& zone) -> std::unique_ptr<MediaPlayer> {
            zoneOutputs.append(zone.output);
            // A networked zone's player has to be a StreamFed as well, which QuietEdges alone is
            // not.
            if (!networkedSpeakers(zone.output).isEmpty()) {
                return std::make_unique<QuietStream>();
            }
            return std::make_unique<QuietEdges>();
        });
        // platform is passed three times and answers twice, once for each interface they
        // implement; what they record is therefore shared between those services.
        window = std::make_unique<MainWindow>(
            *station, MainServices{transport, platform, platform, platform, &answers,
                                   &answers, &picker, "ao=null", &audio, &sources});
        window->resize(1100, 600);
        window->show();
        return *window;
    }

    // Kept apart from open() so that a test can change the files, or look at the window, before
    // the timetable comes in. Needs the station that open() makes.
    void load() { station->applyConfiguration(LoadConfiguration(home.path())); }

    // Gives null when no child has this type and name. The helpers below use the result unchecked,
    // so a renamed widget crashes the test instead of failing an expectation.
    template <typename T> T* child(const char* name)
    {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    QTableView* grid() { return child<QTableView>("高级表格"); }
    int gridRows() { return grid()->model()->rowCount(); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        return grid()->model()->index(row, column).data(role);
    }
    // Puts the cursor on Qt's row r, as a click would.
    void selectRow(int r) { grid()->setCurrentIndex(grid()->model()->index(r, 0)); }
    // Column 1 of each row from the top, so the result also shows the order of the tasks in the
    // grid.
    QStringList gridNames()
    {
        QStringList names;
        for (int r = 0; r < gridRows(); ++r) {
            names.append(cell(r, 1).toString());
        }
        return names;
    }
    void command(const char* caption)
    {
        child<TaskMenu>("任务菜单")->command(QString::fromUtf8(caption))->trigger();
    }
    void protect(const QString& password)
    {
        SettingsFile(home.path()).write(keys::Ciphertext, password);
        window->passwords().setEnabled(true);
    }
};

} // namespace quorlin::test
