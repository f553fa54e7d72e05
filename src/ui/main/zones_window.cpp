/*
 * Edits the zones in a table whose rows are the working copy: nothing reaches the caller until
 * "保存" passes edited() and editedServer() to the save function. addRow() is the one place that
 * fills a row, and the reading methods rely on the items and cell widgets it puts there. While the
 * dialog is open, showLinks() can be called again and again to refresh the state column, which is
 * never saved.
 */
#include "zones_window.h"

#include "ui/common/user_dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorlin {
namespace {

constexpr int kNameColumn = 0;
constexpr int kOutputColumn = 1;
constexpr int kTerminalsColumn = 2; // the boxes a networked zone names
constexpr int kStateColumn = 3;     // how they are doing
// Serves both as the start of a networked zone's output and, on its own, as the data of the "网络音箱"
// entry. "snapcast:a1,a2" names the terminals a1 and a2.
const QString kNetworked = QStringLiteral("snapcast:");

// One terminal's state in words: online, offline with the time it was last seen, or never
// connected. A lastSeen of 0 or less counts as never; otherwise it is in seconds since the epoch
// and shown in local time.
QString terminalState(const Terminal& terminal)
{
    const QString name = terminalCaption(terminal);
    if (terminal.online) {
        return name + QStringLiteral(" 在线");
    }
    return terminal.lastSeen > 0
               ? QStringLiteral("%1 离线，最后在线 %2")
                     .arg(name, QDateTime::fromSecsSinceEpoch(terminal.lastSeen)
                                    .toString(QStringLiteral("M月d日 HH:mm:ss")))
               : name + QStringLiteral(" 从未连接");
}

} // namespace

ZonesWindow::ZonesWindow(std::vector<Zone> zones, const SpeakerServer& server,
                         QList<AudioDevice> outputs, Save save, UserDialogs& dialogs,
                         QWidget* parent)
    : QDialog(parent), m_outputs(std::move(outputs)), m_save(std::move(save)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ZonesWindow"));
    setWindowTitle(QStringLiteral("分区"));
    auto* hint = new QLabel(
        QStringLiteral("每个分区用一个声音输出（教学楼、宿舍、操场的功放），或网络上的音箱终端"
                       "（填写终端编号或音箱组名，用逗号分隔）。任务可以只在选中的分区播放；"
                       "没有分区时，所有铃声都用“声音输出”。"),
        this);
    hint->setWordWrap(true);
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("表格_分区"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("声音输出"),
                                        QStringLiteral("网络音箱终端"),
                                        QStringLiteral("终端状态")});
    m_table->setColumnWidth(kNameColumn, 120);
    m_table->setColumnWidth(kOutputColumn, 220);
    m_table->setColumnWidth(kTerminalsColumn, 150);
    m_table->horizontalHeader()->setSectionResizeMode(kStateColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    // addRow() uses m_table and m_outputs, so both have to be set by now.
    for (const Zone& zone : zones) {
        addRow(zone);
    }
    auto* add = new QPushButton(QStringLiteral("添加"), this);
    add->setObjectName(QStringLiteral("按钮_添加分区"));
    connect(add, &QPushButton::clicked, this, [this] {
        // The suggested name counts the rows: with two zones in the table the new one is "分区3".
        // Its cell opens for editing right away.
        addRow({QStringLiteral("分区%1").arg(m_table->rowCount() + 1), QString()});
        m_table->setCurrentCell(m_table->rowCount() - 1, kNameColumn);
        m_table->editItem(m_table->item(m_table->rowCount() - 1, kNameColumn));
    });
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("按钮_删除分区"));
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no cell is current, and then nothing is removed.
        if (m_table->currentRow() >= 0) {
            m_table->removeRow(m_table->currentRow());
        }
    });
    auto* keep = new QPushButton(QStringLiteral("保存"), this);
    keep->setObjectName(QStringLiteral("按钮_保存分区"));
    connect(keep, &QPushButton::clicked, this, [this] {
        // A failed save leaves the dialog open with the rows as typed, so the user can correct
        // them and try again.
        if (const WriteResult saved = m_save(edited(), editedServer()); !saved.ok()) {
            m_dialogs.showError(QStringLiteral("分区"), saved.error); // nothing changed
            return;
        }
        accept();
    });
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮_取消分区"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_server = new QLineEdit(QStringLiteral("%1:%2").arg(server.host).arg(server.port), this);
    m_server->setObjectName(QStringLiteral("输入框_音箱服务器"));
    m_server->setToolTip(QStringLiteral("网络音箱服务器（snapserver）的控制端口，主机:端口"));
    m_buffer = new QSpinBox(this);
    m_buffer->setObjectName(QStringLiteral("数字框_音箱缓冲"));
    // The range has to be set before the value, which is clamped to it: a stored 10 shows as 20,
    // and 2000 as 1500. "保存" then keeps the clamped value.
    m_buffer->setRange(20, 1500);
    m_buffer->setSuffix(QStringLiteral(" 毫秒"));
    m_buffer->setValue(server.bufferMs);
    m_buffer->setToolTip(QStringLiteral("与 snapserver.conf 的 buffer 相同：铃声提前这么久送出，"
                                        "终端正好在整秒响起"));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(new QLabel(QStringLiteral("网络音箱服务器"), this));
    serverRow->addWidget(m_server, 1);
    serverRow->addWidget(new QLabel(QStringLiteral("缓冲"), this));
    serverRow->addWidget(m_buffer);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(keep);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_table, 1);
    layout->addLayout(serverRow);
    layout->addLayout(buttons);
    resize(820, 380);
}

