/*
 * Downloads the statutory calendar over HTTP, checks that it parses, and replaces the copy in the
 * program directory when the bytes differ. updateIfDue starts the request and returns; the reply's
 * finished handler later passes a body or an error text to finish, which checks, saves and
 * reports. An empty reason stands for success along the whole path, and the first non-empty one
 * prevents the steps after it.
 */
#include "holiday_updater.h"

#include "core/calendar_files.h"
#include "core/gbk_text.h"
#include "core/log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace quorlin {
namespace {

// Why the bytes cannot be the statutory calendar; empty when they can.
QString refusal(const QByteArray& body)
{
    const DecodedFile text = decodeEditedFile(body); // GB18030 or UTF-8, as the site serves it
    const ParsedCalendar parsed = parseCalendar(text.text);
    if (text.hadInvalidBytes || !parsed.problems.isEmpty()) {
        return QStringLiteral("下载的文件读不通：") +
               parsed.problems.value(0, QStringLiteral("有无法识别的字节"));
    }
    if (parsed.entries.empty()) {
        return QStringLiteral("下载的文件里没有节假日");
    }
    return {};
}

} // namespace

HolidayUpdater::HolidayUpdater(QString programDir, QObject* parent, int timeoutMs)
    : QObject(parent), m_programDir(std::move(programDir)),
      m_network(new QNetworkAccessManager(this)), m_timeoutMs(timeoutMs)
{
}

void HolidayUpdater::updateIfDue(const QString& site, const QDate& today)
{
    const QUrl url(site.trimmed() + kStatutoryCalendarName);
    if (m_fetchedOn == today || !url.isValid() ||
        (url.scheme() != u"http" && url.scheme() != u"https")) {
        return;
    }
    // Set before the reply arrives, so a fetch that fails is not started again on the same date.
    m_fetchedOn = today;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_network->get(request);
    // Cuts off an oversized download while it is still arriving. The received count is tested as
    // well because total is -1 when the server gives no length. An abort still ends in finished,
    // with an error, so finish reports it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxFileBytes || total > kMaxFileBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const bool ok = reply->error() == QNetworkReply::NoError;
        // One byte past the limit is enough for finish to tell a body that is too large from one
        // of exactly 1048576 bytes.
        finish(ok ? reply->read(kMaxFileBytes + 1) : QByteArray(),
               ok ? QString()
                  : reply->url().toString() + QStringLiteral("：") + reply->errorString());
    });
}

void HolidayUpdater::finish(const QByteArray& body, const QString& error)
{
    QString why = error;
    if (why.isEmpty()) {
        why = body.size() > kMaxFileBytes ? QStringLiteral("下载的文件太大") : refusal(body);
    }
    const QString path = m_programDir + u'/' + kStatutoryCalendarName;
    // A calendar identical to the saved one is neither rewritten nor announced, yet it counts as a
    // success and ends a run of failures.
    if (why.isEmpty() && readWholeFile(path) != body) {
        why = writeFileAtomically(path, body).error;
        if (why.isEmpty()) {
            qCInfo(logServices, "Saved the statutory holidays from the holiday site");
            emit updated();
        }
    }
    if (why.isEmpty()) {
        m_failureTold = false;
        return;
    }
    if (!m_failureTold) {
        m_failureTold = true;
        qCWarning(logServices, "Statutory holidays not updated, the last good file stays: %s",
                  qUtf8Printable(why));
        emit failed(why);
    }
}

} // namespace quorlin
