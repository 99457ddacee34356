// The output items against the worked examples: one table row per example,
// with the exact line the report writes and the values it keeps.
#include <cmath>
#include <optional>

#include "ReportFixture.h"
#include <filesystem>

#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/messages/Messages.h"

// The case tables leave trailing fields at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace reporttest {
namespace {

namespace item = kernel::item;
using Member = float report::ReportValues::*;
using report::ReportValues;
// Marks an item that has no value for the element, which is different from a value of 0.
constexpr float kNo = report::kNoValue;
// Radians per degree, to turn the angles of the tables into arguments for sin and cos.
const double kDeg = 3.14159265358979 / 180;

// An element as the stack stores it: v[0] goes to V(1), v[1] to V(2) and so on. Fields beyond the
// end of the list are 0.
struct Elem {
    std::string type;
    std::vector<float> v;
};

// The rows fill this struct by position, so a new field belongs at the end with a default; putting
// one in the middle would shift the values of existing rows.
struct Case {
    const char* name;
    Elem newest;
    // Pushed before newest, though it stands after it in the row. Without it nothing is pushed and
    // the slot below the newest keeps what an earlier case left there.
    std::optional<Elem> previous;
    // These only set flags, so their order in a row has no influence on the order of the report
    // lines.
    std::vector<int> boxes;
    std::string expected; // the report text; "*" leaves it unchecked
    std::vector<std::pair<Member, float>> values;
    // 1 is X-Y, 2 is Y-Z and 4 the inclined plane.
    int16_t workPlane = 1;
    bool decimalDegrees = false;
    bool setAbs = false;
    // Empty means that nothing is written, not that a default is restored: the entry then stays as
    // an earlier case left it.
    std::string calAddF; // [SYSTEM] CalAddF when not empty
    std::function<void(kernel::MeasuPanelState&, report::AxisChoice&)> panel;
};

// Stack, host and kept values live on from one case to the next within a test, so a row can also
// show that a value of the row before it is gone.
class ItemCases : public ReportTest {
protected:
    // Sets up one row, makes one report and compares text and values. Panel, axis choice and
    // settings are set anew for each row; the element stack and the INI entry are not.
    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        Untick();
        host.panel = kernel::MeasuPanelState{};
        host.axis = report::AxisChoice{};
        // Must come after the two resets, which would otherwise wipe out what the row sets here.
        if (c.panel) c.panel(host.panel, host.axis);
        host.settings.DecimalDegrees = c.decimalDegrees;
        host.settings.SetABS = c.setAbs;
        ks.WorkPlane = c.workPlane;
        if (!c.calAddF.empty())
            platform::profile::WritePrivateProfileString("SYSTEM", "CalAddF", c.calAddF,
                                                         "Tav25D.INI");
        // The newest element has to end up in slot 1 with the previous one behind it, because the
        // difference and relation items depend on which is which.
        if (c.previous) PushElem(*c.previous);
        PushElem(c.newest);
        for (int b : c.boxes)
            host.panel.Check3D(b) = true;
        const std::string text = Report();
        if (c.expected != "*") {
            EXPECT_EQ(text, c.expected);
        }
        for (const auto& [member, value] : c.values) {
            // The marker is compared exactly; the tolerance below could let a real number close to
            // it pass.
            if (value == kNo) {
                EXPECT_EQ(Values().*member, kNo);
            } else {
                // Absolute up to 1 and relative above: a form error of 0.004 may be off by 0.0002,
                // an angle of 360 by 0.072.
                EXPECT_NEAR(Values().*member, value, 2e-4 * std::max(1.0f, std::fabs(value)));
            }
        }
    }
    void PushElem(const Elem& e) {
        kernel::PushElemStack(ks);
        kernel::ElemRecord& r = ks.ElemStack[1];
        // Clears whatever the push left in slot 1, so that fields the row does not give are 0 and
        // not those of another element.
        r = kernel::ElemRecord{};
        r.Type = e.type;
        for (size_t i = 0; i < e.v.size(); ++i)
            r.V(static_cast<int>(i + 1)) = e.v[i];
    }
    // For values without a minus sign. Negative numbers have other blanks after them in most item
    // lines, so those rows spell out their text.
    std::string Line(int msg, double v) const { return M(msg) + Pad(v) + "\r\n"; }
    // The caller's text includes the leading blanks that fill the angle to 12 characters, as in "
    // 90:00:00"; only the three trailing blanks are added here.
    static std::string Dms(const char* text) { return std::string(text) + "   \r\n"; }
};

