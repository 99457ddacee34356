/*
 * Checks the text form of the measuring panel's ticks in both directions. BuildMeasuSetting turns
 * ticked boxes and their typed numbers into codes in up to three groups, opened by a slash, a
 * comma and a colon, and ParseMeasuSetting sets a panel from such a text. Many tests send one
 * result through the other function, so a change to the codes has to be made on both sides.
 * Parsing also acts on the kernel state: it resets RecallCount and may raise the point count. The
 * remaining tests cover clearing the ticks and copying them into output flags.
 */
#include "kernel/MeasuSetting.h"
#include "kernel/KernelState.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace kernel;

namespace {

// Keeps each count sent to the display, so a test can tell no update from an update with an
// unchanged value.
struct CountSpy : PointCountDisplay {
    std::vector<int16_t> counts;
    void SetPointCount(int16_t c) override { counts.push_back(c); }
};

MeasuPanelState Ticked(std::initializer_list<int> boxes) {
    MeasuPanelState p;
    for (int b : boxes)
        p.Check3D(b) = true;
    return p;
}

// Boxes are returned in ascending number, so expected lists must be written in that order and not
// in the order of the text.
std::vector<int> TickedBoxes(const MeasuPanelState& p) {
    std::vector<int> v;
    for (int i = 1; i <= 49; ++i)
        if (p.Check3D(i)) v.push_back(i);
    return v;
}

} // namespace

