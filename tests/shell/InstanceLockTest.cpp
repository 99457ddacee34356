/*
 * Checks that one holder at a time gets the lock file, that a holder's death frees it, and that a
 * real failure is told apart from a held lock by the error text.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempHome.h"
#include "shell/InstanceLock.h"

TEST(InstanceLock, SecondCopyIsRefusedUntilTheFirstEnds) {
    TempHome home;
    const auto file = shell::InstanceLock::DefaultLockFile();
    shell::InstanceLock first, second;
    // Starts non-empty so that the check below proves TryAcquire clears it.
    std::string error = "x";
    ASSERT_TRUE(first.TryAcquire(file, &error));
    EXPECT_FALSE(second.TryAcquire(file, &error));
    EXPECT_EQ(error, "") << "a held lock is no error";
    first.Release();
    EXPECT_TRUE(second.TryAcquire(file));
}

TEST(InstanceLock, LockOfACopyThatDiedIsTakenOver) {
    TempHome home;
    const auto file = shell::InstanceLock::DefaultLockFile();
    // The child writes to this pipe after trying the lock, and the parent's blocking read waits
    // for that byte, so no timing is involved.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The "first copy": takes the lock and is then killed without releasing it.
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0644);
        char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
        // The child must not fall out of this block, or it would go on running the tests as a
        // second process. The kernel drops its lock when the kill closes its last descriptor.
        for (;;)
            ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    shell::InstanceLock lock;
    EXPECT_FALSE(lock.TryAcquire(file));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The lock file is still there, but nobody holds it.
    EXPECT_TRUE(std::filesystem::exists(file));
    // waitpid has returned, so the child is certainly gone by now.
    EXPECT_TRUE(lock.TryAcquire(file));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(InstanceLock, UnwritableFolderIsReported) {
    shell::InstanceLock lock;
    std::string error;
    EXPECT_FALSE(lock.TryAcquire("/nonexistent-folder/Tav25D.lock", &error));
    EXPECT_NE(error, "");
}