TEST_F(ItemCases, PositionAndCheckItems) {
    // Three different coordinates, so that a mix-up of axes cannot pass, with one negative to
    // check the sign.
    const Elem pt{"PT", {12.3456f, -4, 7}};
    const std::vector<Case> cases = {
        {"I on X-Y gives X and an empty line",
         pt,
         {},
         {item::I},
         "X" + M(584) + Pad(12.3456) + "\r\n\r\n",
         {{&ReportValues::RptValI, 12.3456f}}},
        {"X and I: I has no value",
         pt,
         {},
         {item::X, item::I},
         Line(580, 12.3456),
         {{&ReportValues::RptValI, kNo}, {&ReportValues::RptValX, 12.3456f}}},
        {"K on Y-Z reports work X",
         pt,
         {},
         {item::K},
         "X" + M(584) + Pad(12.3456) + "\r\n\r\n",
         {{&ReportValues::RptValK, 12.3456f}},
         2},
        {"X Y Z, signed",
         pt,
         {},
         {item::X, item::Y, item::Z},
         Line(580, 12.3456) + M(581) + "   -4.0000  \r\n" + Line(582, 7),
         {}},
        {"U on option Y while Y is ticked",
         pt,
         {},
         {item::Y, item::U},
         Line(581, -4),
         {{&ReportValues::RptValU, kNo}},
         1,
         false,
         false,
         "",
         [](auto&, report::AxisChoice& a) { a.Option3D2 = true; }},
        {"U without an option", pt, {}, {item::U}, "", {{&ReportValues::RptValU, kNo}}},
        {"U on Y-Z with option X",
         pt,
         {},
         {item::U},
         Line(580, 12.3456),
         {{&ReportValues::RptValU, 12.3456f}},
         2,
         false,
         false,
         "",
         [](auto&, report::AxisChoice& a) { a.Option3D1 = true; }},
    };
    for (const Case& c : cases)
        Run(c);
}

