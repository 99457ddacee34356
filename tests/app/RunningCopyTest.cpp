// A second start reaches the running copy, which shows its main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "TempHome.h"
#include "app/RunningCopy.h"
#include "shell/InstanceLock.h"

TEST(RunningCopy, SecondStartAsksTheRunningCopyToShow) {
    TempHome home;
    const auto lock = home.file("Tav25D.lock");
    // No copy runs: nobody answers.
    EXPECT_FALSE(app::RunningCopy::AskToShow(lock, 200));

    int shown = 0;
    app::RunningCopy running(lock, [&] { ++shown; });
    // The second start runs apart, as another process would, while this
    // copy's event loop goes on.
    std::atomic<int> answered{-1};
    std::thread second([&] { answered = app::RunningCopy::AskToShow(lock, 5000) ? 1 : 0; });
    QElapsedTimer t;
    t.start();
    while (answered < 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    second.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(shown, 1);
    // Another program's lock file is another copy.
    EXPECT_FALSE(app::RunningCopy::AskToShow(home.file("other.lock"), 200));
}

// A second start whose running copy is closing and no longer answers takes
// the lock once that copy lets go, instead of ending with nothing shown; a
// copy that keeps the lock past the wait leaves it ending.
TEST(RunningCopy, SecondStartTakesTheLockOfACopyThatIsClosing) {
    TempHome home;
    const auto file = home.file("Tav25D.lock");
    shell::InstanceLock closing;
    ASSERT_TRUE(closing.TryAcquire(file));
    shell::InstanceLock second;
    std::string error;
    EXPECT_FALSE(app::RunningCopy::TakeLockWhenFree(second, file, 0.3, error));
    EXPECT_TRUE(error.empty()) << error;
    std::thread close([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        closing.Release();
    });
    EXPECT_TRUE(app::RunningCopy::TakeLockWhenFree(second, file, 10, error));
    close.join();
}
