#include "main_window.h"

#include "context_help.h"
#include "core/clock_text.h"
#include "core/configuration.h"
#include "core/media_path.h"
#include "core/log.h"
#include "core/settings_keys.h"
#include "core/timetable_file.h"
#include "help_manual.h"
#include "live_control.h"
#include "location_picker.h"
#include "main_toolbar.h"
#include "main_tooltips.h"
#include "network_sound_group.h"
#include "password_dialog.h"
#include "platform/speech_engine.h"
#include "schedule/clock.h"
#include "schedule/media_player.h"
#include "schedule/panel_texts.h"
#include "services/weather/weather_service.h"
#include "settings_page.h"
#include "task_menu.h"
#include "task_table_model.h"
#include "time_calibration.h"
#include "timetable_names_editor.h"
#include "transport_bar.h"
#include "ui/common/balloon_tip.h"
#include "ui/common/media_picker.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/screen_fit.h"
#include "ui/common/window_focus.h"
#include "ui/editor/task_editor_window.h"
#include "ui/songdesk/song_desk.h"
#include "weather_canvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorlin {
namespace {

const QString kTitle = QStringLiteral("Quorlin V2.0       按F1获取帮助");
const QString kPrompt = QStringLiteral("提示...");
// Broken where it reads well: the picture is only 78 pixels wide.
const QString kNoWeatherSite = QStringLiteral("未设置\n天气网站");

// These numbers are tab positions and must match the caption list in buildWidgets: "设置" is 3, "点歌"
// 4 and "帮助" 5.
enum Page { kMainPage = 0, kSettingsPage = 3, kSongDeskPage = 4, kHelpPage = 5 };
// The settings page as laid out for the window's own width of 1100: narrower, it scrolls.
constexpr int kSettingsPageWidth = 1085;

} // namespace

MainWindow::MainWindow(Station& station, const MainServices& services)
    : m_station(station), m_engine(station.engine()), m_settings(station.settings()),
      m_programDir(station.programDir()), m_services(services),
      m_ownPrompt(services.prompt ? nullptr : std::make_unique<PasswordDialog>(this)),
      m_ownDialogs(services.dialogs ? nullptr : std::make_unique<MessageBoxDialogs>(this)),
      m_dialogs(services.dialogs ? *services.dialogs : *m_ownDialogs),
      m_protection(m_settings.file(), services.prompt ? *services.prompt : *m_ownPrompt),
      m_ownPicker(services.picker ? nullptr : std::make_unique<DialogMediaPicker>(this)),
      m_picker(services.picker ? *services.picker : *m_ownPicker)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorlin.png")));
    buildWidgets();
    connectEngine();
    connectCalendar();
    connectEmergency();
    connectLive();
    // On a small screen (1024 × 768) the window takes what there is; its pages scroll.
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? fittedOnScreen({50, 50, 1100, 600}, screen->availableGeometry())
                       : QRect(50, 50, 1100, 600));
    setWindowTitle(kTitle);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setObjectName(QStringLiteral("托盘图标"));
        m_tray->setToolTip(kTitle.left(kTitle.indexOf(u' ') + 1));
        m_tray->setContextMenu(m_menu);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { onTrayActivated(reason); });
        m_tray->show();
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &MainWindow::ShowContextHelp);
    // A logout or shutdown asks first; while shutdown is blocked the answer is no.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (m_settingsPage->blockShutdown() && manager.allowsInteraction()) {
            manager.cancel();
        }
    });
}

// Members are destroyed before QWidget deletes its child widgets, so a tools window left to the
// base class would outlive m_speech. The song desk is still alive here and is saved once more,
// which also covers the close box, a way out that does not pass through quitNow.
MainWindow::~MainWindow()
{
    delete m_tools; // before the speech engine it uses
    m_songDesk->save();
    if (m_tray) {
        m_tray->hide();
    }
}

