/*
 * Checks the simulated counter cards gathered in SimCounterLibs, together with the functions that
 * encode counts for the N and Z cards. The machine is moved or made to touch the wall of a bore,
 * and the result is then read through each card's own calls. The cards share one SimMachine, so a
 * touch must come before the reads that expect it.
 */
#include "platform/devices/SimCounterLibs.h"
#include "ManualClock.h"
#include "PartTruth.h"
#include "platform/devices/DeviceError.h"

#include <gtest/gtest.h>

using namespace platform::devices;
using namespace platform::sim;

namespace {

struct LibsFixture : ::testing::Test {
    ManualClock clock;
    SimMachine m{clock};
    SimCounterLibs libs{m};
    // Into bore1 at Z -5, then out to its wall in +X.
    void TouchBore() {
        // The bore is dereferenced without a null test, so the workpiece must contain bore1. Both
        // positions use its centre, so the second goes straight down the axis. A failed
        // ASSERT_TRUE leaves this helper but not the test that called it.
        const VCylinder& b = *truth::Bore(m.Workpiece(), "bore1");
        m.SetPosition({b.cx, b.cy, 20});
        m.SetPosition({b.cx, b.cy, -5});
        ASSERT_TRUE(m.Touch({1, 0, 0}));
    }
};

} // namespace

TEST(PortCardEncoding, NegativeCountsSitBelowTheCardsOwnModulus) {
    struct Row {
        int64_t count;
        uint32_t n, z;
    } rows[] = {
        {0, 0, 0},
        {1, 1, 1},
        {8388607, 0x7FFFFF, 0x7FFFFF},
        {-1, 16777214, 16777213},
        {-8323070, 8454145, 8454144}, // Z card: high byte 129, the first negative one
    };
    // A negative count has the modulus added: 2^24 - 1 for the N card, 2^24 - 2 for the Z card. So
    // -1 gives 16777214 and 16777213, and -8323070 gives 8454144 = 129 * 65536 on the Z card.
    for (const Row& r : rows) {
        EXPECT_EQ(EncodeNCardCount(r.count), r.n) << r.count;
        EXPECT_EQ(EncodeZCardCount(r.count), r.z) << r.count;
    }
}

TEST_F(LibsFixture, LsiLatchIsAcknowledgedByReadingAndStaysOffUntilArmed) {
    auto& lsi = libs.lsi3113;
    lsi.lsi3113_enable_latch_in(0, 0, 1);
    TouchBore();
    int16_t f1 = 0, f2 = 0;
    lsi.lsi3113_read_latch_flag(0, 1, f1);
    lsi.lsi3113_read_latch_flag(0, 2, f2);
    EXPECT_EQ(f1, 1);
    EXPECT_EQ(f2, 0);
    int32_t c = 0;
    lsi.lsi3113_read_latched_value(0, 0, c);
    EXPECT_EQ(c, m.LatchedCounts()[0]);
    lsi.lsi3113_read_latch_flag(0, 1, f1);
    EXPECT_EQ(f1, 0); // read once
    // A second touch without re-arming latches nothing.
    m.MoveTo({m.Position().x - 3, m.Position().y, m.Position().z});
    TouchBore();
    lsi.lsi3113_read_latch_flag(0, 1, f1);
    EXPECT_EQ(f1, 0);
    int16_t l1 = 0, l2 = 0;
    lsi.lsi3113_read_input_status(0, l1, l2);
    EXPECT_EQ(l1, 1); // still deflected
}

TEST_F(LibsFixture, WordCardStatusCarriesTouchAndProbeLevel) {
    auto& io = libs.cardio; // variant 3: status is command 1, clear command 8
    int16_t s = io.CPU_WordIO(1, io.wordBase);
    EXPECT_EQ(io.ProbeTouch(s), 0);
    TouchBore();
    s = io.CPU_WordIO(1, io.wordBase);
    EXPECT_EQ(io.ProbeTouch(s), 1);
    EXPECT_EQ(io.ProbeLeave(s), 0);
    // The probe is not moved away before the clear, so the 0 read afterwards shows that the touch
    // bit is a latch and not the present contact.
    io.CPU_WordIO(8, io.wordBase);
    s = io.CPU_WordIO(1, io.wordBase);
    EXPECT_EQ(io.ProbeTouch(s), 0);
    io.wordError = true;
    s = io.CPU_WordIO(1, io.wordBase);
    EXPECT_TRUE(static_cast<uint16_t>(s) & 0x4000);
}

TEST_F(LibsFixture, MissingLibraryThrowsError48) {
    libs.esusb.missing = true;
    try {
        libs.esusb.ES_USB_Init();
        // FAIL returns from the test and throws nothing, so the handler below does not swallow it.
        FAIL();
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.Number(), 48);
    }
    libs.win95io.missing = true;
    EXPECT_THROW(libs.win95io.vbInp(0x200), DeviceError);
}

TEST_F(LibsFixture, Ca220ZeroPassClearsAtIndexMark) {
    auto& ca = libs.capciisa;
    int32_t c[2];
    m.SetPosition({100, 50, 30});
    ca.CASetXPassedZeroClear(0, 1);
    ca.CAGetTwoCoord(0, c);
    m.SetPosition({160, 50, 30}); // passes the X index mark at 150
    ca.CAGetTwoCoord(0, c);
    // The count restarts at the mark, so 160 lies 10 past it. The result of -10000 means 1000
    // counts per unit, running against the machine's X.
    EXPECT_EQ(c[0], -10000);
}
