#pragma once

#include "schedule/play_request.h"

#include "platform/audio_outputs.h"

#include <QFuture>
#include <QObject>
#include <QTemporaryDir>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quorlin {

class SettingsModel;
class SoundSources;
class SoundRouter;
struct TrialReport;
class UserDialogs;
struct WriteResult;

// The group "网络与声音" of the settings page: the weather site, NTP server, time page and help
// site, the sound output with a button to try it, and the microphone live announcements speak
// from. A change is stored when the user finishes the edit (Enter or leaving the box) or picks an
// output or a microphone; an address that is not valid is marked and not stored. Whoever uses a
// setting hears of it through SettingsModel::changed.
class NetworkSoundGroup : public QObject
{
    Q_OBJECT

public:
    struct Edges
    {
        SettingsModel& settings;
        AudioOutputs* audio; // null: the output list holds only "自动"
        UserDialogs& dialogs;
        SoundRouter& sound; // a try-out is a request: a bell stops it
        SoundSources* microphones; // null: the microphone list holds only the default one
    };

    NetworkSoundGroup(QWidget* page, Edges edges);
    ~NetworkSoundGroup() override;

    // The stored values into the boxes, and the outputs found now into the list; an output
    // changed in the settings file from outside is used from now on.
    void applySettings();

signals:
    // "分区…": the school's zones, each with an output of its own.
    void zonesRequested();

private:
    struct Address
    {
        QLineEdit* edit;
        std::function<QString()> read;
        std::function<bool(const QString&)> valid;
        std::function<WriteResult(const QString&)> write;
    };
    void addAddress(QWidget* group, const char* name, const QString& placeholder,
                    const QString& hint, Address address);
    void storeAddress(const Address& address);
    void fillOutputs();
    void onOutputChosen(int index);
    void useOutput(const QString& name);
    // Asks the sound server for its sources off the UI thread; the list follows the answer.
    void listMicrophones();
    void fillMicrophones();
    void onMicrophoneChosen(int index);
    void tryOut();
    void showTrial(const TrialReport& report);
    QString outputLabel(const QString& name) const;
    bool stored(const WriteResult& written);

    Edges m_edges;
    QList<Address> m_addresses;
    QComboBox* m_output = nullptr;
    QCheckBox* m_allOutputs = nullptr;
    QLabel* m_trialState = nullptr;
    QComboBox* m_microphone = nullptr;
    std::optional<QList<AudioDevice>> m_sources; // the sound server's last answer, if any yet
    QFuture<QList<AudioDevice>> m_listing; // the question in flight
    RequestId m_trial = 0;
    QString m_usedOutput; // the output the bells go to now
    QTemporaryDir m_bellDir; // the demo bell, copied out for the player to open
};

} // namespace quorlin