// A runs from 0 to 360 in the working plane and B is 360 - A, so on the positive first axis and at
// the origin B is 360 and not 0. Q is measured from +Z and W from the plane's normal, both from 0
// to 180. S of the point (3, 4, 12) is 13, while S of a plane is the distance to the plane itself:
// 0 for the one through (10, 0, 0) with normal Z.
TEST_F(ItemCases, PolarAndAngularItems) {
    // Points on an axis and at the origin, where an angle is most easily off by a full turn or not
    // defined at all.
    const Elem onFirst{"PT", {5, 0, 0}}, onNegSecond{"PT", {0, -5, 0}}, origin{"PT", {0, 0, 0}};
    // For a line, L is the distance from the origin square to the line: 3 for the line through (7,
    // 3) along X. A line normal to the plane is a point there, and for (4, 7) the expected L is 4,
    // the first coordinate. A and C also part for such a line, with 0 and 270.
    const std::vector<Case> cases = {
        {"A/B on the positive first axis",
         onFirst,
         {},
         {item::A, item::B},
         M(494) + Dms("     0:00:00") + M(496) + Dms("   360:00:00"),
         {{&ReportValues::RptValA, 0}, {&ReportValues::RptValB, 360}}},
        {"A/B on the negative second axis",
         onNegSecond,
         {},
         {item::A, item::B},
         "*",
         {{&ReportValues::RptValA, 270}, {&ReportValues::RptValB, 90}}},
        {"A/B decimal",
         onNegSecond,
         {},
         {item::A, item::B},
         Line(494, 270) + Line(496, 90),
         {},
         1,
         true},
        {"origin: A B Q L S",
         origin,
         {},
         {item::A, item::B, item::Q, item::L, item::S},
         M(494) + Dms("     0:00:00") + M(496) + Dms("   360:00:00") + M(502) +
             Dms("     0:00:00") + Line(504, 0) + Line(507, 0),
         {{&ReportValues::RptValS, 0}, {&ReportValues::RptValL, 0}}},
        {"line along +v: A C 90",
         {"LI", {1, 1, 0, 0, 1, 0, 10}},
         {},
         {item::A, item::C},
         "*",
         {{&ReportValues::RptValA, 90}, {&ReportValues::RptValC, 90}}},
        {"line along -v: A C 270",
         {"LI", {1, 1, 0, 0, -1, 0, 10}},
         {},
         {item::A, item::C},
         "*",
         {{&ReportValues::RptValA, 270}, {&ReportValues::RptValC, 270}}},
        {"line normal to the plane: A 0 C 270 W 0",
         {"LI", {1, 1, 0, 0, 0, 1, 10}},
         {},
         {item::A, item::C, item::W},
         "*",
         {{&ReportValues::RptValA, 0}, {&ReportValues::RptValC, 270}, {&ReportValues::RptValW, 0}}},
        {"line in the plane: W 90",
         {"LI", {1, 1, 0, 1, 0, 0, 10}},
         {},
         {item::W},
         M(500) + Dms("    90:00:00"),
         {{&ReportValues::RptValW, 90}}},
        {"downward normal: W 180",
         {"CI", {1, 1, 0, 0, 0, -1, 10}},
         {},
         {item::W},
         "*",
         {{&ReportValues::RptValW, 180}}},
        {"Q on +Z", {"PT", {0, 0, 5}}, {}, {item::Q}, "*", {{&ReportValues::RptValQ, 0}}},
        {"Q on -Z", {"PT", {0, 0, -5}}, {}, {item::Q}, "*", {{&ReportValues::RptValQ, 180}}},
        {"Q in X-Y", {"PT", {3, 4, 0}}, {}, {item::Q}, "*", {{&ReportValues::RptValQ, 90}}},
        {"L of a line parallel to the first axis",
         {"LI", {7, 3, 0, 1, 0, 0, 10}},
         {},
         {item::L},
         Line(504, 3),
         {{&ReportValues::RptValL, 3}}},
        {"L of a line through the origin",
         {"LI", {-2, -2, 0, 0.70710677f, 0.70710677f, 0, 10}},
         {},
         {item::L},
         "*",
         {{&ReportValues::RptValL, 0}}},
        {"L of a line normal to the plane",
         {"LI", {4, 7, 0, 0, 0, 1, 10}},
         {},
         {item::L},
         "*",
         {{&ReportValues::RptValL, 4}}},
        {"S of a plane through the origin",
         {"PL", {10, 0, 0, 0, 0, 1, 1, 0, 0, 5, 5}},
         {},
         {item::S},
         Line(507, 0),
         {{&ReportValues::RptValS, 0}}},
        {"S of a point",
         {"PT", {3, 4, 12}},
         {},
         {item::S},
         Line(507, 13),
         {{&ReportValues::RptValS, 13}}},
        {"B of a line has no value",
         {"LI", {1, 1, 0, 0, 1, 0, 10}},
         {},
         {item::B},
         "",
         {{&ReportValues::RptValB, kNo}}},
        {"inclined plane like X-Y",
         onNegSecond,
         {},
         {item::A},
         M(494) + Dms("   270:00:00"),
         {},
         4},
    };
    for (const Case& c : cases)
        Run(c);
}