// Appends a row for the zone: an editable name, the output combo box, the terminals field and a
// read-only state. The table owns the two cell widgets, and they go when the row is removed.
void ZonesWindow::addRow(const Zone& zone)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, kNameColumn, new QTableWidgetItem(zone.name));
    auto* output = new QComboBox(m_table);
    output->setObjectName(QStringLiteral("组合框_分区输出"));
    output->addItem(QStringLiteral("系统默认输出"), QString());
    // Has to stay the second entry: the code below takes index 1 for the networked output.
    output->addItem(QStringLiteral("网络音箱"), kNetworked);
    for (const AudioDevice& device : std::as_const(m_outputs)) {
        // The caption is for the eye and the device name is the item's data, which is what
        // findData() looks for and edited() reads back.
        output->addItem(outputCaption(device, m_outputs), device.name);
        output->setItemData(output->count() - 1, device.name, Qt::ToolTipRole);
    }
    const QStringList speakers = networkedSpeakers(zone.output);
    // The entry's data is the bare prefix, so findData() would miss "snapcast:a1,a2"; the prefix
    // is tested first.
    int chosen = zone.output.startsWith(kNetworked) ? 1 : output->findData(zone.output);
    if (chosen < 0) {
        // An output not there now (unplugged) stays the zone's, and says so.
        output->addItem(QStringLiteral("%1（未找到）").arg(zone.output), zone.output);
        chosen = output->count() - 1;
    }
    output->setCurrentIndex(chosen);
    m_table->setCellWidget(row, kOutputColumn, output);
    auto* terminals = new QLineEdit(speakers.join(u','), m_table);
    terminals->setObjectName(QStringLiteral("输入框_分区终端"));
    terminals->setPlaceholderText(QStringLiteral("如 a1,a2 或音箱组名"));
    terminals->setEnabled(chosen == 1);
    // Having terminals as the context ends the connection with that field. Switching to another
    // output only disables it, so the typed terminals are still there when the user switches back.
    connect(output, &QComboBox::currentIndexChanged, terminals,
            [output, terminals] { terminals->setEnabled(output->currentData() == kNetworked); });
    m_table->setCellWidget(row, kTerminalsColumn, terminals);
    auto* state = new QTableWidgetItem;
    // Leaves out Qt::ItemIsEditable, which a new item has by default.
    state->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_table->setItem(row, kStateColumn, state);
}

// Writes the faults and terminal states of the matching links into each row. A row without a match
// is cleared, so a state from an earlier call does not linger.
void ZonesWindow::showLinks(const std::vector<ZoneLink>& links)
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Matches by the name as it now stands in the table, so a zone renamed but not yet saved
        // no longer finds its link.
        const QString zone = m_table->item(row, kNameColumn)->text().trimmed();
        QStringList says;
        for (const ZoneLink& link : links) {
            if (link.zone != zone) {
                continue;
            }
            if (!link.fault.isEmpty()) {
                says.append(link.fault);
            }
            for (const Terminal& terminal : link.terminals) {
                says.append(terminalState(terminal));
            }
        }
        // The cell holds one line, parted by "；"; the tooltip gives each entry a line of its own.
        m_table->item(row, kStateColumn)->setText(says.join(QStringLiteral("；")));
        m_table->item(row, kStateColumn)->setToolTip(says.join(u'\n'));
    }
}

SpeakerServer ZonesWindow::editedServer() const
{
    // What cannot be read as an address is the server's default, as it would be read back.
    SpeakerServer server;
    readServerAddress(m_server->text().trimmed(), server);
    // Set after the address is read, so the spin box decides the buffer whatever the address text
    // held.
    server.bufferMs = m_buffer->value();
    return server;
}

// Reads the rows back into zones, in table order. An output that was not found keeps its stored
// name, since that is the data of its entry and not the caption with "（未找到）".
std::vector<Zone> ZonesWindow::edited() const
{
    std::vector<Zone> zones;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto* output = qobject_cast<QComboBox*>(m_table->cellWidget(row, kOutputColumn));
        QString chosen = output->currentData().toString();
        // Only a networked zone takes in the terminals field; text left in a disabled field is
        // dropped on saving.
        if (chosen == kNetworked) {
            const auto* terminals =
                qobject_cast<QLineEdit*>(m_table->cellWidget(row, kTerminalsColumn));
            // Accepts Chinese and Latin separators and spaces, runs of them included: "a1， a2;b3"
            // becomes "snapcast:a1,a2,b3". With the field empty, the bare prefix is kept.
            chosen += terminals->text()
                          .split(QRegularExpression(QStringLiteral("[,，、;；\\s]+")),
                                 Qt::SkipEmptyParts)
                          .join(u',');
        }
        zones.push_back({m_table->item(row, kNameColumn)->text().trimmed(), chosen});
    }
    return zones;
}

} // namespace quorlin
