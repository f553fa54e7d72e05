/*
 * Checks how zones are matched to networked speaker boxes, first as plain planning and then
 * against a running server. Small builders make the JSON of a server status, readSnapStatus turns
 * it into a SnapStatus, and planSpeakers compares that with the zones to give the calls still to
 * be sent and the state of each networked zone. The last test starts real snapserver and
 * snapclient processes, lets SnapcastControl work on them and follows the ZoneLink lists it
 * signals.
 */
#include "services/speakers/snapcast_control.h"
#include "services/speakers/snapcast_status.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// A fixed time in seconds, handed to planSpeakers as the present, so that the age of a box does
// not depend on the real clock.
constexpr qint64 kNow = 1'800'000'000;

// By default a box is online: connected and last seen at kNow. Its config name is empty, so the
// plan falls back to the host's name and a1 is shown as box-a1.
QJsonObject box(const char* id, bool connected = true, qint64 lastSeen = kNow)
{
    return {{"id", id},
            {"connected", connected},
            {"lastSeen", QJsonObject{{"sec", double(lastSeen)}, {"usec", 0}}},
            {"config", QJsonObject{{"name", ""}}},
            {"host", QJsonObject{{"name", QStringLiteral("box-") + id}}}};
}

QJsonObject group(const char* id, const char* stream, QJsonArray clients, const char* name = "")
{
    return {{"id", id}, {"name", name}, {"stream_id", stream}, {"clients", clients}};
}

// The path given here is what the plan returns as the fifo of the zone that gets the stream.
QJsonObject pipe(const char* id, const char* path)
{
    return {{"id", id}, {"uri", QJsonObject{{"scheme", "pipe"}, {"path", path}}}};
}

// The dereference needs a status that can be read, which holds because both keys are always
// present as arrays.
SnapStatus status(QJsonArray groups, QJsonArray streams)
{
    return *readSnapStatus({{"groups", groups}, {"streams", streams}});
}

// Two zones are networked and one is local, so a plan has two entries: 乙楼 is third here but
// zones[1] in the plan.
const std::vector<Zone> kZones = {{"甲楼", "snapcast:a1,a2"},
                                  {"操场", "pulse/field"},
                                  {"乙楼", "snapcast:b1"}};

// Writes each call as its method and compact JSON. QJsonObject keeps its keys sorted, so the text
// is stable: "clients" comes before "id" whatever order they were set in.
QStringList calls(const SpeakerPlan& plan)
{
    QStringList told;
    for (const SnapCall& call : plan.calls) {
        told.append(call.method + QStringLiteral(" ") +
                    QString::fromUtf8(QJsonDocument(call.params).toJson(QJsonDocument::Compact)));
    }
    return told;
}

} // namespace

// Each networked zone's boxes are gathered into one group on a pipe stream of its own (in the
// order of the streams' ids), and left alone once they are; local zones are none of the
// server's business.
TEST(SpeakerPlan, EachZoneGetsItsBoxesGroupedOnAStreamOfItsOwn)
{
    // The streams are out of order on purpose: quorlin1 must go to the first networked zone
    // although it is listed second. The pipe aradio sorts before both and radio is no pipe, yet
    // neither may be given to a zone.
    const QJsonArray streams{pipe("quorlin2", "/run/q/zone2"), pipe("quorlin1", "/run/q/zone1"),
                             pipe("aradio", "/run/q/radio"),
                             QJsonObject{{"id", "radio"}, {"uri", QJsonObject{{"scheme", "tcp"}}}}};
    struct Case
    {
        const char* what;
        QJsonArray groups;
        QStringList calls;
    };
    // In the first case g1 is also on the wrong stream, but only its boxes are gathered for now; a
    // plan from the next status sets the stream, as the second case shows. That case also lists a2
    // before a1, which must not cause a regrouping.
    const Case cases[] = {
        {"new boxes, each in a group of its own",
         {group("g1", "radio", {box("a1")}), group("g2", "radio", {box("a2")}),
          group("g3", "quorlin1", {box("b1")})},
         {R"(Group.SetClients {"clients":["a1","a2"],"id":"g1"})",
          R"(Group.SetStream {"id":"g3","stream_id":"quorlin2"})"}},
        {"grouped, on another stream",
         {group("g1", "radio", {box("a2"), box("a1")}), group("g3", "quorlin2", {box("b1")})},
         {R"(Group.SetStream {"id":"g1","stream_id":"quorlin1"})"}},
        {"a stranger in the zone's group",
         {group("g1", "quorlin1", {box("a1"), box("a2"), box("x9")}), group("g3", "quorlin2", {box("b1")})},
         {R"(Group.SetClients {"clients":["a1","a2"],"id":"g1"})"}},
        {"as the zones need it", {group("g1", "quorlin1", {box("a1"), box("a2")}), group("g3", "quorlin2", {box("b1")})},
         {}},
    };
    for (const Case& c : cases) {
        const SpeakerPlan plan = planSpeakers(status(c.groups, streams), kZones, kNow);
        EXPECT_EQ(calls(plan), c.calls) << c.what;
        ASSERT_EQ(plan.zones.size(), 2U) << c.what;
        EXPECT_EQ(plan.zones[0].zone, "甲楼");
        // The fifo is known even while calls are still to be sent, so it holds in every case.
        EXPECT_EQ(plan.zones[0].fifo, "/run/q/zone1") << c.what;
        EXPECT_EQ(plan.zones[1].fifo, "/run/q/zone2") << c.what;
        EXPECT_EQ(plan.zones[0].fault, "") << c.what;
    }
}

