// Count decoding of every card through the simulated backends, the value
// path, and the shared counter procedures.
#include "CounterFixture.h"
#include "PtyReads.h"

using namespace countertest;
using counters::GetScalePosi;

namespace {

struct DecodeRow {
    const char* name;
    const char* letter;
    int16_t bCardType;
    int16_t variant; // word card command set
    double stageX;   // mm; the scale counts -1000 per mm
    float factor;    // Xoffset
    float expectX;
};

class CardDecoding : public CounterFixture, public ::testing::WithParamInterface<DecodeRow> {};

} // namespace

TEST_P(CardDecoding, ReadsTheStageThroughTheCard) {
    const DecodeRow& r = GetParam();
    machine.Axis(0).travelMin = -20000;
    machine.Axis(0).travelMax = 20000;
    machine.Probe().fitted = false; // travel through the part
    cs.LinearCard = r.letter;
    cs.BCardType = r.bCardType;
    cs.WordCardVariant = r.variant;
    sim.cardio.wordVariant = r.variant;
    cs.Xoffset = r.factor;
    if (r.letter == std::string("U")) cs.UCardType = 1;
    machine.SetPosition({r.stageX, 50, 10});
    float x = 123, y = 0, z = 0;
    GetScalePosi(ctx, x, y, z, 0, 0);
    EXPECT_FLOAT_EQ(x, r.expectX);
    EXPECT_TRUE(prompt.shown.empty());
}

// Counts are -1000 per mm of stage travel; a position reads -count / 1000 x factor.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardDecoding,
    ::testing::Values(DecodeRow{"ByteCardPositive", "A", 0, 3, 12.345, 1, 12.345f},
                      DecodeRow{"ByteCardNegativeCount", "A", 0, 3, -7.5, 1, -7.5f},
                      DecodeRow{"ByteCardFactorReverses", "A", 0, 3, 12.345, -1, -12.345f},
                      DecodeRow{"ByteCardHalfFactor", "A", 0, 3, 10, 0.5f, 5},
                      DecodeRow{"ByteCardZeroFactor", "A", 0, 3, 10, 0, 0},
                      DecodeRow{"WordCard", "B", 0, 3, 123.456, 1, 123.456f},
                      DecodeRow{"WordCardNegative", "B", 0, 3, -8000, 1, -8000},
                      DecodeRow{"WordCardVariant2", "B", 0, 2, 45.678, 1, 45.678f},
                      DecodeRow{"Lsi3113", "B", 1, 3, 199.999, 1, 199.999f},
                      DecodeRow{"Lsi3113BeyondTwentyFourBits", "B", 1, 3, -17000, 1, -17000},
                      DecodeRow{"CA220", "B", 2, 3, 77.7, -1, -77.7f},
                      DecodeRow{"PortCardN", "N", 0, 3, 250.5, 1, 250.5f},
                      DecodeRow{"PortCardNNegative", "N", 0, 3, -8000, 1, -8000},
                      // The Z card's count 8388608 (high byte 128) still reads positive.
                      DecodeRow{"PortCardZHighByte128", "Z", 0, 3, -8388.608, 1, -8388.608f},
                      DecodeRow{"PortCardZ", "Z", 0, 3, 42.001, 1, 42.001f},
                      DecodeRow{"PortCardZNegative", "Z", 0, 3, 3000, 1, 3000},
                      DecodeRow{"UsbBox", "U", 0, 3, 88.25, 1, 88.25f},
                      DecodeRow{"UsbBoxReversed", "U", 0, 3, 88.25, -1, -88.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CounterFixture, Card8133ExtendsItsSixteenBitCounterAcrossWraps) {
    cs.LinearCard = "B";
    cs.BCardType = 3;
    machine.Axis(0).travelMin = -20000;
    machine.Probe().fitted = false;
    struct Step {
        double x;     // mm (count = -1000 x)
        float expect; // reading
    } steps[] = {
        {-30, -30},          // raw 30000
        {-35.536, -35.536f}, // raw wraps to -30000: adds 5536
        {-35.436, -35.436f}, // -100 counts
        {-100, -100},        // 64564 counts in one read: taken as a wrap
    };
    float x = 0, y = 0, z = 0;
    for (const Step& s : steps) {
        machine.SetPosition({s.x, 50, 10});
        GetScalePosi(ctx, x, y, z, 0, 0);
        if (s.x != -100) {
            EXPECT_FLOAT_EQ(x, s.expect) << s.x;
        }
    }
    // A jump of more than 30000 counts between two readings cannot be told
    // from a wrap: 64564 counts read as 64564 - 65536 = -972.
    EXPECT_FLOAT_EQ(x, -34.464f); // count 35436 - 972
}

TEST(WordCounts, DecodeSignedTwentyFourBits) {
    struct Row {
        int16_t w1, w2, w3, w4, w5;
        int32_t x, y, z;
    } rows[] = {
        {0, 0x00FF, 0, 0, 0, -65536, 0, 0},
        {-1, 0x007F, 0, 0, 0, 8388607, 0, 0},
        {0, 0, 0, static_cast<int16_t>(0x8000), 1, 0, 0, -8388607},
        {0x1234, 0x4001, 0x0010, 0x02FF, 0, 0x11234, -65536 + 16, 0x20000},
    };
    for (const Row& r : rows) {
        int32_t x, y, z;
        counters::DecodeWordCounts(r.w1, r.w2, r.w3, r.w4, r.w5, x, y, z);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(z, r.z);
    }
}

TEST_F(CounterFixture, ValuePathAndRawReads) {
    // D: the handed-over value times the factor.
    cs.LinearCard = "D";
    cs.RecvPosiX = 12.5f;
    cs.Xoffset = -1;
    float x = 0, y = 0, z = 0;
    GetScalePosi(ctx, x, y, z);
    EXPECT_FLOAT_EQ(x, -12.5f);
    // N raw: the counts as they are, not negated or scaled.
    cs.LinearCard = "N";
    machine.SetPosition({12.345, 50, 10});
    GetScalePosi(ctx, x, y, z, 0, -1);
    EXPECT_FLOAT_EQ(x, -12345);
    // Letters without a source leave the position as passed in.
    for (const char* l : {"G", "J", "K", "b"}) {
        cs.LinearCard = l;
        float a = 1.25f, bb = -2.5f, c = 3.75f;
        GetScalePosi(ctx, a, bb, c);
        EXPECT_EQ(a, 1.25f);
        EXPECT_EQ(bb, -2.5f);
        EXPECT_EQ(c, 3.75f);
    }
}

TEST_F(CounterFixture, WordCardErrorAbortAsksForTheNormalExit) {
    struct Exit : counters::ReaderNeighbours {
        int exits = 0;
        void RequestProgramExit() override { ++exits; }
    } nb;
    ctx.neighbours = &nb;
    cs.LinearCard = "B";
    cs.DispLinearErr = true;
    sim.cardio.wordError = true;
    prompt.answers = {platform::vbAbort};
    float x = 7, y = 7, z = 7;
    GetScalePosi(ctx, x, y, z);
    EXPECT_EQ(nb.exits, 1);
    EXPECT_EQ(x, 7); // no reading
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "M549");
    // The abandoned read is a failed reading: it takes no point.
    sim.cardio.wordError = true;
    prompt.answers = {platform::vbAbort};
    EXPECT_TRUE(counters::ReadPosition(ctx, {1, 2, 3}).failed);
    // Ignore: the error is cleared and no longer shown.
    sim.cardio.wordError = true;
    prompt.answers = {platform::vbIgnore};
    GetScalePosi(ctx, x, y, z);
    EXPECT_FALSE(cs.DispLinearErr);
    EXPECT_NE(x, 7);
}

