// What a client on the network sends to the office page, arriving in pieces. Input: a byte that
// sets the size of the pieces, then the bytes. The reader never keeps more than one request's
// bounds, never hands over a body past its limit, and refuses only with its own statuses.
#include "services/web/http_request.h"
#include "fuzz_support.h"

using namespace quorlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const qsizetype piece = qsizetype(data[0]) + 1;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    HttpRequestReader reader;
    QByteArray buffer;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        buffer += bytes.mid(at, piece);
        for (;;) {
            const HttpRequestReader::Result result = reader.read(buffer);
            if (result == HttpRequestReader::Result::Refused) {
                const int status = reader.refusalStatus();
                QUORLIN_REQUIRE(status == 400 || status == 413 || status == 431);
                QUORLIN_REQUIRE(!reader.refusalText().isEmpty());
                return 0;
            }
            if (result == HttpRequestReader::Result::NeedMore) {
                break;
            }
            const HttpRequest request = reader.take();
            const qsizetype limit = request.path == u"/login"
                                        ? HttpRequestReader::kMaxLoginBodyBytes
                                        : HttpRequestReader::kMaxBodyBytes;
            QUORLIN_REQUIRE(request.body.size() <= limit);
            QUORLIN_REQUIRE(request.path.startsWith(u'/'));
            QUORLIN_REQUIRE(request.method != "POST" || !request.header("Content-Length").isEmpty());
        }
        // What waits unread is at most a head still coming or one body still coming.
        QUORLIN_REQUIRE(buffer.size() <=
                        HttpRequestReader::kMaxHeaderBytes + HttpRequestReader::kMaxBodyBytes + piece);
    }
    return 0;
}