void MainWindow::buildWidgets()
{
    m_toolbar = new MainToolbar(this);
    connect(m_toolbar, &MainToolbar::buttonClicked, this, &MainWindow::onToolbarButton);
    connect(m_toolbar, &MainToolbar::pressedRightOfButtons, this,
            [this] { m_pages->setCurrentIndex(kMainPage); });

    m_clockLabel = new QLabel(this);
    m_clockLabel->setObjectName(QStringLiteral("标签_系统时间"));
    m_panel->setClockLabel(m_clockLabel);

    m_weatherPicture = new QLabel(this);
    m_weatherPicture->setObjectName(QStringLiteral("画板_天气图"));
    m_weatherPicture->setAlignment(Qt::AlignCenter);
    m_weatherPicture->setWordWrap(true);
    // Its notices stand on the black status panel, like the weather text of the canvas.
    m_weatherPicture->setStyleSheet(QStringLiteral("color: white;"));
    m_transportBar = new TransportBar(m_station.sound(), m_services.transport, this);

    m_chooser = new QComboBox(this);
    m_chooser->setObjectName(QStringLiteral("组合框_作息"));
    connect(m_chooser, &QComboBox::currentIndexChanged, this, &MainWindow::onChooserChanged);
    m_tempPlay = new QCheckBox(QStringLiteral("临时播放"), this);
    m_tempPlay->setObjectName(QStringLiteral("选择框_临时播放"));
    connect(m_tempPlay, &QCheckBox::clicked, &m_engine, &Engine::setTemporaryPlay);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("选择夹_主"));
    m_pages->tabBar()->hide(); // the toolbar switches the pages
    for (const char* caption : {"主", "2", "工具", "设置", "点歌", "帮助"}) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("选择夹_主_") + QString::fromUtf8(caption));
        m_pages->addTab(page, QString::fromUtf8(caption));
    }
    // Its controls stand where they were placed; a window narrower than they need scrolls them.
    auto* settingsScroll = new QScrollArea;
    settingsScroll->setObjectName(QStringLiteral("滚动_设置"));
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsScroll->setWidgetResizable(true);
    m_settingsContent = new QWidget;
    m_settingsContent->setObjectName(QStringLiteral("选择夹_主_设置"));
    settingsScroll->setWidget(m_settingsContent);
    delete m_pages->widget(kSettingsPage);
    m_pages->insertTab(kSettingsPage, settingsScroll, QStringLiteral("设置"));
    m_tasks = new TaskTableModel(m_engine.table(), this);
    m_grid = new TaskGridWidget(m_tasks);
    m_grid->showZones(!m_station.zones().empty());
    connect(&m_station, &Station::zonesChanged, this,
            [this] { m_grid->showZones(!m_station.zones().empty()); });
    // The grid fills its page but for a 10-pixel strip at the bottom.
    auto* gridLayout = new QVBoxLayout(m_pages->widget(kMainPage));
    gridLayout->setContentsMargins(0, 0, 0, 10);
    gridLayout->addWidget(m_grid);
    m_menu = new TaskMenu(this);
    connect(m_grid, &TaskGridWidget::menuRequested, this,
            [this](const QPoint& at) { m_menu->popup(at); });
    connect(m_grid, &TaskGridWidget::rowDoubleClicked, this, [this] {
        if (m_grid->isTaskRow(m_grid->currentRow()) && m_protection.PasswordCheck()) {
            OpenTaskEditor(EditorMode::Modify, 0);
        }
    });
    connectTaskMenu();

    QWidget* settings = m_settingsContent;
    m_settingsPage = new SettingsPage(
        settings, {m_station, m_protection, m_services.autostart, m_services.shutdownBlock,
                   m_dialogs, QCoreApplication::applicationFilePath(),
                   kTitle + kTitle + QStringLiteral("正在运行中，暂时不能关机")});
    m_networkSound =
        new NetworkSoundGroup(settings,
                              {m_settings, m_services.audio, m_dialogs, m_station.sound(),
                               m_services.microphones});
    connect(m_networkSound, &NetworkSoundGroup::zonesRequested, this, &MainWindow::openZones);
    m_calibration = new TimeCalibration(m_settings, m_services.clockSetter, m_dialogs, this);
    connect(m_settingsPage, &SettingsPage::calibrateRequested, m_calibration,
            &TimeCalibration::CalibrateClock);
    m_location = new LocationPicker(m_settingsPage->province(), m_settingsPage->city(),
                                    m_settingsPage->county(), m_station, m_dialogs, this);
    WeatherService& weather = m_station.weather();
    connect(&weather, &WeatherService::weatherFound, this, &MainWindow::drawWeather);
    connect(&weather, &WeatherService::refreshFailed, this, [this] {
        BalloonTip::showText(QStringLiteral("您的网线被风刮断了"),
                             frameGeometry().topLeft() + QPoint(100, height() - 100), this);
    });
    connect(&weather, &WeatherService::noWeatherSite, this, &MainWindow::showWeatherSiteState);
    connect(&m_settings, &SettingsModel::changed, this, [this](const QString& key) {
        if (key == keys::WeatherUpdate || key == keys::WeatherSite) {
            showWeatherSiteState();
        } else if (key == keys::HelpSite) {
            showHelpSite(m_settings.helpSite());
        }
    });
    m_namesEditor =
        new TimetableNamesEditor(settings, {m_settings, m_dialogs, m_programDir, *m_chooser,
                                            [this] { activateChosenTimetable(); },
                                            [this](const QString& name) {
                                                if (name == m_chooser->currentText()) {
                                                    m_station.reloadTimetable();
                                                }
                                            }});
    QWidget* helpPage = m_pages->widget(kHelpPage);
    m_helpText = new QPlainTextEdit(helpPage);
    m_helpText->setObjectName(QStringLiteral("编辑框_帮助"));
    m_helpText->setReadOnly(true);
    const auto link = [this](QWidget* parent, const char* name, const QString& caption) {
        auto* label = new QLabel(parent);
        label->setObjectName(QString::fromUtf8(name));
        label->setProperty("caption", caption);
        label->setOpenExternalLinks(true);
        label->hide(); // shown once the help address is known
        return label;
    };
    m_helpLink =
        link(helpPage, "超级链接框2",
             QStringLiteral("点我进入主页        在这里可以找到最新的版本      最全的使用说明"));
    m_homeLink = link(this, "超级链接框", QStringLiteral("在线帮助"));
    m_help = new ContextHelp(this, m_programDir);
    m_songDesk = new SongDesk(m_pages->widget(kSongDeskPage),
                              {m_programDir, m_station.sound(), m_picker, m_dialogs,
                               [this](const QString& text, const QPoint& at) {
                                   BalloonTip::showText(text, mapToGlobal(at), this);
                               }});
    connect(m_panel, &StatusPanelWidget::clicked, this,
            [this] { m_pages->setCurrentIndex(kMainPage); });
    connect(m_panel, &StatusPanelWidget::countdownClicked, this, &MainWindow::showHistory);
    connect(m_songDesk, &SongDesk::playedByHand, &m_station, &Station::recordPlayedByHand);
    connect(m_settingsPage, &SettingsPage::passwordStored, &m_station,
            &Station::settingsWrittenByProgram);
    connect(m_settingsPage, &SettingsPage::passwordProtectionChanged, &m_station, [this](bool on) {
        m_station.recordSettingChanged(on ? QStringLiteral("密码保护开启")
                                          : QStringLiteral("密码保护关闭"));
    });
    RegisterMainTooltips();
    m_transportBar->raise();
    m_weatherPicture->raise();
    m_chooser->raise();
    m_clockLabel->raise();
    m_tempPlay->raise();
    m_live = new LiveControl(m_station.zones(), this);
}