// The label depends on the element as well as the item: D1 uses message 458 for a circle and 459
// for a cylinder, R uses 510 or 512. Items that do not apply write no line; their value is the
// marker, except E, which is 0.
TEST_F(ItemCases, SizeAndFormItems) {
    // The seventh field is the diameter and the eighth the form error. The area is pi / 4 * 10 *
    // 10 = 78.5398.
    const Elem circle{"CI", {1, 2, 0, 0, 0, 1, 10, 0.003f}};
    // The cone's eighth field is its angle in radians: 0.5 is 28.64789 degrees, which is 28
    // degrees, 38.873 minutes, shown as 28:38:52. Decimal display takes another label, 513 in
    // place of 514.
    const std::vector<Case> cases = {
        {"circle D1 and area",
         circle,
         {},
         {item::D1, item::E},
         Line(458, 10) + M(1163) + "    78.5398   \r\n",
         {{&ReportValues::RptValD1, 10}, {&ReportValues::RptValE, 78.539816f}}},
        {"cylinder D1 and R",
         {"CY", {0, 0, 0, 0, 0, 1, 20, 0, 30}},
         {},
         {item::D1, item::R},
         Line(459, 20) + Line(512, 10),
         {{&ReportValues::RptValR, 10}}},
        {"step cylinder D1 D2",
         {"CS", {0, 0, 0, 0, 0, 1, 20, 12, 0, 8}},
         {},
         {item::D1, item::D2},
         Line(459, 20) + Line(460, 12),
         {{&ReportValues::RptValD2, 12}}},
        {"ellipse D1 D2 R",
         {"EL", {0, 0, 0, 0, 0, 1, 1, 0, 0, 8, 5}},
         {},
         {item::D1, item::D2, item::R},
         Line(458, 8) + Line(460, 5) + Line(510, 4),
         {}},
        {"sphere D1 R",
         {"SP", {0, 0, 0, 20, 0.002f}},
         {},
         {item::D1, item::R},
         Line(458, 20) + Line(510, 10),
         {{&ReportValues::RptValD1, 20}}},
        {"arc R", {"AR", {0, 0, 0, 0, 0, 1, 1, 0, 0, 6, 1}}, {}, {item::R}, Line(510, 3), {}},
        {"line has no sizes",
         {"LI", {0, 0, 0, 1, 0, 0, 10}},
         {},
         {item::D1, item::D2, item::E, item::R},
         "",
         {{&ReportValues::RptValD1, kNo},
          {&ReportValues::RptValD2, kNo},
          {&ReportValues::RptValE, 0},
          {&ReportValues::RptValR, kNo}}},
        {"cone angle D:M:S",
         {"CO", {0, 0, 0, 0, 0, 1, 10, 0.5f, 20, 0.001f}},
         {},
         {item::T},
         M(514) + Dms("    28:38:52"),
         {{&ReportValues::RptValT, 28.647890f}}},
        {"cone angle decimal",
         {"CO", {0, 0, 0, 0, 0, 1, 10, 0.5f, 20, 0.001f}},
         {},
         {item::T},
         Line(513, 28.64789),
         {},
         1,
         true},
        {"negative cone angle shown absolute",
         {"CO", {0, 0, 0, 0, 0, 1, 10, -0.5f, 20}},
         {},
         {item::T},
         M(514) + Dms("    28:38:52"),
         {{&ReportValues::RptValT, 28.647890f}},
         1,
         false,
         true},
        {"plane flatness",
         {"PL", {0, 0, 0, 0, 0, 1, 1, 0, 0, 5, 5, 0.004f}},
         {},
         {item::F},
         "F " + M(471) + " =" + Pad(0.004) + "\r\n",
         {{&ReportValues::RptValF, 0.004f}}},
        {"circle: N P V are 0",
         circle,
         {},
         {item::P, item::V, item::N},
         Line(586, 0) + Line(588, 0) + Line(590, 0),
         {{&ReportValues::RptValN, 0}}},
        {"curve has no form error",
         {"CU", {0, 0, 0}},
         {},
         {item::F},
         "",
         {{&ReportValues::RptValF, kNo}}},
    };
    for (const Case& c : cases)
        Run(c);

    // Changed after the loop so that the rows above still see the normal text. A two-letter name
    // is filled up with two blanks before " =".
    host.texts[481] = "Rd";
    Run({"short form name gets two blanks",
         circle,
         {},
         {item::F},
         "F Rd   =" + Pad(0.003) + "\r\n",
         {}});
    // The form error is also kept in the session state, where it can be read after the report.
    EXPECT_FLOAT_EQ(st.CurFormErr, 0.003f);
}

