/*
 * Builds the settings page and turns each click into a stored setting and, where one is needed, a
 * command to the engine, the autostart or the shutdown block. Handlers mostly store first and act
 * afterwards, and a refused write puts the control back, so that it does not promise what was not
 * saved. In the other direction applySettings fills the controls from stored values without
 * writing them. Automatic shutdown and the shutdown block exclude each other, and whichever is
 * ticked last unticks the other.
 */
#include "settings_page.h"

#include "core/clock_text.h"
#include "core/password_protection.h"
#include "core/settings_model.h"
#include "core/stored_number.h"
#include "platform/autostart.h"
#include "platform/shutdown_block.h"
#include "schedule/engine.h"
#include "station/station.h"
#include "ui/common/user_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorlin {
namespace {

const QString kPrompt = QStringLiteral("提示...");

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// One range serves all these boxes: it keeps out letters and minus signs, while the separate
// limits of hours, minutes and seconds are not tested here. The validator is owned by its edit.
QLineEdit* digitsEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setValidator(new QIntValidator(0, 99999, edit));
    edit->setMaximumWidth(36);
    return edit;
}

// Sets a tick from code with the box's signals held back. The handlers listen to clicked, which
// setChecked does not emit, so putting a tick back cannot start a handler again.
void setTicked(QCheckBox* box, bool ticked)
{
    const QSignalBlocker block(box);
    box->setChecked(ticked);
}

} // namespace

SettingsPage::SettingsPage(QWidget* page, Edges edges) : QObject(page), m_edges(std::move(edges))
{
    // The controls have to exist before the connection below, which uses m_tempWeekday as its
    // receiver.
    build(page);
    // A weekday chosen elsewhere is shown here too. setCurrentIndex does not emit activated, so it
    // is not sent back to the station.
    connect(&m_edges.station, &Station::temporaryWeekdayChosen, m_tempWeekday,
            &QComboBox::setCurrentIndex);
}

SettingsModel& SettingsPage::settings()
{
    return m_edges.station.settings();
}

Engine& SettingsPage::engine()
{
    return m_edges.station.engine();
}