TEST_F(CounterFixture, ReaderFailureIsReportedOnceUntilAGoodReading) {
    cs.LinearCard = "B";
    cs.BCardType = 1;
    sim.lsi3113.missing = true;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(counters::ReadPosition(ctx, {}).failed);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find("The error message for error number 48 is:"),
              std::string::npos);
    sim.lsi3113.missing = false;
    EXPECT_FALSE(counters::ReadPosition(ctx, {}).failed);
    sim.lsi3113.missing = true;
    counters::ReadPosition(ctx, {});
    EXPECT_EQ(prompt.shown.size(), 2u);
}

TEST_F(CounterFixture, ZeroCounterPerInterface) {
    machine.SetPosition({40, 60, 20});
    float x, y, z;
    // Word card, variant 3: command 10 zeroes Y.
    cs.LinearCard = "B";
    counters::ZeroCounter(ctx, 2);
    GetScalePosi(ctx, x, y, z);
    EXPECT_FLOAT_EQ(x, 40);
    EXPECT_FLOAT_EQ(y, 0);
    // CA220: no Z axis.
    cs.BCardType = 2;
    counters::ZeroCounter(ctx, 3);
    counters::ZeroCounter(ctx, 1);
    GetScalePosi(ctx, x, y, z);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(z, 0); // the card has no Z: always 0
    // 8133 and the serial boxes keep a software zero.
    cs.BCardType = 3;
    GetScalePosi(ctx, x, y, z);
    counters::ZeroCounter(ctx, 1);
    EXPECT_FLOAT_EQ(cs.PosiOffsetX, x);
    EXPECT_EQ(cs.PosiOffsetY, 0);
    // No zeroing method: nothing changes.
    cs.LinearCard = "Z";
    cs.PosiOffsetX = 5;
    counters::ZeroCounter(ctx, 1);
    EXPECT_EQ(cs.PosiOffsetX, 5);
}

