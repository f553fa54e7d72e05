#include "log_folder.h"
#include "platform/autostart.h"
#include "platform/clock_setter.h"
#include "platform/logind_power.h"

#include <QCoreApplication>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace quorlin;

namespace {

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

// logind as the adapters meet it: PowerOff is refused.
class FakeLogind : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public slots:
    void PowerOff(bool) { sendErrorReply(kRefusal, "not on this machine"); }
};

class FakeTimedated : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")

public slots:
    void SetTime(qlonglong, bool, bool) { sendErrorReply(kRefusal, "the clock stays"); }
};

// A bus of this process only, with the fakes on the far side: nothing reaches the machine's
// own logind or clock.
class SystemServicesTest : public ::testing::Test
{
protected:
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
                             far = connection;
                             far.registerObject("/org/freedesktop/login1", &logind,
                                                QDBusConnection::ExportAllSlots);
                             far.registerObject("/org/freedesktop/timedate1", &timedated,
                                                QDBusConnection::ExportAllSlots);
                         });
        bus = QDBusConnection::connectToPeer(server.address(), "system-services-test");
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        ASSERT_TRUE(waitFor([this] { return far.isConnected(); }));
    }

    void TearDown() override { QDBusConnection::disconnectFromPeer("system-services-test"); }
};

} // namespace

TEST_F(SystemServicesTest, RefusalsAreLoggedWithTheServicesReason)
{
    LogindPower(bus).shutdownNow();

    QList<bool> clockSet;
    TimedatedClockSetter(bus).setTime(QDateTime::currentDateTime(),
                                      [&](bool set) { clockSet.append(set); });

    const QStringList expected = {
        "cannot power off: org.freedesktop.DBus.Error.AccessDenied: not on this machine",
        "cannot set the clock: org.freedesktop.DBus.Error.AccessDenied: the clock stays",
    };
    for (const QString& line : expected) {
        EXPECT_TRUE(waitFor([&] {
            return log.text().contains("\tquorlin.platform\t" + line + "\n");
        })) << line.toStdString()
            << "\n"
            << log.text().toStdString();
    }
    EXPECT_EQ(clockSet, QList<bool>({false}));
}

TEST(XdgAutostart, AnEntryThatCannotBeWrittenOrRemovedIsLogged)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const test::LogFolder log;
    XdgAutostart autostart;

    // A file where the autostart folder should be.
    ASSERT_TRUE(QFile(config.filePath("autostart")).open(QIODevice::WriteOnly));
    EXPECT_FALSE(autostart.enable("/opt/quorlin/quorlin", "/srv/铃声"));
    EXPECT_TRUE(log.text().contains("\twarning\tquorlin.platform\tcannot enable autostart: "));
    EXPECT_TRUE(log.text().contains("autostart/Quorlin.desktop")) << log.text().toStdString();

    // A folder where the entry should be.
    QFile::remove(config.filePath("autostart"));
    QDir(config.path()).mkpath("autostart/Quorlin.desktop/inside");
    autostart.disable();
    EXPECT_TRUE(log.text().contains("\twarning\tquorlin.platform\tcannot disable autostart: " +
                                    config.filePath("autostart/Quorlin.desktop") + ": "))
        << log.text().toStdString();
    qunsetenv("XDG_CONFIG_HOME");
}

#include "test_system_services.moc"