void SettingsPage::build(QWidget* page)
{
    auto* system = new QGroupBox(QStringLiteral("系统设置"), page);
    system->setObjectName(QStringLiteral("分组框_系统设置"));
    system->setGeometry(9, 9, 300, 250);
    auto* grid = new QVBoxLayout(system);
    m_autostart = checkBox(system, "选择框_自启动", QStringLiteral("随系统启动"));
    m_toTray = checkBox(system, "选择框_到托盘", QStringLiteral("最小化到托盘"));
    m_blockShutdown =
        checkBox(system, "选择框_禁止关机", QStringLiteral("禁止电脑关机(win7以下系统无效)"));
    m_autoShutdown = checkBox(system, "选择框_自动关机", QStringLiteral("自动关机"));
    // The boxes start at 16:30:00, which stays as the suggestion until applySettings finds a
    // stored time.
    m_hours = digitsEdit(system, "编辑框1", QStringLiteral("16"));
    m_minutes = digitsEdit(system, "编辑框2", QStringLiteral("30"));
    m_seconds = digitsEdit(system, "编辑框3", QStringLiteral("00"));
    auto* shutdownRow = new QHBoxLayout;
    shutdownRow->addWidget(m_autoShutdown);
    for (QLineEdit* edit : {m_hours, m_minutes, m_seconds}) {
        shutdownRow->addWidget(edit);
    }
    shutdownRow->addStretch();
    // The seconds box fills the gap of the caption, as the caption expects, and no more: the
    // "秒" after it stays readable.
    m_signal = checkBox(system, "选择框_发信号", QStringLiteral("距打铃前      秒发出音频信号"));
    // The edit is a child of the check box and lies on top of its caption, outside any layout.
    m_signalSeconds = digitsEdit(m_signal, "编辑框7", QStringLiteral("30"));
    m_signalSeconds->setAlignment(Qt::AlignCenter);
    // The gap is measured, not fixed, so it follows the font and style. Say the text starts at 20,
    // the words take 60 and the words with their spaces 84: the edit then sits at 80 and is 24
    // wide. The spaces in the measured text must match those in the caption.
    const QFontMetrics metrics = m_signal->fontMetrics();
    const int textLeft =
        m_signal->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_signal) +
        m_signal->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_signal);
    const int gapLeft = metrics.horizontalAdvance(QStringLiteral("距打铃前"));
    m_signalSeconds->setGeometry(textLeft + gapLeft, 0,
                                 metrics.horizontalAdvance(QStringLiteral("距打铃前      ")) -
                                     gapLeft,
                                 m_signal->sizeHint().height());
    m_password = checkBox(system, "选择框_密码保护", QStringLiteral("启用密码保护"));
    m_startPage = checkBox(system, "选择框6", QString());
    m_startPage->hide(); // the browser start-page offer is left out
    for (QWidget* w : {static_cast<QWidget*>(m_autostart), static_cast<QWidget*>(m_toTray),
                       static_cast<QWidget*>(m_blockShutdown)}) {
        grid->addWidget(w);
    }
    grid->addLayout(shutdownRow);
    grid->addWidget(m_signal);
    grid->addWidget(m_password);
    auto* calibrate = new QPushButton(QStringLiteral("时间校对"), system);
    calibrate->setObjectName(QStringLiteral("按钮10"));
    connect(calibrate, &QPushButton::clicked, this, &SettingsPage::calibrateRequested);
    grid->addWidget(calibrate, 0, Qt::AlignLeft);
    grid->addStretch();

    auto* other = new QGroupBox(QStringLiteral("其它设置，需要联网"), page);
    other->setObjectName(QStringLiteral("分组框_其它设置"));
    // Wide enough for long county names ("巴音郭楞蒙古自治州") in the place boxes.
    other->setGeometry(320, 9, 500, 250);
    auto* column = new QVBoxLayout(other);
    m_holiday = checkBox(other, "选择框_开启法定班休", QStringLiteral("开启法定班休播放"));
    auto* calendar = new QPushButton(QStringLiteral("校历设置"), other);
    calendar->setObjectName(QStringLiteral("按钮_校历设置"));
    m_calendarButton = calendar;
    connect(calendar, &QPushButton::clicked, this, &SettingsPage::calendarRequested);
    auto* holidayRow = new QHBoxLayout;
    holidayRow->addWidget(m_holiday);
    holidayRow->addWidget(calendar);
    holidayRow->addStretch();
    m_weatherUpdate = checkBox(other, "选择框_开启更新周期", QStringLiteral("天气更新周期"));
    m_period = new QComboBox(other);
    m_period->setObjectName(QStringLiteral("组合框_更新周期"));
    // The list index is what gets stored, and it is one less than the hours: index 0 is 1 hour,
    // index 11 is 12 hours.
    for (int h = 1; h <= 12; ++h) {
        m_period->addItem(QStringLiteral("%1小时").arg(h));
    }
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(m_weatherUpdate);
    periodRow->addWidget(m_period);
    auto* wordsRow = new QHBoxLayout;
    wordsRow->addWidget(new QLabel(QStringLiteral("勾选不播放的天气"), other));
    // The position in these arrays is the position in the stored WeatherWords, so 雨 is element 0
    // and 晴 element 4. Reordering them would give saved ticks another meaning.
    const char* names[] = {"选择框_雨", "选择框_雪", "选择框_阴", "选择框_云", "选择框_晴"};
    const char* words[] = {"雨", "雪", "阴", "云", "晴"};
    for (int i = 0; i < 5; ++i) {
        m_words[i] = checkBox(other, names[i], QString());
        m_words[i]->setToolTip(QString::fromUtf8(words[i]));
        wordsRow->addWidget(m_words[i]);
        wordsRow->addWidget(new QLabel(QString::fromUtf8(words[i]), other));
        connect(m_words[i], &QCheckBox::clicked, this, &SettingsPage::onWeatherWords);
    }
    wordsRow->addStretch();
    m_tempWeekday = new QComboBox(other);
    m_tempWeekday->setObjectName(QStringLiteral("组合框1"));
    for (int day = 0; day < 7; ++day) {
        m_tempWeekday->addItem(QStringLiteral("按星期%1作息").arg(weekdayName(day)));
    }
    auto* tempRow = new QHBoxLayout;
    tempRow->addWidget(new QLabel(QStringLiteral("临时播放"), other));
    tempRow->addWidget(m_tempWeekday);
    auto* placeRow = new QHBoxLayout;
    placeRow->setSpacing(2);
    placeRow->addWidget(new QLabel(QStringLiteral("你所在地"), other));
    // Pointers to the members let one loop create all three boxes and still leave them in their
    // fields.
    const std::pair<QComboBox**, const char*> places[] = {
        {&m_province, "组合框_省"}, {&m_city, "组合框_市"}, {&m_county, "组合框_县"}};
    const char* suffixes[] = {"省", "市", "县"};
    for (int i = 0; i < 3; ++i) {
        *places[i].first = new QComboBox(other);
        (*places[i].first)->setObjectName(QString::fromUtf8(places[i].second));
        QComboBox* place = *places[i].first;
        place->setMinimumWidth(72);
        // A name too long for its box still reads in full on the box's tip.
        connect(place, &QComboBox::currentTextChanged, place, &QWidget::setToolTip);
        placeRow->addWidget(place, 1);
        placeRow->addWidget(new QLabel(QString::fromUtf8(suffixes[i]), other));
    }
    column->addLayout(placeRow);
    column->addLayout(holidayRow);
    column->addLayout(periodRow);
    column->addLayout(wordsRow);
    column->addLayout(tempRow);
    column->addStretch();

    // From here on the handlers hang on clicked, activated and textEdited, which only the user
    // causes. Values set by code do not pass through them.
    connect(m_autostart, &QCheckBox::clicked, this, &SettingsPage::onAutostart);
    // The tick has already changed when clicked arrives, so a refused write is undone by setting
    // the opposite.
    connect(m_toTray, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!stored(settings().setToTray(ticked))) {
            setTicked(m_toTray, !ticked);
        }
    });
    connect(m_blockShutdown, &QCheckBox::clicked, this, &SettingsPage::onBlockShutdown);
    connect(m_autoShutdown, &QCheckBox::clicked, this, &SettingsPage::onAutoShutdown);
    // Filling the boxes from applySettings does not trigger this, because setText emits no
    // textEdited; only typing disarms the shutdown.
    for (QLineEdit* edit : {m_hours, m_minutes, m_seconds}) {
        // A new time counts only once the box is ticked again.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!m_autoShutdown->isChecked()) {
                return;
            }
            // Off in the file too, or the next start would arm the old time again.
            setTicked(m_autoShutdown, false);
            engine().setTimedShutdown(0, false);
            stored(settings().setShutdownTime(0));
        });
    }
    connect(m_signal, &QCheckBox::clicked, this, &SettingsPage::onSignal);
    connect(m_password, &QCheckBox::clicked, this, &SettingsPage::onPassword);
    connect(m_holiday, &QCheckBox::clicked, this, &SettingsPage::onStatutoryHoliday);
    connect(m_weatherUpdate, &QCheckBox::clicked, this, &SettingsPage::onWeatherUpdate);
    connect(m_period, &QComboBox::activated, this, [this](int index) {
        // The engine gets the new period only after it is stored; otherwise the list returns to
        // the value still held in the settings.
        if (stored(settings().setUpdateCycle(index))) {
            engine().setWeatherPeriod(weatherPeriodSeconds(index));
        } else {
            m_period->setCurrentIndex(settings().values().updateCycleIndex);
        }
    });
    connect(m_tempWeekday, &QComboBox::activated, this, [this](int index) {
        // This choice goes through the station and not straight to the settings, but a refused
        // write is handled like the others.
        if (!stored(m_edges.station.chooseTemporaryWeekday(index))) {
            m_tempWeekday->setCurrentIndex(settings().values().tempPlayWeekdayIndex);
        }
    });
}

