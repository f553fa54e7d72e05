/*
 * Builds the settings group for four addresses, the sound output with its trial, and the
 * microphone, and keeps the controls in step with the settings model. Addresses and chosen devices
 * are written through one helper that shows a failed write, after which the control returns to
 * what the settings hold. Outputs are listed directly, while microphones are asked for on a worker
 * thread and the last answer is kept. A trial takes a number from the sound router and gives it
 * back when it is done or has failed. The constructor leaves the fields and lists empty, so
 * applySettings has to run before they show anything.
 */
#include "network_sound_group.h"

#include "core/settings_keys.h"
#include "core/settings_model.h"
#include "core/site_address.h"
#include "platform/audio_outputs.h"
#include "platform/sound_sources.h"
#include "schedule/panel_texts.h"
#include "schedule/sound_router.h"
#include "station/live_announcement.h"
#include "ui/common/user_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>

namespace quorlin {
namespace {

const QString kWebHint = QStringLiteral("请填写 http:// 或 https:// 开头的网址，不用时留空");

// The outputs are listed afresh each time the list opens: a card plugged in since shows.
class OutputBox : public QComboBox
{
public:
    OutputBox(QWidget* parent, std::function<void()> refresh)
        : QComboBox(parent), m_refresh(std::move(refresh))
    {
    }
    void showPopup() override
    {
        // Refreshing comes before the base class opens the list, so entries that are ready at once
        // are in it when it appears.
        m_refresh();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refresh;
};

// `first` stands for the system's default (""), then what is shown; the chosen device stays
// chosen and visible when it is not there now (a USB card unplugged), as found or marked.
void fillDevices(QComboBox* box, const QString& first, const QList<AudioDevice>& shown,
                 const QList<AudioDevice>& found, const QString& chosen)
{
    // Clearing and refilling move the current index, but the group listens to activated, which Qt
    // sends only for a choice by the user, so a refill writes no setting.
    box->clear();
    box->addItem(first, QString());
    for (const AudioDevice& device : shown) {
        // The device name is stored as the item's data and is the key for lookups and settings;
        // the caption is for display.
        box->addItem(outputCaption(device, shown), device.name);
        box->setItemData(box->count() - 1, device.name, Qt::ToolTipRole);
    }
    // An empty choice matches the first entry, whose data is empty, and gives index 0.
    int index = box->findData(chosen);
    if (index < 0) {
        // A chosen device that was found but filtered out of the list gets its description; one
        // found nowhere gets its name with the mark. With two devices shown the box holds three
        // entries, so the added one lands at index 3.
        const auto listed = std::find_if(found.begin(), found.end(),
                                         [&](const AudioDevice& d) { return d.name == chosen; });
        box->addItem(listed != found.end() ? listed->description
                                           : QStringLiteral("%1（未找到）").arg(chosen),
                     chosen);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void markValid(QLineEdit* edit, bool valid, const QString& hint)
{
    // Only the look changes here: the text stays as typed, and the hint is offered as a tooltip
    // only while the text is invalid.
    edit->setProperty("valid", valid);
    edit->setStyleSheet(valid ? QString() : QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    edit->setToolTip(valid ? QString() : hint);
}

} // namespace

// m_usedOutput starts as the stored output, so the first applySettings does not send the same name
// to the player again.
NetworkSoundGroup::NetworkSoundGroup(QWidget* page, Edges edges)
    : QObject(page), m_edges(edges), m_usedOutput(edges.settings.audioDevice())
{
    auto* group = new QGroupBox(QStringLiteral("网络与声音"), page);
    group->setObjectName(QStringLiteral("分组框_网络与声音"));
    group->setGeometry(9, 266, 605, 180);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    // The lambdas below refer to the settings model itself, not to this local name, so they stay
    // valid after the constructor returns as long as the model lives.
    SettingsModel& s = m_edges.settings;
    // Empty text counts as valid because leaving a site out is allowed.
    const auto web = [](const QString& text) { return text.isEmpty() || isWebAddress(text); };
    addAddress(group, "编辑框_天气网站", QStringLiteral("http://天气网站/"), kWebHint,
               {nullptr, [&s] { return s.weatherSite(); }, web,
                [&s](const QString& t) { return s.setWeatherSite(t); }});
    addAddress(group, "编辑框_帮助网站", QStringLiteral("https://帮助网站/"), kWebHint,
               {nullptr, [&s] { return s.helpSite(); }, web,
                [&s](const QString& t) { return s.setHelpSite(t); }});
    // This field takes a host with an optional port instead of a web address, so it brings its own
    // check and hint.
    addAddress(group, "编辑框_对时服务器", QStringLiteral("cn.pool.ntp.org"),
               QStringLiteral("请填写服务器名或地址，可带端口，例如 ntp.example.cn 或 "
                              "10.0.0.1:123；留空用 cn.pool.ntp.org"),
               {nullptr, [&s] { return s.file().read(keys::NtpServer); },
                [](const QString& t) { return t.isEmpty() || isHostAndPort(t); },
                [&s](const QString& t) { return s.setNtpServer(t); }});
    addAddress(group, "编辑框_时间网页", QStringLiteral("留空则用对时服务器"), kWebHint,
               {nullptr, [&s] { return s.timeSite(); }, web,
                [&s](const QString& t) { return s.setTimeSite(t); }});
    const QString captions[] = {QStringLiteral("天气网站"), QStringLiteral("帮助网站"),
                                QStringLiteral("对时服务器"), QStringLiteral("时间网页")};
    // The captions must stand in the order of the addAddress calls above, since both are reached
    // by the same index. Two pairs share a row: i = 3 gives row 1, with the label in column 2 and
    // the field in column 3.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(captions[i], group), i / 2, (i % 2) * 2);
        grid->addWidget(m_addresses[i].edit, i / 2, (i % 2) * 2 + 1);
    }
    m_output = new OutputBox(group, [this] { fillOutputs(); });
    m_output->setObjectName(QStringLiteral("组合框_声音输出"));
    m_output->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_output, &QComboBox::activated, this, &NetworkSoundGroup::onOutputChosen);
    auto* tryButton = new QPushButton(QStringLiteral("试听"), group);
    tryButton->setObjectName(QStringLiteral("按钮_试听"));
    tryButton->setToolTip(QStringLiteral("用选中的声音输出播放一遍上课铃"));
    connect(tryButton, &QPushButton::clicked, this, &NetworkSoundGroup::tryOut);
    m_allOutputs = new QCheckBox(QStringLiteral("显示全部"), group);
    m_allOutputs->setObjectName(QStringLiteral("选择框_全部输出"));
    m_allOutputs->setToolTip(QStringLiteral("也列出 ALSA 的插件和别名（一般用不到）"));
    connect(m_allOutputs, &QCheckBox::toggled, this, &NetworkSoundGroup::fillOutputs);
    m_trialState = new QLabel(group);
    m_trialState->setObjectName(QStringLiteral("标签_试听"));
    auto* zonesButton = new QPushButton(QStringLiteral("分区…"), group);
    zonesButton->setObjectName(QStringLiteral("按钮_分区设置"));
    zonesButton->setToolTip(QStringLiteral("教学楼、宿舍、操场各用一个声音输出，各响各的铃"));
    connect(zonesButton, &QPushButton::clicked, this, &NetworkSoundGroup::zonesRequested);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(m_output, 1);
    outputRow->addWidget(m_allOutputs);
    outputRow->addWidget(tryButton);
    outputRow->addWidget(zonesButton);
    grid->addWidget(new QLabel(QStringLiteral("声音输出"), group), 2, 0);
    grid->addLayout(outputRow, 2, 1, 1, 3);
    grid->addWidget(m_trialState, 3, 1, 1, 3);
    // Opening this list only starts a query, so it first shows the previous answer and is refilled
    // when the new one arrives.
    m_microphone = new OutputBox(group, [this] { listMicrophones(); });
    m_microphone->setObjectName(QStringLiteral("组合框_话筒"));
    m_microphone->setToolTip(QStringLiteral("实时广播时从哪个话筒讲话"));
    m_microphone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_microphone, &QComboBox::activated, this, &NetworkSoundGroup::onMicrophoneChosen);
    grid->addWidget(new QLabel(QStringLiteral("讲话话筒"), group), 4, 0);
    grid->addWidget(m_microphone, 4, 1, 1, 3);
}

// Blocks until a running microphone query has returned; if none was ever started it goes on at
// once.
NetworkSoundGroup::~NetworkSoundGroup()
{
    // The question uses the sound sources, which may go right after the window.
    m_listing.waitForFinished();
}

void NetworkSoundGroup::addAddress(QWidget* group, const char* name, const QString& placeholder,
                                   const QString& hint, Address address)
{
    // The callers pass a null edit, which is filled in before the address is copied into the
    // lambda and the list.
    address.edit = new QLineEdit(group);
    address.edit->setObjectName(QString::fromUtf8(name));
    address.edit->setPlaceholderText(placeholder);
    // The parameter ends with this call, so the lambda gets its own copies of the pointer and the
    // check.
    QLineEdit* edit = address.edit;
    const auto valid = address.valid;
    // Marked while typing, stored once the edit is finished.
    connect(edit, &QLineEdit::textEdited, this, [edit, valid, hint](const QString& text) {
        markValid(edit, valid(text.trimmed()), hint);
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, address] { storeAddress(address); });
    m_addresses.append(address);
}

// Invalid text is neither stored nor replaced; it stays in the field, marked, until it is
// corrected or applySettings runs. Unchanged text is not written again, which matters because Qt
// can send editingFinished on Enter and once more when the focus leaves.
void NetworkSoundGroup::storeAddress(const Address& address)
{
    const QString text = address.edit->text().trimmed();
    if (!address.valid(text) || text == address.read()) {
        return;
    }
    stored(address.write(text));
    address.edit->setText(address.read()); // as stored: a "/" added or taken off, or as it was
}

void NetworkSoundGroup::applySettings()
{
    for (const Address& address : m_addresses) {
        // setText does not send textEdited, so the mark left by earlier invalid typing has to be
        // taken off by hand.
        address.edit->setText(address.read());
        markValid(address.edit, true, {});
    }
    fillOutputs();
    useOutput(m_edges.settings.audioDevice());
    // The list is filled from the last answer first, so the chosen microphone shows at once; the
    // query that follows refills it only if the answer differs.
    fillMicrophones();
    listMicrophones();
}

void NetworkSoundGroup::useOutput(const QString& name)
{
    // An unchanged name is not sent to the player again. The name is remembered even when there is
    // no output control.
    if (m_edges.audio && name != m_usedOutput) {
        m_edges.audio->use(name);
    }
    m_usedOutput = name;
}

void NetworkSoundGroup::fillOutputs()
{
    // Without an output control the list is empty, leaving the automatic entry and, if a device is
    // stored, that device marked as not found.
    const QList<AudioDevice> found = m_edges.audio ? m_edges.audio->devices() : QList<AudioDevice>();
    // The unfiltered list goes along as the found devices, so a chosen plugin or alias hidden by
    // the filter keeps its description and is not marked as missing.
    fillDevices(m_output, QStringLiteral("自动"),
                m_allOutputs->isChecked() ? found : realOutputs(found), found,
                m_edges.settings.audioDevice());
}

void NetworkSoundGroup::listMicrophones()
{
    // One query runs at a time; opening the list again meanwhile waits for the same answer.
    if (!m_edges.microphones || m_listing.isRunning()) {
        return;
    }
    // The watcher is a child of the group, so its handler, which touches the widgets, cannot run
    // after the group is gone.
    auto* watcher = new QFutureWatcher<QList<AudioDevice>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Before the first answer m_sources holds no value and differs even from an empty list, so
        // that answer always refills the box and a missing microphone gets its mark.
        if (const QList<AudioDevice> found = watcher->result(); found != m_sources) {
            m_sources = found;
            fillMicrophones();
        }
    });
    // The worker gets just the pointer to the sources, by value, and touches neither the group nor
    // its widgets.
    m_listing = QtConcurrent::run([sources = m_edges.microphones] { return sources->sources(); });
    // Set after connecting, so that a query which finishes very quickly is still noticed.
    watcher->setFuture(m_listing);
}