// Differences are newest minus previous, here 10 - 4 = 6, and keep their sign unless SetABS is on.
// ID, JD and KD follow the working plane: on Y-Z they are the differences in Y, Z and X. As with
// the plain items, ID and UD give way when the item of the same axis is ticked.
TEST_F(ItemCases, PositionDifferenceItems) {
    // The differences are 6, -2 and -2. Y and Z give the same number, so only the label tells them
    // apart.
    const Elem at10{"CI", {10, 1, 0, 0, 0, 1, 4}}, at4{"CI", {4, 3, 2, 0, 0, 1, 4}};
    const std::vector<Case> cases = {
        {"XD newest minus previous",
         at10,
         at4,
         {item::XD},
         Line(518, 6),
         {{&ReportValues::RptValXD, 6}}},
        {"XD negative",
         at4,
         at10,
         {item::XD},
         M(518) + "   -6.0000  \r\n",
         {{&ReportValues::RptValXD, -6}}},
        {"XD absolute",
         at4,
         at10,
         {item::XD},
         Line(518, 6),
         {{&ReportValues::RptValXD, 6}},
         1,
         false,
         true},
        {"ID with XD ticked",
         at10,
         at4,
         {item::XD, item::ID},
         Line(518, 6),
         {{&ReportValues::RptValID, kNo}}},
        {"ID alone",
         at10,
         at4,
         {item::ID},
         M(517) + " = " + Pad(6) + "\r\n",
         {{&ReportValues::RptValID, 6}}},
        {"Y-Z: ID JD KD",
         at10,
         at4,
         {item::ID, item::JD, item::KD},
         M(519) + " = " + Pad(-2) + "\r\n" + M(521) + " = " + Pad(-2) + "\r\n" + M(517) + " = " +
             Pad(6) + "\r\n",
         {},
         2},
        {"inclined: ID like X-Y", at10, at4, {item::ID}, M(517) + " = " + Pad(6) + "\r\n", {}, 4},
        {"UD on option Y",
         at10,
         at4,
         {item::UD},
         "YD" + M(584) + Pad(-2) + "\r\n",
         {{&ReportValues::RptValUD, -2}},
         1,
         false,
         false,
         "",
         [](auto&, report::AxisChoice& a) { a.Option3D2 = true; }},
        {"UD on option Y with Y ticked",
         at10,
         at4,
         {item::Y, item::UD},
         Line(581, 1),
         {{&ReportValues::RptValUD, kNo}},
         1,
         false,
         false,
         "",
         [](auto&, report::AxisChoice& a) { a.Option3D2 = true; }},
    };
    for (const Case& c : cases)
        Run(c);
    // The work positions of the pair stay in the point buffer.
    EXPECT_EQ(ks.PointBuf[1].V1, 10);
    // Slot 1 is the newest and slot 2 the previous element, in the same order as on the stack. The
    // values are those of the last row.
    EXPECT_EQ(ks.PointBuf[2].V1, 4);
}

// AD is brought into 0 to 360 and BD is the rest of the turn: 30 - 350 = -320 becomes 40, and BD
// is 320. CD is not wrapped but keeps its sign, so swapping the points turns 90 into -90. LD is
// positive in either order even without SetABS: radii 10 and 25 give 15.
TEST_F(ItemCases, AngleAndDistanceDifferences) {
    // A circle centred at the given angle and distance from the origin, so that a row can state
    // its polar position directly.
    auto polar = [](double deg, float r) {
        return Elem{"CI",
                    {static_cast<float>(r * std::cos(deg * kDeg)),
                     static_cast<float>(r * std::sin(deg * kDeg)), 0, 0, 0, 1, 4}};
    };
    const std::vector<Case> cases = {
        {"AD 40 BD 320",
         polar(30, 10),
         polar(350, 10),
         {item::AD, item::BD},
         Line(524, 40) + Line(526, 320),
         {{&ReportValues::RptValAD, 40}, {&ReportValues::RptValBD, 320}},
         1,
         true},
        {"AD 320 BD 40",
         polar(350, 10),
         polar(30, 10),
         {item::AD, item::BD},
         "*",
         {{&ReportValues::RptValAD, 320}, {&ReportValues::RptValBD, 40}}},
        {"CD +90",
         {"PT", {0, 0, 5}},
         Elem{"PT", {5, 0, 0}},
         {item::CD},
         M(528) + Dms("    90:00:00"),
         {{&ReportValues::RptValCD, 90}}},
        {"CD -90",
         {"PT", {5, 0, 0}},
         Elem{"PT", {0, 0, 5}},
         {item::CD},
         M(528) + Dms("   -90:00:00"),
         {{&ReportValues::RptValCD, -90}}},
        {"CD -90 absolute",
         {"PT", {5, 0, 0}},
         Elem{"PT", {0, 0, 5}},
         {item::CD},
         M(528) + Dms("    90:00:00"),
         {{&ReportValues::RptValCD, 90}},
         1,
         false,
         true},
        {"LD 15",
         polar(10, 10),
         polar(200, 25),
         {item::LD},
         Line(530, 15),
         {{&ReportValues::RptValLD, 15}}},
        {"LD 15 reversed", polar(200, 25), polar(10, 10), {item::LD}, Line(530, 15), {}},
    };
    for (const Case& c : cases)
        Run(c);
}

