/*
 * Exercises the shutdown, power and clock adapters over a private peer-to-peer D-Bus connection,
 * and the autostart adapter inside a temporary config folder. Calls leave through the near end of
 * the connection and reach fakes registered on the far end, which refuse them, accept them or hold
 * the reply until the test sends it. Outcomes are read from callbacks, from a pipe standing in for
 * the lock, and from the captured log. The fakes live on the test's thread and answer only while
 * it processes events, so waiting has to go through the polling helper and not a plain sleep.
 */
#include "log_folder.h"
#include "platform/autostart.h"
#include "platform/clock_setter.h"
#include "platform/logind_power.h"
#include "platform/shutdown_block.h"

#include <QCoreApplication>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <functional>

using namespace quorlin;

namespace {

// Polls until the condition holds or `ms` has passed, handling events in between. The last call to
// `done` counts a condition that came true in the final round. A condition that is never true
// turns this into a pause during which the bus still works.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

const char* const kRefusal = "org.freedesktop.DBus.Error.AccessDenied";

// logind as the adapters meet it: Inhibit is answered when the test says so, PowerOff is refused.
class FakeLogind : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QList<QDBusMessage> inhibits;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString&, const QString&, const QString&, const QString&)
    {
        // Qt then ignores the empty descriptor returned below and sends nothing. The stored
        // message is what a later reply is built from, so the test decides when the caller hears
        // back, and with what.
        setDelayedReply(true);
        inhibits.append(message());
        return {};
    }
    void PowerOff(bool) { sendErrorReply(kRefusal, "not on this machine"); }
};

class FakeTimedated : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")

public:
    QString refusal = kRefusal; // empty: the clock is set

public slots:
    void SetTime(qlonglong, bool, bool)
    {
        // With no refusal the slot simply returns, and Qt sends the ordinary empty reply that
        // means success.
        if (!refusal.isEmpty()) {
            sendErrorReply(refusal, "the clock stays");
        }
    }
};

// A bus of this process only, with the fakes on the far side: nothing reaches the machine's
// own logind or clock.
class SystemServicesTest : public ::testing::Test
{
protected:
    // Declared before the server, so the folder exists when the server's address is built from it
    // and is removed only after the server is gone.
    QTemporaryDir dir;
    QDBusServer server{"unix:dir=" + dir.path()};
    FakeLogind logind;
    FakeTimedated timedated;
    QDBusConnection far{QString()};
    QDBusConnection bus{QString()};
    test::LogFolder log;

    void SetUp() override
    {
        QObject::connect(&server, &QDBusServer::newConnection, &logind,
                         [this](const QDBusConnection& connection) {
                             // Keeping a copy holds the connection open once this handler returns.
                             far = connection;
                             far.registerObject("/org/freedesktop/login1", &logind,
                                                QDBusConnection::ExportAllSlots);
                             far.registerObject("/org/freedesktop/timedate1", &timedated,
                                                QDBusConnection::ExportAllSlots);
                         });
        bus = QDBusConnection::connectToPeer(server.address(), "system-services-test");
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        // The near end can be connected before the server's handler has run. Waiting for the far
        // end makes sure both fakes are registered before a test makes its first call.
        ASSERT_TRUE(waitFor([this] { return far.isConnected(); }));
    }

    void TearDown() override { QDBusConnection::disconnectFromPeer("system-services-test"); }

    // Answers the oldest waiting Inhibit with `lock`, as logind hands out its inhibitor lock.
    void grant(int lock)
    {
        ASSERT_TRUE(waitFor([this] { return !logind.inhibits.isEmpty(); }));
        // QDBusUnixFileDescriptor duplicates the number it is given, so the caller's own
        // descriptor stays open and has to be closed separately.
        far.send(logind.inhibits.takeFirst().createReply(
            QVariant::fromValue(QDBusUnixFileDescriptor(lock))));
    }
};

// The two ends of a pipe: the write end stands for logind's lock, which holds while any copy of
// it is open.
class Lock
{
public:
    // O_CLOEXEC keeps a child process from inheriting the write end and so holding the lock open.
    Lock() { EXPECT_EQ(pipe2(m_ends, O_CLOEXEC), 0); }
    ~Lock()
    {
        ::close(m_ends[0]);
        closeHandedOut();
    }
    int handOut() const { return m_ends[1]; }
    void closeHandedOut()
    {
        // The -1 lets the destructor follow an explicit call without closing the number twice,
        // when it might already belong to another file.
        if (m_ends[1] >= 0) {
            ::close(m_ends[1]);
            m_ends[1] = -1;
        }
    }
    bool released() const
    {
        // Nothing is ever written, so poll finds nothing while a write end is open and reports
        // POLLHUP once the last copy is closed. The zero timeout makes this a look, not a wait.
        pollfd end{m_ends[0], POLLIN, 0};
        return poll(&end, 1, 0) == 1 && (end.revents & POLLHUP);
    }

private:
    int m_ends[2] = {-1, -1};
};

} // namespace

TEST_F(SystemServicesTest, ShutdownBlockHoldsLogindsLockUntilReleased)
{
    LogindShutdownBlock block(bus);
    block.block("正在上课");
    Lock lock;
    grant(lock.handOut());
    // From here the pipe is held open only by the copy that went out with the reply, so `released`
    // speaks for the block alone.
    lock.closeHandedOut();
    waitFor([] { return false; }, 300); // long enough for the answer to arrive
    EXPECT_FALSE(lock.released());
    block.release();
    EXPECT_TRUE(waitFor([&] { return lock.released(); }));
}

