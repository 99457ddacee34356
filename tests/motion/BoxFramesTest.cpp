// The serial motion box: frame bytes and checksums, the senders, and the
// waits of its moves (acknowledgement, arrival reply or position, stops).
#include "motion/serialbox/BoxFrames.h"
#include "MotionFixture.h"
#include "motion/controller/Coordinates.h"

#include <array>
#include <string>
#include <vector>

namespace {

using motion::BoxPositionField;
using motion::FrameXorChecksum;
using motion::SerialMotionBoxFrame;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

struct BoxFrames : motiontest::MotionFixture {
    BoxFrames() {
        cs.GalilDMC = 0; // the box, not the controller
        cs.AddCheckSum = 0;
    }
};

} // namespace

TEST(BoxFrameBytes, ChecksumsAndPositionFields) {
    // The checksum covers every byte before its own place.
    EXPECT_EQ(FrameXorChecksum(Bytes({17, 203, 19, 0})), 201);
    EXPECT_EQ(FrameXorChecksum(Bytes({17, 202, 4, 19, 0})), 204);
    EXPECT_EQ(SerialMotionBoxFrame(203, {}, true), Bytes({17, 203, 19, 201}));
    EXPECT_EQ(SerialMotionBoxFrame(203, {}, false), Bytes({17, 203, 19}));
    struct {
        float v;
        const char* field;
    } fields[] = {{12.345f, "+012345"},  {-1.5f, "-001500"},      {0, "+000000"},
                  {999.999f, "+999999"}, {1000, "1000000"},       {-999.999f, "-999999"},
                  {-1000, "-100000"},    {12345.678f, "1234567"}, {-0.0004f, "+000000"}};
    for (const auto& f : fields)
        EXPECT_EQ(BoxPositionField(f.v), f.field) << f.v;
}

TEST_F(BoxFrames, SendersBuildTheirFramesAndEchoThemWhileTheTestWindowIsOpen) {
    motion::SendBoxSpeed(mc, 0);
    motion::SendBoxSpeed(mc, 15);
    motion::SendBoxJog(mc, 2, -1);
    motion::SendBoxJog(mc, 2, 0);
    motion::SendBoxJog(mc, 5, -1); // no such button
    EXPECT_EQ(host.boxFrames,
              (std::vector<std::string>{Bytes({17, 202, 1, 19}), Bytes({17, 202, 10, 19}),
                                        Bytes({17, 195, 64, 19}), Bytes({17, 195, 132, 19})}));
    EXPECT_TRUE(host.echoed.empty());
    host.boxFrames.clear();
    host.boxTimes.clear();
    ms.Rs232TestOpen = -1;
    cs.AddCheckSum = 1;
    const double t0 = clock.Now();
    motion::BoxZOriginSet(mc, 2);
    ASSERT_EQ(host.boxFrames.size(), 2u);
    EXPECT_EQ(host.boxFrames[0], Bytes({17, 193, 19, 193 ^ 17 ^ 19}));
    EXPECT_EQ(host.boxFrames[1], Bytes({17, 177, 19, 177 ^ 17 ^ 19}));
    EXPECT_GE(host.boxTimes[1] - t0, 0.2);
    EXPECT_EQ(host.echoed, host.boxFrames);
    // Another interface sends nothing, and a stop still aborts.
    host.boxFrames.clear();
    cs.LinearCard = "B";
    motion::SendBoxSpeed(mc, 4);
    motion::StopMotion(mc);
    EXPECT_TRUE(host.boxFrames.empty());
    EXPECT_EQ(ms.MotionAbort, -1);
}

TEST_F(BoxFrames, MoveXYSendsItsFrameAndEndsOnTheArrivalReply) {
    cs.AddCheckSum = 1;
    // Each tick reads one position frame, asked for on the tick before: the
    // arrival reply of tick 5 comes with a frame from the way there (X 12),
    // and the move ends only once a frame asked for after it (X 12.345) is
    // in, so the caller goes on from where the stage stopped.
    int ticks = 0;
    host.tick = [&] {
        ++ticks;
        cs.MotionBoxPosX = -(ticks <= 5 ? 12000 : 12345); // the reader turns the sign
        ++cs.MotionBoxPosFrames;
        if (ticks == 5) cs.MotionBoxGoToOK = -1; // the box's 201
    };
    int16_t waitAfter = 0;
    motion::MoveXY(mc, 12.345f, -1.5f, waitAfter);
    ASSERT_EQ(host.boxFrames.size(), 1u);
    EXPECT_EQ(host.boxFrames[0],
              Bytes({17, 200, 43, 48, 49, 50, 51, 52, 53, 45, 48, 48, 49, 53, 48, 48, 19, 201}));
    EXPECT_EQ(ticks, 7);
    float x = 0, y = 0, z = 0;
    counters::GetScalePosi(ctx, x, y, z, 0, 0);
    EXPECT_NEAR(x, 12.345, 1e-4);
    EXPECT_NE(ms.MotionAbort, -1);
    // The common closing ran: timers on, the replay may go on.
    EXPECT_TRUE(host.timersOn);
    EXPECT_EQ(ms.RepeatAutoStep, -1);
}

TEST_F(BoxFrames, MoveZFrameAndItsChecksum) {
    cs.AddCheckSum = 1;
    float settle = -1; // the focus sweep's: no arrival wait
    motion::MoveZ(mc, 2.5f, settle);
    ASSERT_EQ(host.boxFrames.size(), 1u);
    EXPECT_EQ(host.boxFrames[0], Bytes({17, 184, 43, 48, 48, 50, 53, 48, 48, 19, 150}));
}

TEST_F(BoxFrames, UnacknowledgedFrameIsSentAgainUntilAStop) {
    ms.ReceiveOK = 1;
    ms.ReceiveTime = 0.1f;
    int ticks = 0;
    host.tick = [&] {
        if (++ticks == 4) ms.MotionAbort = -1; // the operator's stop
    };
    int16_t waitAfter = 0;
    motion::MoveXY(mc, 1, 2, waitAfter);
    // The move frame, three resends (the fourth tick stopped it), the stop frame once.
    ASSERT_EQ(host.boxFrames.size(), 5u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(host.boxFrames[i], host.boxFrames[0]);
        EXPECT_GT(host.boxTimes[i] - host.boxTimes[i - 1], 0.1);
    }
    EXPECT_EQ(host.boxFrames[4], Bytes({17, 203, 19}));
    EXPECT_TRUE(host.timersOn);
    EXPECT_EQ(ms.RepeatAutoStep, -1);
}

TEST_F(BoxFrames, WithoutArrivalRepliesTheMoveEndsWithinDevDist) {
    ms.WaitGoToOK = 0;
    ms.Dev_dist = 0.03f;
    // The box reports its scale counts (the reader turns their sign); each
    // tick it stands 0.01 closer to X 1.
    cs.MotionBoxPosY = -2000;
    int ticks = 0;
    host.tick = [&] {
        ++ticks;
        cs.MotionBoxPosX = -(900 + 10 * ticks);
    };
    int16_t waitAfter = 0;
    motion::MoveXY(mc, 1, 2, waitAfter);
    EXPECT_EQ(ticks, 7); // 0.1 - 7 x 0.01 = 0.03 left: within Dev_dist
    EXPECT_NE(ms.MotionAbort, -1);
    EXPECT_EQ(host.boxFrames.size(), 1u); // no stop frame
}
