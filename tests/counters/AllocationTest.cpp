// The polling tick runs several times a second for the whole session: once
// running, it must not allocate.
#include "CounterFixture.h"
#include "NoCommandLink.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Replaces the global allocation functions for the whole test program and counts calls to new
// while a flag is set. The test warms up a tick, zeroes the count, raises the flag around ten more
// ticks and expects zero.
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
} // namespace

void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    // malloc(0) may return null, which would be thrown here as bad_alloc, so an empty request
    // takes one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace countertest;

namespace {

struct QuietDisplay : counters::CounterDisplay {
    std::string x, y, z;
    // Reserved up front so that storing the axis texts does not grow a string and count against
    // the tick.
    QuietDisplay() { x.reserve(64), y.reserve(64), z.reserve(64); }
    void ShowAxes(const std::string& a, const std::string& b, const std::string& c) override {
        x.assign(a), y.assign(b), z.assign(c);
    }
};

struct QuietWindow : NoCommandLink {
    std::string text3;
    QuietWindow() { text3.reserve(128); }
    void SetText3(const std::string& t) override { text3.assign(t); }
};

} // namespace

TEST_F(CounterFixture, SteadyTickDoesNotAllocate) {
    SetUp("B");
    QuietDisplay d;
    QuietWindow w;
    for (char form : {'1', '2', '3'}) {
        cs.CoordType = form;
        machine.SetPosition({123.4567, 88.125, 12.5}); // above the plate
        counters::RunPollingTick(ctx, w, &d);          // warm-up
        g_allocations = 0;
        g_counting = true;
        for (int i = 0; i < 10; ++i)
            counters::RunPollingTick(ctx, w, &d);
        // Cleared before the check, whose failure message may itself allocate.
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0) << "coordinate form " << form;
    }
    // Form '3' runs last, so its text remains; it also shows that the ticks reached the display.
    EXPECT_EQ(d.x, "152.1969"); // spherical radius of the machine position
}
