#pragma once

#include <QStringList>

class QWidget;

namespace quorlin {

// The file and folder dialogs of the media lists, and the box a spoken notice is typed in.
class MediaPicker
{
public:
    virtual ~MediaPicker() = default;
    // Chosen files in the dialog's order; empty when cancelled. startDir empty = the default.
    virtual QStringList pickFiles(const QString& title, const QString& filter,
                                  const QString& startDir) = 0;
    // One chosen file; empty when cancelled.
    virtual QString pickFile(const QString& title, const QString& filter,
                             const QString& startDir) = 0;
    // The chosen folder; empty when cancelled.
    virtual QString pickFolder(const QString& title) = 0;
    // A file name to save under, given `suffix` when typed without one; empty when cancelled.
    virtual QString pickSaveFile(const QString& title, const QString& filter,
                                 const QString& suffix) = 0;
    // A text typed in; empty when cancelled.
    virtual QString askText(const QString& title, const QString& label) = 0;
};

class DialogMediaPicker : public MediaPicker
{
public:
    explicit DialogMediaPicker(QWidget* parent) : m_parent(parent) {}
    QStringList pickFiles(const QString& title, const QString& filter,
                          const QString& startDir) override;
    QString pickFile(const QString& title, const QString& filter, const QString& startDir) override;
    QString pickFolder(const QString& title) override;
    QString pickSaveFile(const QString& title, const QString& filter,
                         const QString& suffix) override;
    QString askText(const QString& title, const QString& label) override;

private:
    QWidget* m_parent;
};

} // namespace quorlin
