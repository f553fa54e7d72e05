#pragma once

#include "core/atomic_file.h"
#include "core/zones.h"
#include "platform/audio_outputs.h"

#include <QDialog>

#include <functional>
#include <vector>

class QTableWidget;

namespace quorlin {

class UserDialogs;

// "分区": the school's zones, each a name and the sound output that reaches it. "保存" keeps
// them and the bells play on them from then on; a school without zones has the one output
// chosen under "声音输出".
class ZonesWindow : public QDialog
{
    Q_OBJECT

public:
    // outputs: what can be chosen (the sound server's outputs); save keeps the zones, or says why
    // it could not.
    ZonesWindow(std::vector<Zone> zones, QList<AudioDevice> outputs,
                std::function<WriteResult(const std::vector<Zone>&)> save, UserDialogs& dialogs,
                QWidget* parent = nullptr);

private:
    void addRow(const Zone& zone);
    std::vector<Zone> edited() const;

    QList<AudioDevice> m_outputs;
    std::function<WriteResult(const std::vector<Zone>&)> m_save;
    UserDialogs& m_dialogs;
    QTableWidget* m_table;
};

} // namespace quorlin
