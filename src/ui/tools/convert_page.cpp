/*
 * Shows the files to convert and passes them to the Converter, which works in the background and
 * answers by signal. The path of each row lies in its Qt::UserRole data, while the visible text is
 * that path plus a status and is rebuilt at each step. convertAll() notes the row under the id
 * that convert() returns, and the converted handler uses this to find the row and then forgets the
 * id.
 */
#include "convert_page.h"

#include "converter.h"
#include "core/gbk_text.h"
#include "ui/common/media_picker.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/widget_placing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace quorlin {

ConvertPage::ConvertPage(QWidget* page, Converter& converter, MediaPicker& picker,
                         UserDialogs& dialogs)
    : QObject(page), m_converter(converter), m_picker(picker), m_dialogs(dialogs)
{
    m_list = place<QListWidget>(page, "列表框1", {10, 10, 560, 320});
    auto* add =
        place<QPushButton>(page, "按钮1", {580, 10, 130, 30}, QStringLiteral("选择音乐视频文件"));
    auto* remove =
        place<QPushButton>(page, "按钮2", {580, 50, 130, 30}, QStringLiteral("删除选中"));
    auto* clear = place<QPushButton>(page, "按钮3", {580, 90, 130, 30}, QStringLiteral("清空列表"));
    auto* convert = place<QPushButton>(page, "按钮4", {580, 130, 130, 30}, QStringLiteral("转换"));
    // ffmpeg runs without a window here; the box stays for the stored layout.
    auto* hidden =
        place<QCheckBox>(page, "选择框_隐藏", {720, 10, 120, 20}, QStringLiteral("隐藏转换窗口"));
    hidden->setChecked(true);
    hidden->setEnabled(false);
    m_autoMp3 =
        place<QCheckBox>(page, "选择框_MP3", {720, 34, 140, 20}, QStringLiteral("自动转MP3 编码"));
    // Only the default is set here. The page does not read the box itself; others reach it through
    // autoMp3().
    m_autoMp3->setChecked(true);
    auto* encoders = place<QComboBox>(page, "组合框_MP3", {720, 60, 210, 26});
    encoders->addItem(QStringLiteral("MP3 (ffmpeg libmp3lame)"));
    auto* note = place<QLabel>(
        page, "标签11", {720, 100, 200, 200},
        QStringLiteral("使用说明：\n1、点击“选择音乐视频文件”加入要转换的文件；\n"
                       "2、点击“转换”；\n转换好的文件在源文件目录中，与源文件同名。"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(add, &QPushButton::clicked, this, &ConvertPage::addFiles);
    // Deleting an item also takes it out of its list widget. With no current row the pointer is
    // null and the delete does nothing.
    connect(remove, &QPushButton::clicked, this, [this] { delete m_list->currentItem(); });
    connect(clear, &QPushButton::clicked, m_list, &QListWidget::clear);
    connect(convert, &QPushButton::clicked, this, &ConvertPage::convertAll);
    connect(&m_converter, &Converter::converted, this,
            [this](int id, bool ok, const QString& error) {
                const auto row = m_rowOf.find(id);
                // An id that this page did not note, such as one queued by another user of the
                // same converter, is ignored.
                if (row == m_rowOf.end()) {
                    return;
                }
                // item() returns null for a row past the end, for instance once the list has been
                // cleared. The id is dropped below even then.
                if (QListWidgetItem* item = m_list->item(*row)) {
                    // Built from the stored path and not from the present text, so the result
                    // replaces "转换中……" instead of being added to it.
                    item->setText(sourceOf(item) + (ok ? QStringLiteral("  转换成功")
                                                       : QStringLiteral("  转换失败：") + error));
                }
                m_rowOf.erase(row);
            });
}

QString ConvertPage::sourceOf(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).toString();
}

void ConvertPage::addFiles()
{
    for (const QString& path :
         m_picker.pickFiles(QStringLiteral("请选择要转MP3的文件"), QString(), QString())) {
        // A length of 5 or less is left out without a message; 6 is the shortest accepted.
        // convertAll() applies the same limit.
        if (gbkByteLength(path) > 5) {
            // The row's text also carries the result; the path stays apart from it.
            auto* item = new QListWidgetItem(path, m_list);
            item->setData(Qt::UserRole, path);
        }
    }
}

void ConvertPage::convertAll()
{
    // Asked once before the loop, so that a missing ffmpeg gives one dialog and leaves the row
    // texts alone, instead of a failure in each row.
    if (!m_converter.locate()) {
        m_dialogs.showError(
            QStringLiteral("提示..."),
            QStringLiteral("缺少必要的系统文件，无法转换，请重新安装本软件或联系开发者。"));
        return;
    }
    // Takes the whole list at each press, so rows that already show a result are queued and
    // converted again.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const QString path = sourceOf(item);
        if (gbkByteLength(path) <= 5) {
            continue;
        }
        item->setText(path + QStringLiteral("  转换中……"));
        m_rowOf.insert(m_converter.convert(path), row);
    }
}

} // namespace quorlin