void MainWindow::connectEngine()
{
    m_panel->watch(m_engine.status());
    connect(&m_station, &Station::notice, this, &MainWindow::showBalloon);
    connect(&m_station, &Station::configurationApplied, this, &MainWindow::showConfiguration);
    connect(&m_station, &Station::undecodableTimetable, this, [this](const QString& name) {
        showBalloon(QStringLiteral("作息表“%1”中有无法识别的字符，显示为“\uFFFD”；"
                                   "修改任务时这些字节保持原样。")
                        .arg(name));
    });
    connect(&m_station, &Station::timetableChosen, this, &MainWindow::showChosenTimetable);
    connect(&m_engine, &Engine::tableChanged, m_tasks, &TaskTableModel::reset);
    // Slots run in the order they were connected, so the model has been reset before this one
    // runs. The weather notice is worked out again because the new table may have gained or lost
    // tasks with a weather rule.
    connect(&m_engine, &Engine::tableChanged, this, [this] {
        showWeatherSiteState();
        m_grid->setFocus();
    });
    connect(&m_engine, &Engine::taskFilesMissing, m_tasks, &TaskTableModel::markMissing);
    connect(&m_engine, &Engine::taskSelected, m_grid, &TaskGridWidget::selectTask);
    // All missed bells go into one balloon, the count first and the texts joined by "、", instead
    // of one balloon for each bell.
    connect(&m_engine, &Engine::bellsMissed, this, [this](const QList<MissedBell>& bells) {
        QStringList texts;
        for (const MissedBell& bell : bells) {
            texts.append(missedBellText(bell, m_station.clock().now().date()));
        }
        showBalloon(QStringLiteral("已错过 %1 个铃声：").arg(bells.size()) +
                    texts.join(QStringLiteral("、")));
    });
    connect(&m_engine, &Engine::taskSkipped, this,
            [this](int task, int second, const SkipReason& why) {
                // Task numbers start at 1, so the valid range is 1 to size(). It is checked before
                // the table is asked for the task, whose caption goes into the text.
                if (why.toldAsItHappens() && task >= 1 && task <= m_engine.table().size()) {
                    showBalloon(QStringLiteral("已跳过 %1 %2：")
                                    .arg(FormatClock(second),
                                         taskCaption(m_engine.table().task(task))) +
                                why.text());
                }
            });
    connect(&m_engine, &Engine::runImageChanged, m_toolbar, &MainToolbar::setRunImage);
    // The engine has the last word on the run button: whatever a click did to its check mark, this
    // sets it to the real state. Running begins with the first animation image, and
    // runImageChanged can replace it from there.
    connect(&m_engine, &Engine::runningChanged, this, [this](bool running) {
        m_toolbar->button(MainToolbar::Run)->setChecked(running);
        m_toolbar->setRunImage(running ? MainToolbar::kRunningImage : MainToolbar::kStoppedImage);
    });
    connect(&m_engine, &Engine::temporaryPlayChanged, this, [this](bool on) {
        const QSignalBlocker block(m_tempPlay);
        m_tempPlay->setChecked(on);
    });
}

