// The serial boxes' records as byte arrays: the field rule, cutting fixed
// records with resynchronisation, line records, box I's packet, box S's
// frame and the motion box's frames through the tick.
#include "counters/BoxRecords.h"
#include "CounterFixture.h"
#include "PtyReads.h"
#include "counters/RecordLayout.h"
#include "counters/internal/SerialReaders.h"
#include "platform/basic/Basic.h"
#include "platform/simdevices/BoxEncoders.h"

using namespace countertest;
namespace box = counters::box;
using B = std::string;

TEST(BoxRecords, FieldRule) {
    EXPECT_EQ(box::FieldNum("X: +0012.3456\r\n", 4, 12), 12.3456);
    EXPECT_EQ(box::FieldNum("ab", 5, 3), 0);        // beyond the end: empty, 0
    EXPECT_EQ(box::FieldNum("X1 2.5", 2, 5), 12.5); // blanks skipped inside
    EXPECT_EQ(box::FieldNum("-1.5E2xyz", 1, 9), -150);
    EXPECT_EQ(box::FieldNum("&H1F", 1, 4), 31);
    // A field whose number overflows or lies beyond the range asked is
    // nothing, never an error that escapes the reader nor a made-up value.
    EXPECT_EQ(box::FieldNum("X1E999", 2, 5), std::nullopt);
    EXPECT_EQ(box::FieldNum("-1D400", 1, 6), std::nullopt);
    EXPECT_EQ(box::FieldNum("+1000000", 1, 8, {-999999, 999999}), std::nullopt);
    EXPECT_EQ(box::FieldNum("-999999", 1, 7, {-999999, 999999}), -999999);
    EXPECT_EQ(box::ToCount(12.3456), 12346);
    EXPECT_EQ(box::ToCount(0.0005), 0); // half to even
    EXPECT_THROW(box::Field("abc", 0, 2), platform::basic::RuntimeError);
    EXPECT_THROW(box::Field("abc", 1, -1), platform::basic::RuntimeError);
}

TEST(BoxRecords, CutRecordResynchronisesAtTheNextGoodRecord) {
    box::LayoutKeys keys;
    keys.comInStriLeng = 37;
    const box::RecordLayout h = box::LayoutFor("H", box::RecordKind::Reading, keys);
    const B rec = platform::simdevices::RecordH({12.345, 45.678, 1}); // 37 bytes, ends CR
    ASSERT_EQ(rec.size(), 37u);
    struct Row {
        const char* what;
        B in;
        bool complete;
        B rest; // what stays in the buffer
        int dropped;
    } rows[] = {
        {"whole", rec, true, "", 0},
        {"first part of a split record waits", rec.substr(0, 20), false, rec.substr(0, 20), 0},
        {"two records: the first, the second stays", rec + rec, true, rec, 0},
        {"noise ahead, ended by a line end", "\x07zz\r" + rec, true, "", 1},
        {"a byte lost: dropped through its CR", rec.substr(0, 10) + rec.substr(11) + rec, true, "",
         1},
        {"a byte added: dropped", rec.substr(0, 10) + "0" + rec.substr(10) + rec, true, "", 1},
        {"the line end lost: both run together, dropped", rec.substr(0, 36) + rec, false, "", 1},
        {"noise without a line end waits", B("\x01\x02"), false, "\x01\x02", 0},
        {"unended text longer than a record is dropped", B(60, 'x'), false, "", 1},
        {"a value beyond any range is no record", B("X+1E999.000") + rec.substr(11), false, "", 1},
    };
    for (const Row& r : rows) {
        B buf = r.in, got;
        int dropped = 0;
        box::Decoded d;
        const bool cut = counters::internal::NextRecord(buf, h, d, got, dropped);
        EXPECT_EQ(cut, r.complete) << r.what;
        if (cut) {
            EXPECT_EQ(got, rec) << r.what;
            EXPECT_DOUBLE_EQ(d.v[1], 45.678) << r.what;
        }
        EXPECT_EQ(buf, r.rest) << r.what;
        EXPECT_EQ(dropped, r.dropped) << r.what;
    }
    // D: a field set up before column 1 decodes no record (no point from
    // it); one beyond the record's end reads 0.
    keys.comInStriLeng = 12;
    keys.configured = {box::FieldAt{0, 4}, box::FieldAt{5, 4}, box::FieldAt{11, 4}};
    box::Decoded d;
    EXPECT_FALSE(box::DecodeRecord(box::LayoutFor("D", box::RecordKind::Trigger, keys),
                                   "1.5 2.5 3 \r\n", d));
    keys.configured[0] = {1, 4};
    ASSERT_TRUE(box::DecodeRecord(box::LayoutFor("D", box::RecordKind::Trigger, keys),
                                  "1.5 2.5 3 \r\n", d));
    EXPECT_EQ(d.v, (std::array<double, 3>{1.5, 2.5, 0}));
    // M: CR LF or LF CR end a record; a touch record is two bytes longer.
    keys.numAxis = 2;
    const box::RecordLayout m = box::LayoutFor("M", box::RecordKind::Reading, keys);
    bool touch = true;
    EXPECT_TRUE(box::MatchRecord(m, "X+00001.000 Y+00002.000\r\n", &touch));
    EXPECT_FALSE(touch);
    EXPECT_TRUE(box::MatchRecord(m, "X+00001.000 Y+00002.000 T\n\r", &touch));
    EXPECT_TRUE(touch);
    EXPECT_FALSE(box::MatchRecord(m, "X+00001.000 Y+00002.000\r", &touch));
    EXPECT_FALSE(box::MatchRecord(m, "X+00001.000 Y+00002.000 T \r\n", &touch));
}

