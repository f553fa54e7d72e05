#pragma once

#include "core/atomic_file.h"
#include "core/zones.h"
#include "platform/audio_outputs.h"
#include "services/speakers/snapcast_status.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace quorlin {

class UserDialogs;

// "分区": the school's zones, each a name and the sound output that reaches it, or the speaker
// boxes on the network that play it, with how each box is doing. "保存" keeps them and the bells
// play on them from then on; a school without zones has the one output chosen under "声音输出".
class ZonesWindow : public QDialog
{
    Q_OBJECT

public:
    // outputs: what can be chosen (the sound server's outputs); save keeps the zones, or says why
    // it could not.
    using Save = std::function<WriteResult(const std::vector<Zone>&, const SpeakerServer&)>;
    ZonesWindow(std::vector<Zone> zones, const SpeakerServer& server, QList<AudioDevice> outputs,
                Save save, UserDialogs& dialogs, QWidget* parent = nullptr);

    // How the networked zones' boxes are doing now.
    void showLinks(const std::vector<ZoneLink>& links);

private:
    void addRow(const Zone& zone);
    std::vector<Zone> edited() const;
    SpeakerServer editedServer() const;

    QList<AudioDevice> m_outputs;
    Save m_save;
    UserDialogs& m_dialogs;
    QTableWidget* m_table;
    QLineEdit* m_server;
    QSpinBox* m_buffer;
};

} // namespace quorlin
