// The edge-offset calibration runs: guards, the prompt loop, the offset from
// the reported and the typed distance, the polarity steps of the line runs,
// and what is written where.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>

#include "TempHome.h"
#include "optics/EdgeOffsetCalibration.h"
#include "platform/profile/Profile.h"

using namespace optics;

namespace {

struct Rig {
    TempHome home;
    std::deque<bool> yes;           // answers to the Yes/No boxes (Yes when empty)
    std::deque<std::string> typed;  // entries of the input box ("" when empty)
    std::vector<std::string> shown; // every box's text, input prompts included
    float distance = 2;
    bool recallWorks = true;
    int16_t gray = 0;
    EdgeOffsetCalibration cal{Host(), "Tav25D.INI", '.'};

    EdgeOffsetHost Host() {
        EdgeOffsetHost h;
        h.Msg = [](int16_t n) { return "#" + std::to_string(n); };
        h.AskYesNo = [this](const std::string& t) {
            shown.push_back(t);
            if (yes.empty()) return true;
            const bool a = yes.front();
            yes.pop_front();
            return a;
        };
        h.ShowMessage = [this](const std::string& t) { shown.push_back(t); };
        h.InputBox = [this](const std::string& p) {
            shown.push_back(p);
            if (typed.empty()) return std::string();
            std::string s = typed.front();
            typed.pop_front();
            return s;
        };
        h.MeasureNewestDistance = [this] { return recallWorks; };
        h.LastMeasuDist = [this] { return distance; };
        h.SetRectangleGray = [this](int16_t g) { gray = g; };
        return h;
    }
    void Ini(const std::string& text) { std::ofstream(home.file("Tav25D.INI")) << text; }
    std::string Get(const char* section, const std::string& key) {
        return platform::profile::GetPrivateProfileString(section, key, "-", 256, "Tav25D.INI");
    }
    int Count(const std::string& text) {
        return static_cast<int>(std::count(shown.begin(), shown.end(), text));
    }
};

// Lens 2 as its calibration stores it: 100 px/mm.
#define LENS2 "ScaleLength2=100\nScaleLengthX2=100\nScaleLengthY2=-100\n"
const char* kLens2 = "[SCALE]\nScaleNo=2\n" LENS2 "[RectangStruct]\nGray=1\n";

} // namespace

TEST(EdgeOffset, OffsetFromTheReportedAndTheTypedDistance) {
    struct Case {
        float distance;
        std::vector<std::string> typed;
        int farOff;         // message 1441 shown
        const char* stored; // "-" nothing
    } cases[] = {
        {2, {"1.875"}, 0, "6.25"},  {2, {"2.125"}, 0, "-6.25"},
        {2, {"1.000"}, 0, "50"}, // exactly half away: taken
        {2, {"3.000"}, 0, "-50"},   {2, {"0.999", "3.001", "2"}, 2, "0"},
        {2, {"0.999", ""}, 1, "-"}, // an empty entry ends
        {2, {"abc"}, 0, "-"},       // no number reads 0
        {0, {"0.5", "0"}, 1, "-"},  // nothing but 0 fits a distance of 0
    };
    for (const Case& k : cases) {
        Rig r;
        r.Ini(kLens2);
        r.distance = k.distance;
        r.typed.assign(k.typed.begin(), k.typed.end());
        r.cal.Run(OffsetKind::Round, OffsetAxis::X);
        const std::string what = k.typed.front();
        EXPECT_EQ(r.Count("#1441"), k.farOff) << what;
        EXPECT_EQ(r.Get("SCALE", "RDOffsetPixelX2"), k.stored) << what;
        EXPECT_EQ(r.Get("SCALE", "RDOffsetPixelY2"), "-") << what;
    }
    // The prompt names the axis and the reported distance.
    Rig r;
    r.Ini(kLens2);
    r.typed = {"2"};
    r.cal.Run(OffsetKind::Round, OffsetAxis::Y);
    ASSERT_EQ(r.shown.size(), 2u);
    EXPECT_EQ(r.shown[1], "Please input the  actual distance in pixels -- Y-Axis. The calculated "
                          "value is 2");
}