// A zone sounds while one of its boxes is online; a box that is disconnected, or connected but
// silent for seconds (frozen), is offline; a zone without a stream of its own, or whose boxes
// are all offline, says so.
TEST(SpeakerPlan, TellsWhichBoxesAreOnlineAndWhyAZoneCannotSound)
{
    // a1 is disconnected, a2 was heard 2 seconds ago and b1 is connected but has been silent for
    // 30. So the first zone can sound through a2 alone, while the second has no box online.
    const SpeakerPlan plan = planSpeakers(
        status({group("g1", "quorlin1", {box("a1", false, kNow - 60), box("a2", true, kNow - 2)}),
                group("g3", "quorlin2", {box("b1", true, kNow - 30)})},
               {pipe("quorlin1", "/run/q/zone1"), pipe("quorlin2", "/run/q/zone2")}),
        kZones, kNow);
    ASSERT_EQ(plan.zones.size(), 2U);
    // An offline box stays in the list, in the zone's order and with the time it was last seen.
    const std::vector<Terminal> a{{"a1", "box-a1", false, kNow - 60}, {"a2", "box-a2", true, kNow - 2}};
    EXPECT_EQ(plan.zones[0].terminals, a);
    EXPECT_EQ(plan.zones[0].fault, "");
    EXPECT_EQ(plan.zones[1].fault, "分区“乙楼”的终端都不在线");

    // Two networked zones compete for one stream and the first takes it. b1 is online here, so the
    // second zone's fault is about the stream and not about its boxes.
    const SpeakerPlan oneStream = planSpeakers(
        status({group("g1", "quorlin1", {box("a1"), box("a2"), box("b1")})}, {pipe("quorlin1", "/run/q/zone1")}),
        kZones, kNow);
    EXPECT_EQ(oneStream.zones[1].fault, "网络音箱服务器没有空闲的 quorlin 流给分区“乙楼”");
    EXPECT_EQ(oneStream.zones[1].fifo, "");

    // A box named by two zones plays in the first; a group named by its name brings its boxes.
    const SpeakerPlan shared = planSpeakers(
        status({group("g1", "quorlin1", {box("a1"), box("a2")}, "教学楼")}, {pipe("quorlin1", "/a"), pipe("quorlin2", "/b")}),
        {{"甲", "snapcast:教学楼"}, {"乙", "snapcast:a2"}}, kNow);
    // The named group brings a1 and a2 into the first zone, so nothing is left for the second. A
    // zone with an empty list reports the same fault as one whose boxes are all offline.
    EXPECT_EQ(shared.zones[0].terminals.size(), 2U);
    EXPECT_TRUE(shared.zones[1].terminals.empty());
    EXPECT_EQ(shared.zones[1].fault, "分区“乙”的终端都不在线");

    // A box the server has never seen is shown as such.
    const SpeakerPlan unseen = planSpeakers(
        status({group("g1", "quorlin1", {box("a1")})}, {pipe("quorlin1", "/a")}), {{"甲", "snapcast:a1,a9"}}, kNow);
    // The unknown a9 is kept with an empty name, offline and last seen at 0, while a1 still plays.
    EXPECT_EQ(unseen.zones[0].terminals,
              (std::vector<Terminal>{{"a1", "box-a1", true, kNow}, {"a9", "", false, 0}}));
}

