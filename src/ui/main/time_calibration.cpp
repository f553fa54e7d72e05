/*
 * Runs one clock calibration at a time. CalibrateClock() starts the fetch, the fetcher's finished
 * signal brings the answer to be judged, and the clock setter is asked only when the offset is
 * neither implausibly large nor small enough to leave alone. The paths meet in end(), which clears
 * the busy flag, shows the message and emits finished().
 */
#include "time_calibration.h"

#include "core/log.h"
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
    connect(m_fetcher, &TimeFetcher::finished, this, [this](const FetchedTime& fetched) {
        // Takes off the cursor that CalibrateClock() put on. Override cursors stack, so each set
        // needs one restore, on failure too.
        QGuiApplication::restoreOverrideCursor();
        if (!fetched.failure.isEmpty()) {
            fail(fetched.failure);
            return;
        }
        const qint64 offsetMs = offsetOutsideSpan(fetched);
        // Ten years with three leap days: 3653 days are 315,619,200,000 ms.
        constexpr qint64 kTenYearsMs = 3653LL * 86400 * 1000;
        if (std::abs(offsetMs) >= kTenYearsMs) {
            fail(QStringLiteral("得到的时间 %1 与本机相差十年以上，不可信")
                     .arg(fetched.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            return;
        }
        // A page's whole second is a span: a clock inside it, or near it, is right as it is.
        const QString precision =
            fetched.spanMs >= 1000 ? QStringLiteral("（网页时间只精确到秒）") : QString();
        const QString offset = offsetText(offsetMs);
        if (std::abs(offsetMs) < kAccurateMs) {
            end(QStringLiteral("时钟准确，误差 %1 秒").arg(offset) + precision);
            return;
        }
        // The middle of the span, carried on to now.
        const QDateTime target = QDateTime::fromMSecsSinceEpoch(
            fetched.time.toMSecsSinceEpoch() + fetched.spanMs / 2 +
            (QDateTime::currentMSecsSinceEpoch() - fetched.receivedMs));
        // The texts are captured by copy, so the answer may come after this handler has returned.
        m_setter.setTime(target, [this, offset, precision](const ClockSetResult& result) {
            switch (result.outcome) {
            case ClockSetResult::Outcome::Set:
                end(QStringLiteral("校对成功！") + precision);
                break;
            case ClockSetResult::Outcome::AutoSyncOn:
                end(QStringLiteral("系统已开启自动对时，当前误差 %1 秒").arg(offset) + precision);
                break;
            case ClockSetResult::Outcome::Refused:
                end(QStringLiteral("校对失败：") + result.reason);
                break;
            }
        });
    });
}

void TimeCalibration::fail(const QString& why)
{
    qCWarning(logUi).noquote() << "clock calibration failed:" << why;
    end(QStringLiteral("校对失败：") + why);
}

QString TimeCalibration::offsetText(qint64 offsetMs)
{
    // Both 1234 and -1234 give "1.2".
    return QString::number(double(std::abs(offsetMs)) / 1000.0, 'f', 1);
}

void TimeCalibration::end(const QString& message)
{
    // Cleared before the signal, so a listener of finished() can start the next calibration at
    // once.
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
