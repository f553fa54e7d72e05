#pragma once

#include "core/zones.h"

#include <QWidget>

#include <vector>

class QToolButton;

namespace quorlin {

class ZoneChooser;

// "实时广播" on the main window's strip: the button that opens and closes the microphone, and
// under it the zones to speak into (hidden in a school without zones). While the microphone is
// live the button is red and the zones are those being spoken into.
class LiveControl : public QWidget
{
    Q_OBJECT

public:
    LiveControl(std::vector<Zone> zones, QWidget* parent = nullptr);

    void setZones(std::vector<Zone> zones);
    // The zones chosen for the next announcement (none = every zone).
    const ZoneChoice& choice() const;
    // Speaking into `zones`, or not speaking.
    void showSpeaking(bool on, const ZoneChoice& zones = {});

signals:
    void talkClicked();

private:
    // What the chooser shows becomes the caretaker's choice.
    void keepChoice();

    QToolButton* m_talk;
    ZoneChooser* m_zones;
    ZoneChoice m_chosen; // the caretaker's own choice, shown again once nobody speaks
};

} // namespace quorlin