// Both keys must be there as arrays. Empty arrays are a valid status: a server that has no boxes
// or streams yet.
TEST(SpeakerPlan, AReplyThatIsNoStatusIsRefused)
{
    EXPECT_FALSE(readSnapStatus({}));
    EXPECT_FALSE(readSnapStatus({{"groups", "x"}, {"streams", QJsonArray()}}));
    EXPECT_TRUE(readSnapStatus({{"groups", QJsonArray()}, {"streams", QJsonArray()}}));
}

namespace {

// Listening without a port number lets the system pick one; the probe gives it up again when it is
// destroyed on return.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A speakers' server and its boxes on 127.0.0.1, as a school runs them, in a temporary folder.
class LocalSpeakers
{
public:
    // Declared first and so destroyed last: the folder with the pipes goes only after the
    // processes using it have been stopped.
    QTemporaryDir dir;
    // Boxes connect to the stream port; SnapcastControl and the status queries use the control
    // port.
    quint16 streamPort = freePort();
    quint16 controlPort = freePort();
    QProcess server;
    std::map<QString, std::unique_ptr<QProcess>> boxes;

    // Returns true only once the control port accepts a connection, since a started process may
    // not be listening yet.
    bool start()
    {
        QFile conf(dir.filePath("snapserver.conf"));
        conf.open(QIODevice::WriteOnly);
        // The sources create the two pipes in the temporary folder; the test later expects these
        // paths as the zones' fifos. Each arg call fills every place with the lowest number left,
        // so one folder path serves all three uses of %1.
        conf.write(QStringLiteral("[server]\ndatadir = %1\n"
                                  "[stream]\nbind_to_address = 127.0.0.1\nport = %2\n"
                                  "source = pipe://%1/zone1?name=quorlin1&mode=create\n"
                                  "source = pipe://%1/zone2?name=quorlin2&mode=create\n"
                                  "codec = pcm\nchunk_ms = 20\nbuffer = 300\n"
                                  "sampleformat = 48000:16:2\n"
                                  "[tcp]\nenabled = true\nbind_to_address = 127.0.0.1\nport = %3\n"
                                  "[http]\nenabled = false\n")
                       .arg(dir.path())
                       .arg(streamPort)
                       .arg(controlPort)
                       .toUtf8());
        // Closing flushes the text to disk before the server reads it.
        conf.close();
        server.start("snapserver", {"-c", conf.fileName(), "--logging.sink=null"});
        if (!server.waitForStarted()) {
            return false;
        }
        // At most 100 tries of up to 100 ms with a pause of 50 ms, about 15 seconds in all. A
        // refused connection fails at once, so the pause is what gives the server time.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, controlPort);
            if (probe.waitForConnected(100)) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    void startBox(const QString& id)
    {
        auto box = std::make_unique<QProcess>();
        // The host ID is the name by which kZones refers to the box. The null player needs no
        // sound hardware.
        box->start("snapclient", {"-h", "127.0.0.1", "-p", QString::number(streamPort), "--hostID",
                                  id, "--player", "file:filename=null", "--logsink", "null"});
        box->waitForStarted();
        boxes[id] = std::move(box);
    }
    // The ended process stays in the map; the destructor's second kill does nothing to it.
    void stopBox(const QString& id)
    {
        boxes[id]->kill();
        boxes[id]->waitForFinished();
    }
    ~LocalSpeakers()
    {
        for (auto& [id, box] : boxes) {
            box->kill();
            box->waitForFinished();
        }
        server.kill();
        server.waitForFinished();
    }
    // The server's own account of which stream each box plays.
    std::map<QString, QString> streamOfEachBox()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, controlPort);
        socket.waitForConnected(1000);
        socket.write(R"({"id":1,"jsonrpc":"2.0","method":"Server.GetStatus"})" "\r\n");
        QByteArray reply;
        // The reply ends with a line break and may arrive in pieces. Two seconds of silence end
        // the wait too; an incomplete reply then parses to nothing and the result is an empty map.
        while (!reply.contains('\n') && socket.waitForReadyRead(2000)) {
            reply += socket.readAll();
        }
        const QJsonObject server =
            QJsonDocument::fromJson(reply).object()["result"].toObject()["server"].toObject();
        std::map<QString, QString> streams;
        const std::optional<SnapStatus> status = readSnapStatus(server);
        for (const SnapStatus::Group& g : status ? status->groups : std::vector<SnapStatus::Group>()) {
            for (const QString& client : g.clients) {
                streams[client] = g.stream;
            }
        }
        return streams;
    }
};

