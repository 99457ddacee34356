// Common main of every test program: one QApplication on the platform the
// environment names (CTest sets "offscreen"), then GoogleTest.
#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// Threads of Qt's pool: they are named so by Qt.
size_t PoolThreadsLeft() {
    std::error_code ec;
    size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::ifstream comm(it->path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "Thread (pooled)") ++n;
    }
    return n;
}

// The application's end waits for the threads of Qt's pool to finish their
// work, but each is detached and may still be on its way out of the kernel
// when that wait returns. The leak check at exit stops every thread it finds
// and can fault on one that vanishes under it (the busier the machine, the
// more often), failing a test that passed; so the program ends only once
// the pool's threads are gone. Threads that live to the exit (a GL driver's)
// are no trouble to the check. The bound only keeps a pool thread that
// never ends from holding the run: the leak check then runs as before.
void WaitForThePoolThreadsToEnd() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PoolThreadsLeft() > 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int rc = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    WaitForThePoolThreadsToEnd();
    return rc;
}
