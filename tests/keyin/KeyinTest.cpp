// Typed elements on the command cycle: the field test, the stores per kind
// in a turned work system, the output items, the whole command from its start
// to the dispatcher's store and report, and the replay of taught lines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CycleParts.h"
#include "commands/FinishTable.h"
#include "kernel/ElemRecord.h"
#include "kernel/MeasuSetting.h"
#include "keyin/Keyin.h"
#include "platform/profile/Profile.h"

namespace {

using keyin::TypedValues;

// Counts stores and reports, and keeps a copy of record 1 at each report once ks is set. Unlike a
// real report it does not advance the measure number.
struct Host : measuring::MeasuringHost {
    int stored = 0, reported = 0;
    std::vector<kernel::ElemRecord> reports; // record 1 at each report
    kernel::KernelState* ks = nullptr;
    void AutoStoreElem() override { ++stored; }
    void ReportMeasuResult(int16_t) override {
        ++reported;
        if (ks) reports.push_back(ks->ElemStack[1]);
    }
};

// Holds a command cycle with the finish table attached, so that typed elements run through the
// dispatcher to their store and report.
struct Keyin : ::testing::Test, CycleParts<Host> {
    commands::CommandFinishTable table;
    keyin::KeyinState s;
    // The work system: origin (10, 20, 5), X axis turned 30 degrees about Z.
    const double a = 30 * std::numbers::pi / 180;
    void SetUp() override {
        cycle.SetFinishTable(&table);
        host.ks = &ks;
        // The Z axis is left at its starting value, the machine's. The expected values below rely
        // on that when they carry z over unturned.
        ks.WcsOrgX = 10, ks.WcsOrgY = 20, ks.WcsOrgZ = 5;
        ks.WcsXL = static_cast<float>(std::cos(a)), ks.WcsXM = static_cast<float>(std::sin(a));
        ks.WcsXN = 0;
    }
    // Work point to machine, computed here from the axes.
    std::array<double, 3> Mach(double x, double y, double z) const {
        // Work (1, 2, 3) becomes (10 + 0.866 - 1, 20 + 0.5 + 1.732, 5 + 3) = (9.866, 22.232, 8).
        return {10 + x * std::cos(a) - y * std::sin(a), 20 + x * std::sin(a) + y * std::cos(a),
                5 + z};
    }
    // A direction is turned and brought to unit length but not shifted by the origin. (3, 4, 0)
    // has length 5 and becomes about (0.120, 0.993, 0). The zero direction must not be passed,
    // since its length is the divisor.
    std::array<double, 3> MachDir(double l, double m, double n) const {
        const double len = std::sqrt(l * l + m * m + n * n);
        return {(l * std::cos(a) - m * std::sin(a)) / len,
                (l * std::sin(a) + m * std::cos(a)) / len, n / len};
    }
    // Places not listed stay empty, like fields left blank. More than eleven texts would write
    // past the array.
    static std::array<std::string, 11> Texts(std::initializer_list<const char*> t) {
        std::array<std::string, 11> out;
        size_t i = 0;
        for (const char* x : t)
            out[i++] = x;
        return out;
    }
    // The whole key-in command as the dialog drives it; false when OK was refused.
    bool TypeIn(const char* code, std::initializer_list<const char*> texts, char mark = '.') {
        const keyin::KeyinKind* kind = keyin::KindOfCode(code);
        // Begin, accept and finish must run in this order. FinishKeyin is called after a refusal
        // too, with empty values, and then ends the command without storing anything.
        keyin::BeginKeyin(cycle, s, *kind);
        std::array<std::string, 2> lines;
        const auto values = keyin::AcceptKeyin(cycle, *kind, Texts(texts), mark, lines);
        keyin::FinishKeyin(cycle, s, *kind, values);
        return values.has_value();
    }
};

// Compares three neighbouring values of a record with a vector, so first = 4 covers V4, V5 and V6.
// The vector expression is evaluated three times and should have no side effects.
#define EXPECT_VEC(r, first, e)                                                                    \
    EXPECT_NEAR((r).V(first), (e)[0], 1e-4);                                                       \
    EXPECT_NEAR((r).V(first + 1), (e)[1], 1e-4);                                                   \
    EXPECT_NEAR((r).V(first + 2), (e)[2], 1e-4)

// The bound is single precision although the value comes back as a double: 3.4E38 passes, while
// 3.5E39 would fit a double and is still refused.
TEST(KeyinField, TheTestTakesWholeNumbersInTheSystemFormatWithinSinglePrecision) {
    struct Case {
        const char* text;
        char mark;
        std::optional<double> value;
    } cases[] = {
        {"", '.', std::nullopt},
        {"  ", '.', std::nullopt},
        {"1.5", '.', 1.5},
        {"1,5", '.', std::nullopt}, // no thousands separator
        {"1,5", ',', 1.5},
        {"1.5", ',', 1.5}, // "." taken as the mark
        {"-2.5E3", '.', -2500},
        {"5-", '.', std::nullopt},
        {"3.5E39", '.', std::nullopt},
        {"-3.5E39", '.', std::nullopt},
        {"1E400", '.', std::nullopt},
        {"3.4E38", '.', 3.4e38},
        {"abc", '.', std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = keyin::ReadKeyinField(c.text, c.mark);
        // Has to stop the test on a mismatch, because the comparison below reads the expected
        // value whenever a value was found.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text << " mark " << c.mark;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

TEST(KeyinField, OnlyTheFieldsOfTheKindAreNeeded) {
    std::array<std::string, 11> t;
    t.fill("");
    t[0] = "1", t[1] = "2", t[2] = "3";
    EXPECT_TRUE(keyin::TestKeyinFields("119", t, '.')); // no value field
    // The sphere needs a fourth field, its diameter, which is still empty at this point.
    EXPECT_FALSE(keyin::TestKeyinFields("169", t, '.'));
    t[3] = "4";
    EXPECT_TRUE(keyin::TestKeyinFields("169", t, '.'));
    t[10] = "junk"; // a hidden field is not looked at
    EXPECT_TRUE(keyin::TestKeyinFields("169", t, '.'));
    EXPECT_FALSE(keyin::TestKeyinFields("129", t, '.'));
    // A code that belongs to no kind fails, whatever the fields hold.
    EXPECT_FALSE(keyin::TestKeyinFields("999", t, '.'));
    // Three position fields plus the kind's own, in code order from 119 to 189. The line, for
    // example, needs 3 + 3 for its direction + 1 for its length = 7.
    const int needed[] = {3, 7, 11, 7, 11, 4, 8, 9};
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(keyin::KeyinKinds()[k].NeededFields(), needed[k]) << keyin::KeyinKinds()[k].code;
}

TEST_F(Keyin, EachKindStoresItsRecordInMachineCoordinates) {
    struct Case {
        const char* code;
        std::initializer_list<const char*> texts;
        const char* type;
    } cases[] = {
        {"119", {"1", "2", "3"}, "PT"},
        {"129", {"1", "2", "3", "0", "0", "5", "12"}, "LI"},
        {"139", {"1", "2", "3", "1", "0", "0", "0", "2", "0", "4", "5"}, "PL"},
        {"149", {"1", "2", "3", "0", "0", "2", "25.4"}, "CI"},
        {"159", {"1", "2", "3", "1", "0", "0", "0", "0", "1", "8", "6"}, "EL"},
        {"169", {"1", "2", "3", "20"}, "SP"},
        {"179", {"1", "2", "3", "0", "0", "1", "10", "30"}, "CY"},
        {"189", {"1", "2", "3", "0", "0", "1", "10", "15", "30"}, "CO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The mark sits in the record that is about to be pushed down. Finding 0 in V12 afterwards
        // shows that the new record did not inherit it.
        ks.ElemStack[1].V12 = 99; // the push leaves a blank record 1
        ASSERT_TRUE(TypeIn(c.code, c.texts));
        const kernel::ElemRecord& r = ks.ElemStack[1];
        EXPECT_EQ(r.Type, c.type);
        EXPECT_VEC(r, 1, Mach(1, 2, 3));
        const std::string t = c.type;
        if (t == "PT") {
            for (int i = 4; i <= 12; ++i)
                EXPECT_EQ(r.V(i), 0);
        } else if (t == "LI" || t == "CI") {
            // The line was typed with direction (0, 0, 5) and the circle with (0, 0, 2); both must
            // be stored as the same unit vector.
            EXPECT_VEC(r, 4, MachDir(0, 0, 1));
            EXPECT_FLOAT_EQ(r.V7, t == "LI" ? 12 : 25.4f);
            EXPECT_EQ(r.V8, 0);
        } else if (t == "PL" || t == "EL") {
            EXPECT_VEC(r, 4, MachDir(1, 0, 0));
            // The plane's second direction was typed as (0, 2, 0), so it is normalised separately
            // from the first.
            EXPECT_VEC(r, 7, t == "PL" ? MachDir(0, 1, 0) : MachDir(0, 0, 1));
            EXPECT_FLOAT_EQ(r.V10, t == "PL" ? 4 : 8);
            EXPECT_FLOAT_EQ(r.V11, t == "PL" ? 5 : 6);
            EXPECT_EQ(r.V12, 0);
        } else if (t == "SP") {
            EXPECT_FLOAT_EQ(r.V4, 20);
            EXPECT_EQ(r.V5, 0);
        } else if (t == "CY") {
            // The cylinder's second size goes to V9 and V8 stays 0. The cone below fills V8 with
            // its angle, so diameter and last size keep the same places in both.
            EXPECT_FLOAT_EQ(r.V7, 10);
            EXPECT_EQ(r.V8, 0);
            EXPECT_FLOAT_EQ(r.V9, 30);
        } else if (t == "CO") {
            EXPECT_FLOAT_EQ(r.V7, 10);
            EXPECT_FLOAT_EQ(r.V8, 15);
            EXPECT_FLOAT_EQ(r.V9, 30);
        }
        EXPECT_EQ(r.V12, 0);
        // After the store no command is armed; 999 is the idle code, the same as after a refused
        // input.
        EXPECT_EQ(cycle.State().CurMeasuCode, "999");
        EXPECT_EQ(cycle.Model().Panel3D12.message, keyin::KindOfCode(c.code)->titleMsg);
    }
    // Each typed element stored and reported once, by the dispatcher.
    EXPECT_EQ(host.stored, 8);
    EXPECT_EQ(host.reported, 8);
}

// Normalising divides by the length, so a direction of zero length must be passed through as it
// is. The second input, (3, 4, 0), shows that other directions are still scaled.
TEST_F(Keyin, AZeroDirectionStaysZeroAndAnyOtherBecomesUnitLength) {
    ASSERT_TRUE(TypeIn("129", {"0", "0", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(ks.ElemStack[1].V4, 0);
    EXPECT_EQ(ks.ElemStack[1].V5, 0);
    EXPECT_EQ(ks.ElemStack[1].V6, 0);
    ASSERT_TRUE(TypeIn("129", {"0", "0", "0", "3", "4", "0", "1"}));
    EXPECT_VEC(ks.ElemStack[1], 4, MachDir(3, 4, 0));
}

TEST_F(Keyin, AFailedOkPushesLogsAndReportsNothing) {
    const std::string log = cycle.Model().Text1;
    const kernel::ElemRecord before = ks.ElemStack[1];
    // The fourth text, the diameter, is empty, so the sphere is refused.
    EXPECT_FALSE(TypeIn("169", {"1", "2", "3", ""}));
    EXPECT_EQ(ks.ElemStack[1], before);
    EXPECT_EQ(cycle.Model().Text1, log);
    EXPECT_EQ(host.reported, 0);
    // Exactly one box, asserted because the next check reads the first entry.
    ASSERT_EQ(prompt.shown.size(), 1u);
    // The box names the empty diameter.
    EXPECT_EQ(prompt.shown[0].text, ctx.Msg(keyin::kMsgNotNumber) + "\r\n" + ctx.Msg(1043));
    // A cancelled key-in leaves no command armed, the circle's too.
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(cycle.State().KeyinState, 0);
}

// The ring has 500 slots, numbered from 1: slot = (number - 1) mod 500 + 1. Number 500 gives 499 +
// 1 = 500, 501 gives 0 + 1 = 1 and 1000 gives 500 again.
TEST_F(Keyin, ThePositionIsLoggedAsTypedAndRecord1HasItsRingSlot) {
    struct Case {
        int32_t measureNo;
        int16_t ring;
    } cases[] = {{499, 499}, {500, 500}, {501, 1}, {1000, 500}, {1001, 1}};
    for (const Case& c : cases) {
        cycle.Set_MeasuNo(c.measureNo);
        ASSERT_TRUE(TypeIn("119", {"10", "20", "0"}));
        // The report advanced nothing here (the host counts), so the slot is the number's.
        EXPECT_EQ(ks.ElemStack[1].RingNo, c.ring) << c.measureNo;
    }
    // The log shows the typed work coordinates, not the machine coordinates that go into the
    // record.
    EXPECT_NE(
        cycle.Model().Text1.find("\r\n" + ctx.Msg(570) + "\r\nX = 10     Y = 20     Z = 0\r\n"),
        std::string::npos);
}

TEST_F(Keyin, InchesOnTheMotorisedStageBecomeMillimetresButDirectionsAndAnglesStay) {
    // Conversion needs both settings, the inch unit and the interface letter "O". With "P" further
    // down, the same unit leaves the values as typed.
    ks.Unit = "INCH";
    ks.LinearCard = "O";
    ASSERT_TRUE(TypeIn("189", {"1", "0", "0", "0", "0", "1", "1", "15", "2"}));
    const kernel::ElemRecord& r = ks.ElemStack[1];
    // Just the typed 1 is scaled to 25.4; the origin of the work system is in millimetres already.
    EXPECT_VEC(r, 1, Mach(25.4, 0, 0));
    EXPECT_VEC(r, 4, MachDir(0, 0, 1));
    // The diameter 1 becomes 25.4 and the last size 2 becomes 50.8, while the 15 between them is
    // an angle and must not be scaled.
    EXPECT_FLOAT_EQ(r.V7, 25.4f);
    EXPECT_FLOAT_EQ(r.V8, 15); // the angle
    EXPECT_FLOAT_EQ(r.V9, 50.8f);
    // Another interface letter holds the display unit: taken as typed.
    ks.LinearCard = "P";
    ASSERT_TRUE(TypeIn("119", {"1", "0", "0"}));
    EXPECT_VEC(ks.ElemStack[1], 1, Mach(1, 0, 0));
}

TEST_F(Keyin, TheStoreSetsTheKindsOutputItemsAndTicksTheStoredOnes) {
    // The typed circle, 149, takes its ticks from the entry of the measured circle, 141. "/XYD"
    // ticks X, Y and D1 and leaves Z unticked.
    platform::profile::WritePrivateProfileString("SETMEASU", "141", "/XYD", ctx.iniFile);
    auto& st = cycle.State();
    using namespace kernel::item;
    // These items are preset so that each check below can tell an item the store changes from one
    // it leaves alone: U starts on and must go off, while H, CA2 and D2 must keep their value.
    st.ItemEnabled[H] = true;
    st.ItemEnabled[CA2] = false;
    st.ItemEnabled[D2] = true;
    st.ItemEnabled[U] = true;
    ASSERT_TRUE(TypeIn("149", {"0", "0", "0", "0", "0", "1", "5"}));
    EXPECT_TRUE(st.ItemEnabled[CD]);
    EXPECT_FALSE(st.ItemEnabled[U]);
    EXPECT_FALSE(st.ItemEnabled[UD]);
    EXPECT_TRUE(st.ItemEnabled[H]);    // left alone
    EXPECT_FALSE(st.ItemEnabled[CA2]); // left alone
    EXPECT_TRUE(st.ItemEnabled[D2]);   // set only by the ellipse
    EXPECT_TRUE(st.Panel.Check3D(X));
    EXPECT_TRUE(st.Panel.Check3D(Y));
    EXPECT_TRUE(st.Panel.Check3D(D1));
    EXPECT_FALSE(st.Panel.Check3D(Z));
    ASSERT_TRUE(TypeIn("159", {"0", "0", "0", "1", "0", "0", "0", "1", "0", "4", "2"}));
    EXPECT_TRUE(st.ItemEnabled[D2]);
    ASSERT_TRUE(TypeIn("169", {"0", "0", "0", "4"}));
    EXPECT_TRUE(st.ItemEnabled[D2]);
}

// The point minimum of 6 and the tool kind 99 are traces of the cone's measuring command. Arming
// it must not cause a report of its own, hence the single report.
TEST_F(Keyin, TheConeArmsItsMeasuringCommandQuietlyBeforeItsStore) {
    ASSERT_TRUE(TypeIn("189", {"0", "0", "0", "0", "0", "1", "10", "15", "30"}));
    EXPECT_EQ(ks.MinPointCount, 6);
    EXPECT_FALSE(cycle.Shell().FixedPointCount);
    EXPECT_EQ(cycle.Shell().AutoToolKind, 99);
    EXPECT_EQ(host.reported, 1);
}

TEST_F(Keyin, TheTaughtLineCarriesMillimetresWithAPointAndReplaysToTheSameRecord) {
    ks.Unit = "INCH";
    ks.LinearCard = "O";
    const keyin::KeyinKind& circle = *keyin::KindOfCode("149");
    std::array<std::string, 2> lines;
    // Typed with a decimal comma and in inches: 1.5 x 25.4 = 38.1, 2 x 25.4 = 50.8 and 0.5 x 25.4
    // = 12.7. The direction is left unscaled.
    const auto values = keyin::AcceptKeyin(
        cycle, circle, Texts({"1,5", "2", "0", "0", "0", "1", "0,5"}), ',', lines);
    ASSERT_TRUE(values);
    const std::string line = keyin::KeyinParameterLine(circle, *values);
    // The line is written with a decimal point even though the input used a comma, because a comma
    // separates values here. It is filled up with zeros to twelve values.
    EXPECT_EQ(line, "38.1,50.8,0,0,0,1,12.7,0,0,0,0,0");
    keyin::FinishKeyin(cycle, s, circle, values);
    const kernel::ElemRecord typed = ks.ElemStack[1];
    // The state is still set to inches, so the replay must take the line as millimetres;
    // converting again would give 967.74 for X instead of 38.1.
    ASSERT_EQ(keyin::ReplayKeyInStep(cycle, s, "149", line), keyin::ReplayResult::Done);
    kernel::ElemRecord replayed = ks.ElemStack[1];
    EXPECT_EQ(replayed.Type, typed.Type);
    // A tolerance is used because the replayed values have gone through text and back to single
    // precision.
    for (int i = 1; i <= 12; ++i)
        EXPECT_NEAR(replayed.V(i), typed.V(i), 1e-4) << i;
    EXPECT_EQ(s.KeyinRepMode, 1);
    // One report for the typed element and one for the replayed one.
    EXPECT_EQ(host.reported, 2);
    EXPECT_EQ(cycle.State().StepReady, -1);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(ks.MeasuPtCount, 0);
}

// A separator ends a value and puts it in the next place. For a point, the text after the last
// separator then goes to place 3: "1,5 2,5 3" fills 1, 5, 2, 5 and then overwrites the 2 with 3.
// "1,2,3 " ends in an empty text, which turns place 3 into 0. For the other kinds the text after
// the last separator is dropped, so "1,2,3" sets two places.
TEST(KeyinLine, SplitsAsTaughtLinesAreRead) {
    struct Case {
        const char* line;
        bool point;
        std::array<float, 12> before;
        bool ok;
        std::array<float, 12> after;
    } cases[] = {
        {"1.5,2,3", true, {}, true, {1.5f, 2, 3}},
        {"1,,3", true, {}, true, {1, 0, 3}},
        {"1,2,3 ", true, {}, true, {1, 2, 0}},
        {"1,5 2,5 3", true, {}, true, {1, 5, 3, 5}}, // a decimal comma is a separator
        {"0,0,0,3,4,0,10,0,0,0,0,0",
         false,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7},
         true,
         {0, 0, 0, 3, 4, 0, 10, 0, 0, 0, 0, 7}}, // the twelfth value is dropped
        {"1,2,3",
         false,
         {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         true,
         {1, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}}, // unreached places kept
        {"1 2,", false, {}, true, {1, 2}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,", false, {}, false, {}}, // thirteen separators
        {"1,2,3,4,5,6,7,8,9,10,11,12, ", false, {}, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"1E39,0,0", true, {}, false, {}},
    };
    for (const Case& c : cases) {
        // Starts from given contents because the split writes into an existing array, and places
        // the line does not reach keep their old value.
        std::array<float, 12> v = c.before;
        EXPECT_EQ(keyin::SplitKeyinLine(c.line, c.point, v), c.ok) << c.line;
        // A refused line must leave all twelve places as they were, including those whose text was
        // readable before the error.
        EXPECT_EQ(v, c.ok ? c.after : c.before) << c.line;
    }
}

TEST_F(Keyin, ReplayedStepsTurnTheirValuesIntoTheWorkSystem) {
    struct Case {
        const char* code;
        const char* line;
        // Positions and directions are given in machine coordinates, worked out by the fixture
        // from the work values in the line.
        std::array<double, 3> pos, dir;
        std::array<int, 3> places; // V7, V8, V9 expected from these values
    } cases[] = {
        {"129", "0,0,0,3,4,0,10,0,0,0,0,0", Mach(0, 0, 0), MachDir(3, 4, 0), {10, 0, 0}},
        {"179", "0,0,0,0,0,1,20,30,0,0,0,0", Mach(0, 0, 0), MachDir(0, 0, 1), {20, 0, 30}},
        {"149", "1,2,3,0,0,2,8,0,0,0,0,0", Mach(1, 2, 3), MachDir(0, 0, 1), {8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(keyin::ReplayKeyInStep(cycle, s, c.code, c.line), keyin::ReplayResult::Done);
        const kernel::ElemRecord& r = ks.ElemStack[1];
        EXPECT_VEC(r, 1, c.pos);
        EXPECT_VEC(r, 4, c.dir);
        EXPECT_FLOAT_EQ(r.V7, c.places[0]);
        EXPECT_FLOAT_EQ(r.V8, c.places[1]);
        EXPECT_FLOAT_EQ(r.V9, c.places[2]);
    }
    // A zero direction stays zero.
    ASSERT_EQ(keyin::ReplayKeyInStep(cycle, s, "129", "0,0,0,0,0,0,1"), keyin::ReplayResult::Done);
    EXPECT_EQ(ks.ElemStack[1].V4, 0);
    EXPECT_EQ(ks.ElemStack[1].V6, 0);
}

TEST_F(Keyin, ALineWithThirteenSeparatorsChangesNothing) {
    // A measuring command is armed and the step flag cleared first, so that a replay which touched
    // the cycle before checking its line would show.
    cycle.State().CurMeasuCode = "141";
    cycle.State().StepReady = 0;
    const kernel::ElemRecord before = ks.ElemStack[1];
    EXPECT_EQ(keyin::ReplayKeyInStep(cycle, s, "129", "1,2,3,4,5,6,7,8,9,10,11,12,13,"),
              keyin::ReplayResult::BadLine);
    EXPECT_EQ(ks.ElemStack[1], before);
    EXPECT_EQ(cycle.State().CurMeasuCode, "141");
    EXPECT_EQ(cycle.State().StepReady, 0);
    EXPECT_EQ(s.KeyinRepMode, 0);
    // Not even the store of replayed values may receive the numbers that were read before the line
    // was refused.
    EXPECT_EQ(s.RepValues[1], (std::array<float, 12>{}));
    EXPECT_EQ(host.reported, 0);
    // 141 is a measuring command, not a typed kind. The result differs from BadLine, so a caller
    // can tell a step that is not a key-in from a damaged one.
    EXPECT_EQ(keyin::ReplayKeyInStep(cycle, s, "141", "1,2,3"), keyin::ReplayResult::NotKeyin);
}

TEST_F(Keyin, AStepReplayedThenTypedTakesTheDialogsValues) {
    // Leaves the replay mode at 1 and the values 5, 5, 5 in the state. The typed command must
    // reset the mode, or its store would take those values instead of 1, 2, 3.
    ASSERT_EQ(keyin::ReplayKeyInStep(cycle, s, "119", "5,5,5"), keyin::ReplayResult::Done);
    ASSERT_TRUE(TypeIn("119", {"1", "2", "3"}));
    EXPECT_EQ(s.KeyinRepMode, 0);
    EXPECT_VEC(ks.ElemStack[1], 1, Mach(1, 2, 3));
}

} // namespace