void MainWindow::layoutControls()
{
    if (isMinimized()) {
        return;
    }
    const int w = width();
    const int h = height();
    m_toolbar->setGeometry(0, 0, w, 55);
    m_panel->setGeometry(0, 55, w - 15, StatusPanelWidget::kHeight);
    m_weatherPicture->setGeometry(w - 89, 56, 78, 63);
    m_transportBar->setGeometry(632, 55, 250, 64);
    m_pages->setGeometry(0, 113, w - 15, h - 140);
    m_chooser->setGeometry(w - 210, 4, 140, 24);
    m_clockLabel->setGeometry(w - 160, 32, 140, 20);
    m_tempPlay->setGeometry(480, 16, 90, 24);
    m_toolbar->emergencyButton()->setGeometry(580, 4, 130, 47);
    // Beside the emergency button and clear of the timetable chooser down to 1024 pixels.
    m_live->setGeometry(716, 4, 84, 47);
    // TW and TH: the tab control's own size.
    const int tw = w - 15;
    const int th = h - 140;
    m_helpText->setGeometry(0, 30, tw - 175, th - 30);
    m_helpLink->setGeometry(4, 4, tw - 180, 22);
    m_homeLink->setGeometry(w - 70, 36, 64, 18);
    m_namesEditor->layout(std::max(tw, kSettingsPageWidth));
    m_settingsContent->setMinimumSize(kSettingsPageWidth, m_settingsContent->childrenRect().bottom() + 6);
    m_songDesk->layout(h);
}

void MainWindow::resizeEvent(QResizeEvent*)
{
    layoutControls();
}

