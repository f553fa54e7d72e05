#pragma once

#include "core/zones.h"
#include "services/speakers/snapcast_status.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quorlin {

// What the office web page asks of the mode it runs in, beyond the engine's own commands: the
// window and the headless mode each switch timetables and keep the temporary-play weekday their
// own way, and the page must take the same path.
class WebHost
{
public:
    virtual ~WebHost() = default;

    // The timetable chooser's names and the active one's index.
    virtual QStringList timetableNames() const = 0;
    virtual int activeTimetable() const = 0;
    // Makes the chooser's entry `index` active: stores it and loads that timetable. Returns why
    // it failed, empty on success.
    virtual QString activateTimetable(int index) = 0;
    // The weekday temporary play follows (0 = Sunday … 6), stored as the settings page does.
    virtual QString setTemporaryWeekday(int weekdayIndex) = 0;
    // The school's zones the bells play on now; none for a school with the one output.
    virtual const std::vector<Zone>& zones() const = 0;
    // The networked zones' speaker boxes, as last found.
    virtual std::vector<ZoneLink> speakerLinks() const = 0;
    // The emergency broadcast: the school's alarm, then `text` spoken when given, in every zone
    // until stopped. Returns why it did not start, "" when it did.
    virtual QString startEmergency(const QString& text, const QString& by) = 0;
    virtual void stopEmergency(const QString& by) = 0;
    // A live announcement of the sound the page sends: the chime, then `item` played into
    // `zones` (none = every zone) until stopped. `ended` is called once it ends, on this thread,
    // with who stopped it or why it failed. Returns why it did not start, "" when it did.
    virtual QString startLive(const QStringList& zones, const QString& item, const QString& by,
                              std::function<void(const QString& how)> ended) = 0;
    // Stops the announcement the page started, if it still speaks.
    virtual void stopLive(const QString& by) = 0;
};

} // namespace quorlin
