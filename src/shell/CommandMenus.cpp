#include "shell/CommandMenus.h"
#include "partprogram/lines/CommandCodes.h"

#include "platform/basic/Basic.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace shell {

const std::vector<MenuCommand>& ElementMenuCommands() {
    using R = PointCountRule;
    static const std::vector<MenuCommand> items = {
        {"mPRG111", "111", "Point", true, R::Fixed},
        {"mPRG112", "112", "Edge Point", false, R::Unchanged},
        {"mPRG113", "113", "Circle End Point", true, R::Fixed},
        {"mPRG115", "115", "Projected End Point", true, R::Fixed},
        {"mPRG118", "118", "Curve Point", false, R::Fixed},
        {"mPRG119", "119", "Point Key-in", true, R::Unchanged},
        {"mPRG121", "121", "Line", true, R::FromLimitPoint},
        {"mPRG122", "122", "Space Line", true, R::FromLimitPoint},
        {"mPRG123", "123", "Step Line", true, R::Fixed},
        {"mPRG129", "129", "Line Key-in", true, R::Unchanged},
        {"mPRG131", "131", "Plane", true, R::FromLimitPoint},
        {"mPRG132", "132", "Step Plane", true, R::Fixed},
        {"mPRG139", "139", "Plane Key-in", true, R::Unchanged},
        {"mPRG141", "141", "Circle", true, R::FromLimitPoint},
        {"mPRG142", "142", "Space Circle", true, R::FromLimitPoint},
        {"mnuPrg145", "145", "Arc", true, R::FromLimitPoint},
        {"mPRG149", "149", "Circle Key-in", true, R::Unchanged},
        {"mPRG151", "151", "Ellipse", true, R::FromLimitPoint},
        {"mPRG159", "159", "Ellipse Key-in", true, R::Unchanged},
        {"mPRG161", "161", "Sphere", true, R::FromLimitPoint},
        {"mPRG169", "169", "Sphere Key-in", true, R::Unchanged},
        {"mPRG171", "171", "Cylinder", true, R::Fixed},
        {"mPRG172", "172", "Step Cylinder", true, R::Fixed},
        {"mPRG179", "179", "Cylinder Key-in", true, R::Unchanged},
        {"mPRG181", "181", "Cone", true, R::Unchanged},
        {"mPRG189", "189", "Cone Key-in", true, R::Unchanged},
        {"BISECTION", "221", "Midpoint", true, R::Unchanged},
        {"mnuPRG211_1", "211", "Intersection Line-Line", true, R::Unchanged},
        {"mnuPRG211_2", "211", "Intersection Line-Circle", true, R::Unchanged},
        {"mnuPRG211_3", "211", "Intersection Circle-Circle", true, R::Unchanged},
        {"mPRG212", "212", "Space Intersection Point", true, R::Unchanged},
        {"mPRG213", "213", "Intersection Line", true, R::Unchanged},
        {"mPRG214", "214", "Intersection Circle", true, R::Unchanged},
        {"mPRG222", "222", "Mid-Line", true, R::Unchanged},
        {"mPRG223", "223", "Mid-Plane", true, R::Unchanged},
        {"mPrg291", "291", "Simple Combination", true, R::Unchanged},
    };
    return items;
}

bool FixedCountFromLimitPoint(const ShellState& state) {
    return platform::profile::GetCheckedInt16("SYSTEM", "LimitPoint", "0", 2, state.IniFileName) ==
           0;
}

void RunMenuCommand(const MenuCommand& m, ShellState& state, CommandStarts& starts) {
    // The setting is read before the tools are cleared.
    if (m.rule == PointCountRule::FromLimitPoint)
        state.FixedPointCount = FixedCountFromLimitPoint(state);
    if (m.clearTools) starts.ClearAutoTools();
    if (m.rule == PointCountRule::Fixed) state.FixedPointCount = true;
    starts.StartCommand(m.code, 0);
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

bool IsCoordKey(const std::string& key) {
    return key == "org" || key == "Axis" || key == "PlanALN" || key == "Probe";
}

void RunAutoCommand(ShellState& state, CommandStarts& starts) {
    starts.ChangeToPick();
    state.FixedPointCount = false;
    starts.StartCommand(std::string(codes::kAutoRecognition), 1);
}

bool RunToolbarCommand(const std::string& key, ShellState& state, const StatusBarModel& bar,
                       CommandStarts& starts) {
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
    state.AutoToolKind = 0;
    starts.ChangeToPick();
    if (key == "Curve")
        state.FixedPointCount = false;
    else if (rule == PointCountRule::Fixed)
        state.FixedPointCount = true;
    else
        state.FixedPointCount = FixedCountFromLimitPoint(state);
    starts.StartCommand(std::string(code), 1);
    // A circle reticle: the next click on the image searches an element.
    const std::string cross = bar.Get_StatusBar("Cross_L");
    if (cross == "Circle-1" || cross == "Circle-2") state.AutoToolKind = 15;
    return true;
}

} // namespace shell
