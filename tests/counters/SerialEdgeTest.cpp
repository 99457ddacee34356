// Edge cases of the serial readers and their tick branches, fed straight
// into the ports' receive buffers.
#include "CounterFixture.h"
#include "PtyReads.h"

using namespace countertest;
using B = std::string;

namespace {

struct Edge : CounterFixture {
    float x = 7, y = 8, z = 9;
    void Box(const char* letter) {
        cs.LinearCard = letter;
        cs.Comm1.PortOpen = true;
        cs.Comm2.PortOpen = true;
        cs.CounterRequestTime = static_cast<float>(ctx.Clock()); // just asked
    }
    void Read(int16_t mode = 0) { counters::GetScalePosi(ctx, x, y, z, mode, 0); }
    void Feed(const B& bytes) { cs.Comm1.Received += bytes; }
};

} // namespace

TEST_F(Edge, BoxCOneAxisPerReply) {
    Box("C");
    cs.CBoxAxis = 1;
    cs.LastScaleX = 500, cs.LastScaleY = -250;
    Feed("9ERR");
    Read();
    EXPECT_EQ(cs.Comm1.Sent.back(), "1\r\n"); // the same axis asked again
    EXPECT_EQ(cs.ScaleCountX, 500);
    EXPECT_TRUE(cs.SerialInBuf.empty());
    Feed("X: +000012.34"); // no line end yet: not yet
    Read();
    EXPECT_EQ(cs.SerialInBuf, "X: +000012.34");
    EXPECT_EQ(cs.ScaleCountX, 500);
    Feed("56\r\n");
    Read();
    EXPECT_EQ(cs.ScaleCountX, 12346);
    EXPECT_EQ(cs.CBoxAxis, 2);
    EXPECT_EQ(cs.Comm1.Sent.back(), "2\r\n");
    EXPECT_FLOAT_EQ(x, -12.346f); // counts: the value negated by the factor rule
}

TEST_F(Edge, FixedColumnBoxes) {
    // L: counts from columns 10 and 25.
    Box("L");
    cs.ComInStriLeng = 39;
    Feed(B("L:       ") + "+00012.3457" + "    " + "-00001.0000" + "  \r\n");
    Read();
    EXPECT_EQ(cs.ScaleCountX, 12346);
    EXPECT_EQ(cs.ScaleCountY, -1000);
    EXPECT_EQ(cs.Comm1.Sent.back(), "P\r\n");
    // H with a record of 25: no Z; two records at once: the second waits.
    Box("H");
    cs.ComInStriLeng = 25;
    cs.SerialInBuf.clear();
    const B rec = "X+00001.000 Y+00002.000 \r";
    Feed(rec + rec.substr(0, 18) + "5" + rec.substr(19)); // the second with Y 5
    Read();
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(cs.SerialInBuf.size(), 25u);
    Read();
    EXPECT_FLOAT_EQ(y, 5);
    // V: a record longer than ComInStriLeng leaves its tail.
    Box("V");
    cs.ComInStriLeng = 12, cs.XStPosi = 1, cs.XLeng = 4, cs.YStPosi = 5, cs.YLeng = 4;
    cs.ZStPosi = 9, cs.ZLeng = 2;
    cs.SerialInBuf.clear();
    Feed("1.5 2.5 3 \r\ntail");
    Read();
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(z, 3);
    EXPECT_EQ(cs.SerialInBuf, "tail");
}

TEST_F(Edge, SignColumnsTagsAndLineEnds) {
    Box("Q"); // "-" in column 3 negates X only; columns 9..11 are thousandths
    Feed("X:-0012.500  Y:+0003.250\r\n");
    Read();
    EXPECT_FLOAT_EQ(x, -12.5f);
    EXPECT_FLOAT_EQ(y, 3.25f);
    Box("T");
    cs.TCard = 1;
    Feed("no tag here  Y =  +0004.000\r\n"); // no "X": X read from column 4
    Read();
    EXPECT_FLOAT_EQ(x, -12.5f); // dropped (a line without both tags): the last values
    Feed("X = +0001.500, Y = -0002.000\r\n");
    Read();
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(y, -2);
    Box("M");
    cs.NumAxis = 2;
    Feed("X+00001.000 Y+00002.000 T\n\r");
    Read();
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(cs.BoxTouchFlag, 1);
    EXPECT_EQ(cs.Comm1.Sent.back(), "O");
    Box("U");
    cs.NumAxis = 3;
    cs.SerialInBuf.clear();
    Feed("X:+00010.0000\r\n"); // CR LF: not a record end
    Read();
    EXPECT_FLOAT_EQ(x, 1); // the last values
    Feed("\n\n");          // too short: dropped, asked again
    Read();
    EXPECT_TRUE(cs.SerialInBuf.empty());
}

TEST_F(Edge, ClosedPortsAndModes) {
    Box("I");
    cs.Comm1.PortOpen = false;
    Read();
    EXPECT_EQ(x, 7); // untouched, nothing sent
    EXPECT_TRUE(cs.Comm1.Sent.empty());
    Box("F");
    cs.FBoxMode = 1;
    Read();
    EXPECT_EQ(x, 7);
    // I with two axes: the Z place is the second axis.
    Box("I");
    cs.NumAxis = 2;
    B p(17, '\0');
    p[0] = static_cast<char>(254);
    p[11] = 0x00, p[12] = 0x20; // Z 2.000
    Feed(p);
    Read();
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(cs.Comm1.Sent.back(), "R");
}

