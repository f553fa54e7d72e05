#include "audio_outputs.h"

#include "core/log.h"
#include "mpv_beeper.h"
#include "mpv_handle.h"
#include "mpv_player.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorlin {

QList<AudioDevice> parseAudioDeviceList(const QByteArray& json)
{
    QList<AudioDevice> devices;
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

MpvAudioOutputs::MpvAudioOutputs(MpvPlayer& player, MpvBeeper& beeper, QString extraOptions)
    : m_player(player), m_beeper(beeper), m_extraOptions(std::move(extraOptions))
{
}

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

void MpvAudioOutputs::tryOut(const QString& name, const QString& file)
{
    m_trial = std::make_unique<MpvHandle>(name, m_extraOptions);
    if (!m_trial->get()) {
        qCWarning(logPlayer).noquote() << "cannot try the sound output" << name << ":"
                                       << m_trial->error();
        return;
    }
    m_trial->loadFile(file, "replace");
}

} // namespace quorlin
