/*
 * Opens Qt's dialogs over the parent widget and hands back what the user chose as plain strings,
 * empty after a cancel. The dialogs that take a filter first pass it through qtFilter, which
 * rewrites the stored notation into Qt's.
 */
#include "media_picker.h"

#include <QFileDialog>
#include <QInputDialog>

namespace quorlin {
namespace {

// The stored filters read "description|patterns|…"; Qt wants "description (patterns);;…".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Takes the parts in pairs: "音乐文件|*.MP3;*.WAV" becomes "音乐文件 (*.MP3 *.WAV)". A last
    // description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters.append(parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') +
                       u')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

QStringList DialogMediaPicker::pickFiles(const QString& title, const QString& filter,
                                         const QString& startDir)
{
    return QFileDialog::getOpenFileNames(m_parent, title, startDir, qtFilter(filter));
}

QString DialogMediaPicker::pickFile(const QString& title, const QString& filter,
                                    const QString& startDir)
{
    return QFileDialog::getOpenFileName(m_parent, title, startDir, qtFilter(filter));
}

QString DialogMediaPicker::askText(const QString& title, const QString& label)
{
    return QInputDialog::getMultiLineText(m_parent, title, label);
}

QString DialogMediaPicker::pickFolder(const QString& title)
{
    return QFileDialog::getExistingDirectory(m_parent, title);
}

QString DialogMediaPicker::pickSaveFile(const QString& title, const QString& filter,
                                        const QString& suffix)
{
    // Built as an object because Qt's static getSaveFileName has no way to set a default suffix.
    QFileDialog dialog(m_parent, title, QString(), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace quorlin
