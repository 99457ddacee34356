/*
 * Checks how pushing shifts the element stack, how type codes map to predicates and kind numbers,
 * and which values of a record the unit conversions scale. Rec builds numbered records, a
 * conversion runs on one of them inside a KernelState, and ExpectScaled compares it with the
 * untouched copy. The table of length cases drives this for each type listed there. The remaining
 * tests cover float rounding, index limits and overflow.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"

using namespace kernel;

namespace {

// The twelve values all differ, so a shifted or wrongly scaled one shows: Rec("CI", 1) holds V1 =
// 2 up to V12 = 13.
ElemRecord Rec(const std::string& type, float base) {
    ElemRecord r;
    r.Type = type;
    for (int i = 1; i <= 12; ++i)
        r.V(i) = base + i;
    r.RingNo = 7;
    return r;
}

} // namespace

// A push moves each record up one place and blanks record 1. Record 2 must then hold 101..112,
// which record 1 held before, and the old record 100 is gone without an error.
TEST(ElemStack, PushOnFullStackLosesOldestAndLeavesRecordOneBlank) {
    auto ks = std::make_unique<KernelState>();
    for (int i = 1; i <= 100; ++i)
        ks->ElemStack[i] = Rec("PT", 100.0f * i);
    PushElemStack(*ks);
    EXPECT_EQ(ks->ElemStack[1], ElemRecord{});
    for (int i = 2; i <= 100; ++i)
        EXPECT_EQ(ks->ElemStack[i], Rec("PT", 100.0f * (i - 1))) << i;
    EXPECT_EQ(ks->ElemStack[0], ElemRecord{});
}

// A push does not look at whether record 1 is already blank, so a caller that pushes twice before
// writing leaves a gap at record 2.
TEST(ElemStack, TwoPushesWithoutWritingLeaveTwoBlanks) {
    auto ks = std::make_unique<KernelState>();
    ks->ElemStack[1] = Rec("CI", 1);
    PushElemStack(*ks);
    PushElemStack(*ks);
    EXPECT_TRUE(ks->ElemStack[1].Type.empty());
    EXPECT_TRUE(ks->ElemStack[2].Type.empty());
    EXPECT_EQ(ks->ElemStack[3], Rec("CI", 1));
}

// The predicates answer -1 for yes and 0 for no. Outer blanks are ignored, but lower case or a
// blank inside the code does not match, and planes and spheres belong to neither group.
TEST(ElemRecord, TypePredicates) {
    struct Case {
        const char* text;
        int16_t axis, point;
    } cases[] = {
        {"LI", -1, 0}, {" LI ", -1, 0}, {"li", 0, 0},    {"CY", -1, 0},  {"CS", -1, 0},
        {"CO", -1, 0}, {"CI", 0, -1},   {"  PT", 0, -1}, {"AR ", 0, -1}, {"", 0, 0},
        {"PL", 0, 0},  {"SP", 0, 0},    {"C I", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAxisElem(c.text), c.axis) << '"' << c.text << '"';
        EXPECT_EQ(IsPointElem(c.text), c.point) << '"' << c.text << '"';
    }
}

// Kind numbers start at 1. Any number tried outside 1..10 gives "AR", so a returned "AR" does not
// prove the kind was 10; in the other direction "CS" has no number and gives 0.
TEST(ElemRecord, KindNumbers) {
    const char* types[] = {"PT", "LI", "PL", "CI", "SP", "CY", "CO", "EL", "CU", "AR"};
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(ElemTypeOfKind(k), types[k - 1]);
        EXPECT_EQ(ElemKindOfType(types[k - 1]), k);
    }
    EXPECT_EQ(ElemTypeOfKind(0), "AR");
    EXPECT_EQ(ElemTypeOfKind(11), "AR");
    EXPECT_EQ(ElemTypeOfKind(-3), "AR");
    EXPECT_EQ(ElemKindOfType("CS"), 0);
}

// Which of V4..V12 each unit conversion scales, per type (V1..V3 always).
struct LengthCase {
    const char* type;
    // Kept apart from the other two lists because AR and EL differ: here only their V1..V3 are
    // scaled.
    std::vector<int> scaleStack; // ScaleElemStack
    std::vector<int> toInch;     // ElemToInch
    std::vector<int> bufToInch;  // BufElemToInch
};

const LengthCase kLengthCases[] = {
    {"PT", {4}, {4}, {4}},
    {"LI", {7, 8}, {7, 8}, {7, 8}},
    {"PL", {10, 11, 12}, {10, 11, 12}, {10, 11, 12}},
    {"CI", {7, 8}, {7, 8}, {7, 8}},
    {"AR", {}, {10, 12}, {10, 12}},
    {"EL", {}, {10, 11, 12}, {10, 11, 12}},
    {"SP", {4, 5}, {4, 5}, {4, 5}},
    {"CY", {7, 8, 9}, {7, 8, 9}, {7, 8, 9}},
    {"CS", {7, 8, 9, 10}, {7, 8, 9, 10}, {7, 8, 9, 10}},
    {"CO", {7, 9, 10}, {7, 9, 10}, {7, 9, 10}},
    // A curve's box minimum is a length like its maximum, in every switch.
    {"CU", {4, 5, 6}, {4, 5, 6}, {4, 5, 6}},
    {"XX", {}, {}, {}},
};

bool Contains(const std::vector<int>& v, int i) {
    return std::find(v.begin(), v.end(), i) != v.end();
}

// Multiplies in double and rounds to float once, then compares exactly, so a conversion that
// rounds in between can fail by the last bit.
void ExpectScaled(const ElemRecord& before, const ElemRecord& after, const std::vector<int>& fields,
                  double factor, const char* what) {
    for (int i = 1; i <= 12; ++i) {
        const bool scaled = i <= 3 || Contains(fields, i);
        const float want = scaled ? static_cast<float>(before.V(i) * factor) : before.V(i);
        EXPECT_EQ(after.V(i), want) << what << ' ' << before.Type << " V" << i;
    }
    EXPECT_EQ(after.Type, before.Type);
    EXPECT_EQ(after.RingNo, before.RingNo);
}

TEST(ElemRecord, UnitConversionsScaleTheLengthFieldsOfEachType) {
    auto ks = std::make_unique<KernelState>();
    for (const auto& c : kLengthCases) {
        const ElemRecord r = Rec(c.type, 10);

        // Each conversion changes the record in place, so the original is put back before the next
        // one.
        ks->ElemStack[5] = r;
        ScaleElemStack(*ks, 2.0f);
        ExpectScaled(r, ks->ElemStack[5], c.scaleStack, 2.0, "ScaleElemStack");

        ks->ElemStack[5] = r;
        ElemToInch(*ks, 5);
        ExpectScaled(r, ks->ElemStack[5], c.toInch, 0.03937007874015748, "ElemToInch");

        // BufElemToInch acts only under this caption, whereas the two calls above scale without
        // it.
        ks->Unit = "INCH";
        ks->PointBuf[9] = r;
        BufElemToInch(*ks, 9);
        // Divided by 25.4 in double precision; compare with the same rounding.
        for (int i = 1; i <= 12; ++i) {
            const bool scaled = i <= 3 || Contains(c.bufToInch, i);
            const float want = scaled ? static_cast<float>(r.V(i) / 25.4) : r.V(i);
            EXPECT_EQ(ks->PointBuf[9].V(i), want) << "BufElemToInch " << c.type << " V" << i;
        }
        ks->Unit = "mm";
    }
}

// The two float factors do not multiply to exactly 1, hence the relative tolerance. It is zero for
// V5 = 0, which must come back as exactly 0, and the unscaled values are compared without
// tolerance.
TEST(ElemRecord, ScaleElemStackRoundTripKeepsDirectionsAndSkipsRecordZero) {
    auto ks = std::make_unique<KernelState>();
    ElemRecord cone = Rec("CO", 100);
    cone.V4 = 0.6f, cone.V5 = 0, cone.V6 = 0.8f;
    ks->ElemStack[1] = cone;
    ks->ElemStack[2] = Rec("EL", 3);
    ks->ElemStack[0].V1 = 5; // record 0 is never scaled (never written in practice)
    ScaleElemStack(*ks, static_cast<float>(1 / 25.4));
    ScaleElemStack(*ks, 25.4f);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NEAR(ks->ElemStack[1].V(i), cone.V(i), 4e-7 * std::abs(cone.V(i))) << "V" << i;
    EXPECT_EQ(ks->ElemStack[1].V8, cone.V8); // cone angle
    EXPECT_EQ(ks->ElemStack[1].V4, cone.V4);
    EXPECT_EQ(ks->ElemStack[1].V6, cone.V6);
    for (int i = 4; i <= 12; ++i)
        EXPECT_EQ(ks->ElemStack[2].V(i), Rec("EL", 3).V(i));
    EXPECT_EQ(ks->ElemStack[0].V1, 5);
}

// The caption must be exactly "INCH": unlike the type codes, a trailing blank is not trimmed.
TEST(ElemRecord, BufElemToInchOnlyWithInchCaption) {
    auto ks = std::make_unique<KernelState>();
    for (const char* unit : {"mm", "inch", "INCH "}) {
        ks->Unit = unit;
        ks->PointBuf[1] = Rec("CI", 25.4f);
        BufElemToInch(*ks, 1);
        EXPECT_EQ(ks->PointBuf[1], Rec("CI", 25.4f)) << unit;
    }
}

TEST(ElemRecord, IndicesOutsideTheArraysAreSubscriptErrors) {
    auto ks = std::make_unique<KernelState>();
    EXPECT_THROW(ElemToInch(*ks, 101), SubscriptError);
    EXPECT_THROW(ElemToInch(*ks, -1), SubscriptError);
    EXPECT_THROW(BufElemToInch(*ks, 1001), SubscriptError);
    EXPECT_NO_THROW(BufElemToInch(*ks, 1000));
    EXPECT_THROW(ks->PointBuf[1].V(13), SubscriptError);
}

// 3e38 times 25.4 exceeds the float range of about 3.4e38, and this must throw instead of leaving
// infinity in the record. The type has to be set, since V4 is a length only for some types.
TEST(ElemRecord, OverflowingConversionIsAFloatError) {
    auto ks = std::make_unique<KernelState>();
    ks->ElemStack[3].Type = "PT";
    ks->ElemStack[3].V4 = 3e38f;
    EXPECT_THROW(ScaleElemStack(*ks, 25.4f), FloatError);
}
