#pragma once
// A stand-in for the outside edge-sensor program on the link's local socket:
// it answers the link requests (refusing one item), then sends a flag and the
// edge places, and keeps every line the program sends it afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

struct EdgeSensorServer {
    std::thread t;
    int fd = -1;
    std::atomic<bool> done{false};
    std::mutex m;
    std::string after; // what came after the link requests

    EdgeSensorServer(const std::string& path, const std::string& refuse) {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof(a.sun_path), "%s", path.c_str());
        ::unlink(path.c_str());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        listen(fd, 1);
        t = std::thread([this, refuse] {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            std::string in;
            int answered = 0;
            char buf[256];
            while (answered < 5) {
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                in.append(buf, static_cast<size_t>(n));
                size_t nl;
                while (answered < 5 && (nl = in.find('\n')) != std::string::npos) {
                    const std::string item = in.substr(7, nl - 7); // after "ADVISE "
                    in.erase(0, nl + 1);
                    const std::string reply = (item == refuse ? "NO " : "OK ") + item + "\n";
                    (void)!write(c, reply.data(), reply.size());
                    ++answered;
                }
            }
            // Then a line past the bound (dropped whole, in pieces) and a
            // last value that shows the ones before it are through.
            const std::string values = "lblEdgeSenser\t1\nlblXedge\t1\nlblYedge\t101\n" +
                                       ("lblYedge\t" + std::string(9000, '7') + "\n") +
                                       "lblXposi\t42\n";
            (void)!write(c, values.data(), values.size());
            {
                std::lock_guard<std::mutex> lock(m);
                after = in;
            }
            while (!done) {
                pollfd p{c, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                std::lock_guard<std::mutex> lock(m);
                after.append(buf, static_cast<size_t>(n));
            }
            close(c);
        });
    }
    ~EdgeSensorServer() {
        done = true;
        shutdown(fd, SHUT_RDWR);
        if (t.joinable()) t.join();
        close(fd);
    }
    std::string Received() {
        std::lock_guard<std::mutex> lock(m);
        return after;
    }
};