TEST(BoxRecords, PacketOfBoxI) {
    EXPECT_EQ(box::BcdToInt(0x45), 45);
    EXPECT_EQ(box::BcdToInt(0x99), 99);
    EXPECT_EQ(box::BcdToInt(0x1A), 20); // digits above 9 are not refused
    B p(17, '\0');
    p[0] = static_cast<char>(254);
    p[3] = 0x45, p[4] = 0x23, p[5] = 0x01, p[6] = 0x00;
    EXPECT_EQ(box::DecodeCounterPacket(p), "X = +12.345,Y = +0,Z = +0");
    p[1] = 0x13; // X and Y negative, inches
    double x, y, z;
    box::PacketValues(p, x, y, z);
    EXPECT_DOUBLE_EQ(x, -1.2345);
    for (int i = 7; i <= 10; ++i)
        p[static_cast<size_t>(i)] = static_cast<char>(0x99);
    box::PacketValues(p, x, y, z);
    EXPECT_DOUBLE_EQ(y, -9999.9999);
    EXPECT_EQ(box::DecodeCounterPacket(p), "X = -1.2345,Y = -9999.9999,Z = +0");
    // Noise before the mark is dropped; a partial packet waits.
    B buf = B("\x01\x02", 2) + p.substr(0, 9), got;
    int dropped = 0;
    EXPECT_FALSE(box::CutPacket(buf, got, dropped));
    EXPECT_EQ(buf, p.substr(0, 9));
    buf += p.substr(9);
    EXPECT_TRUE(box::CutPacket(buf, got, dropped));
    EXPECT_EQ(got, p);
    EXPECT_EQ(dropped, 1);
    // A digit above 9, or a byte more before the next mark: dropped.
    B bad = p;
    bad[4] = 0x1A;
    buf = bad;
    EXPECT_FALSE(box::CutPacket(buf, got, dropped));
    buf = p + "\x07" + p;
    EXPECT_TRUE(box::CutPacket(buf, got, dropped));
    EXPECT_TRUE(buf.empty()); // the first had a byte after it: only the second was taken
}

TEST(BoxRecords, FrameOfBoxS) {
    auto frame = [](uint8_t b4, uint8_t b5, uint8_t b6) {
        B f(20, '\0');
        f[0] = 0x02, f[19] = 0x03;
        f[4] = static_cast<char>(b4), f[5] = static_cast<char>(b5), f[6] = static_cast<char>(b6);
        f[7] = f[10] = 0x10;
        return f;
    };
    struct Row {
        B bytes;
        float x;
    } rows[] = {{frame(0x10, 0, 0), 0}, {frame(0x10, 0, 2), 1}, {frame(0x0F, 0xFF, 0xFF), -0.5f}};
    for (const Row& r : rows) {
        std::array<uint8_t, 20> buf{};
        int16_t index = -1;
        float x = 99, y = 99, z = 99;
        bool done = false;
        for (char c : r.bytes)
            done = box::FeedSFrame(buf, index, static_cast<uint8_t>(c), x, y, z);
        EXPECT_TRUE(done);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(index, -1);
    }
    // 45 bytes: two frames (the later one counts) and 5 bytes of a third.
    B stream = frame(0x10, 0, 2) + frame(0x10, 0, 4) + frame(0x10, 0, 6).substr(0, 5);
    std::array<uint8_t, 20> buf{};
    int16_t index = -1;
    float x = 0, y, z;
    int frames = 0;
    for (char c : stream)
        frames += box::FeedSFrame(buf, index, static_cast<uint8_t>(c), x, y, z);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(index, 4);
    // A lost byte: the damaged frame is dropped and the next one is whole.
    B damaged = frame(0x10, 0, 2);
    damaged.erase(8, 1);
    stream = damaged + frame(0x10, 0, 8) + B("\x55\x66", 2) + frame(0x10, 0, 10);
    index = -1, frames = 0;
    std::vector<float> got;
    for (char c : stream)
        if (box::FeedSFrame(buf, index, static_cast<uint8_t>(c), x, y, z)) got.push_back(x);
    EXPECT_EQ(got, (std::vector<float>{4, 5}));
}