void NetworkSoundGroup::fillMicrophones()
{
    const QString chosen = m_edges.settings.microphone();
    // Only names the player can be given: the list is the sound server's, not ours.
    QList<AudioDevice> usable;
    for (const AudioDevice& source : m_sources.value_or(QList<AudioDevice>())) {
        if (!LiveAnnouncement::microphoneItem(source.name).isEmpty()) {
            usable.append(source);
        }
    }
    // Until the server answers, the chosen one is not known to be missing.
    fillDevices(m_microphone, QStringLiteral("系统默认话筒"), usable,
                m_sources ? usable : QList<AudioDevice>{{chosen, chosen}}, chosen);
}

void NetworkSoundGroup::onMicrophoneChosen(int index)
{
    if (!stored(m_edges.settings.setMicrophone(m_microphone->itemData(index).toString()))) {
        // The stored microphone can be found here because fillDevices adds an entry for it even
        // when it is absent.
        m_microphone->setCurrentIndex(m_microphone->findData(m_edges.settings.microphone()));
    }
}

void NetworkSoundGroup::onOutputChosen(int index)
{
    const QString name = m_output->itemData(index).toString();
    // Stored before it is used: after a failed write the player keeps its present output and the
    // box goes back to it.
    if (!stored(m_edges.settings.setAudioDevice(name))) {
        m_output->setCurrentIndex(m_output->findData(m_edges.settings.audioDevice()));
        return;
    }
    useOutput(name);
}