void MainWindow::showConfiguration(const LoadedConfiguration& config)
{
    {
        // Clearing and refilling the list changes its index. Unblocked, that would reach
        // onChooserChanged, which could ask for the password and choose a timetable in the middle
        // of a load.
        const QSignalBlocker block(m_chooser);
        m_chooser->clear();
        m_chooser->addItems(config.names.chooser);
    }
    showChosenTimetable(config.names.chooserIndex);
    m_namesEditor->applyNames(config.names);
    // An empty help text marks the first configuration. The steps inside must not be repeated:
    // LoadProvinces appends to its list without clearing it, so a second run would show every
    // province twice.
    if (m_helpText->toPlainText().isEmpty()) {
        m_helpText->setPlainText(helpManualText());
        m_songDesk->load();
        m_location->LoadProvinces();
    }
    showHelpSite(config.settings.helpSite);
    m_networkSound->applySettings();
    m_protection.setEnabled(config.settings.passwordProtection);
    // This comes before showWeatherSiteState, which reads the weather option from the settings
    // page and would otherwise judge by the old state.
    m_settingsPage->applySettings(config.settings);
    showWeatherSiteState();
    m_grid->setFocus();
    // Restoring also writes the place to the settings, so it is left out when the timetable file
    // does not exist. The provinces have been loaded by this point.
    if (config.timetable.fileExists) {
        restoreLocation();
    }
}

void MainWindow::showHelpSite(const QString& site)
{
    // Only a web address may stand behind the help links.
    const QUrl url(site);
    // An address typed without http or https in front has no matching scheme and hides both links.
    // QUrl gives the scheme in lower case, so capitals do no harm.
    const bool web = url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
    for (QLabel* label : {m_helpLink, m_homeLink}) {
        // Escaping keeps a quote or ampersand in the address from breaking out of the href
        // attribute.
        label->setText(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(url.toString().toHtmlEscaped(), label->property("caption").toString()));
        label->setVisible(web);
    }
}

void MainWindow::restoreLocation()
{
    const SettingsValues stored = m_settings.values();
    m_location->RestoreLocation(stored.province, stored.city, stored.county);
}

void MainWindow::showWeatherSiteState()
{
    // A missing site is worth a notice only if weather updates are on or at least one task has
    // weatherRule 1; otherwise nothing would use the weather.
    const bool matters =
        m_settingsPage->weatherUpdateOn() ||
        std::any_of(m_engine.table().records.begin(), m_engine.table().records.end(),
                    [](const TimetableRecord& r) { return r.task.weatherRule == 1; });
    const bool missing = m_settings.weatherSite().trimmed().isEmpty();
    if (!missing || !matters) {
        // The label is cleared only if it holds this very notice. A label showing a pixmap has no
        // text, so weather already drawn stays.
        if (m_weatherPicture->text() == kNoWeatherSite) {
            m_weatherPicture->clear();
            m_weatherPicture->setToolTip({});
        }
        if (!missing) {
            m_toldNoWeatherSite = false; // a site removed later is told again
        }
        return;
    }
    // Said where the weather would be, not in a box that stops every start.
    m_weatherPicture->setText(kNoWeatherSite);
    m_weatherPicture->setToolTip(QStringLiteral("在“设置”页的“网络与声音”里填写天气网站"));
    // exchange returns the old value and sets the flag: the first call logs, and later ones stay
    // silent until a site has been entered and removed again.
    if (!std::exchange(m_toldNoWeatherSite, true)) {
        qCWarning(logUi).noquote()
            << QStringLiteral("no weather site set (WeatherSite): weather is not updated and "
                              "weather-rule tasks take their rain list");
    }
}

void MainWindow::drawWeather(const QString& county, const QString& weather)
{
    // Setting a pixmap replaces the label's text, so the missing-site notice disappears by itself.
    m_weatherPicture->setPixmap(weatherCanvas(m_programDir, county, weather));
    m_weatherPicture->setToolTip(county + u' ' + weather);
}

