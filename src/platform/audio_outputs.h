#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quorlin {

class MpvBeeper;
class MpvPlayer;

// A sound output as mpv names it ("alsa/hw:1,0") and describes it ("USB Audio").
struct AudioDevice
{
    QString name;
    QString description;
    bool operator==(const AudioDevice&) const = default;
};

// The outputs of mpv's audio-device-list (JSON text), without its "auto" entry.
QList<AudioDevice> parseAudioDeviceList(const QByteArray& json);

// The outputs a caretaker chooses from: a sound server's (PulseAudio, PipeWire) when one runs,
// else the sound cards; ALSA's plugins and aliases ("lavrate", "oss", "default") are not
// outputs of their own. Listed order is kept.
QList<AudioDevice> realOutputs(const QList<AudioDevice>& devices);

// An output as a list shows it: its description, and its name beside it when another output of
// the list has the same description (two cards of a kind, two speakers' sinks).
QString outputCaption(const AudioDevice& device, const QList<AudioDevice>& listed);

// What a try-out of an output has come to.
struct TrialReport
{
    enum Kind { Sounding, OutputLost, Failed, Done } kind;
    QString detail; // Sounding: the output heard ("" = the default); OutputLost: the lost one;
                    // Failed: the player's reason
};

// Choosing where the bells sound.
class AudioOutputs
{
public:
    virtual ~AudioOutputs() = default;
    virtual QList<AudioDevice> devices() = 0;
    // Bells and the pre-bell signal go to `name` from now on; "" = the system's default.
    virtual void use(const QString& name) = 0;
    // Plays `file` once through `name`, whatever the bells use now, and tells how it went.
    virtual void tryOut(const QString& name, const QString& file,
                        std::function<void(const TrialReport&)> told) = 0;
    // Stops a try-out that still plays; nothing more is told of it.
    virtual void stopTrial() = 0;
};

// The outputs mpv knows, switched in the running player and beeper without a restart.
class MpvAudioOutputs : public AudioOutputs
{
public:
    MpvAudioOutputs(MpvPlayer& player, MpvBeeper& beeper, QString extraOptions);
    ~MpvAudioOutputs() override;

    QList<AudioDevice> devices() override;
    void use(const QString& name) override;
    void tryOut(const QString& name, const QString& file,
                std::function<void(const TrialReport&)> told) override;
    void stopTrial() override;

private:
    MpvPlayer& m_player;
    MpvBeeper& m_beeper;
    QString m_extraOptions;
    std::unique_ptr<MpvPlayer> m_trial;
};

} // namespace quorlin