void NetworkSoundGroup::tryOut()
{
    if (!m_edges.audio) {
        return;
    }
    // The bell is copied out of the program's resources so that the player can be given a file
    // path; later trials reuse the copy.
    const QString bell = m_bellDir.filePath(QStringLiteral("上课.mp3"));
    if (!QFile::exists(bell)) {
        QFile::copy(QStringLiteral(":/sounds/上课.mp3"), bell);
    }
    // Both callbacks may come after the settings page is gone. The QPointer then reads null and
    // the label is left alone, while the separately captured audio pointer still lets the
    // interrupted trial be stopped.
    QPointer<NetworkSoundGroup> self(this);
    AudioOutputs* audio = m_edges.audio;
    m_trial = m_edges.sound.playBeside(SoundSource::Preview, [self, audio] {
        audio->stopTrial();
        if (self) {
            self->m_trialState->setText(QStringLiteral("试听被铃声打断"));
        }
    });
    // Zero means the router refused the trial, so there is no number to give back later.
    if (m_trial == 0) {
        m_trialState->setText(QStringLiteral("正在打铃，铃声结束后再试听"));
        return;
    }
    m_trialState->setText(QStringLiteral("正在打开声音输出…"));
    // The device tried is the one the box shows, and an empty name stands for the automatic
    // choice.
    m_edges.audio->tryOut(m_output->currentData().toString(), bell,
                          [self](const TrialReport& report) {
                              if (self) {
                                  self->showTrial(report);
                              }
                          });
}