// LC is the distance between centres, LS takes the radii off and LL adds them: 20 - 5 - 2 = 13 and
// 20 + 5 + 2 = 27. LS stays positive for circles that cross: 5 - 7 is reported as 2. Against a
// line only the circle's radius counts, 8 - 2 = 6 and 8 + 2 = 10, whichever came first. A sphere's
// radius is left out here.
TEST_F(ItemCases, InPlaneDistances) {
    // The far circle lies 3 higher, which must not count: 12 and 16 alone give the distance of 20.
    const Elem c10{"CI", {0, 0, 0, 0, 0, 1, 10}}, c4far{"CI", {12, 16, 3, 0, 0, 1, 4}};
    const Elem c4near{"CI", {3, 4, 0, 0, 0, 1, 4}};
    const Elem lineX{"LI", {-5, 0, 0, 1, 0, 0, 10}}, circleAbove{"CI", {3, 8, 0, 0, 0, 1, 4}};
    const Elem lineY5{"LI", {0, 5, 0, 1, 0, 0, 10}};
    const std::vector<int> all{item::LC, item::LS, item::LL};
    const std::vector<Case> cases = {
        {"two circles 20 apart",
         c10,
         c4far,
         all,
         Line(534, 20) + Line(536, 13) + Line(538, 27),
         {{&ReportValues::RptValLC, 20},
          {&ReportValues::RptValLS, 13},
          {&ReportValues::RptValLL, 27}}},
        {"intersecting circles", c10, c4near, {item::LS}, Line(536, 2), {}},
        {"line then circle",
         lineX,
         circleAbove,
         all,
         Line(534, 8) + Line(536, 6) + Line(538, 10),
         {}},
        {"circle then line",
         circleAbove,
         lineX,
         all,
         Line(534, 8) + Line(536, 6) + Line(538, 10),
         {}},
        {"two lines",
         lineY5,
         lineX,
         all,
         Line(534, 5) + Line(536, 5) + Line(538, 5),
         {},
         1,
         false,
         false,
         "",
         [](kernel::MeasuPanelState& p, auto&) { p.OptPL = true; }},
        {"sphere counts as a point",
         {"SP", {0, 0, 0, 6}},
         c4far,
         all,
         Line(534, 20) + Line(536, 18) + Line(538, 22),
         {}},
        {"Y-Z plane uses Y and Z",
         {"PT", {100, 0, 0}},
         Elem{"PT", {0, 3, 4}},
         {item::LC},
         Line(534, 5),
         {},
         2},
        {"values kept unticked", c10, c4far, {}, "", {{&ReportValues::RptValLS, 13}}},
    };
    for (const Case& c : cases)
        Run(c);
    // The last row ticks nothing, yet its centre distance is still worked out and kept here.
    EXPECT_FLOAT_EQ(st.LastMeasuDist, 20);
}

