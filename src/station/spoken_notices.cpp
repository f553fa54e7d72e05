/*
 * Renders the notices of a task into WAV files on workers, for both of its path lists. m_speaking
 * holds the files in work and is not touched by the workers: a file enters before its worker
 * starts and leaves when the watcher finishes.
 */
#include "spoken_notices.h"

#include "core/log.h"
#include "core/media_path.h"
#include "core/spoken_notice.h"
#include "core/task.h"
#include "core/timetable_parser.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace quorlin {

SpokenNotices::SpokenNotices(QString programDir, QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir))
{
}

void SpokenNotices::speakAhead(const Task& task)
{
    for (const QString& list : {task.paths, task.rainPaths}) {
        for (const PathItem& item : ParsePathList(list)) {
            const std::optional<SpokenNotice> spoken =
                spokenNoticeOf(m_programDir, resolveStoredPath(m_programDir, item.path));
            // Two tasks that lead to the same WAV start one worker: the second finds the file in
            // m_speaking and passes on.
            if (!spoken || m_speaking.contains(spoken->wav) || !needsSpeaking(*spoken)) {
                continue;
            }
            if (!m_render) {
                emit notice(QStringLiteral("无法朗读“%1”：没有语音合成").arg(spoken->text));
                continue;
            }
            m_speaking.insert(spoken->wav);
            auto* speaking = new QFutureWatcher<QString>(this);
            connect(speaking, &QFutureWatcher<QString>::finished, this,
                    [this, speaking, notice = *spoken] {
                        speaking->deleteLater();
                        // Removed after a failure too, so the next speakAhead() can try again.
                        m_speaking.remove(notice.wav);
                        if (const QString error = speaking->result(); !error.isEmpty()) {
                            qCWarning(logCore).noquote()
                                << "Cannot speak" << notice.wav << ":" << error;
                            emit this->notice(
                                QStringLiteral("无法朗读“%1”：%2").arg(notice.text, error));
                        }
                    });
            // The worker has its own copy of the notice, as the loop's one may be gone before it
            // runs.
            speaking->setFuture(QtConcurrent::run(
                [render = m_render, notice = *spoken] { return render(notice.text, notice.wav); }));
        }
    }
}

} // namespace quorlin