TEST_F(Edge, SilentBoxIsReopenedAndAskedAgainOncePerLimit) {
    Box("T");
    cs.Comm1.PortOpen = false;
    cs.Comm1.PortNumber = 1;
    cs.Comm1.Open();
    cs.CounterRequest = {'R', '\r', '\n'};
    cs.TIMER_LIMIT = 5;
    cs.CounterRequestTime = static_cast<float>(ctx.Clock());
    clock.Advance(4.9);
    Read();
    EXPECT_TRUE(ReadAtLeast(Far(1), 1, 50).empty());
    clock.Advance(0.2);
    Read();
    EXPECT_EQ(ReadAtLeast(Far(1), 3, 2000), "R\r\n");
    EXPECT_TRUE(cs.Comm1.PortOpen);
    clock.Advance(4.9);
    Read();
    EXPECT_TRUE(ReadAtLeast(Far(1), 1, 50).empty());
}

TEST_F(Edge, RecordBranchesOfTheTick) {
    // C sub-type 2, nothing waiting: the tick ends without a display.
    Box("C");
    cs.CardCtype = "2";
    Tick();
    EXPECT_EQ(display.shows, 0);
    // A record while no points remain is discarded, and the tick ends.
    Feed("X: +0001.000    +0002.000\r\n");
    Tick();
    EXPECT_EQ(display.shows, 0);
    EXPECT_TRUE(cs.Comm1.Received.empty());
    // With a point wanted: taken, shown without the offsets subtracted.
    cs.PosiOffsetX = 0.5f;
    window.Arm(ks, 1);
    Feed("X: +0001.000    +0002.000\r\n");
    Tick();
    EXPECT_EQ(window.remaining, 0);
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V1, -1.5f);
    EXPECT_EQ(display.x, "-1.0000");
    // K: 21 characters or fewer are discarded even when they reach the length.
    Box("K");
    cs.ComInStriLeng = 21; // the record cut after Y's sign and four digits
    window.Arm(ks, 1);
    Feed("X+00001.0000 Y+0000\r\n");
    Tick();
    EXPECT_EQ(window.remaining, 1);
    cs.ComInStriLeng = 22;
    Feed("X+00001.0000 Y+00002\r\n");
    Tick();
    EXPECT_EQ(window.remaining, 0);
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V1, 1 - cs.PosiOffsetX);
    EXPECT_EQ(ks.PointBuf[1].V2, 0); // a field the record is too short for reads 0
    window.Arm(ks, 1);
    // CardCtype other than 1 or 2: no point.
    Box("L");
    cs.CardCtype = "3";
    cs.BoxTouchFlag = 1;
    Tick();
    EXPECT_EQ(window.remaining, 1);
}

TEST_F(Edge, SwitchLineBranches) {
    Box("F");
    cs.FBoxMode = 0; // the reader returns at once
    window.Arm(ks, 2);
    cs.UseZMuxIn = 1;
    cs.Comm2.Received = "S";
    Tick();
    EXPECT_EQ(cs.Comm2.Received, "S"); // left alone
    cs.UseZMuxIn = 0;
    window.waiting = false; // another state: the character stays waiting
    Tick();
    EXPECT_EQ(cs.Comm2.Received, "S");
    EXPECT_EQ(window.remaining, 2);
    window.waiting = true;
    Tick();
    EXPECT_EQ(window.remaining, 1);
    // M: a touch while no points remain is consumed without a point.
    Box("M");
    window.remaining = 0;
    cs.BoxTouchFlag = 1;
    Tick();
    EXPECT_EQ(cs.BoxTouchFlag, 0);
}

TEST_F(Edge, SwitchLineIsOpenAgainAfterAFailingPoint) {
    Box("H");
    cs.ComInStriLeng = 37;
    cs.Comm2.PortNumber = 2;
    cs.Comm2.Received = "S";
    window.Arm(ks, 1);
    ks.MeasuPtCount = 1500; // no such slot: the point fails and ends the tick
    Tick();
    EXPECT_EQ(window.remaining, 1);
    EXPECT_TRUE(cs.Comm2.PortOpen);
    Far(2).Write("S");
    ASSERT_TRUE(cs.Comm2.WaitForInput(1, 2000)); // the line still hears the switch
}

TEST_F(Edge, WaitsEndAtTheirBoundAndKeepTheLastGoodValues) {
    // Every look at the clock moves it on 0.1 s: a box that never completes
    // its record cannot hold the reading.
    double t = 0;
    ctx.monotonic = [&t] { return t += 0.1; };
    cs.RecordWaitMs = 500;
    // F: a record that stops half way gives the last values.
    Box("F");
    cs.FBoxMode = 2, cs.CounterType = 3;
    cs.LastScaleX = 4, cs.LastScaleY = 5, cs.LastScaleZ = 6;
    Feed("+0001.0000,+00");
    Read();
    EXPECT_FLOAT_EQ(x, 4);
    EXPECT_FLOAT_EQ(z, 6);
    EXPECT_TRUE(cs.SerialInBuf.empty());
    // M, verified reading: no record in time keeps the last good values,
    // not the zeros the caller passed.
    Box("M");
    cs.TestReadTimes = 3;
    cs.LastScaleX = 11, cs.LastScaleY = 12, cs.LastScaleZ = 13;
    x = y = z = 0;
    Read(1);
    EXPECT_FLOAT_EQ(x, 11);
    EXPECT_FLOAT_EQ(z, 13);
    EXPECT_TRUE(prompt.shown.empty());
    // However many readings are asked for, a silent box holds the window at
    // most 2 s (each look at the clock above moves it on, a pass looks a few
    // times; without the bound it held it 499.5 s).
    cs.TestReadTimes = 999;
    const double before = t;
    Read(1);
    EXPECT_LE(t - before, 2.5);
    EXPECT_FLOAT_EQ(x, 11);
    // A record in time is used.
    Feed("X+00001.000 Y+00002.000 Z+00003.000\r\n");
    cs.TestReadTimes = 1;
    Read(1);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(z, 3);
}