TEST_F(SystemServicesTest, ShutdownBlockReleasedBeforeLogindAnswersLetsTheLockGo)
{
    LogindShutdownBlock block(bus);
    block.block("正在上课");
    ASSERT_TRUE(waitFor([this] { return !logind.inhibits.isEmpty(); }));
    // Read with `first`, which leaves the call queued for `grant` to answer below.
    const QVariantList arguments = logind.inhibits.first().arguments();
    EXPECT_EQ(arguments, QVariantList({"shutdown:sleep", "Quorlin", "正在上课", "block"}));
    // No descriptor has arrived yet, so there is nothing to close at this point; the one granted
    // afterwards must be let go on arrival.
    block.release();
    Lock lock;
    grant(lock.handOut());
    lock.closeHandedOut();
    EXPECT_TRUE(waitFor([&] { return lock.released(); }));
}

TEST_F(SystemServicesTest, RefusalsAreLoggedWithTheServicesReason)
{
    LogindShutdownBlock block(bus);
    block.block("正在上课");
    ASSERT_TRUE(waitFor([this] { return !logind.inhibits.isEmpty(); }));
    far.send(logind.inhibits.takeFirst().createErrorReply(kRefusal, "no lock today"));

    LogindPower(bus).shutdownNow();

    QList<ClockSetResult::Outcome> clockSet;
    TimedatedClockSetter(bus).setTime(QDateTime::currentDateTime(), [&](ClockSetResult set) {
        clockSet.append(set.outcome);
    });

    const QStringList expected = {
        "cannot block shutdown: org.freedesktop.DBus.Error.AccessDenied: no lock today",
        "cannot power off: org.freedesktop.DBus.Error.AccessDenied: not on this machine",
        "cannot set the clock: org.freedesktop.DBus.Error.AccessDenied: the clock stays",
    };
    // Each line is waited for on its own, because the replies come back in their own time; their
    // order in the log is not checked.
    for (const QString& line : expected) {
        EXPECT_TRUE(waitFor([&] {
            return log.text().contains("\tquorlin.platform\t" + line + "\n");
        })) << line.toStdString()
            << "\n"
            << log.text().toStdString();
    }
    // A list instead of a flag, so a handler called twice would show.
    EXPECT_EQ(clockSet, QList<ClockSetResult::Outcome>({ClockSetResult::Outcome::Refused}));
}

TEST_F(SystemServicesTest, ClockSetterTellsWhyTheClockWasNotSet)
{
    using Outcome = ClockSetResult::Outcome;
    struct Case
    {
        const char* refusal;
        Outcome outcome;
        const char* reason;
    };
    // Known error names map to an outcome and a fixed reason, and automatic time sync gives an
    // outcome with no reason. A name without a mapping, org.example.Strange, passes on the
    // service's own message, here the fake's "the clock stays".
    const Case cases[] = {
        {"", Outcome::Set, ""},
        {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", Outcome::AutoSyncOn, ""},
        {"org.freedesktop.DBus.Error.AccessDenied", Outcome::Refused, "没有修改系统时间的权限"},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", Outcome::Refused,
         "没有修改系统时间的权限"},
        {"org.freedesktop.DBus.Error.ServiceUnknown", Outcome::Refused,
         "系统没有对时服务（systemd-timedated）"},
        {"org.example.Strange", Outcome::Refused, "the clock stays"},
    };
    for (const Case& c : cases) {
        timedated.refusal = QString::fromUtf8(c.refusal);
        std::optional<ClockSetResult> result;
        TimedatedClockSetter(bus).setTime(QDateTime::currentDateTime(),
                                          [&](ClockSetResult r) { result = r; });
        ASSERT_TRUE(waitFor([&] { return result.has_value(); })) << c.refusal;
        EXPECT_EQ(result->outcome, c.outcome) << c.refusal;
        EXPECT_EQ(result->reason, QString::fromUtf8(c.reason)) << c.refusal;
    }
    std::optional<ClockSetResult> noBus;
    TimedatedClockSetter(QDBusConnection(QString())).setTime(QDateTime::currentDateTime(),
                                                            [&](ClockSetResult r) { noBus = r; });
    // No events are handled in between: without a bus the handler has to run before `setTime`
    // returns.
    ASSERT_TRUE(noBus.has_value());
    EXPECT_EQ(noBus->outcome, Outcome::Refused);
    EXPECT_EQ(noBus->reason, u"连接不到系统总线（D-Bus）");
}

TEST(XdgAutostart, AnEntryThatCannotBeWrittenOrRemovedIsLogged)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const test::LogFolder log;
    XdgAutostart autostart;

    // A file where the autostart folder should be.
    ASSERT_TRUE(QFile(config.filePath("autostart")).open(QIODevice::WriteOnly));
    // Obstacles of the wrong kind are used instead of permissions, which would not stop a test run
    // as root.
    EXPECT_FALSE(autostart.enable("/opt/quorlin/quorlin", "/srv/铃声"));
    EXPECT_TRUE(log.text().contains("\twarning\tquorlin.platform\tcannot enable autostart: "));
    EXPECT_TRUE(log.text().contains("autostart/Quorlin.desktop")) << log.text().toStdString();

    // A folder where the entry should be.
    QFile::remove(config.filePath("autostart"));
    // The inner folder keeps the entry's path from being removed even as an empty directory.
    QDir(config.path()).mkpath("autostart/Quorlin.desktop/inside");
    autostart.disable();
    EXPECT_TRUE(log.text().contains("\twarning\tquorlin.platform\tcannot disable autostart: " +
                                    config.filePath("autostart/Quorlin.desktop") + ": "))
        << log.text().toStdString();
    qunsetenv("XDG_CONFIG_HOME");
}

#include "test_system_services.moc"