// Sounding and OutputLost leave the trial running; Failed and Done end it and hand its number back
// to the router. A new kind of report that ends a trial must do so too.
void NetworkSoundGroup::showTrial(const TrialReport& report)
{
    switch (report.kind) {
    // The lost notice is recognised by the word 不可用 in the label, so outputLostText has to contain
    // that word for the notice to stay. A report that names an output replaces the notice all the
    // same.
    case TrialReport::Sounding:
        // A lost output's notice stays: it says where the bell is heard instead.
        if (!report.detail.isEmpty() || !m_trialState->text().contains(u"不可用")) {
            m_trialState->setText(
                QStringLiteral("正在通过“%1”播放上课铃").arg(outputLabel(report.detail)));
        }
        break;
    case TrialReport::OutputLost:
        m_trialState->setText(outputLostText(outputLabel(report.detail)));
        break;
    case TrialReport::Failed:
        m_trialState->setText(QStringLiteral("无法试听：") + report.detail);
        m_edges.sound.besideEnded(m_trial);
        break;
    case TrialReport::Done:
        m_edges.sound.besideEnded(m_trial);
        // The same test lets the lost notice outlast the end of the trial.
        if (!m_trialState->text().contains(u"不可用")) {
            m_trialState->setText(QStringLiteral("试听完毕"));
        }
        break;
    }
    m_trialState->setToolTip(m_trialState->text());
}

QString NetworkSoundGroup::outputLabel(const QString& name) const
{
    if (name.isEmpty()) {
        return QStringLiteral("默认输出");
    }
    // The name is shown as the list captions it, or as it stands when the list has no such entry.
    const int index = m_output->findData(name);
    return index < 0 ? name : m_output->itemText(index);
}

// Shows the error of a failed write and passes the outcome on, so that the caller can put its
// control back.
bool NetworkSoundGroup::stored(const WriteResult& written)
{
    if (!written.ok()) {
        m_edges.dialogs.showError(QStringLiteral("提示..."), written.error);
    }
    return written.ok();
}

} // namespace quorlin