TEST(EdgeOffset, NothingIsWrittenWithoutAMeasurementOrAYes) {
    Rig no;
    no.Ini(kLens2);
    no.yes = {false};
    no.typed = {"1.875"};
    no.cal.Run(OffsetKind::Line, OffsetAxis::X);
    EXPECT_EQ(no.shown.size(), 1u);
    // An empty stack record: the recall fails, and no offset comes from the
    // distance of an earlier report.
    Rig empty;
    empty.Ini(kLens2);
    empty.recallWorks = false;
    empty.typed = {"1.875"};
    empty.cal.Run(OffsetKind::Line, OffsetAxis::X);
    EXPECT_EQ(empty.Get("SCALE", "LIOffsetPixelX_BtoW2"), "-");
    EXPECT_EQ(empty.cal.OffsetCount, 0);
}

TEST(EdgeOffset, LensZeroTakesTheUnnumberedScale) {
    Rig r;
    r.Ini(
        "[SYSTEM]\nScaleLength=10\nScaleLengthX=10\nScaleLengthY=10\n[SCALE]\nScaleLength0=100\n");
    r.typed = {"1.875"};
    r.cal.Run(OffsetKind::Round, OffsetAxis::Y);
    EXPECT_EQ(r.cal.ScaleNo, 0);
    EXPECT_EQ(r.Get("SCALE", "RDOffsetPixelY0"), "0.625");
    // A scale of 0 counts as 1.
    Rig z;
    z.Ini("[SCALE]\nScaleNo=3\nScaleLength3=0\nScaleLengthX3=0\nScaleLengthY3=0\n");
    z.typed = {"1.5"};
    z.cal.Run(OffsetKind::Round, OffsetAxis::X);
    EXPECT_EQ(z.Get("SCALE", "RDOffsetPixelX3"), "0.25");
}

TEST(EdgeOffset, GuardsStopWhenOffsetsAreStoredAndInUse) {
    struct Case {
        const char* ini;
        OffsetKind kind;
        bool guarded;
    } cases[] = {
        // "Round" in use with a stored round offset
        {"[IMAGE]\nOffsetType=2\n[SCALE]\nScaleNo=2\nRDOffsetPixelX2=1\n" LENS2, OffsetKind::Round,
         true},
        // stored but not in use
        {"[IMAGE]\nOffsetType=0\n[SCALE]\nScaleNo=2\nRDOffsetPixelX2=1\n" LENS2, OffsetKind::Round,
         false},
        // a polarity's offset does not block, the polarity-free key does
        {"[IMAGE]\nOffsetType=1\n[SCALE]\nScaleNo=2\nLIOffsetPixelX_BtoW2=1\n" LENS2,
         OffsetKind::Line, false},
        {"[IMAGE]\nOffsetType=1\n[SCALE]\nScaleNo=2\nLIOffsetPixelX2=0.5\n" LENS2, OffsetKind::Line,
         true},
    };
    for (const Case& k : cases) {
        Rig r;
        r.Ini(k.ini);
        r.typed = {"1.875"};
        r.yes = {true, false};
        r.cal.Run(k.kind, OffsetAxis::X);
        EXPECT_EQ(r.Count("#1440"), k.guarded ? 1 : 0) << k.ini;
        EXPECT_EQ(r.typed.empty(), !k.guarded) << k.ini; // no prompt after the guard
    }
}

