#include "zones_window.h"

#include "ui/common/user_dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorlin {
namespace {

constexpr int kNameColumn = 0;
constexpr int kOutputColumn = 1;

} // namespace

ZonesWindow::ZonesWindow(std::vector<Zone> zones, QList<AudioDevice> outputs,
                         std::function<WriteResult(const std::vector<Zone>&)> save,
                         UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_outputs(std::move(outputs)), m_save(std::move(save)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ZonesWindow"));
    setWindowTitle(QStringLiteral("分区"));
    auto* hint = new QLabel(
        QStringLiteral("每个分区用一个声音输出（教学楼、宿舍、操场的功放）。任务可以只在选中的分区"
                       "播放；没有分区时，所有铃声都用“声音输出”。"),
        this);
    hint->setWordWrap(true);
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("表格_分区"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("声音输出")});
    m_table->setColumnWidth(kNameColumn, 160);
    m_table->horizontalHeader()->setSectionResizeMode(kOutputColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    for (const Zone& zone : zones) {
        addRow(zone);
    }
    auto* add = new QPushButton(QStringLiteral("添加"), this);
    add->setObjectName(QStringLiteral("按钮_添加分区"));
    connect(add, &QPushButton::clicked, this, [this] {
        addRow({QStringLiteral("分区%1").arg(m_table->rowCount() + 1), QString()});
        m_table->setCurrentCell(m_table->rowCount() - 1, kNameColumn);
        m_table->editItem(m_table->item(m_table->rowCount() - 1, kNameColumn));
    });
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("按钮_删除分区"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_table->currentRow() >= 0) {
            m_table->removeRow(m_table->currentRow());
        }
    });
    auto* keep = new QPushButton(QStringLiteral("保存"), this);
    keep->setObjectName(QStringLiteral("按钮_保存分区"));
    connect(keep, &QPushButton::clicked, this, [this] {
        if (const WriteResult saved = m_save(edited()); !saved.ok()) {
            m_dialogs.showError(QStringLiteral("分区"), saved.error); // nothing changed
            return;
        }
        accept();
    });
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮_取消分区"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(keep);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    resize(560, 360);
}

void ZonesWindow::addRow(const Zone& zone)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, kNameColumn, new QTableWidgetItem(zone.name));
    auto* output = new QComboBox(m_table);
    output->setObjectName(QStringLiteral("组合框_分区输出"));
    output->addItem(QStringLiteral("系统默认输出"), QString());
    for (const AudioDevice& device : std::as_const(m_outputs)) {
        output->addItem(outputCaption(device, m_outputs), device.name);
        output->setItemData(output->count() - 1, device.name, Qt::ToolTipRole);
    }
    int chosen = output->findData(zone.output);
    if (chosen < 0) {
        // An output not there now (unplugged) stays the zone's, and says so.
        output->addItem(QStringLiteral("%1（未找到）").arg(zone.output), zone.output);
        chosen = output->count() - 1;
    }
    output->setCurrentIndex(chosen);
    m_table->setCellWidget(row, kOutputColumn, output);
}

std::vector<Zone> ZonesWindow::edited() const
{
    std::vector<Zone> zones;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto* output = qobject_cast<QComboBox*>(m_table->cellWidget(row, kOutputColumn));
        zones.push_back({m_table->item(row, kNameColumn)->text().trimmed(),
                         output->currentData().toString()});
    }
    return zones;
}

} // namespace quorlin