// The serial motion box's frames as the tick receives them.
TEST_F(CounterFixture, MotionBoxFramesThroughTheTick) {
    namespace sd = platform::simdevices;
    Ini("GalilDMC", "0");
    Ini("PortNo2", "0");
    SetUp("O");
    ASSERT_TRUE(cs.Comm1.PortOpen);
    auto feed = [&](const B& bytes) {
        Far(1).Write(bytes);
        cs.Comm1.WaitForInput(static_cast<int32_t>(bytes.size()), 2000);
        Tick();
    };
    // Speed at set-up: 17, 202, step 4, 19.
    EXPECT_EQ(ReadAtLeast(Far(1), 4, 2000), B("\x11\xCA\x04\x13", 4));
    // A position frame arriving in pieces over two ticks is joined once.
    const B pos = sd::MotionPositionFrame({-150000, -100000, -30000}, 3);
    feed(pos.substr(0, 9));
    EXPECT_EQ(cs.MotionBoxPosX, 0);
    feed(pos.substr(9));
    EXPECT_EQ(cs.MotionBoxPosX, -150000);
    EXPECT_EQ(cs.MotionBoxPosZ, -30000);
    EXPECT_NEAR(cs.CurPosiX, 150, 1e-3);
    // A position frame carries the fields asked for: with three axes a
    // frame of two or one is a cut frame, dropped; with two axes two fields
    // leave Z.
    const uint32_t dropped = cs.BoxRecordsDropped;
    feed(sd::MotionPositionFrame({-1000, -2000, -3000}, 2));
    feed(sd::MotionPositionFrame({-5, 0, 0}, 1));
    EXPECT_EQ(cs.MotionBoxPosX, -150000);
    EXPECT_EQ(cs.MotionBoxPosZ, -30000);
    EXPECT_EQ(cs.BoxRecordsDropped, dropped + 2);
    cs.NumAxis = 2;
    feed(sd::MotionPositionFrame({-1000, -2000, -3000}, 2));
    EXPECT_EQ(cs.MotionBoxPosY, -2000);
    EXPECT_EQ(cs.MotionBoxPosZ, -30000);
    cs.NumAxis = 3;
    // Noise between frames is dropped, not taken into the next frame.
    feed(B("zz\x05", 3) + sd::MotionPositionFrame({-7000, -8000, -9000}, 3));
    EXPECT_EQ(cs.MotionBoxPosX, -7000);
    // A touch while no point is wanted keeps its counts and takes nothing.
    feed(sd::MotionTouchFrame({-11000, -12000, -13000}));
    EXPECT_EQ(cs.MotionBoxCountX, -11000);
    EXPECT_TRUE(window.labels.empty());
    // With 3 points wanted, the touch is stored at MeasuPtCount - 2 at the
    // latched position, not where the stage stands now.
    window.Arm(ks, 3);
    feed(sd::MotionTouchFrame({-21000, -22000, -23000}));
    EXPECT_EQ(window.remaining, 2);
    EXPECT_NEAR(ks.PointBuf[1].V1, 21, 1e-4);
    EXPECT_NEAR(ks.PointBuf[1].V3, 23, 1e-4);
    // In-position and reply frames set their flags.
    feed(B("\x11\xC9\x13\x11\xC5\x13", 6));
    EXPECT_EQ(cs.MotionBoxGoToOK, -1);
    EXPECT_EQ(cs.MotionBoxReplyOK, -1);
    // Every tick asks for the position: 17, 186, 19.
    EXPECT_NE(ReadAtLeast(Far(1), 3, 2000).find(B("\x11\xBA\x13", 3)), B::npos);
    cs.NumAxis = 2, cs.AddCheckSum = 1;
    Far(1).Read();
    Tick();
    EXPECT_EQ(ReadAtLeast(Far(1), 4, 2000), B("\x11\xC4\x13\xC6", 4));
}