// A blocked shutdown counts as well as the tray option: while either is on, neither the close box
// nor the exit button ends the program.
bool MainWindow::hidesInsteadOfClosing() const
{
    return m_settingsPage->toTray() || m_settingsPage->blockShutdown();
}

void MainWindow::showBalloon(const QString& text)
{
    BalloonTip::showText(text, geometry().topLeft() + QPoint(50, 250), this);
}

void MainWindow::OpenTaskEditor(EditorMode mode, int page)
{
    // Opening again re-creates the window, so modify mode always shows the task under the cursor.
    delete m_editor;
    m_pages->setCurrentIndex(kMainPage);
    m_editorSession.mode = mode;
    // Grid rows count tasks from 1 and records from 0, so row 3 is records[2]. Add mode, a row
    // that is no task or a row past the table gives a null task and an occurrence of 0.
    const int row = m_grid->currentRow();
    const TimetableRecord* task =
        mode == EditorMode::Modify && m_grid->isTaskRow(row) && row <= m_engine.table().size()
            ? &m_engine.table().records[std::size_t(row - 1)]
            : nullptr;
    m_editorSession.recordOccurrence = task ? recordOccurrence(m_engine.table(), row) : 0;
    // Path and time are fetched through callbacks at the moment of use, so an editor left open
    // follows a change of timetable. When no path can be formed it gets an empty string.
    TaskEditorWindow::Context context{
        m_programDir,
        [this] { return TimetablePath(m_programDir, m_engine.tableName()).value_or(QString()); },
        [this] { m_station.reloadTimetable(); },
        [this](const QString& text, const QPoint& at) {
            BalloonTip::showText(text, mapToGlobal(at), this);
        },
        [this] { m_menu->command(QStringLiteral("新增向导"))->trigger(); },
        m_dialogs,
        m_picker,
        [this] { return m_station.clock().now().time(); }};
    m_editor = new TaskEditorWindow(this, std::move(context), m_editorSession, task);
    m_editor->show();
    m_editor->raise();
    bringToFront(this); // opened from the tray menu, the window it lives in shows too
    m_editor->showPage(page);
}

void MainWindow::ShowContextHelp()
{
    m_help->ShowContextHelp(m_pages->currentIndex(),
                            m_editor && m_editor->isVisible() ? m_editor.data() : nullptr);
}

void MainWindow::RegisterMainTooltips()
{
    attachMainTooltips(this);
}

void MainWindow::moveEvent(QMoveEvent*)
{
    m_help->follow(frameGeometry().topLeft());
}

// Adding a task, the song desk and the settings ask for the password here, and running and exit
// check it in their own methods. Stopping the music, help and tools do not ask.
void MainWindow::onToolbarButton(int index)
{
    switch (index) {
    case MainToolbar::New:
        if (m_protection.PasswordCheck()) {
            OpenTaskEditor(EditorMode::Add, 0);
        }
        break;
    case MainToolbar::Run:
        toggleRunning();
        break;
    case MainToolbar::Stop:
        m_engine.stopPlaying();
        break;
    case MainToolbar::SongDesk:
    case MainToolbar::Settings:
        if (m_protection.PasswordCheck()) {
            m_pages->setCurrentIndex(index == MainToolbar::SongDesk ? kSongDeskPage
                                                                    : kSettingsPage);
        }
        break;
    case MainToolbar::Help:
        m_pages->setCurrentIndex(kHelpPage);
        break;
    case MainToolbar::Tools:
        // A tools window is built only when there is none, and the speech and audio settings are
        // read at that moment, not on later presses. The speech engine is made on first use and
        // kept for the next window.
        if (!m_tools) {
            if (!m_speech) {
                m_speech = std::make_unique<SpeechEngine>();
            }
            m_tools = new ToolsWindow(
                this, {m_programDir, m_settings.speechAppId(), m_settings.speechServer(),
                       m_settings.audioDevice(),
                       m_services.mpvOptions, *m_speech, m_picker, m_dialogs, m_cutterMarks,
                       m_station.sound()});
        }
        bringToFront(m_tools);
        break;
    case MainToolbar::Exit:
        exitFromToolbar();
        break;
    default:
        break;
    }
}

