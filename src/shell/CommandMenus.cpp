/*
 * Holds the tables behind the element, probe and coordinate menus and turns a menu entry or
 * toolbar key into a started command. Before a start, the code prepares shared state:
 * FixedPointCount in ShellState, the automatic tools, and on the toolbar path also the pick mode
 * and AutoToolKind. The start itself goes through CommandStarts, whose calls are made in a set
 * order so that the command begins with this state in place. The LimitPoint setting is read afresh
 * at each start that depends on it, so a changed value counts from the next command on.
 */
#include "shell/CommandMenus.h"
#include "programlines/CommandCodes.h"

#include "platform/basic/Basic.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace shell {

// Each row gives menu key, command code, caption, whether the automatic tools are cleared first,
// and the rule for FixedPointCount. The code does not identify a row: the three plane
// intersections share one code and differ only in key and caption. The list is built on the first
// call and the reference stays valid afterwards.
const std::vector<MenuCommand>& ElementMenuCommands() {
    using R = PointCountRule;
    static const std::vector<MenuCommand> items = {
        {"mPRG111", codes::kPoint, "Point", true, R::Fixed},
        {"mPRG112", codes::kEdgePoint, "Edge Point", false, R::Unchanged},
        {"mPRG113", codes::kCircleEndPoint, "Circle End Point", true, R::Fixed},
        {"mPRG115", codes::kProjectedEndPoint, "Projected End Point", true, R::Fixed},
        {"mPRG118", codes::kCurvePoint, "Curve Point", false, R::Fixed},
        {"mPRG119", codes::kPointKeyin, "Point Key-in", true, R::Unchanged},
        {"mPRG121", codes::kLine, "Line", true, R::FromLimitPoint},
        {"mPRG122", codes::kSpaceLine, "Space Line", true, R::FromLimitPoint},
        {"mPRG123", codes::kStepLine, "Step Line", true, R::Fixed},
        {"mPRG129", codes::kLineKeyin, "Line Key-in", true, R::Unchanged},
        {"mPRG131", codes::kPlane, "Plane", true, R::FromLimitPoint},
        {"mPRG132", codes::kStepPlane, "Step Plane", true, R::Fixed},
        {"mPRG139", codes::kPlaneKeyin, "Plane Key-in", true, R::Unchanged},
        {"mPRG141", codes::kCircle, "Circle", true, R::FromLimitPoint},
        {"mPRG142", codes::kSpaceCircle, "Space Circle", true, R::FromLimitPoint},
        {"mnuPrg145", codes::kArc, "Arc", true, R::FromLimitPoint},
        {"mPRG149", codes::kCircleKeyin, "Circle Key-in", true, R::Unchanged},
        {"mPRG151", codes::kEllipse, "Ellipse", true, R::FromLimitPoint},
        {"mPRG159", codes::kEllipseKeyin, "Ellipse Key-in", true, R::Unchanged},
        {"mPRG161", codes::kSphere, "Sphere", true, R::FromLimitPoint},
        {"mPRG169", codes::kSphereKeyin, "Sphere Key-in", true, R::Unchanged},
        {"mPRG171", codes::kCylinder, "Cylinder", true, R::Fixed},
        {"mPRG172", codes::kStepCylinder, "Step Cylinder", true, R::Fixed},
        {"mPRG179", codes::kCylinderKeyin, "Cylinder Key-in", true, R::Unchanged},
        {"mPRG181", codes::kCone, "Cone", true, R::Unchanged},
        {"mPRG189", codes::kConeKeyin, "Cone Key-in", true, R::Unchanged},
        {"BISECTION", codes::kMidPoint, "Midpoint", true, R::Unchanged},
        {"mnuPRG211_1", codes::kIntersection, "Intersection Line-Line", true, R::Unchanged},
        {"mnuPRG211_2", codes::kIntersection, "Intersection Line-Circle", true, R::Unchanged},
        {"mnuPRG211_3", codes::kIntersection, "Intersection Circle-Circle", true, R::Unchanged},
        {"mPRG212", codes::kSpaceIntersection, "Space Intersection Point", true, R::Unchanged},
        {"mPRG213", codes::kIntersectionLine, "Intersection Line", true, R::Unchanged},
        {"mPRG214", codes::kIntersectionCircle, "Intersection Circle", true, R::Unchanged},
        {"mPRG222", codes::kMidLine, "Mid-Line", true, R::Unchanged},
        {"mPRG223", codes::kMidPlane, "Mid-Plane", true, R::Unchanged},
        {"mPrg291", codes::kSimpleCombination, "Simple Combination", true, R::Unchanged},
    };
    return items;
}

// A LimitPoint of 0, also passed as the default, means a fixed point count; another value gives
// false.
bool FixedCountFromLimitPoint(const ShellState& state) {
    return platform::profile::GetCheckedInt16("SYSTEM", "LimitPoint", "0", 2, state.IniFileName) ==
           0;
}