TEST(EdgeOffset, LineRunsStoreOnePolarityEachAndShareTheirCount) {
    Rig r;
    r.Ini(kLens2);
    // Line X in B to W; Yes switches the rectangle tool to W to B.
    r.typed = {"1.875"};
    r.cal.Run(OffsetKind::Line, OffsetAxis::X);
    EXPECT_EQ(r.Get("SCALE", "LIOffsetPixelX_BtoW2"), "6.25");
    EXPECT_EQ(r.Count("#1442"), 1);
    EXPECT_EQ(r.cal.OffsetCount, 1);
    EXPECT_EQ(r.Get("RectangStruct", "Gray"), "2");
    EXPECT_EQ(r.gray, 2);
    // Then line Y: the second step, the switched polarity, no question.
    r.typed = {"2.125"};
    r.cal.Run(OffsetKind::Line, OffsetAxis::Y);
    EXPECT_EQ(r.Get("SCALE", "LIOffsetPixelY_WtoB2"), "-6.25");
    EXPECT_EQ(r.Get("SCALE", "LIOffsetPixelY_BtoW2"), "-");
    EXPECT_EQ(r.Count("#1442"), 1);
    EXPECT_EQ(r.cal.OffsetCount, 0);
    EXPECT_EQ(r.Get("RectangStruct", "Gray"), "2");

    // No to the other polarity: the count starts again.
    Rig n;
    n.Ini(kLens2);
    n.typed = {"1.875"};
    n.yes = {true, false};
    n.cal.Run(OffsetKind::Line, OffsetAxis::X);
    EXPECT_EQ(n.cal.OffsetCount, 0);
    EXPECT_EQ(n.Get("RectangStruct", "Gray"), "1");
    // A polarity other than 1 or 2 writes nothing.
    Rig o;
    o.Ini("[SCALE]\nScaleNo=2\n" LENS2 "[RectangStruct]\nGray=0\n");
    o.typed = {"1.875"};
    o.cal.Run(OffsetKind::Line, OffsetAxis::X);
    EXPECT_EQ(o.Get("SCALE", "LIOffsetPixelX_BtoW2"), "-");
    EXPECT_EQ(o.Get("SCALE", "LIOffsetPixelX_WtoB2"), "-");
    EXPECT_EQ(o.cal.OffsetCount, 1);
}

// The lens in use without a usable scale: the run is refused at once with
// the message and the setting, nothing asked and no offset stored; a good
// scale runs as ever.
TEST(EdgeOffset, LensWithoutAUsableScaleIsRefusedNamingTheSetting) {
    const struct {
        const char* ini;
        const char* named; // "" when the run goes on
    } cases[] = {
        {"[SCALE]\nScaleNo=2\n", "[SCALE] ScaleLength2 = \"(empty)\""},
        {"[SCALE]\nScaleNo=2\nScaleLength2=1E999\nScaleLengthX2=100\nScaleLengthY2=-100\n",
         "[SCALE] ScaleLength2 = \"1E999\""},
        {"[SCALE]\nScaleNo=2\nScaleLength2=100\nScaleLengthX2=100\n",
         "[SCALE] ScaleLengthY2 = \"(empty)\""},
        {"[SYSTEM]\nScaleLength=abc\n", "[SYSTEM] ScaleLength = \"abc\""},
        {"[SCALE]\nScaleNo=2\n" LENS2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        Rig r;
        r.Ini(std::string(c.ini) + "[RectangStruct]\nGray=1\n");
        r.typed = {"1.875"};
        r.cal.Run(OffsetKind::Round, OffsetAxis::X);
        const std::string n = std::to_string(r.cal.ScaleNo);
        if (*c.named == '\0') {
            EXPECT_EQ(r.Get("SCALE", "RDOffsetPixelX" + n), "6.25");
            continue;
        }
        ASSERT_EQ(r.shown.size(), 1u);
        EXPECT_EQ(r.shown[0], "#1959\n" + r.home.file("Tav25D.INI").string() + " " + c.named);
        EXPECT_EQ(r.Get("SCALE", "RDOffsetPixelX" + n), "-");
        EXPECT_FALSE(r.typed.empty()); // never asked for the distance
    }
}