// Stopping needs the password, starting does not. The click has already cleared the check mark
// when this runs, so a refusal puts it back by hand; the engine did not change and sends no
// signal.
void MainWindow::toggleRunning()
{
    const bool running = m_engine.state().running;
    if (running && !m_protection.PasswordCheck()) {
        m_toolbar->button(MainToolbar::Run)->setChecked(true);
        return;
    }
    m_pages->setCurrentIndex(kMainPage);
    // There is nothing to run in an empty table, so the engine is set to stopped and the editor
    // opens for a first task.
    if (m_engine.table().empty()) {
        m_toolbar->button(MainToolbar::Run)->setChecked(false); // the press is undone
        m_engine.setRunning(false);
        OpenTaskEditor(EditorMode::Add, 0);
        return;
    }
    m_engine.setRunning(!running);
}

void MainWindow::exitFromToolbar()
{
    if (hidesInsteadOfClosing()) {
        hideToTray(); // as the close box does: without a tray host it only minimises
        return;
    }
    if (confirmExit()) {
        quitNow();
    }
}

bool MainWindow::confirmExit()
{
    // With protection on, the password is the confirmation.
    return m_protection.enabled() ? m_protection.PasswordCheck()
                                  : m_dialogs.askYesNo(QStringLiteral("重要提示..."),
                                                       QStringLiteral("您真的要退出吗？"));
}

// m_quitting is set before quitRequested goes out, so that a close event caused by it is accepted
// without another password prompt or a retreat to the tray.
void MainWindow::quitNow()
{
    m_songDesk->save();
    m_quitting = true;
    if (m_tray) {
        m_tray->hide();
    }
    emit quitRequested();
}

void MainWindow::onChooserChanged(int index)
{
    if (index != m_chooserIndex) {
        runChooserHandler();
    }
}

// With timetable 2 in force and 4 picked, a refused password puts the box back to 2.
// m_chooserIndex was never changed, and the blocked signals keep the move from starting the
// handler again.
void MainWindow::runChooserHandler()
{
    if (!m_protection.PasswordCheck()) {
        const QSignalBlocker block(m_chooser);
        m_chooser->setCurrentIndex(m_chooserIndex);
        return;
    }
    activateChosenTimetable();
}

// On success m_chooserIndex is left alone here: showChosenTimetable, connected to timetableChosen,
// moves it. On failure the same method returns the box to the old index.
void MainWindow::activateChosenTimetable()
{
    if (const WriteResult written = m_station.chooseTimetable(m_chooser->currentIndex());
        !written.ok()) {
        showBalloon(written.error);
        showChosenTimetable(m_chooserIndex);
    }
}

void MainWindow::showChosenTimetable(int index)
{
    m_chooserIndex = index;
    const QSignalBlocker block(m_chooser);
    m_chooser->setCurrentIndex(index);
}

void MainWindow::onTrayActivated(int reason)
{
    // Other reasons are passed over, among them the context click, which opens the tray menu by
    // itself.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) {
        return;
    }
    if (isVisible()) {
        hide();
        return;
    }
    showAndRaise();
}

void MainWindow::showAndRaise()
{
    bringToFront(this); // a maximised window stays so
}

bool MainWindow::hideToTray()
{
    // Without a tray host a hidden window could never come back: it stays minimised instead.
    if (m_tray) {
        hide();
    } else {
        showMinimized();
    }
    return true;
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events of other kinds, such as a new title or font, arrive here too, so the type is
    // tested before anything else.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_settingsPage->toTray() &&
        m_tray) {
        hide();
    }
}

// The order decides the outcome: a quit under way is accepted at once, then hiding takes
// precedence, and only then is the password asked. The yes/no question of the exit button is not
// put here.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_quitting) {
        event->accept();
        return;
    }
    if (hidesInsteadOfClosing()) {
        hideToTray();
        event->ignore();
        return;
    }
    if (!m_protection.PasswordCheck()) {
        event->ignore();
        return;
    }
    m_quitting = true;
    event->accept();
    emit quitRequested();
}

} // namespace quorlin
