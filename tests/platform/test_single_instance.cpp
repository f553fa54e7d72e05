#include "platform/single_instance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

using namespace quorlin;

// The runtime directory is a private one, so the test's copies meet nobody else's.
class SingleInstanceTest : public ::testing::Test
{
protected:
    QTemporaryDir runtime;
    QTemporaryDir home;
    QTemporaryDir otherHome;
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");

    void SetUp() override
    {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime); }
};

TEST_F(SingleInstanceTest, ASecondStartAsksTheRunningCopyToShowItself)
{
    SingleInstance running(home.path());
    ASSERT_TRUE(running.acquired());
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    const SingleInstance second(home.path());
    EXPECT_FALSE(second.acquired());
    // The second copy is another process; its blocking wait must not stall the running one.
    auto asked = std::async(std::launch::async, [&] { return second.askRunningCopyToShow(); });
    EXPECT_TRUE(shown.wait(5000));
    EXPECT_TRUE(asked.get());

    // A copy of another program directory is not answered, and says so.
    const SingleInstance elsewhere(otherHome.path());
    EXPECT_FALSE(elsewhere.acquired());
    EXPECT_FALSE(elsewhere.askRunningCopyToShow());
    EXPECT_EQ(shown.size(), 1);
}