// Shows stored values and neither writes them nor commands the engine. The one effect outside the
// page is taking the shutdown block when it is set.
void SettingsPage::applySettings(const SettingsValues& v)
{
    setTicked(m_autostart, v.autoStart);
    setTicked(m_toTray, v.toTray);
    // The time is in seconds since midnight, so 59400 is 16:30:00. Zero stands for no shutdown,
    // and then the boxes keep the time they show.
    if (v.shutdownTime > 0) {
        const ClockParts parts = clockParts(v.shutdownTime);
        m_hours->setText(parts.hours);
        m_minutes->setText(parts.minutes);
        m_seconds->setText(parts.seconds);
        setTicked(m_autoShutdown, true);
    }
    setTicked(m_password, v.passwordProtection);
    setTicked(m_weatherUpdate, v.weatherUpdate);
    setTicked(m_holiday, v.statutoryHoliday);
    if (v.signalTicked) {
        setTicked(m_signal, true);
        m_signalSeconds->setText(QString::number(v.signalLeadSeconds));
    }
    m_period->setCurrentIndex(v.updateCycleIndex);
    // Comes after the shutdown time on purpose: if both are set, the block wins and the automatic
    // shutdown is unticked, though its time stays in the boxes.
    if (v.blockShutdown) {
        m_edges.shutdownBlock.block(m_edges.shutdownReason);
        setTicked(m_blockShutdown, true);
        setTicked(m_autoShutdown, false);
    }
    m_tempWeekday->setCurrentIndex(v.tempPlayWeekdayIndex);
    for (std::size_t i = 0; i < 5; ++i) {
        setTicked(m_words[i], v.noPlayWeather[i]);
    }
}