// Starts one row of the element menu. With LimitPoint 0, "Line" sets FixedPointCount to true,
// clears the tools and starts; with LimitPoint 1 it sets false. An Unchanged row such as "Plane
// Key-in" keeps the value the previous command left.
void RunMenuCommand(const MenuCommand& m, ShellState& state, CommandStarts& starts) {
    // The setting is read before the tools are cleared.
    if (m.rule == PointCountRule::FromLimitPoint)
        state.FixedPointCount = FixedCountFromLimitPoint(state);
    if (m.clearTools) starts.ClearAutoTools();
    // Set after the clearing and before the start, so the command already finds the new value.
    if (m.rule == PointCountRule::Fixed) state.FixedPointCount = true;
    starts.StartCommand(std::string(m.code), 0);
}

const std::vector<CoordMenuItem>& ProbeMenuItems() {
    static const std::vector<CoordMenuItem> items = {
        {"PROBE_D", "Probe &Diameter"},
        {"PBSET", "&Origin Ball Calibration"},
        {"OrgDimeter", "&Reference Sphere Diameter"},
        {"mnuPrg415", "Probe &Calibration"},
        {"mnuPrg421", "Probe &Tip"},
        {"mnuImageOrgSet", "&Image Origin Set"},
        {"mnuClearOffset", "C&lear Image Offset"},
    };
    return items;
}

const std::vector<CoordMenuItem>& CoordinateMenuItems() {
    static const std::vector<CoordMenuItem> items = {
        {"mnuSTRFPL", "&Plane Alignment"},
        {"mnuPRG523", "Plane Alignment &2"},
        {"mnuSEOBRFPL", "&Inclined Plane Alignment"},
        {"mnuPRG531", "&Origin Setting"},
        {"mnuSTORG", "&Arbitrary Origin Setting"},
        {"mnuSTAXIS", "A&xis Alignment"},
        {"mnuPRG542", "Arbitrary Axis Alignment"},
        {"mnuPRG543", "Axis Alignment 2"},
        {"mnuPRG544", "Arbitrary Axis Alignment 2"},
        {"mnuROTATEAXIS", "&Rotation"},
        {"mnuCSSAVE", "&Store Coordinate System"},
        {"mnuCSRECALL", "R&ecall Coordinate System"},
        {"mnuPRG514", "&Machine Coordinate System"},
    };
    return items;
}

// Exact, case-sensitive comparison: "org" matches and "Org" does not.
bool IsCoordKey(const std::string& key) {
    return key == "org" || key == "Axis" || key == "PlanALN" || key == "Probe";
}

// Unlike the toolbar commands, this neither clears the tools nor resets AutoToolKind itself; the
// point count is left open whatever LimitPoint says.
void RunAutoCommand(ShellState& state, CommandStarts& starts) {
    starts.ChangeToPick();
    state.FixedPointCount = false;
    starts.StartCommand(std::string(codes::kAutoRecognition), 1);
}

// Returns false for a key it does not know, before any state is touched, so the caller can try the
// key elsewhere. The relation keys return early and leave FixedPointCount and AutoToolKind as they
// were; the element keys set both.
bool RunToolbarCommand(const std::string& key, ShellState& state, const StatusBarModel& bar,
                       CommandStarts& starts) {
    // Stays empty unless an element key matches, which is the later test for an unknown key.
    std::string_view code;
    PointCountRule rule = PointCountRule::FromLimitPoint;
    if (key == "Point")
        code = codes::kPoint, rule = PointCountRule::Fixed;
    else if (key == "Line")
        code = codes::kLine;
    else if (key == "Circle")
        code = codes::kCircle;
    else if (key == "Arc")
        code = codes::kArc;
    else if (key == "Curve")
        code = codes::kCurveCapture;
    // The relations: the elements may be picked in the 3-D view at once.
    // The re-registration shows its panel; the others arm quietly.
    const struct {
        const char* key;
        std::string_view code;
        // Passed on as the second argument of StartCommand: 1 arms quietly, 0 shows the panel.
        int16_t quiet;
    } relations[] = {{"AB", codes::kTwoElemComb, 1},
                     {"Dist", codes::kElemDistance, 1},
                     {"Angle", codes::kElemAngle, 1},
                     {"IR", codes::kSimpleCombination, 0}};
    for (const auto& r : relations)
        if (key == r.key) {
            starts.ClearfrmVELNTempList();
            starts.ClearAutoTools();
            starts.ChangeToPick();
            starts.StartCommand(std::string(r.code), r.quiet);
            return true;
        }
    if (code.empty()) return false;
    starts.ClearfrmVELNTempList();
    starts.ClearAutoTools();
    // Drops the kind a former command left, so that 15 holds after this call only if the reticle
    // test below sets it again.
    state.AutoToolKind = 0;
    starts.ChangeToPick();
    // "Curve" still carries the default rule FromLimitPoint, so it must be tested first; otherwise
    // a LimitPoint of 0 would give it a fixed count.
    if (key == "Curve")
        state.FixedPointCount = false;
    else if (rule == PointCountRule::Fixed)
        state.FixedPointCount = true;
    else
        state.FixedPointCount = FixedCountFromLimitPoint(state);
    starts.StartCommand(std::string(code), 1);
    // A circle reticle: the next click on the image searches an element.
    const std::string cross = bar.Get_StatusBar("Cross_L");
    // Done after the start, so the kind is set on top of whatever the start left. It applies to
    // each element key, "Point" and "Line" included, not just to "Circle".
    if (cross == "Circle-1" || cross == "Circle-2") state.AutoToolKind = 15;
    return true;
}

} // namespace shell
