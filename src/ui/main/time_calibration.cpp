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
        const qint64 offsetMs = QDateTime::currentDateTime().msecsTo(time);
        // A failed fetch (year 100) or an implausible answer changes nothing and says nothing.
        constexpr qint64 kTenYearsMs = 3653LL * 86400 * 1000;
        if (time.date().year() <= 2010 || std::abs(offsetMs) >= kTenYearsMs) {
            end();
            return;
        }
        const QString offset = offsetText(offsetMs);
        if (std::abs(offsetMs) < kAccurateMs) {
            end(QStringLiteral("时钟准确，误差 %1 秒").arg(offset));
            return;
        }
        m_setter.setTime(time, [this, offset](const ClockSetResult& result) {
            switch (result.outcome) {
            case ClockSetResult::Outcome::Set:
                end(QStringLiteral("校对成功！"));
                break;
            case ClockSetResult::Outcome::AutoSyncOn:
                end(QStringLiteral("系统已开启自动对时，当前误差 %1 秒").arg(offset));
                break;
            case ClockSetResult::Outcome::Refused:
                end(QStringLiteral("校对失败：") + result.reason);
                break;
            }
        });
    });
}

QString TimeCalibration::offsetText(qint64 offsetMs)
{
    return QString::number(double(std::abs(offsetMs)) / 1000.0, 'f', 1);
}

void TimeCalibration::end(const QString& message)
{
    m_busy = false;
    if (!message.isEmpty()) {
        m_dialogs.inform(QStringLiteral("提示..."), message);
    }
    emit finished();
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
