// The lens dialog's question to the lens changer, against a changer played
// by the test: replies by request, a clock stepped by each turn of the
// event loop.
#include <gtest/gtest.h>

#include <map>

#include "optics/LensQuery.h"

using namespace optics;

namespace {

struct Changer {
    std::map<int, std::string> replies; // to the n-th request (from 1)
    std::string waiting;                // in the port's input
    int requests = 0, polls = 0;
    double now = 100;
    LensChangerPort Port() {
        LensChangerPort p;
        p.InBufferCount = [this] { return static_cast<int32_t>(waiting.size()); };
        p.Input = [this] {
            std::string s;
            s.swap(waiting);
            return s;
        };
        p.Output = [this](const std::string& text) {
            EXPECT_EQ(text, "rRAR\r");
            ++requests;
            if (auto it = replies.find(requests); it != replies.end()) waiting += it->second;
        };
        p.DoEvents = [this] {
            ++polls;
            now += 1e-4;
        };
        p.Now = [this] { return now; };
        return p;
    }
};

} // namespace

TEST(LensQuery, RepliesRequestsAndTheBoundOfTheWait) {
    struct Case {
        const char* name;
        std::string stale;
        std::map<int, std::string> replies;
        bool answered;
        std::string shown;
        int lensNo; // LensNo starts at 4
        int requests;
    } cases[] = {
        {"lens 3", "", {{1, "a0003\r"}}, true, "3", 3, 1},
        {"a busy reply is dropped and asked again",
         "",
         {{1, "nRAR0\r"}, {2, "a0003\r"}},
         true,
         "3",
         3,
         2},
        {"a stale reply is dropped first", "a0001\r", {{1, "a0002\r"}}, true, "2", 2, 1},
        {"no digit in fifth place", "", {{1, "a000x\r"}}, true, "x", 0, 1},
        // 5 s at 0.1 ms a poll: 50000 polls, the request repeated after
        // every 15500 of them.
        {"silence: given up after 5 s", "", {}, false, "", 4, 4},
        {"only busy replies: given up too", "", {{1, "nRAR0\r"}, {2, "nRAR0\r"}}, false, "", 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Changer ch;
        ch.replies = c.replies;
        ch.waiting = c.stale;
        uint8_t lensNo = 4;
        const LensQueryAnswer a = QueryLensInPlace(ch.Port(), lensNo);
        EXPECT_EQ(a.answered, c.answered);
        EXPECT_EQ(a.shown, c.shown);
        EXPECT_EQ(lensNo, c.lensNo);
        EXPECT_EQ(ch.requests, c.requests);
        if (!c.answered) {
            EXPECT_NEAR(ch.now - 100, kLensQueryGiveUp, 1e-3);
        }
    }
}
