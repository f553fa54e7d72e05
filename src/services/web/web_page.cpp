/*
 * Serves the page's files from the resources built into the program. The path is compared whole
 * with a fixed table, so a request can name nothing outside it, and the content type comes from
 * the same row; a new file needs a row here.
 */
#include "web_page.h"

#include <QFile>

namespace quorlin {

std::optional<PageFile> pageFile(const QString& path)
{
    static const struct
    {
        const char16_t* path;
        const char* resource;
        const char* contentType;
    } kFiles[] = {
        {u"/", ":/web/index.html", "text/html; charset=utf-8"},
        {u"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
        {u"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
        {u"/live.js", ":/web/live.js", "text/javascript; charset=utf-8"},
        {u"/live-worklet.js", ":/web/live-worklet.js", "text/javascript; charset=utf-8"},
    };
    for (const auto& file : kFiles) {
        if (path == file.path) {
            QFile resource(QString::fromLatin1(file.resource));
            // A listed resource that cannot be opened looks like an unknown path to the caller.
            if (!resource.open(QIODevice::ReadOnly)) {
                return std::nullopt;
            }
            return PageFile{file.contentType, resource.readAll()};
        }
    }
    return std::nullopt;
}

} // namespace quorlin