TEST(MeasuSetting, BuildWritesGroupsInTheirOrder) {
    using namespace item;
    KernelState ks;
    // The order of the codes is fixed by the group, not by the order of ticking. A group without
    // ticks loses its separator too, as in /:LC. Second-group codes drop their D, so XD is written
    // as X after the comma, and CD becomes Q.
    struct Case {
        const char* name;
        std::initializer_list<int> boxes;
        const char* expected;
    } cases[] = {
        {"nothing ticked", {}, ""},
        {"first group", {D1, Z, X, Y}, "/XYZD"},
        {"with second group", {X, Y, Z, D1, XD, YD}, "/XYZD,XY"},
        {"third only", {LC}, "/:LC"},
        {"second only", {SD}, "/,S"},
        {"renamed codes", {D2, MMC, CD, E}, "/GEM,Q"},
        {"CA2 never stored", {CA2}, ""},
        {"all three groups", {H, U, W, Q, UD, KD, CA, WA, SL}, "/HUWQ,KU:SLCAWA"},
        {"first group order", {N, V, P, F, T, R, S, L, Q, W, C, B, A}, "/ABCWQLSRTFPVN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildMeasuSetting(ks, Ticked(c.boxes)), c.expected) << c.name;
}

TEST(MeasuSetting, ValueBoxNumbersInMillimetres) {
    KernelState ks;
    auto p = Ticked({item::P, item::PA, item::NN});
    p.TxtP = " 12.5 ";
    p.TxtPA = "3";
    p.TxtNN = "abc"; // not a number: the code stands alone
    EXPECT_EQ(BuildMeasuSetting(ks, p), "/P12.5:PA3NN");

    // Stored numbers are in millimetres, so typed inches are multiplied by 25.4: 12.5 becomes
    // 317.5 and 0.000001 becomes 0.0000254.
    ks.Unit = "INCH";
    p.TxtPA = "0.000001"; // no exponent form in the text
    EXPECT_EQ(BuildMeasuSetting(ks, p), "/P317.5:PA0.0000254NN");
}

TEST(MeasuSetting, SignedOrGroupedNumbersAreNotStored) {
    // Such texts would be read back as a different number (or as codes).
    struct Case {
        const char* text;
        bool storable;
    } cases[] = {{"12.5", true},   {" 7 ", true}, {".5", true},     {"5.", true},
                 {"-1.5", false},  {"+2", false}, {"1,000", false}, {"1e3", false},
                 {"1.2.3", false}, {"", false},   {".", false},     {"abc", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsStorableItemNumber(c.text), c.storable) << c.text;

    KernelState ks;
    // Both ticks must survive although their numbers are refused. LC has no value box and shows
    // that the codes around it keep their places.
    auto p = Ticked({item::V, item::VT, item::LC});
    p.TxtV = "-1.5";
    p.TxtVT = "-12";
    EXPECT_EQ(BuildMeasuSetting(ks, p), "/V:LCVT");
}

TEST(MeasuSetting, ParseTicksAndRoundTrips) {
    using namespace item;
    KernelState ks;
    // H and CA2 are left out because they cannot come back unchanged: H switches the coordinates
    // off on reading, and CA2 is not written at all.
    const std::initializer_list<int> sets[] = {
        {X, Y, Z, D1, XD, YD},
        {LC},
        {SD},
        {D2, MMC, CD, E, SS, NN},
        {X, Y, Z, I, J, K, U, D1, D2, E, A, B, C, W, Q, L, S, R, T, F, P, V, N, MMC},
        {XD, YD, ZD, ID, JD, KD, UD, AD, BD, CD, LD, SD},
        {LC, LS, LL, SC, SS, SL, CA, WA, PA, VT, NN},
    };
    for (const auto& boxes : sets) {
        const auto original = Ticked(boxes);
        const std::string text = BuildMeasuSetting(ks, original);
        MeasuPanelState back;
        ParseMeasuSetting(ks, back, text);
        EXPECT_EQ(TickedBoxes(back), TickedBoxes(original)) << text;
        // The replay passes the text without its "/".
        MeasuPanelState noSlash;
        // Without the slash the text begins with a code or with the separator of a later group,
        // and both must be understood.
        ParseMeasuSetting(ks, noSlash, text.substr(1));
        EXPECT_EQ(TickedBoxes(noSlash), TickedBoxes(original)) << text.substr(1);
    }
}

TEST(MeasuSetting, ParseSpecialCases) {
    using namespace item;
    KernelState ks;
    struct Case {
        const char* name;
        const char* text;
        std::vector<int> boxes;
    } cases[] = {
        {"empty unticks all", "", {}},
        {"H unticks the coordinates", "/XYZHD", {D1, H}},
        {"coordinates after H stay off", "/HXYZIJKU", {U, H}},
        {"C after the comma ticks nothing", "/X,C", {X}},
        {"Q after the comma is CD", "/,Q", {CD}},
        {"lower case passed over", "/xyZ", {Z}},
        {"padded field", ":LC       ", {LC}},
        {"two letters in the first group are two codes", "LC", {C, L}},
        {"unknown letters skipped", "/XOY9Z", {X, Y, Z}},
        {"third group pairs", "/:SCXXLL", {LL, SC}},
        // A signed number in the third group shifts the pairs: "-1" "2N" "N" ...
        {"sign in third group, odd length", "/:PA-12NN", {PA}},
        {"sign in third group, even length", "/:PA-1NN", {PA, NN}},
        {"sign in first group skipped", "/P-5X", {X, P}},
    };
    for (const auto& c : cases) {
        // Starting with ticks and a recall count already set shows that old ones are dropped. CA2
        // has no code in the text, so only this clearing can remove it.
        MeasuPanelState p = Ticked({CA2, X, LC});
        ks.RecallCount = 3;
        ParseMeasuSetting(ks, p, c.text);
        EXPECT_EQ(TickedBoxes(p), c.boxes) << c.name;
        EXPECT_EQ(ks.RecallCount, 0) << c.name;
    }
}

TEST(MeasuSetting, TextWithHReadsBackAsWritten) {
    KernelState ks;
    ks.MeasuPtCount = 1;
    MeasuPanelState p;
    ParseMeasuSetting(ks, p, "3/HXYZ");
    EXPECT_EQ(ks.MeasuPtCount, 3);
    // The coordinates were dropped on reading because of the H, so only H is left to write. The
    // count of 3 stays in the kernel state and is not part of the built text.
    const std::string written = BuildMeasuSetting(ks, p);
    EXPECT_EQ(written, "/H");
    MeasuPanelState back;
    ParseMeasuSetting(ks, back, written);
    EXPECT_EQ(TickedBoxes(back), TickedBoxes(p));
}

TEST(MeasuSetting, NumbersBeyondRangeAreDamaged) {
    // Four hundred digits exceed even the range of a double, about 1.8e308, so the count and both
    // values overflow. The count is then ignored and the boxes are emptied, while their codes
    // still tick. In inches too the box is empty and not 0.0000.
    const std::string digits(400, '7');
    for (const char* unit : {"mm", "INCH"}) {
        KernelState ks;
        ks.Unit = unit;
        ks.MeasuPtCount = 3;
        MeasuPanelState p;
        p.TxtP = "1.0000";
        ParseMeasuSetting(ks, p, digits + "/XP" + digits + ":PA" + digits + "." + digits);
        EXPECT_EQ(ks.MeasuPtCount, 3) << unit;
        EXPECT_TRUE(p.Check3D(item::P)) << unit;
        EXPECT_TRUE(p.Check3D(item::PA)) << unit;
        EXPECT_EQ(p.TxtP, "") << unit;
        EXPECT_EQ(p.TxtPA, "") << unit;
    }
}

TEST(MeasuSetting, ParseValueBoxes) {
    KernelState ks;
    MeasuPanelState p;
    // Numbers come back with four decimals. V and NN have none, so their boxes are emptied and not
    // left at an earlier value.
    ParseMeasuSetting(ks, p, "/P12.5V:VT3NN");
    EXPECT_EQ(p.TxtP, "12.5000");
    EXPECT_EQ(p.TxtV, ""); // a code without number empties its box in millimetres
    EXPECT_EQ(p.TxtVT, "3.0000");
    EXPECT_EQ(p.TxtNN, "");
    EXPECT_TRUE(p.Check3D(item::VT));
    EXPECT_TRUE(p.Check3D(item::NN));

    ParseMeasuSetting(ks, p, "/P-5");
    EXPECT_EQ(p.TxtP, ""); // a signed number comes back empty

    ks.Unit = "INCH";
    ParseMeasuSetting(ks, p, "/P317.5N");
    EXPECT_EQ(p.TxtP, "12.5000");
    EXPECT_EQ(p.TxtN, "0.0000"); // no number reads 0 in inches

    // Writing and reading in inches gives the typed value back.
    MeasuPanelState typed = Ticked({item::PA});
    // 0.75 inches is written as 19.05 and divided by 25.4 again on reading.
    typed.TxtPA = "0.75";
    MeasuPanelState back;
    ParseMeasuSetting(ks, back, BuildMeasuSetting(ks, typed));
    EXPECT_EQ(back.TxtPA, "0.7500");
}

TEST(MeasuSetting, LeadingCountRaisesOnly) {
    // The count is taken only if it is above the current 3 and within the permitted range. 500 is
    // refused although it fits the 16-bit field, and 99999 would not fit at all. A refused count
    // does not stop the codes after it from being read.
    struct Case {
        const char* text;
        int16_t expected;
        bool shown;
    } cases[] = {{"8/XYZD", 8, true},    {"2/XYZD", 3, false}, {"3/XYZD", 3, false},
                 {"500/XYZD", 3, false}, {"/XYZD", 3, false},  {"99999/X", 3, false}};
    for (const auto& c : cases) {
        KernelState ks;
        ks.MeasuPtCount = 3;
        MeasuPanelState p;
        CountSpy spy;
        ParseMeasuSetting(ks, p, c.text, &spy);
        EXPECT_EQ(ks.MeasuPtCount, c.expected) << c.text;
        // The display is told only when the count really changes. Panel3D1 then shows the same
        // number.
        EXPECT_EQ(!spy.counts.empty(), c.shown) << c.text;
        if (c.shown) {
            EXPECT_EQ(spy.counts.back(), c.expected);
            EXPECT_EQ(p.Panel3D1, std::to_string(c.expected));
        }
        EXPECT_TRUE(p.Check3D(item::X)) << c.text;
    }
}

TEST(MeasuSetting, ClearLeavesValueBoxes) {
    KernelState ks;
    ks.RecallCount = 2;
    auto p = Ticked({item::X, item::CA2, item::E});
    // A typed number must outlive the clearing of its tick, so only the ticks and the recall count
    // are reset.
    p.TxtP = "4";
    ClearMeasuChecks(ks, p);
    EXPECT_TRUE(TickedBoxes(p).empty());
    EXPECT_EQ(p.TxtP, "4");
    EXPECT_EQ(ks.RecallCount, 0);
}

TEST(MeasuSetting, SnapCopiesTwentyTicks) {
    using namespace item;
    OutputFlags f;
    SnapMeasuChecks(Ticked({X, Z, AD, LL, CA2, D2, I, PA}), f);
    OutputFlags expected;
    expected.OutFlagX = expected.OutFlagZ = expected.OutFlagAD = expected.OutFlagLL = -1;
    expected.OutFlagCA2 = expected.OutFlagD2 = -1;
    EXPECT_EQ(f, expected);
    // The same structure is used again, so flags from the earlier call must be reset and not
    // merely added to.
    SnapMeasuChecks(Ticked({}), f);
    EXPECT_EQ(f, OutputFlags{});
}
