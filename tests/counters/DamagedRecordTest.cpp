// Damaged records per box letter: every single-byte loss and insertion of a
// good reading or touch record, followed by the box's next good records.
// A damaged record is never decoded: no value and no point other than the
// good records' own, and the next good record is read. The one thing a
// damaged text may still give is the good record itself, when the record
// stands whole and correctly ended in front of the added byte.
#include "CounterFixture.h"
#include "platform/simdevices/BoxEncoders.h"

#include <functional>

using namespace countertest;
namespace sd = platform::simdevices;
using B = std::string;

namespace {

const sd::Vec kFirst{12.345, -67.891, 5.432};
const sd::Vec kSecond{-3.21, 45.6, -7.89};

struct DamageCase {
    const char* name;
    std::function<void(counters::CounterState&)> setup; // letter and settings
    std::function<B(const sd::Vec&)> record;            // the good record of these values
    std::vector<B> endings; // the line ends that may close it ("" a binary record)
    bool touch;             // a touch record, taken through the tick as a point
    bool viaTick = false;   // a reading the tick receives (the motion box)
    // C answers one axis per request: the next good record answers a
    // request for the same axis again.
    std::function<void(counters::CounterState&)> askAgain = [](counters::CounterState&) {};
};

sd::BoxLayout Layout(int len) {
    sd::BoxLayout l;
    l.comInStriLeng = len;
    return l;
}

const std::vector<DamageCase>& Cases() {
    using CS = counters::CounterState;
    const std::vector<B> crlf{"\r\n"};
    static const std::vector<DamageCase> cases = {
        // --- readings ---
        {"C_reply", [](CS& cs) { cs.LinearCard = "C", cs.CBoxAxis = 1; },
         [](const sd::Vec& v) { return sd::RecordC1(1, v[0], false); }, crlf, false, false,
         [](CS& cs) { cs.CBoxAxis = 1; }},
        {"F", [](CS& cs) { cs.LinearCard = "F", cs.FBoxMode = 2, cs.CounterType = 3; },
         [](const sd::Vec& v) { return sd::RecordF(v, 3); }, crlf, false},
        {"H",
         [](CS& cs) { cs.LinearCard = "H", cs.ComInStriLeng = 37; },
         sd::RecordH,
         {"\r"},
         false},
        {"I",
         [](CS& cs) { cs.LinearCard = "I", cs.ComInStriLeng = 17; },
         [](const sd::Vec& v) { return sd::PacketI(v); },
         {""},
         false},
        {"L_reading", [](CS& cs) { cs.LinearCard = "L", cs.ComInStriLeng = 39; },
         [](const sd::Vec& v) { return sd::RecordL(v, false, 39); }, crlf, false},
        {"M3",
         [](CS& cs) { cs.LinearCard = "M", cs.NumAxis = 3; },
         [](const sd::Vec& v) { return sd::RecordM(v, 3, false); },
         {"\r\n", "\n\r"},
         false},
        {"M2",
         [](CS& cs) { cs.LinearCard = "M", cs.NumAxis = 2; },
         [](const sd::Vec& v) { return sd::RecordM(v, 2, false); },
         {"\r\n", "\n\r"},
         false},
        {"Q", [](CS& cs) { cs.LinearCard = "Q"; }, sd::RecordQ, crlf, false},
        {"T_columns", [](CS& cs) { cs.LinearCard = "T", cs.TCard = 0; },
         [](const sd::Vec& v) { return sd::RecordT(v, 0); }, crlf, false},
        {"T_tagged", [](CS& cs) { cs.LinearCard = "T", cs.TCard = 1; },
         [](const sd::Vec& v) { return sd::RecordT(v, 1); }, crlf, false},
        {"U3",
         [](CS& cs) { cs.LinearCard = "U", cs.NumAxis = 3; },
         [](const sd::Vec& v) { return sd::RecordU(v, 3); },
         {"\n\n"},
         false},
        {"U2",
         [](CS& cs) { cs.LinearCard = "U", cs.NumAxis = 2; },
         [](const sd::Vec& v) { return sd::RecordU(v, 2); },
         {"\n\n"},
         false},
        {"V",
         [](CS& cs) {
             cs.LinearCard = "V", cs.ComInStriLeng = 41;
             cs.XStPosi = 2, cs.YStPosi = 14, cs.ZStPosi = 26;
             cs.XLeng = cs.YLeng = cs.ZLeng = 10;
         },
         [](const sd::Vec& v) { return sd::RecordFixed(v, Layout(41)); }, crlf, false},
        {"O_position",
         [](CS& cs) { cs.LinearCard = "O", cs.GalilDMC = 0, cs.NumAxis = 3; },
         [](const sd::Vec& v) {
             return sd::MotionPositionFrame(
                 {std::llround(v[0] * 1000), std::llround(v[1] * 1000), std::llround(v[2] * 1000)},
                 3);
         },
         {""},
         false,
         true},
        {"O_position_xor",
         [](CS& cs) { cs.LinearCard = "O", cs.GalilDMC = 0, cs.NumAxis = 3, cs.AddCheckSum = 1; },
         [](const sd::Vec& v) {
             return sd::MotionFrameWithXor(
                 sd::MotionPositionFrame({std::llround(v[0] * 1000), std::llround(v[1] * 1000),
                                          std::llround(v[2] * 1000)},
                                         3),
                 true);
         },
         {""},
         false,
         true},
        // --- touch records ---
        {"C_record", [](CS& cs) { cs.LinearCard = "C", cs.CardCtype = "2"; }, sd::RecordC2, crlf,
         true},
        {"C_mark", [](CS& cs) { cs.LinearCard = "C", cs.CardCtype = "1", cs.CBoxAxis = 2; },
         [](const sd::Vec& v) { return sd::RecordC1(2, v[1], true); }, crlf, true, false,
         [](CS& cs) { cs.CBoxAxis = 2; }},
        {"D",
         [](CS& cs) {
             cs.LinearCard = "D", cs.ComInStriLeng = 41;
             cs.XStPosi = 2, cs.YStPosi = 14, cs.ZStPosi = 26;
             cs.XLeng = cs.YLeng = cs.ZLeng = 10;
         },
         [](const sd::Vec& v) { return sd::RecordFixed(v, Layout(41)); }, crlf, true},
        {"G", [](CS& cs) { cs.LinearCard = "G", cs.ComInStriLeng = 38; },
         [](const sd::Vec& v) { return sd::RecordG(v, 38); }, crlf, true},
        {"J", [](CS& cs) { cs.LinearCard = "J", cs.ComInStriLeng = 25; }, sd::RecordJ, crlf, true},
        {"K", [](CS& cs) { cs.LinearCard = "K", cs.ComInStriLeng = 60; },
         [](const sd::Vec& v) { return sd::RecordG(v, 60); }, crlf, true},
        {"L_record", [](CS& cs) { cs.LinearCard = "L", cs.CardCtype = "2", cs.ComInStriLeng = 39; },
         [](const sd::Vec& v) { return sd::RecordL(v, false, 39); }, crlf, true},
        {"L_mark", [](CS& cs) { cs.LinearCard = "L", cs.CardCtype = "1", cs.ComInStriLeng = 39; },
         [](const sd::Vec& v) { return sd::RecordL(v, true, 39); }, crlf, true},
        {"M_touch",
         [](CS& cs) { cs.LinearCard = "M", cs.NumAxis = 3; },
         [](const sd::Vec& v) { return sd::RecordM(v, 3, true); },
         {"\r\n", "\n\r"},
         true},
        {"O_touch",
         [](CS& cs) { cs.LinearCard = "O", cs.GalilDMC = 0, cs.NumAxis = 3; },
         [](const sd::Vec& v) {
             return sd::MotionTouchFrame(
                 {std::llround(v[0] * 1000), std::llround(v[1] * 1000), std::llround(v[2] * 1000)});
         },
         {""},
         true},
        {"O_touch_xor",
         [](CS& cs) { cs.LinearCard = "O", cs.GalilDMC = 0, cs.NumAxis = 3, cs.AddCheckSum = 1; },
         [](const sd::Vec& v) {
             return sd::MotionFrameWithXor(
                 sd::MotionTouchFrame({std::llround(v[0] * 1000), std::llround(v[1] * 1000),
                                       std::llround(v[2] * 1000)}),
                 true);
         },
         {""},
         true},
    };
    return cases;
}

using Seen = std::array<float, 3>;

class DamagedRecords : public CounterFixture, public ::testing::WithParamInterface<DamageCase> {
protected:
    void Reset() {
        cs = counters::CounterState{};
        cs.Comm1.PortOpen = cs.Comm2.PortOpen = true;
        cs.RecordWaitMs = 0; // nothing more comes than what the test feeds
        cs.CounterRequestTime = static_cast<float>(ctx.Clock());
        window = StandInWindow{};
        for (auto& p : ks.PointBuf)
            p.V1 = p.V2 = p.V3 = 0;
        GetParam().setup(cs);
    }
    void Feed(const B& bytes) { cs.Comm1.Received += bytes; }
    Seen Read() {
        if (GetParam().viaTick) {
            Tick();
            return {cs.CurPosiX, cs.CurPosiY, cs.CurPosiZ};
        }
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(ctx, x, y, z, 0, 0);
        return {x, y, z};
    }
    // The readings of a text: after it, and after two good records of kSecond.
    std::vector<Seen> Readings(const B& text) {
        Reset();
        std::vector<Seen> seen{Read()};
        Feed(text);
        seen.push_back(Read());
        seen.push_back(Read());
        for (int i = 0; i < 2; ++i) {
            GetParam().askAgain(cs);
            Feed(GetParam().record(kSecond));
            seen.push_back(Read());
            seen.push_back(Read());
        }
        return seen;
    }
    // The points a text gives with points wanted, and those of two good
    // touch records of kSecond after it.
    std::vector<Seen> Points(const B& text, bool withSecond = true) {
        Reset();
        window.Arm(ks, 5);
        Tick();
        Feed(text);
        Tick(), Tick();
        for (int i = 0; withSecond && i < 2; ++i) {
            GetParam().askAgain(cs);
            Feed(GetParam().record(kSecond));
            Tick(), Tick(), Tick();
        }
        std::vector<Seen> points;
        for (int i = 1; i <= 5 - static_cast<int>(window.remaining); ++i)
            points.push_back({ks.PointBuf[static_cast<size_t>(i)].V1,
                              ks.PointBuf[static_cast<size_t>(i)].V2,
                              ks.PointBuf[static_cast<size_t>(i)].V3});
        return points;
    }
    // The good record stands whole and correctly ended in the text: in
    // front of the added byte, or behind a byte added ahead of it (noise
    // between two records).
    bool Intact(const B& variant, const B& good) const {
        const B content = good.substr(0, good.size() - GetParam().endings.front().size());
        for (const B& end : GetParam().endings)
            for (size_t at : {0, 1})
                if (variant.compare(at, content.size() + end.size(), content + end) == 0)
                    return true;
        return false;
    }
};

std::vector<std::pair<B, B>> Variants(const B& good) {
    static const B inserted("07+-. :XYZTE\r\n\x00\x11\x13\xFE\x99", 20);
    std::vector<std::pair<B, B>> v;
    for (size_t i = 0; i < good.size(); ++i) {
        v.push_back(
            {"byte " + std::to_string(i) + " lost", good.substr(0, i) + good.substr(i + 1)});
        for (char c : inserted)
            v.push_back({"byte " + std::to_string(static_cast<uint8_t>(c)) + " added before " +
                             std::to_string(i),
                         good.substr(0, i) + c + good.substr(i)});
    }
    return v;
}

} // namespace

