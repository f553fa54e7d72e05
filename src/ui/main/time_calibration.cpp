#include "time_calibration.h"

#include "core/settings_model.h"
#include "platform/clock_setter.h"
#include "services/timecal/time_fetcher.h"
#include "ui/common/user_dialogs.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstdlib>

namespace quorlin {

TimeCalibration::TimeCalibration(const SettingsModel& settings, ClockSetter& setter,
                                 UserDialogs& dialogs, QObject* parent, int timeoutMs)
    : QObject(parent), m_settings(settings), m_setter(setter), m_dialogs(dialogs),
      m_fetcher(new TimeFetcher(this, timeoutMs))
{
    connect(m_fetcher, &TimeFetcher::finished, this, [this](const QDateTime& time) {
        QGuiApplication::restoreOverrideCursor();
        // A failed fetch (year 100) or an implausible answer changes nothing and says nothing.
        constexpr qint64 kTenYears = 3653LL * 86400;
        if (time.date().year() <= 2010 ||
            std::abs(QDateTime::currentDateTime().secsTo(time)) >= kTenYears) {
            m_busy = false;
            emit finished();
            return;
        }
        m_setter.setTime(time, [this](bool ok) {
            m_busy = false;
            m_dialogs.inform(QStringLiteral("提示..."),
                             ok ? QStringLiteral("校对成功！") : QStringLiteral("校对失败！"));
            emit finished();
        });
    });
}

void TimeCalibration::CalibrateClock()
{
    if (m_busy) {
        return;
    }
    m_busy = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    m_fetcher->FetchWebTime(m_settings.timeSite(), m_settings.ntpServer());
}

} // namespace quorlin
