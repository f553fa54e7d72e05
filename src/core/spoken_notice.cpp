/*
 * Ties a text to be spoken to the WAV file that will hold it, with a text file beside that WAV
 * recording what it says. keepSpokenNotice writes the text and hands back the WAV's path without
 * creating any audio. spokenNoticeOf goes the other way, from a path to its text, and
 * needsSpeaking compares the two files. speaksOnly applies the path test to a whole list.
 */
#include "spoken_notice.h"

#include "gbk_text.h"
#include "media_path.h"
#include "timetable_parser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace quorlin {
namespace {

const QString kFolder = QStringLiteral("朗读");
const QString kVoice = QStringLiteral("xiaoyan"); // the speech page's default voice
constexpr qint64 kLargestText = 16 * 1024;
constexpr int kNameWords = 10;

// Cuts exactly four characters, so it must be given a name that ends in .wav, in either letter
// case: a/b.WAV gives a/b.txt.
QString textPathOf(const QString& wav)
{
    return wav.left(wav.size() - 4) + QStringLiteral(".txt");
}

} // namespace

QString spokenFolder(const QString& programDir)
{
    return QDir(programDir).filePath(kFolder);
}

std::optional<SpokenNotice> spokenNoticeOf(const QString& programDir, const QString& path)
{
    const QFileInfo wav(path);
    // The left side is absolute, so programDir has to be absolute too for the folders to match.
    // The WAV itself need not exist yet.
    if (wav.suffix().compare(u"wav", Qt::CaseInsensitive) != 0 ||
        QDir::cleanPath(wav.absolutePath()) != QDir::cleanPath(spokenFolder(programDir))) {
        return std::nullopt;
    }
    const QFileInfo text(textPathOf(path));
    if (!text.isFile() || text.size() > kLargestText) {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readWholeFile(text.filePath());
    if (!bytes) {
        return std::nullopt;
    }
    return SpokenNotice{path, decodeStored(*bytes).text.left(kSpokenTextLimit)};
}

std::variant<SpokenNotice, QString> keepSpokenNotice(const QString& programDir, const QString& text)
{
    const QString notice = text.trimmed();
    if (notice.isEmpty()) {
        return QStringLiteral("请输入要朗读的文字");
    }
    if (notice.size() > kSpokenTextLimit) {
        return QStringLiteral("朗读的文字不能超过 %1 个字").arg(kSpokenTextLimit);
    }
    // Its first words make the name readable where the file's name is shown (the task grid,
    // the history); the hash keeps two notices with those words apart.
    QString words;
    // Punctuation and spaces are skipped, so "Hall A, 9:30!" gives HallA930; a text without
    // letters or digits leaves only the dash and the hash.
    for (const QChar c : notice) {
        if (c.isLetterOrNumber() && words.size() < kNameWords) {
            words.append(c);
        }
    }
    const QString name =
        words + u'-' +
        QString::fromLatin1(
            QCryptographicHash::hash((kVoice + u'\n' + notice).toUtf8(), QCryptographicHash::Sha1)
                .toHex()
                .left(12));
    const QDir folder(spokenFolder(programDir));
    const QString wav = folder.filePath(name + QStringLiteral(".wav"));
    if (!QDir().mkpath(folder.path())) {
        return QStringLiteral("无法创建文件夹 ") + folder.path();
    }
    if (const WriteResult kept = writeFileAtomically(textPathOf(wav), encodeStored(notice));
        !kept.ok()) {
        return kept.error;
    }
    return SpokenNotice{wav, notice};
}

bool needsSpeaking(const SpokenNotice& notice)
{
    const QFileInfo wav(notice.wav);
    // A file of 44 bytes or less has at most a WAV header and no sound, so it counts as not
    // spoken.
    return !wav.isFile() || wav.size() <= 44 ||
           wav.lastModified() < QFileInfo(textPathOf(notice.wav)).lastModified();
}

QString spokenCaption(const QString& text)
{
    return QStringLiteral("朗读：") + QString(text).replace(u'\n', u' ');
}

bool speaksOnly(const QString& programDir, const QString& pathList)
{
    const QList<PathItem> items = ParsePathList(pathList);
    // all_of is true for an empty list, so a task without media needs the separate test.
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [&](const PathItem& item) {
        return spokenNoticeOf(programDir, resolveStoredPath(programDir, item.path)).has_value();
    });
}

} // namespace quorlin
