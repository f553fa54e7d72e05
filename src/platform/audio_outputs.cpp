/*
 * Lists the sound outputs mpv reports, narrows them to those worth choosing, and switches or tries
 * them. The list comes as JSON from the running player and is parsed into name and description
 * pairs, which the filter and caption functions then work on. Switching goes to the shared player
 * and beeper, while a try-out uses a separate player that reports back through the caller's
 * callback.
 */
#include "audio_outputs.h"

#include "core/log.h"
#include "mpv_beeper.h"
#include "mpv_player.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quorlin {

QList<AudioDevice> parseAudioDeviceList(const QByteArray& json)
{
    QList<AudioDevice> devices;
    // Text that is not valid JSON, or not an array, yields an empty list instead of an error.
    for (const QJsonValue& entry : QJsonDocument::fromJson(json).array()) {
        const QString name = entry[QLatin1String("name")].toString();
        if (name.isEmpty() || name == u"auto") {
            continue; // "自动" stands for it
        }
        const QString description = entry[QLatin1String("description")].toString();
        devices.append({name, description.isEmpty() ? name : description});
    }
    return devices;
}

QString outputCaption(const AudioDevice& device, const QList<AudioDevice>& listed)
{
    // The device is expected to be in the list itself, so one match is its own entry and only a
    // second makes a twin.
    const bool twin = std::count_if(listed.begin(), listed.end(), [&](const AudioDevice& d) {
                          return d.description == device.description;
                      }) > 1;
    return twin ? QStringLiteral("%1（%2）").arg(device.description, device.name)
                : device.description;
}

QList<AudioDevice> realOutputs(const QList<AudioDevice>& devices)
{
    const auto ofServer = [](const AudioDevice& d) {
        return d.name.startsWith(u"pulse/") || d.name.startsWith(u"pipewire/");
    };
    QList<AudioDevice> outputs;
    // One server output anywhere in the list hides every device that is not a server's, sound
    // cards included.
    const bool serverRuns = std::any_of(devices.begin(), devices.end(), ofServer);
    for (const AudioDevice& device : devices) {
        // A sound card is named with its card ("alsa/hw:CARD=USB,DEV=0", "alsa/front:…");
        // a plugin is a bare name.
        const bool card = device.name.startsWith(u"alsa/") && device.name.contains(u':');
        // Without a server, names outside "alsa/" are kept as they are; an ALSA name needs a
        // colon, so "alsa/hw:1,0" stays and "alsa/lavrate" goes.
        if (serverRuns ? ofServer(device) : (card || !device.name.startsWith(u"alsa/"))) {
            outputs.append(device);
        }
    }
    return outputs;
}

MpvAudioOutputs::MpvAudioOutputs(MpvPlayer& player, MpvBeeper& beeper, QString extraOptions)
    : m_player(player), m_beeper(beeper), m_extraOptions(std::move(extraOptions))
{
}

// Defined here because destroying the unique_ptr needs the complete MpvPlayer type, which the
// header only forward-declares.
MpvAudioOutputs::~MpvAudioOutputs() = default;

QList<AudioDevice> MpvAudioOutputs::devices()
{
    return parseAudioDeviceList(m_player.audioDeviceList().toUtf8());
}

void MpvAudioOutputs::use(const QString& name)
{
    m_player.setAudioDevice(name);
    m_beeper.setAudioDevice(name);
}

// The trial has a player of its own, so it falls back to the default output as a bell would.
void MpvAudioOutputs::tryOut(const QString& name, const QString& file,
                             std::function<void(const TrialReport&)> told)
{
    // Assigning the new player destroys the one from an earlier try-out.
    m_trial = std::make_unique<MpvPlayer>(name, m_extraOptions);
    if (!m_trial->open()) {
        qCWarning(logPlayer).noquote() << "cannot try the sound output" << name << ":"
                                       << m_trial->error();
        told({TrialReport::Failed, m_trial->error()});
        return;
    }
    MpvPlayer& trial = *m_trial;
    trial.audioDeviceList(); // so a lost output is told by its description
    // The handlers are set before playback starts, so its first reports have somewhere to go.
    trial.setOutputLostHandler(
        [told](const QString& output) { told({TrialReport::OutputLost, output}); });
    trial.setErrorHandler([told](const QString&, const QString& reason) {
        told({TrialReport::Failed, reason});
    });
    // The captured reference is to the player that holds this handler. An empty name in the
    // Sounding report says that the requested output was lost and the default is heard.
    trial.setProgressHandler([told, &trial, name](PlaybackProgress progress) {
        if (progress == PlaybackProgress::FirstSound) {
            told({TrialReport::Sounding, trial.lostOutput().isEmpty() ? name : QString()});
        } else {
            told({TrialReport::Done, QString()});
        }
    });
    trial.setPlaylist({file}, 1);
    trial.play();
}

void MpvAudioOutputs::stopTrial()
{
    if (m_trial) {
        // The handlers are cleared before stop, so that stopping cannot itself send a report. The
        // player object stays until the next try-out or destruction.
        m_trial->setProgressHandler({});
        m_trial->setErrorHandler({});
        m_trial->setOutputLostHandler({});
        m_trial->stop();
    }
}

} // namespace quorlin
