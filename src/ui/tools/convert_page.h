#pragma once

#include <QHash>
#include <QObject>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QWidget;

namespace quorlin {

class Converter;
class MediaPicker;
class UserDialogs;

// The "万能转MP3" page: a list of files converted to MP3 next to their sources.
class ConvertPage : public QObject
{
    Q_OBJECT

public:
    ConvertPage(QWidget* page, Converter& converter, MediaPicker& picker, UserDialogs& dialogs);

    QCheckBox* autoMp3() const { return m_autoMp3; }
    void addFiles();
    void convertAll();

private:
    static QString sourceOf(const QListWidgetItem* item);

    Converter& m_converter;
    MediaPicker& m_picker;
    UserDialogs& m_dialogs;
    QListWidget* m_list = nullptr;
    QCheckBox* m_autoMp3 = nullptr;
    QHash<int, int> m_rowOf; // conversion id → list row
};

} // namespace quorlin
