/*
 * Feeds raw bytes to an HttpRequestReader and checks what it makes of them, with no socket
 * involved. The first test runs a table of lone requests, each through a fresh reader, and
 * compares both the result and the refusal status. The second keeps one reader and one buffer,
 * where read takes a request's bytes off the front and take hands the request over before the next
 * read.
 */
#include "services/web/http_request.h"

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

struct Read
{
    HttpRequestReader::Result result;
    // Stays 0 when nothing was refused, so the rows for NeedMore and Ready expect 0.
    int status = 0;
};

// Takes the bytes by value because read removes what it consumes from the buffer it is given.
Read readAll(QByteArray bytes)
{
    HttpRequestReader reader;
    const HttpRequestReader::Result result = reader.read(bytes);
    return {result, reader.refusalStatus()};
}

} // namespace

TEST(HttpRequestReader, RefusesFromTheHeadersWhatIsTooBigOrAmbiguous)
{
    using R = HttpRequestReader::Result;
    // 20480 bytes against a limit of 16384, so the headers are too long whether or not their end
    // has arrived.
    const QByteArray big(20 * 1024, 'x');
    // The size rows sit one byte past their limits: 65537 is 64 * 1024 + 1 and 4097 is 4 * 1024 +
    // 1. Their bodies are not in the bytes, so the refusal has to come from the announced length
    // alone.
    const struct
    {
        const char* what;
        QByteArray bytes;
        R result;
        int status;
    } cases[] = {
        {"a header over 16 KB", "GET / HTTP/1.1\r\nX-Long: " + big + "\r\n\r\n", R::Refused, 431},
        {"no end of headers in 16 KB", "GET / HTTP/1.1\r\nX-Long: " + big, R::Refused, 431},
        {"headers still coming", "GET / HTTP/1.1\r\nHost: a\r\n", R::NeedMore, 0},
        {"a body over 64 KB",
         "POST /api/play HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", R::Refused, 413},
        {"a login over 4 KB", "POST /login HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", R::Refused,
         413},
        {"10 MB announced", "POST /api/play HTTP/1.1\r\nContent-Length: 10485760\r\n\r\nxx",
         R::Refused, 413},
        {"POST without a length", "POST /login HTTP/1.1\r\nHost: a\r\n\r\npassword=x", R::Refused,
         400},
        {"a length that is no number", "POST /login HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
         R::Refused, 400},
        {"a negative length", "POST /login HTTP/1.1\r\nContent-Length: -1\r\n\r\n", R::Refused,
         400},
        {"two lengths", "POST /login HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc",
         R::Refused, 400},
        {"a length past any number",
         "POST /login HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", R::Refused, 400},
        {"chunked", "POST /login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", R::Refused, 400},
        {"a bare LF", "GET / HTTP/1.1\nHost: a\r\n\r\n", R::Refused, 400},
        {"a folded header", "GET / HTTP/1.1\r\nHost: a\r\n b\r\n\r\n", R::Refused, 400},
        {"no version", "GET /\r\n\r\n", R::Refused, 400},
        {"HTTP/2 in clear", "PRI * HTTP/2.0\r\n\r\n", R::Refused, 400},
        {"a body still coming", "POST /login HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc",
         R::NeedMore, 0},
        {"a whole GET", "GET /api/status HTTP/1.1\r\nHost: a\r\n\r\n", R::Ready, 0},
    };
    for (const auto& c : cases) {
        const Read read = readAll(c.bytes);
        EXPECT_EQ(read.result, c.result) << c.what;
        EXPECT_EQ(read.status, c.status) << c.what;
    }
}

TEST(HttpRequestReader, ReadsRequestsOneAfterAnotherFromOneStream)
{
    HttpRequestReader reader;
    // No separator stands between the requests: "password=x" is 10 bytes long, and only the
    // content-length shows that GET starts a new request.
    QByteArray bytes = "POST /login?next=%2Fa HTTP/1.1\r\ncontent-length: 10\r\n"
                       "Cookie: a=b\r\n\r\npassword=xGET /x%20y HTTP/1.0\r\n\r\n";
    ASSERT_EQ(reader.read(bytes), HttpRequestReader::Result::Ready);
    const HttpRequest login = reader.take();
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.path, "/login");
    EXPECT_EQ(login.query.queryItemValue("next", QUrl::FullyDecoded), "/a");
    EXPECT_EQ(login.body, "password=x");
    EXPECT_EQ(login.header("COOKIE"), "a=b");
    EXPECT_TRUE(login.keepAlive);

    // No bytes were added since the first read, so this works on what that one left behind.
    ASSERT_EQ(reader.read(bytes), HttpRequestReader::Result::Ready);
    const HttpRequest page = reader.take();
    EXPECT_EQ(page.path, "/x y");
    EXPECT_FALSE(page.keepAlive); // HTTP/1.0 closes unless asked
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(reader.read(bytes), HttpRequestReader::Result::NeedMore);
}
