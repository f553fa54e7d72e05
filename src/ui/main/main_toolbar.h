#pragma once

#include <QIcon>
#include <QList>
#include <QToolBar>

class QToolButton;

namespace quorlin {

// The main toolbar 工具条2: ten buttons by index (0 and 8 are separators) over an image list of
// 44 images; images 39–43 are the running animation. Beside them, the red emergency button,
// which the window places right of the controls that stand on the strip.
class MainToolbar : public QToolBar
{
    Q_OBJECT

public:
    enum Button {
        New = 1,
        Run = 2,
        Stop = 3,
        SongDesk = 4,
        Settings = 5,
        Help = 6,
        Tools = 7,
        Exit = 9
    };
    static constexpr int kStoppedImage = 38;
    static constexpr int kRunningImage = 39;

    explicit MainToolbar(QWidget* parent = nullptr);

    QAction* button(Button index) const { return m_buttons.value(index); }
    int imageCount() const { return int(m_images.size()); }
    // Gives the run button an image of the list.
    void setRunImage(int image);
    int runImage() const { return m_runImage; }
    QToolButton* emergencyButton() const { return m_emergency; }
    // The emergency button offers to stop the broadcast while it is on, else to start it.
    void showEmergency(bool on);

signals:
    void buttonClicked(int index);
    // A press right of the buttons (more than 470 pixels from the left edge).
    void pressedRightOfButtons();
    void emergencyClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<QIcon> m_images;
    QList<QAction*> m_buttons; // by index; separators are null
    int m_runImage = kStoppedImage;
    QToolButton* m_emergency = nullptr;
};

} // namespace quorlin