TEST_P(DamagedRecords, NeverDecodedAndTheNextGoodRecordIsRead) {
    const DamageCase& c = GetParam();
    const B good = c.record(kFirst);
    if (!c.touch) {
        const Seen none = Readings("").front();
        const Seen first = Readings(good)[1];
        const Seen second = Readings("").back();
        ASSERT_NE(first, none) << "the good record is read";
        ASSERT_NE(second, first);
        uint32_t dropped = 0;
        for (const auto& [what, text] : Variants(good)) {
            const std::vector<Seen> seen = Readings(text);
            dropped += cs.BoxRecordsDropped;
            const bool intact = Intact(text, good);
            for (const Seen& s : seen)
                ASSERT_TRUE(s == none || s == second || (intact && s == first))
                    << what << ": read " << s[0] << " " << s[1] << " " << s[2];
            ASSERT_EQ(seen.back(), second) << what << ": the next good record was not read";
        }
        EXPECT_GT(dropped, 0u);
        return;
    }
    const std::vector<Seen> first = Points(good, false);
    const std::vector<Seen> second = Points("");
    ASSERT_EQ(first.size(), 1u) << "the good touch record gives a point";
    ASSERT_FALSE(second.empty());
    ASSERT_NE(first.front(), second.front());
    for (const auto& [what, text] : Variants(good)) {
        const std::vector<Seen> points = Points(text);
        const bool intact = Intact(text, good);
        ASSERT_FALSE(points.empty()) << what << ": the next good touch gave no point";
        for (const Seen& p : points)
            ASSERT_TRUE(p == second.front() || (intact && p == first.front()))
                << what << ": a point at " << p[0] << " " << p[1] << " " << p[2];
        ASSERT_EQ(points.back(), second.front()) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Letters, DamagedRecords, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Box C's reply with its decimal point lost (214.7484 mm) overflowed a
// conversion before the input was cleared: every later reading failed and
// no request went out again. It is dropped, asked again, and the next reply
// is read.
TEST_F(CounterFixture, BoxCReplyWithoutItsPointDoesNotWedgeTheReader) {
    cs.LinearCard = "C";
    cs.Comm1.PortOpen = true;
    cs.CBoxAxis = 1;
    B reply = sd::RecordC1(1, 214.7484, false);
    reply.erase(reply.find('.'), 1);
    cs.Comm1.Received = reply;
    EXPECT_FALSE(counters::ReadPosition(ctx, {}).failed);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(cs.Comm1.Sent.back(), "1\r\n"); // the same axis asked again
    EXPECT_TRUE(cs.SerialInBuf.empty());
    cs.Comm1.Received = sd::RecordC1(1, 214.7484, false);
    counters::ReadPosition(ctx, {});
    EXPECT_EQ(cs.ScaleCountX, 214748);
    EXPECT_EQ(cs.Comm1.Sent.back(), "2\r\n");
}

// After one failed reading, box M (read only in its own tick branch) reads
// again and takes the next touch.
TEST_F(CounterFixture, BoxMReadsAgainAfterAFailedReading) {
    cs.LinearCard = "M";
    cs.NumAxis = 3;
    cs.Comm1.PortOpen = true;
    cs.ReaderErrorShown = true; // a failure was reported
    cs.Comm1.Received = sd::RecordM({1, 2, 3}, 3, false);
    Tick();
    EXPECT_FALSE(cs.ReaderErrorShown);
    EXPECT_FLOAT_EQ(cs.LastScaleX, 1);
    window.Arm(ks, 1);
    cs.Comm1.Received = sd::RecordM({4, 5, 6}, 3, true);
    Tick();
    EXPECT_EQ(window.remaining, 0);
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V1, 4);
}

// Values from outside: a "T" record with a number beyond a float's range is
// no record; nothing infinite reaches the position.
TEST_F(CounterFixture, OutOfRangeNumbersInRecordsAreDropped) {
    cs.LinearCard = "T";
    cs.TCard = 1;
    cs.Comm1.PortOpen = true;
    cs.LastScaleX = 7;
    cs.Comm1.Received = "X:+1E039, Y = +0001.000\r\nX = +1E+039, Y = +0001.000\r\n";
    float x = 0, y = 0, z = 0;
    counters::GetScalePosi(ctx, x, y, z, 0, 0);
    EXPECT_FLOAT_EQ(x, 7);
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_EQ(cs.BoxRecordsDropped, 2u);
    cs.Comm1.Received = "X = +0002.500, Y = -0001.000\r\n";
    counters::GetScalePosi(ctx, x, y, z, 0, 0);
    EXPECT_FLOAT_EQ(x, 2.5f);
}

// Two touch records read at once are two points, one per tick; a flood of
// records keeps only the latest few waiting.
TEST_F(CounterFixture, TouchRecordsWaitingBehindAreTakenInTheirTicks) {
    cs.LinearCard = "G";
    cs.ComInStriLeng = 38;
    cs.Comm1.PortOpen = true;
    cs.RecordWaitMs = 0;
    window.Arm(ks, 3);
    cs.Comm1.Received = sd::RecordG({1, 2, 0}, 38) + sd::RecordG({3, 4, 0}, 38);
    Tick();
    Tick();
    EXPECT_EQ(window.remaining, 1);
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V1, 1);
    EXPECT_FLOAT_EQ(ks.PointBuf[2].V1, 3);
    Tick(); // nothing more waiting: no point
    EXPECT_EQ(window.remaining, 1);
    B flood;
    for (int i = 0; i < 20; ++i)
        flood += sd::RecordG({10.0 + i, 0, 0}, 38);
    cs.Comm1.Received = flood;
    Tick();
    EXPECT_EQ(window.remaining, 0);
    EXPECT_LE(cs.RecordInBuf.size(), 4u * 38);
    EXPECT_GT(cs.BoxRecordsDropped, 0u);
}