// Unlike the in-plane items, these count Z and a sphere's radius: a sphere of diameter 4 and a
// point 10 away give 8 and 12. Pairs without a spatial distance write nothing and set the values
// to 0, so the numbers of the row before do not stay.
TEST_F(ItemCases, SpatialDistances) {
    const Elem sp4{"SP", {0, 0, 0, 4}}, pt10{"PT", {6, 8, 0}};
    const std::vector<int> all{item::SC, item::SS, item::SL};
    // With the plane newest and the sphere above it the distance is signed: -5, then -5 - 1 = -6
    // for SS and -5 + 1 = -4 for SL. SetABS must act after the radius is applied, giving 6 and 4;
    // taking it first would swap the two.
    const Elem plane{"PL", {0, 0, 0, 0, 0, 1, 1, 0, 0, 5, 5}}, sp2above{"SP", {1, 1, 5, 2}};
    const std::vector<Case> cases = {
        {"two points",
         {"PT", {0, 0, 0}},
         Elem{"PT", {3, 4, 12}},
         all,
         Line(540, 13) + Line(542, 13) + Line(544, 13),
         {{&ReportValues::RptValSC, 13}}},
        {"sphere and point", sp4, pt10, all, Line(540, 10) + Line(542, 8) + Line(544, 12), {}},
        {"point and sphere", pt10, sp4, all, Line(540, 10) + Line(542, 8) + Line(544, 12), {}},
        {"two spheres",
         sp4,
         Elem{"SP", {0, 6, 8, 6}},
         all,
         Line(540, 10) + Line(542, 5) + Line(544, 15),
         {}},
        {"point and line in space",
         {"PT", {5, 3, 4}},
         Elem{"LI", {0, 0, 0, 1, 0, 0, 10}},
         {item::SC},
         Line(540, 5),
         {}},
        {"plane and sphere above",
         plane,
         sp2above,
         all,
         M(540) + "   -5.0000  \r\n" + M(542) + "   -6.0000  \r\n" + M(544) + "   -4.0000  \r\n",
         {{&ReportValues::RptValSC, -5},
          {&ReportValues::RptValSS, -6},
          {&ReportValues::RptValSL, -4}}},
        {"plane and sphere absolute",
         plane,
         sp2above,
         all,
         Line(540, 5) + Line(542, 6) + Line(544, 4),
         {{&ReportValues::RptValSS, 6}},
         1,
         false,
         true},
        {"circle and line: nothing, no stale value",
         {"CI", {0, 0, 0, 0, 0, 1, 4}},
         Elem{"LI", {0, 0, 0, 1, 0, 0, 5}},
         all,
         "",
         {{&ReportValues::RptValSC, 0}, {&ReportValues::RptValSS, 0}}},
        {"two lines: nothing",
         {"LI", {0, 1, 0, 1, 0, 0, 5}},
         Elem{"LI", {0, 0, 0, 1, 0, 0, 5}},
         all,
         "",
         {}},
    };
    for (const Case& c : cases)
        Run(c);
}

// CA is the direction of the newest line less that of the previous one, from 0 to 360, so swapping
// lines at 30 and 0 degrees turns 30 into 330. CA2 is the angle at the corner where the lines meet
// and shares label and value field with CA. With neither ticked the value is 0.
TEST_F(ItemCases, RelationAngles) {
    // A line through the origin at the given angle in X-Y, with a unit direction and length 10.
    auto line = [](double deg) {
        return Elem{"LI",
                    {0, 0, 0, static_cast<float>(std::cos(deg * kDeg)),
                     static_cast<float>(std::sin(deg * kDeg)), 0, 10}};
    };
    const Elem flat{"PL", {0, 0, 0, 0, 0, 1, 1, 0, 0, 5, 5}};
    // In the reversed V corner both lines point towards the crossing at the origin instead of away
    // from it; the angle must still be 60.
    const std::vector<Case> cases = {
        {"CA 30",
         line(30),
         line(0),
         {item::CA},
         Line(546, 30),
         {{&ReportValues::RptValCA, 30}},
         1,
         true},
        {"CA 330", line(0), line(30), {item::CA}, "*", {{&ReportValues::RptValCA, 330}}},
        {"opposite lines: CA 180 WA 180",
         line(180),
         line(0),
         {item::CA, item::WA},
         M(546) + Dms("   180:00:00") + M(548) + Dms("   180:00:00"),
         {{&ReportValues::RptValWA, 180}}},
        {"planes parallel to the working plane",
         flat,
         flat,
         {item::CA},
         M(546) + Dms("     0:00:00"),
         {}},
        {"CA2 perpendicular", line(90), line(0), {item::CA2}, M(546) + Dms("    90:00:00"), {}},
        {"CA2 V corner",
         Elem{"LI", {0, 0, 0, 0.5f, 0.8660254f, 0, 10}},
         line(0),
         {item::CA2},
         "*",
         {{&ReportValues::RptValCA, 60}}},
        {"CA2 V corner, lines reversed",
         Elem{"LI", {5, 8.660254f, 0, -0.5f, -0.8660254f, 0, 10}},
         Elem{"LI", {10, 0, 0, -1, 0, 0, 10}},
         {item::CA2},
         "*",
         {{&ReportValues::RptValCA, 60}}},
        {"CA not ticked", line(30), line(0), {}, "", {{&ReportValues::RptValCA, 0}}},
    };
    for (const Case& c : cases)
        Run(c);

    // Parallel lines have no crossing: the report asks for the solver's
    // message once and reports the direction angle.
    Run({"CA2 parallel: direction angle",
         Elem{"LI", {0, 5, 0, 1, 0, 0, 10}},
         line(0),
         {item::CA2},
         M(546) + Dms("     0:00:00"),
         {}});
    // The count covers the whole test, so it also shows that the crossing lines in the table
    // raised no solver message.
    EXPECT_EQ(host.solverFailures, 1);
}

