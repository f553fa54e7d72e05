#include "media_picker.h"

#include <QFileDialog>

namespace quorlin {

QStringList DialogMediaPicker::pickFiles(const QString& title, const QString& filter,
                                         const QString& startDir)
{
    // The stored filters read "description|patterns|…"; Qt wants "description (patterns);;…".
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters.append(parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') +
                       u')');
    }
    return QFileDialog::getOpenFileNames(m_parent, title, startDir,
                                         filters.join(QStringLiteral(";;")));
}

QString DialogMediaPicker::pickFolder(const QString& title)
{
    return QFileDialog::getExistingDirectory(m_parent, title);
}

} // namespace quorlin