// Answers from the box itself, as the getters after it do, not from the stored settings.
bool SettingsPage::toTray() const
{
    return m_toTray->isChecked();
}

bool SettingsPage::blockShutdown() const
{
    return m_blockShutdown->isChecked();
}

bool SettingsPage::weatherUpdateOn() const
{
    return m_weatherUpdate->isChecked();
}

// Collects the ticks in the order in which build created the boxes, which is also the order
// applySettings reads them in.
WeatherWords SettingsPage::forbiddenWeather() const
{
    WeatherWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = m_words[i]->isChecked();
    }
    return words;
}

// The common end of every write on this page: a failure is shown here, and the result tells the
// handler whether to go on or to restore its control.
bool SettingsPage::stored(const WriteResult& written)
{
    if (!written.ok()) {
        m_edges.dialogs.showError(kPrompt, written.error);
    }
    return written.ok();
}

// The stored setting and the system's autostart entry should agree, so the order differs by
// direction. Switching off stores first and then removes the entry. Switching on makes the entry
// first, as that may fail, and takes it away again if the setting cannot be stored.
void SettingsPage::onAutostart(bool ticked)
{
    if (!ticked) {
        if (!stored(settings().setAutoStart(false))) {
            setTicked(m_autostart, true);
            return;
        }
        m_edges.autostart.disable();
        return;
    }
    if (m_edges.autostart.enable(m_edges.program, m_edges.station.programDir())) {
        if (!stored(settings().setAutoStart(true))) {
            m_edges.autostart.disable();
            setTicked(m_autostart, false);
            return;
        }
        m_edges.dialogs.inform(kPrompt, QStringLiteral("设置自启动成功！"));
    } else {
        // The entry could not be made, so the setting is stored as off as well and the box is
        // unticked.
        stored(settings().setAutoStart(false));
        m_edges.dialogs.showError(kPrompt,
                                  QStringLiteral("设置自启动失败，请检查是否被杀毒软件拦截了，\r\n"
                                                 "或者右击图标，选择 以管理员身份运行 再试一下"));
        setTicked(m_autostart, false);
    }
}