// Parallelism is length times the sine of the tilt, plus, with CalAddF at 1, the form error times
// the cosine. Between two planes or two lines, length and form error come from the previous
// element and the newest is the reference. A line paired with a plane gives its own length in
// either order. A circle with a plane gives 0.
TEST_F(ItemCases, Parallelism) {
    const double t = 0.3 * kDeg;
    // Its form error differs from that of the other planes, so adding the wrong one would show:
    // 0.001 in place of 0.005 is well outside the tolerance.
    const Elem base{"PL", {0, 0, 0, 0, 0, 1, 1, 0, 0, 20, 10, 0.001f}};
    const Elem flat{"PL", {0, 0, 5, 0, 0, 1, 1, 0, 0, 20, 10, 0.005f}};
    // The normal leans by 0.3 degrees in Y, so the side of 10 counts and not the 20: 10 * 0.005236
    // + 0.005 = 0.0574. A TxtPA of 100 takes the place of that side and gives 0.5236.
    const Elem tilted{"PL",
                      {0, 0, 5, 0, static_cast<float>(-std::sin(t)),
                       static_cast<float>(std::cos(t)), 1, 0, 0, 20, 10, 0.005f}};
    const float b = static_cast<float>(0.1 * kDeg);
    // Rises out of the X-Y plane by 0.1 degrees, which over its length of 50 makes 0.0873.
    const Elem line50{"LI", {0, 0, 1, std::cos(b), 0, std::sin(b), 50, 0.002f}};
    const Elem lineX{"LI", {0, 0, 0, 1, 0, 0, 40, 0.001f}};
    // Turned by 0.1 degrees within X-Y. As the previous element it supplies the length: 30 *
    // 0.001745 + 0.002 = 0.0544; the other line's 40 would give more.
    const Elem line30{"LI", {0, 2, 0, std::cos(b), std::sin(b), 0, 30, 0.002f}};
    auto pa = [](float v) {
        return std::vector<std::pair<Member, float>>{{&ReportValues::RptValPA, v}};
    };
    const std::vector<Case> cases = {
        {"parallel planes, form term",
         base,
         flat,
         {item::PA},
         Line(631, 0.005),
         pa(0.005f),
         1,
         false,
         false,
         "1"},
        {"parallel planes, no form term",
         base,
         flat,
         {item::PA},
         Line(631, 0),
         pa(0),
         1,
         false,
         false,
         "0"},
        {"tilted plane",
         base,
         tilted,
         {item::PA},
         "*",
         pa(static_cast<float>(10 * std::sin(t) + std::cos(t) * 0.005)),
         1,
         false,
         false,
         "1"},
        {"tilted plane over 100",
         base,
         tilted,
         {item::PA},
         "*",
         pa(static_cast<float>(100 * std::sin(t))),
         1,
         false,
         false,
         "0",
         [](kernel::MeasuPanelState& p, auto&) { p.TxtPA = "100"; }},
        {"line to plane",
         base,
         line50,
         {item::PA},
         "*",
         pa(static_cast<float>(50 * std::sin(0.1 * kDeg))),
         1,
         false,
         false,
         "0"},
        {"plane to line",
         line50,
         base,
         {item::PA},
         "*",
         pa(static_cast<float>(50 * std::sin(0.1 * kDeg))),
         1,
         false,
         false,
         "0"},
        {"two lines",
         lineX,
         line30,
         {item::PA},
         "*",
         pa(static_cast<float>(30 * std::sin(0.1 * kDeg) + 0.002 * std::cos(0.1 * kDeg))),
         1,
         false,
         false,
         "1"},
        {"circle and plane", {"CI", {0, 0, 0, 0, 0, 1, 5}}, base, {item::PA}, Line(631, 0), pa(0)},
    };
    // The order of the rows matters for CalAddF: the last one gives no setting of its own and runs
    // with the "1" of the row before, yet still has to report 0.
    for (const Case& c : cases)
        Run(c);
}

} // namespace
} // namespace reporttest
