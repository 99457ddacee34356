// A second start reaches the running copy, which shows its main window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include "TempHome.h"
#include "app/RunningCopy.h"

TEST(RunningCopy, SecondStartAsksTheRunningCopyToShow) {
    TempHome home;
    const auto lock = home.file("Tav25D.lock");
    // No copy runs: nobody answers.
    EXPECT_FALSE(app::RunningCopy::AskToShow(lock, 200));

    int shown = 0;
    app::RunningCopy running(lock, [&] { ++shown; });
    ASSERT_TRUE(running.Listening());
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