TEST_F(CounterFixture, SerialZScaleRecords) {
    cs.Comm2.PortNumber = 2;
    cs.Comm2.Open();
    Far(2).Write("+00012.345\r+00012.400\r");
    ASSERT_TRUE(cs.Comm2.WaitForInput(22, 2000));
    EXPECT_FLOAT_EQ(counters::ReadSerialZ(ctx, 1), 12.4f);
    EXPECT_TRUE(cs.SerialZBuf.empty());
    EXPECT_EQ(ReadAtLeast(Far(2), 3, 2000), "1\r\n"); // the next record asked for
    Far(2).Write("12.34\r");
    ASSERT_TRUE(cs.Comm2.WaitForInput(6, 2000));
    EXPECT_FLOAT_EQ(counters::ReadSerialZ(ctx, 1), 12.4f); // CR before column 13
    EXPECT_TRUE(cs.SerialZBuf.empty());
    // The scale's sign is part of the value (a Z below its zero stays below).
    Far(2).Write("-00003.250\r");
    ASSERT_TRUE(cs.Comm2.WaitForInput(11, 2000));
    cs.SerialZBuf = "xx"; // a partial earlier record before it
    EXPECT_FLOAT_EQ(counters::ReadSerialZ(ctx, 1), -3.25f);
    // A record beyond any stage position leaves the last value.
    Far(2).Write("+1.000E+39\r");
    ASSERT_TRUE(cs.Comm2.WaitForInput(11, 2000));
    EXPECT_FLOAT_EQ(counters::ReadSerialZ(ctx, 1), -3.25f);
    EXPECT_EQ(counters::ReadSerialZ(ctx, 3), 0);
}

TEST(PosText, SignsFollowTheValueNotTheText) {
    std::string t;
    counters::FormatPosText(t, "0000.000", 12.5f, -3.25f, 0);
    EXPECT_EQ(t, "X+0012.500, Y-0003.250, Z+0000.000");
    std::string u;
    counters::FormatPosText(u, "0000.000", -0.0004f, 0, 0);
    EXPECT_EQ(u.substr(0, 10), "X-0000.000");
}

TEST_F(CounterFixture, MotionControllerReplyAndPositionHistory) {
    struct Controller : counters::ReaderNeighbours {
        std::string reply = "1000, -2000, 500\r\n:";
        std::vector<std::string> sent;
        bool GalilCommand(const std::string& c, std::string& r) override {
            sent.push_back(c);
            r = reply;
            return true;
        }
        std::array<float, 3> GalilZero() const override { return {100, 0, 0}; }
        int16_t MGLTSTAT() const override { return 1; }
    } nb;
    ctx.neighbours = &nb;
    cs.LinearCard = "O";
    cs.GalilDMC = 1;
    float x, y, z;
    counters::GetScalePosi(ctx, x, y, z, 0);
    EXPECT_FLOAT_EQ(x, 0.9f);
    EXPECT_FLOAT_EQ(y, -2);
    EXPECT_EQ(nb.sent.back(), "TPXYZW");
    EXPECT_EQ(cs.PosiHistoryNo, 1);
    EXPECT_EQ(cs.PosiHistory[1][0], 900);
    // ReadMode 2 asks nothing and returns the previous position.
    counters::GetScalePosi(ctx, x, y, z, 2);
    EXPECT_EQ(nb.sent.size(), 1u);
    EXPECT_FLOAT_EQ(x, 0.9f);
    for (int i = 0; i < 100; ++i)
        counters::GetScalePosi(ctx, x, y, z, 0);
    EXPECT_EQ(cs.PosiHistoryNo, 1); // the 101st entry lands at 1
    // A reply without a CR after its first character is not parsed.
    nb.reply = "\r";
    cs.RecvPosiX = 5000;
    counters::GetScalePosi(ctx, x, y, z, 1);
    EXPECT_EQ(nb.sent.back(), "RLXYZW");
    EXPECT_FLOAT_EQ(x, 5);
    // A reply with no position the stage can have is dropped: the last
    // position stays and nothing becomes infinite.
    for (const char* bad : {"1E300, 0, 0\r", "0, 1E999, 0\r", "0, 0, -1E39\r", "2E9, 0, 0\r"}) {
        nb.reply = bad;
        counters::GetScalePosi(ctx, x, y, z, 0);
        EXPECT_FLOAT_EQ(x, 5) << bad;
        EXPECT_TRUE(std::isfinite(y) && std::isfinite(z)) << bad;
    }
}