// Waits until the control tells something that `wanted` accepts; the last told when it never does.
std::vector<ZoneLink> waitFor(QSignalSpy& told, const std::function<bool(const std::vector<ZoneLink>&)>& wanted)
{
    std::vector<ZoneLink> last;
    for (int i = 0; i < 60; ++i) {
        // A signal may have arrived before this call, so the spy is waited on only when it holds
        // none. With 60 rounds of 500 ms, a silent control is given up after 30 seconds.
        if (told.isEmpty() && !told.wait(500)) {
            continue;
        }
        // Only the newest state counts; older ones are dropped unseen, so `wanted` should describe
        // a state that lasts.
        last = told.takeLast().first().value<std::vector<ZoneLink>>();
        told.clear();
        if (wanted(last)) {
            break;
        }
    }
    return last;
}

} // namespace

// Against a real server with three boxes: the zones' boxes end up grouped on their streams, and
// a box that goes away is told offline, leaving its zone without sound while the other plays.
TEST(SnapcastControl, GroupsTheZonesOnALocalServerAndTellsABoxGoneOffline)
{
    if (QStandardPaths::findExecutable("snapserver").isEmpty() ||
        QStandardPaths::findExecutable("snapclient").isEmpty()) {
        GTEST_SKIP() << "snapserver and snapclient are not installed";
    }
    LocalSpeakers speakers;
    ASSERT_TRUE(speakers.start());
    for (const char* id : {"a1", "a2", "b1"}) {
        speakers.startBox(id);
    }
    SnapcastControl control({"127.0.0.1", speakers.controlPort, 300}, kZones, 200);
    // The spy is attached before start, so that no early signal is missed.
    QSignalSpy told(&control, &SnapcastControl::linked);
    control.start();

    // Looks at boxes and faults only. It can hold while the groups still play the wrong stream,
    // which is why the streams are checked separately below.
    auto allOnline = [](const std::vector<ZoneLink>& links) {
        return links.size() == 2 && links[0].terminals.size() == 2 &&
               links[1].terminals.size() == 1 && links[0].fault.isEmpty() &&
               links[1].fault.isEmpty();
    };
    std::vector<ZoneLink> links = waitFor(told, allOnline);
    ASSERT_TRUE(allOnline(links));
    EXPECT_EQ(links[0].fifo, speakers.dir.filePath("zone1"));
    EXPECT_EQ(links[1].fifo, speakers.dir.filePath("zone2"));
    // The streams are set once the groups are made: a reading or two later.
    std::map<QString, QString> streams;
    // Each round lets the control report once more and then asks the server itself. On the empty
    // map, streams["b1"] reads as an empty string, so the first round always runs.
    for (int i = 0; i < 20 && streams["b1"] != "quorlin2"; ++i) {
        waitFor(told, [](const auto&) { return true; });
        streams = speakers.streamOfEachBox();
    }
    EXPECT_EQ(streams, (std::map<QString, QString>{{"a1", "quorlin1"}, {"a2", "quorlin1"}, {"b1", "quorlin2"}}));

    // b1 is the only box of 乙楼, so its loss silences that zone, while 甲楼 must stay without a
    // fault.
    speakers.stopBox("b1");
    links = waitFor(told, [](const auto& l) { return l.size() == 2 && !l[1].fault.isEmpty(); });
    ASSERT_EQ(links.size(), 2U);
    EXPECT_EQ(links[1].fault, "分区“乙楼”的终端都不在线");
    EXPECT_FALSE(links[1].terminals.at(0).online);
    EXPECT_EQ(links[0].fault, "");

    speakers.server.kill();
    speakers.server.waitForFinished();
    // An empty fifo marks the lost server. The fault is compared only up to the colon because the
    // port differs from run to run.
    links = waitFor(told, [](const auto& l) { return !l.empty() && l[0].fifo.isEmpty(); });
    ASSERT_FALSE(links.empty());
    EXPECT_TRUE(links[0].fault.startsWith("无法连接网络音箱服务器 127.0.0.1:")) << links[0].fault.toStdString();
}