void SettingsPage::onBlockShutdown(bool ticked)
{
    if (!stored(settings().setBlockShutdown(ticked))) {
        setTicked(m_blockShutdown, !ticked);
        return;
    }
    // Blocking also disarms the engine's timed shutdown, or the program would set off the very
    // thing it is holding back.
    if (ticked) {
        m_edges.shutdownBlock.block(m_edges.shutdownReason);
        setTicked(m_autoShutdown, false);
        engine().setTimedShutdown(0, false);
    } else {
        m_edges.shutdownBlock.release();
    }
}

void SettingsPage::onAutoShutdown(bool ticked)
{
    // With the boxes at 16, 30 and 00 the time is 16 * 3600 + 30 * 60 = 59400. Unticking stores 0,
    // the value applySettings takes as off.
    const int time =
        ticked ? secondsFromParts({m_hours->text(), m_minutes->text(), m_seconds->text()}) : 0;
    if (!stored(settings().setShutdownTime(time))) {
        setTicked(m_autoShutdown, !ticked);
        return;
    }
    engine().setTimedShutdown(time, ticked);
    // The counterpart of onBlockShutdown: an armed shutdown gives up the block, which would
    // otherwise stand in its way.
    if (ticked) {
        setTicked(m_blockShutdown, false);
        m_edges.shutdownBlock.release();
    }
}

void SettingsPage::onSignal(bool ticked)
{
    // Off is stored as "0", so no separate flag is written here. With the box ticked, \"30\" is
    // stored as typed and then reaches the engine as the number 30.
    const QString text = ticked ? m_signalSeconds->text().trimmed() : QStringLiteral("0");
    if (!stored(settings().setSignalTime(text))) {
        setTicked(m_signal, !ticked);
        return;
    }
    engine().setSignalLead(storedInt(text));
}

// The protection decides what the box shows in the end, since it may refuse the click. If the user
// ticks and the result is unticked, the box goes back, any message is shown, and
// passwordProtectionChanged is not sent. passwordStored is sent in either case.
void SettingsPage::onPassword(bool ticked)
{
    const auto result = m_edges.protection.onBoxClicked(ticked);
    setTicked(m_password, result.ticked);
    if (!result.message.isEmpty()) {
        m_edges.dialogs.showError(kPrompt, result.message);
    }
    emit passwordStored();
    if (result.ticked == ticked) { // the box was clicked from the other state
        emit passwordProtectionChanged(ticked);
    }
}

void SettingsPage::onStatutoryHoliday(bool ticked)
{
    if (!stored(settings().setStatutoryHoliday(ticked))) {
        setTicked(m_holiday, !ticked);
        return;
    }
    // Switching the statutory days on also switches weather updates on. If that second write
    // fails, the first still stands and the weather box keeps its state. Switching them off leaves
    // the weather updates alone.
    if (ticked && stored(settings().setWeatherUpdate(true))) {
        setTicked(m_weatherUpdate, true);
    }
}

void SettingsPage::onWeatherUpdate(bool ticked)
{
    if (!stored(settings().setWeatherUpdate(ticked))) {
        setTicked(m_weatherUpdate, !ticked);
    }
}

// All five ticks are stored together, and the handler does not know which box was clicked. After a
// failed write it therefore restores all of them from the stored values.
void SettingsPage::onWeatherWords()
{
    if (!stored(settings().setNoPlayWeather(forbiddenWeather()))) {
        const WeatherWords kept = settings().values().noPlayWeather;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            setTicked(m_words[i], kept[i]);
        }
    }
}

// An empty text means there is nothing to report and returns the button to its plain look.
// Otherwise the button only signals the notice by mark and colour, and the words are in its tip.
void SettingsPage::showCalendarNotice(const QString& text)
{
    m_calendarButton->setText(text.isEmpty() ? QStringLiteral("校历设置") : QStringLiteral("校历设置 ！"));
    m_calendarButton->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("color: #b00000;"));
    m_calendarButton->setToolTip(text);
}

} // namespace quorlin
