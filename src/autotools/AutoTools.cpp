/*
 * Arms the image tools, scans a drawn tool for edges in a grabbed camera frame and turns the edge
 * points into a measured point, line, circle, arc or outline. A command arms a tool, and a pass or
 * calculation then scans it. The points, in stage units except during the calibrations, gather in
 * the shared edge buffer until a trimmed fit reads them. The fit leaves its figures in the shared
 * results, from which the taught lines, the stored last tool and the element for the measuring
 * cycle are made. The saved stage position must be set before a scan, because the run's
 * calibration copy takes it over for every pixel conversion.
 */
#include "autotools/AutoTools.h"
#include "programlines/CommandCodes.h"

#include "autotools/ArcExtent.h"
#include "autotools/DoubleRect.h"
#include "autotools/ToolRecord.h"
#include "counters/CounterContext.h"
#include "imagetools/EdgeSettings.h"
#include "imagetools/ToolFigures.h"
#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace calc = partprogram::calc;
namespace codes = partprogram::codes;
namespace collect = partprogram::collect;

namespace autotools {

namespace pb = platform::basic;
using imagetools::kPi;
using imagetools::kTwoPi;

namespace {

// Messages of the runs.
enum : int16_t {
    kMsgUnknownTool = 1424,
    kMsgToolTooSmall = 1511,
    kMsgFewLinePoints = 1512,
    kMsgLineBufferFull = 1513,
    kMsgRingNarrow = 1520,
    kMsgFewCirclePoints = 1521,
    kMsgArcNarrow = 1522,
    kMsgFewArcPoints = 1523,
    kMsgArcBufferFull = 1524,
    kMsgLineTooShort = 1525,
    kMsgNoEdgeOnLine = 1526,
    kMsgRunFailed = 1527,
    kMsgNoGroups = 1529,
    kMsgTrimType = 1530,
    kMsgLinePoints = 1531,
    kMsgCirclePoints = 1532,
    kMsgArcPoints = 1533,
    kMsgTooManyGroups = 1534,
    kMsgArcTooShort = 1591,
    kMsgNoToolDrawn = 1506,
    kMsgUncalibratedTeach = 1507,
    kMsgRecordFailed = 1508,
    kMsgRescaleNotSaved = 1587,
    kMsgSquareCross = 1514,
    // The base of four numbers: ScanDoubleRect adds the index of the failing corner, 0 to 3, so
    // 1515 to 1518 belong together. The third corner, index 2, reports 1517.
    kMsgCornerK1 = 1515,
    kMsgInvalidData = 1405,
};

// A fitted radius divided by the field's rescaling factor at (x, y) of the
// image, when it stays a radius within the stage's reach. Otherwise the tool
// refuses: the points are dropped, the refusal told, and nothing is given.
std::optional<float> RescaledRadius(AutoToolsHost& host, AutoToolState& st, double radius, double x,
                                    double y) {
    const double factor = host.RescaleFactorAt(x, y);
    st.RescaleFactor = factor;
    // A radius of 10 with a factor of 1.25 gives 8. A factor of zero gives infinity or NaN, and
    // both fail the range test below, because a NaN compares false. The factor is stored in the
    // state before the test, so it stays there after a refusal too.
    const double r = radius / factor;
    if (r > 0 && r <= pb::kMaxCoordinate) return static_cast<float>(r);
    st.Buffer.Reset();
    host.ShowMessage(kMsgInvalidData, false);
    return std::nullopt;
}

// Takes the seconds since the clock's epoch modulo one day, so 90000 s reads as 3600. The value
// starts again from 0 at each day's end.
double SecondsSinceMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    return std::fmod(duration<double>(now).count(), 86400.0);
}

// The decimal point is fixed here, so a taught line reads the same whatever decimal mark the
// settings use.
std::string Move4(float v) {
    return pb::Format(v, "0000.0000", '.');
}

// Tells the two commands that work out the lens scale itself. Under them ScanCircle leaves its
// points in pixels, AutoCalPts runs even with an unusable calibration, and the circle tools do not
// start a circle command of their own.
bool IsCalibrationCode(const std::string& code) {
    return code == codes::kEdgeOffsetCal || code == codes::kScaleCheck;
}

// What a calculation type runs: the tool that must be drawn (its state is 0
// then; none for the focus window), the tool's own point the run is anchored
// at (none: the stage position), the collection number of the run, the
// kind of record a taught run writes, and the key the last tool of the kind
// is kept under in the settings (none: not kept). The last tool is looked up
// by the tool kind shared with the image window, which numbers the drawn
// tools as their calculation types.
using TS = imagetools::ToolSet;
// Pointers to members, not coordinates: the tool may be moved after the table is built, and the
// place is read when the calculation starts. Two null pointers stand for the stage position.
struct ToolPoint {
    float TS::*x = nullptr;
    float TS::*y = nullptr;
};
struct CalcKind {
    int16_t calType;
    int16_t TS::*state;
    ToolPoint anchor;
    int16_t collect;
    RecordKind record;
    const char* lastKey;
};
using RK = RecordKind;
// Millimetres per inch: the lens settings are millimetres whatever the work unit.
using platform::basic::kMmPerInch;

constexpr ToolPoint kStage{};
constexpr ToolPoint kLineStart{&TS::LineToolX1, &TS::LineToolY1};
constexpr ToolPoint kBoxStart{&TS::BoxToolX1, &TS::BoxToolY1};
constexpr ToolPoint kCircleCentre{&TS::CircleToolCX, &TS::CircleToolCY};
constexpr ToolPoint kArcCentre{&TS::ArcToolCX, &TS::ArcToolCY};
// Read by three users: Calculate for the scan to run, RecordKindOf for the taught record, and
// WriteLastTool for the settings key. The first row with a matching type wins, so a type must have
// one row. The focus window row has no tool state, which keeps Calculate from scanning for it.
constexpr CalcKind kCalcKinds[] = {
    {calc::kLinePoint, &TS::LineToolState, kLineStart, collect::kPoint, RK::Line, nullptr},
    {calc::kBox, &TS::BoxToolState, kBoxStart, collect::kBoxFit, RK::Box, "BX"},
    {calc::kBoxPasses, &TS::BoxToolState, kStage, collect::kBoxFit, RK::Box, "BX"},
    {calc::kCircle, &TS::CircleToolState, kCircleCentre, collect::kCircle, RK::Circle, "CI"},
    {calc::kArc, &TS::ArcToolState, kArcCentre, collect::kArcFit, RK::Arc, "AR"},
    {calc::kArcPasses, &TS::ArcToolState, kStage, collect::kArcFit, RK::Arc, "AR"},
    {calc::kParallel, &TS::ParaToolState, kStage, collect::kParallelFit, RK::Parallel, nullptr},
    {calc::kArcDrawn, &TS::ArcToolState, kArcCentre, collect::kArcDrawnFit, RK::Arc, "AR"},
    {calc::kField, &TS::FieldToolState, kStage, collect::kField, RK::Field, nullptr},
    {calc::kDoubleRect, &TS::DoubleRectToolState, kStage, collect::kDoubleRect, RK::DoubleRect,
     "DR"},
    {calc::kSilhouette, &TS::BoxToolState, kBoxStart, collect::kSilhouette, RK::Box, nullptr},
    {calc::kSilhouetteCount, &TS::BoxToolState, kBoxStart, collect::kSilhouetteCount, RK::Box,
     nullptr},
    {calc::kFocusWindow, nullptr, kStage, 0, RK::Focus, nullptr},
};

// Gives a pointer into the constant table, valid for the whole program run, or null for a type
// without a row. Callers must test for null.
const CalcKind* FindCalcKind(int32_t calType) {
    for (const CalcKind& k : kCalcKinds)
        if (k.calType == calType) return &k;
    return nullptr;
}

} // namespace

RecordKind RecordKindOf(int16_t calType) {
    const CalcKind* k = FindCalcKind(calType);
    return k ? k->record : RecordKind::None;
}

AutoTools::AutoTools(AutoToolsHost& host, measuring::CommandCycle& cycle)
    : host_(host), cycle_(cycle) {}

AutoTools::~AutoTools() = default;

// ---------------------------------------------------------------- commands

void AutoTools::AutoToolsSub(int16_t command) {
    // Cleared for every command, even one that has no case below, so that an earlier probe touch
    // is not taken for part of the new command.
    cycle_.Counters().cs.ProbeTouched = false;
    switch (command) {
    case 6:
        Pass();
        return;
    case 7:
        Calculate();
        return;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
    case 11:
    case 14:
    case 23:
        Arm(command);
        return;
    case 8:
    case 22:
        ArmCalibration(command);
        return;
    case 13:
        ResetFocusWindow();
        return;
    case 15:
        ArmElementSearch();
        return;
    case 42:
    case 421:
        ArmSilhouette(command);
        return;
    case 1021:
        ArmSearch(command);
        return;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        ArmSearch(command);
        return;
    default:
        return;
    }
}

// The command number itself, 8 or 22, is shared as the tool kind. The tool on the image is removed
// and repainted before the host enters the mode, and the count of calibration points starts again
// from zero.
void AutoTools::ArmCalibration(int16_t command) {
    imagetools::ToolSet& t = host_.Tools();
    t.CheckEdit = 0;
    st_.SearchToolKind = 0;
    ShareToolKind(command);
    st_.CalPtCount = 0;
    imagetools::DelToolElem(t, host_.Surface(), 0, 0);
    host_.Repaint();
    if (command == 8)
        host_.EnterCalibrationMode();
    else
        host_.EnterScaleCheckMode();
}

void AutoTools::ArmSearch(int16_t command) {
    // The edge searches: a click near an edge puts up the tool and starts
    // the element's command; 17 to 21 start theirs at once.
    const bool calibrating = IsCalibrationCode(cycle_.State().CurMeasuCode);
    // 1021 is the arc search armed with the arc's circle variant.
    const bool variant = command == 1021;
    // From here on the arc search and its circle variant are the same command 21, and both get
    // measuring type 121. The flag alone keeps them apart, so it has to be read before this line.
    if (variant) command = 21;
    // The circle search, 19, leaves the running command alone. During a calibration its circles
    // belong to that command, and ending it here would break the calibration off.
    if (command != 19) host_.EndMeasuCmd();
    ClearfrmVELNTempList();
    imagetools::ToolSet& t = host_.Tools();
    ClearDrawnTool();
    ShareToolKind(command);
    st_.AutoToolCalType = 0;
    st_.LastToolCalType = 0;
    st_.SearchCalType = 0;
    st_.SearchToolKind = command;
    st_.MeasyType = static_cast<int16_t>(100 + command);
    t.plIsDrawElement = command;
    // 16 starts no command, 17 and 18 start a line, 19 a circle, 20 and 21 an arc. An empty code
    // means that nothing is started below; 19 is emptied while a calibration runs, so that the
    // calibration command stays current.
    std::string_view code = command <= 16   ? std::string_view()
                            : command <= 18 ? codes::kLine
                            : command == 19 ? codes::kCircle
                                            : codes::kArc;
    if (command == 19 && calibrating) code = {};
    if (command == 17 || command == 19 || (command == 21 && !variant))
        host_.SetFixedPointCount(false);
    if (variant)
        host_.StartArcCircleVariant();
    else if (!code.empty())
        host_.StartCommand(std::string(code));
    // Set again after the start, so that the point count is not fixed on return, whatever the
    // started command did to the setting.
    host_.SetFixedPointCount(false);
}

namespace {

// The drawn tools' arming by command: the kind shared with the image window,
// the tool's calculation, the kind of tool drawn, the measuring type and the
// measuring command started (none for the line; the circle's not while a
// calibration runs).
struct ArmRow {
    int16_t command, kind, calType, toolKind, measyType;
    std::string_view code;
};
// Commands 10 and 23 share kind and calculation type 10 and part in what is drawn and in the
// measuring type. The -1 in the last row is a mark that Arm replaces with the current tool kind;
// it must not reach the tool set.
constexpr ArmRow kArmRows[] = {
    {0, 1, 1, 1, 101, {}},
    {1, 2, 2, 2, 102, codes::kLine},
    {2, 3, 3, 2, 102, codes::kLine},
    {3, 4, 4, 3, 103, codes::kCircle},
    {4, 5, 5, 4, 104, codes::kArc},
    {5, 6, 6, 4, 104, codes::kArc},
    {9, 9, 9, 6, 106, codes::kLine},
    {10, 10, 10, 5, 105, codes::kArc},
    {11, 11, 11, 7, 107, codes::kImageArcTool},
    {14, 14, 14, 8, 108, codes::kImageLineTool},
    // The arc by three points: drawn as a kind of its own, with the tool
    // kind drawn last.
    {23, 10, 10, -1, 109, codes::kArc},
};

} // namespace

void AutoTools::Arm(int16_t command) {
    const auto row = std::find_if(std::begin(kArmRows), std::end(kArmRows),
                                  [command](const ArmRow& a) { return a.command == command; });
    if (row == std::end(kArmRows)) return;
    imagetools::ToolSet& t = host_.Tools();
    // A copy, because the tool kind may be replaced on the next line and the table is constant.
    ArmRow r = *row;
    if (r.toolKind < 0) r.toolKind = t.CurToolKind;
    // The single-point line tool, command 0, skips this, so points already buffered and lines
    // already taught stay when it is armed.
    if (command != 0) ClearfrmVELNTempList();
    ArmTool(r.kind, r.toolKind, r.measyType, command == 23 ? 23 : r.toolKind);
    st_.AutoToolCalType = r.calType;
    st_.FixedThresholdMode = 0;
    if (command == 0) st_.PrevToolKind = 1;
    if (command == 9) st_.PrevToolKind = 6;
    if (command == 10) st_.PrevToolKind = 5;
    // In spite of its name this decides for every tool whether a measuring command starts. Command
    // 0 has no code, so it starts none and its points go to the command already running. Command 3
    // starts a circle except during a calibration, which would otherwise be replaced.
    const bool startsCircle =
        command == 3 ? !IsCalibrationCode(cycle_.State().CurMeasuCode) : !r.code.empty();
    if (startsCircle) {
        host_.SetFixedPointCount(false);
        host_.StartCommand(std::string(r.code));
    }
}

// Three holders of the kind must agree: this state, read by WriteLastTool and the edge finder's
// setup, the image window's tool set, and the host. Change the kind through this method, or the
// drawn tool and the calculation drift apart.
void AutoTools::ShareToolKind(int32_t kind) {
    st_.AutoToolKind = kind;
    host_.Tools().AutoToolKind = kind;
    host_.SetAutoToolKind(kind);
}

// The old tool is taken off first, while the tool set still holds the kind it was drawn with.
// Clearing the search kind lets AutoToolsResult store the last tool again, which it does not do
// during an edge search.
void AutoTools::ArmTool(int32_t kind, int16_t toolKind, int16_t measyType, int16_t drawElement) {
    ClearDrawnTool();
    st_.SearchToolKind = 0;
    ShareToolKind(kind);
    imagetools::ToolSet& t = host_.Tools();
    t.CurToolKind = toolKind;
    st_.MeasyType = measyType;
    t.plIsDrawElement = drawElement;
}

void AutoTools::ClearDrawnTool() {
    imagetools::ToolSet& t = host_.Tools();
    t.CheckEdit = 0;
    // With no passes counted, the next Calculate scans the tool afresh instead of fitting points
    // gathered with the previous one. The edge buffer itself is not emptied here;
    // ClearfrmVELNTempList does that.
    st_.NumClickTools = 0;
    imagetools::DelToolElem(t, host_.Surface(), 0, 0);
    host_.Repaint();
}

// Takes the centre in image pixels. The gauge offset shifts the dot alone; the stored point stays
// without it, and AutoToolsResult converts it to stage units afterwards. The caller hands in its
// former line width, which is restored here.
void AutoTools::ShowCentre(imagetools::PtF c, int16_t dotWidth, int16_t width, int16_t item) {
    imagetools::DrawSurface& s = host_.Surface();
    s.DrawWidth = dotWidth;
    s.PSet(c.x + static_cast<float>(gaugePixX_), c.y + static_cast<float>(gaugePixY_), s.ForeColor);
    s.DrawWidth = width;
    host_.Repaint();
    st_.Results.ImgPtX = c.x, st_.Results.ImgPtY = c.y;
    AutoToolsResult(item);
}

void AutoTools::ClearAutoTools() {
    ShareToolKind(0);
    st_.AutoToolCalType = 0;
    // The last type has to go as well: StartToolCommand falls back on it when no type is armed and
    // would bring the cleared tool back.
    st_.LastToolCalType = 0;
    st_.SearchCalType = 0;
    host_.ResetToolButtons();
}

// The gathered points go in every mode, the taught lines in teaching mode alone.
void AutoTools::ClearfrmVELNTempList() {
    st_.Buffer.Reset();
    if (host_.RunMode() == RunState::Teaching) host_.ClearTaught();
}

// Pass asks without SimLearn and AutoToolsResult with it, so in that mode single passes write no
// lines while finished results do.
bool AutoTools::Teaching(bool simLearnCounts) {
    const RunState m = host_.RunMode();
    return m == RunState::Teaching || (simLearnCounts && m == RunState::SimLearn);
}

imagetools::ToolSet& AutoTools::StartToolCommand(float& x, float& y, float& z) {
    imagetools::ToolSet& t = host_.Tools();
    t.CheckEdit = 0;
    st_.R01_Start = 0;
    // Pass and Calculate both move the type into the last type and set this one to zero. Falling
    // back on it lets the operator repeat passes, or go from passes to the calculation, without
    // arming the tool again.
    if (st_.AutoToolCalType == calc::kNone) st_.AutoToolCalType = st_.LastToolCalType;
    host_.StagePosition(x, y, z);
    return t;
}

// State 0 means that the tool is fully drawn. With any other state nothing is scanned, and the
// false answer makes the caller tell the operator that no tool is drawn.
bool AutoTools::RunIfDrawn(int16_t toolState, float x, float y, Anchor anchor, int16_t calType) {
    if (toolState != 0) return false;
    RunToolPass(x, y, anchor, calType);
    return true;
}

void AutoTools::Pass() {
    ++st_.ToolPassesAsked;
    float x = 0, y = 0, z = 0;
    const imagetools::ToolSet& t = StartToolCommand(x, y, z);
    const int16_t type = st_.AutoToolCalType;
    bool drawn = true;
    if (type == calc::kBoxPasses)
        drawn = RunIfDrawn(t.BoxToolState, x, y, kAtStage, collect::kBoxCollect);
    else if (type == calc::kArcPasses)
        drawn = RunIfDrawn(t.ArcToolState, x, y, kAtStage, collect::kArcCollect);
    else if (type == calc::kCheckCircle && cycle_.State().CurMeasuCode == codes::kScaleCheck)
        drawn = RunIfDrawn(t.CircleToolState, x, y, kAtStage, collect::kCircle);
    // Moved before TeachPass runs, since TeachPass picks its record kind from the last type. The
    // zero left here is what StartToolCommand sees at the next pass.
    st_.LastToolCalType = st_.AutoToolCalType;
    st_.AutoToolCalType = 0;
    if (!drawn) {
        // Nothing was scanned: no pass to count and nothing to teach.
        host_.ShowMessage(kMsgNoToolDrawn, true);
        return;
    }
    if (Teaching(false)) TeachPass(x, y, z);
    // Stops at the top of the 16-bit range instead of wrapping to a negative number, which
    // Calculate would read as no passes taken.
    if (st_.NumClickTools < 32767) ++st_.NumClickTools;
}

// Writes the record with a fresh calibration set to the stage position read before the scan, so
// the taught pixels and position belong together. The lines are gathered first and appended once
// all of them were made, so a failed record leaves no stray light steps behind.
void AutoTools::TeachPass(float x, float y, float z) {
    const int16_t type = st_.LastToolCalType;
    const RecordKind kind = type == calc::kBoxPasses   ? RecordKind::Box
                            : type == calc::kArcPasses ? RecordKind::Arc
                                                       : RecordKind::None;
    ImageCalibration cal = host_.Calibration();
    cal.SaveROx = x, cal.SaveROy = y;
    std::vector<std::string> lines = host_.TaughtLightSteps(false);
    if (!TaughtRecordLines(kind, cal, x, y, z, lines)) return;
    for (const std::string& l : lines)
        host_.AppendTaught(l);
}

// Adds the move line and the tool record to the lines given. On false the vector may already hold
// part of them, for example a move whose record failed, so the caller must drop it as a whole.
bool AutoTools::TaughtRecordLines(RecordKind kind, const ImageCalibration& cal, float x, float y,
                                  float z, std::vector<std::string>& lines) {
    const ToolSettings set = host_.Settings();
    RecordContext rc;
    rc.cal = cal;
    rc.motionController = set.motionController;
    rc.AFCalType = set.AFCalType, rc.FocusSpeed = set.FocusSpeed;
    rc.FocusSpeedFinesearch = set.FocusSpeedFinesearch;
    rc.AutoFocusDist = set.AutoFocusDist, rc.AutoFocusDistFinesearch = set.AutoFocusDistFinesearch;
    rc.machToWork = [this](float& a, float& b, float& c) { host_.MachToWork(a, b, c); };
    if (kind == RecordKind::Circle && cal.Calibrated()) {
        // The reference is the centre of the circle this pass fitted (stage
        // units, machine X, Y), the one its element takes. The lines are
        // taught before the finish pushes that element, so the stack's top
        // still holds the previous one.
        const ImageResults& r = st_.Results;
        if (std::isfinite(r.ImgCirCX) && std::isfinite(r.ImgCirCY))
            rc.circleCentre = std::array<float, 2>{r.ImgCirCX, r.ImgCirCY};
    }
    rc.machToWorkDir = [this](float& a, float& b, float& c) {
        kernel::MachToWorkDir(cycle_.Kernel(), a, b, c);
    };
    // A box record carries the silhouette count's colour and threshold,
    // the ones chosen last, for its replay.
    rc.white = st_.SilhouetteWhite;
    rc.threshold = st_.colorY_threshold;
    // The tool is held in pixels, and a record needs it in work units, which takes a usable scale.
    // A pass with no record kind needs no scale and goes on.
    if (kind != RecordKind::None && !cal.Calibrated()) {
        host_.ShowMessage(kMsgUncalibratedTeach, true);
        return false;
    }
    std::string record;
    try {
        if (set.RepeatMode == 0) {
            // Copies, because MachToWork changes its arguments in place.
            float wx = x, wy = y, wz = z;
            host_.MachToWork(wx, wy, wz);
            lines.push_back("G01 X" + Move4(wx) + " Y" + Move4(wy) + " Z" + Move4(wz));
            st_.ToolFocusDone = 0;
            std::string unused;
            FormatAutoToolRecord(kind, host_.Tools(), rc, record, unused, false);
        } else if (set.RepeatMode == 1) {
            std::string move = set.RepeatAuto == 1 ? "G01" : "R01";
            // The formatter completes the move line as well as the record, so it has to run before
            // the move is added below. The move still goes in ahead of the record, in the order in
            // which a replay meets them.
            FormatAutoToolRecord(kind, host_.Tools(), rc, record, move, true);
            // A "G01" line loses its radius: it ends on the blank before "R".
            if (set.RepeatAuto == 1) move = move.substr(0, move.find('R'));
            lines.push_back(move);
        }
    } catch (const std::exception&) {
        host_.ShowMessage(kMsgRecordFailed, true);
        return false;
    }
    lines.push_back(record);
    return true;
}

// Takes one of four ways: fit the passes already gathered, take the circles of the scale
// calibration, close the rescaling check, or scan and fit the drawn tool once through the table of
// calculation kinds.
void AutoTools::Calculate() {
    float x = 0, y = 0, z = 0;
    const imagetools::ToolSet& t = StartToolCommand(x, y, z);
    const int16_t type = st_.AutoToolCalType;
    const bool passesTaken = st_.NumClickTools > 0;
    bool drawn = true;
    // Points gathered by Pass are fitted without a new scan. With no passes taken, the type falls
    // through to the table, whose rows for the two pass types scan once at the stage position and
    // fit at once.
    if (type == calc::kBoxPasses && passesTaken) {
        GuardedTrim(static_cast<int16_t>(TrimType::LinePasses));
    } else if (type == calc::kArcPasses && passesTaken) {
        GuardedTrim(static_cast<int16_t>(TrimType::ArcPasses));
    } else if (type == calc::kCircle && cycle_.State().CurMeasuCode == codes::kEdgeOffsetCal) {
        // The scale calibration takes its circles at the stage position,
        // as many as its method asks of one calculation.
        drawn = t.CircleToolState == 0;
        const int16_t runs = drawn ? host_.CalibrationCircleRuns() : 0;
        // Each circle counts the calibration down, and the last one may finish the command inside
        // RunToolPass. The command and the remaining points are therefore tested again before
        // every run; otherwise a further circle would land in a command that has ended.
        for (int16_t i = 0; i < runs && cycle_.State().CurMeasuCode == codes::kEdgeOffsetCal &&
                            cycle_.RemainingPoints() >= 1;
             ++i)
            RunToolPass(x, y, kAtStage, collect::kCircle);
    } else if (type == calc::kCheckCircle) {
        if (cycle_.State().CurMeasuCode == codes::kScaleCheck) {
            // The end of the rescaling check: a table of 9 circles or more
            // is saved and put in use.
            EnableTimeTools(false);
            if (host_.RescaleCount() > 8)
                host_.SaveRescaleTable();
            else
                host_.ShowMessage(kMsgRescaleNotSaved, true);
            host_.EndMeasuCmd();
        }
    } else if (const CalcKind* k = FindCalcKind(type); k && k->state) {
        // A kind with an anchor starts from the tool's own point in image pixels, read now. The
        // others are anchored at the stage position.
        const Anchor at =
            k->anchor.x ? Anchor(imagetools::PtF{t.*(k->anchor.x), t.*(k->anchor.y)}) : kAtStage;
        drawn = RunIfDrawn(t.*(k->state), x, y, at, k->collect);
    }
    if (!drawn) host_.ShowMessage(kMsgNoToolDrawn, true);
    st_.LastToolCalType = st_.AutoToolCalType;
    st_.AutoToolCalType = 0;
    st_.NumClickTools = 0;
    // Counts the asking, not the success: it also rises when no tool was drawn, so a run waiting
    // on the operator sees that the key was pressed.
    ++st_.ToolCalculationsAsked;
}

// The saved position has to be set first: AnchorAtStage and AutoCalPts both copy it into their
// calibration.
void AutoTools::RunToolPass(float x, float y, Anchor anchor, int16_t calType) {
    SaveROx_ = x, SaveROy_ = y;
    if (anchor)
        st_.ToolAnchorX = anchor->x, st_.ToolAnchorY = anchor->y;
    else
        AnchorAtStage(x, y);
    // The run reads a frame of its own: the overlay never touches its grays.
    AutoToolCalPts(calType);
}

// The calibration copy takes the saved position as it stands at the call. RunToolPass has already
// set it to x, y, while AutoToolsPts sets it afterwards, so there the displacement is taken
// against the earlier reference.
void AutoTools::AnchorAtStage(float x, float y) {
    ImageCalibration c = host_.Calibration();
    c.SaveROx = SaveROx_, c.SaveROy = SaveROy_;
    double rx = x, ry = y;
    c.PosiToPixelDelta(rx, ry);
    st_.RefImgPtX = static_cast<float>(rx), st_.RefImgPtY = static_cast<float>(ry);
    st_.ToolAnchorX = st_.RefImgPtX, st_.ToolAnchorY = st_.RefImgPtY;
}

// ---------------------------------------------------------------- collection

void AutoTools::AutoToolCalPts(int16_t calType) {
    try {
        AutoCalPts(calType);
    } catch (const std::exception&) {
        // The one handler of a run: what was stored before stays.
        host_.ShowMessage(kMsgRunFailed, false);
    }
}

void AutoTools::GuardedTrim(int16_t trimType) {
    try {
        FlockyTrim(trimType);
    } catch (const std::exception&) {
        host_.ShowMessage(kMsgRunFailed, false);
    }
}

// The key ends in the lens number, so lens 3 reads GaugeConcircleOffsetX3. While the work unit is
// inch the stored millimetres are divided by 25.4: 2.54 mm becomes 0.1 inch.
void AutoTools::GaugeOffset(double& ox, double& oy) {
    const std::string no = std::to_string(host_.ScaleNo());
    // Millimetres within the stage's reach; anything else reads as none and
    // is told once.
    auto read = [&](const std::string& key) {
        return static_cast<float>(
            platform::profile::GetCheckedMarkedNumber("SCALE", key + no, "0", 255, host_.IniFile(),
                                                      host_.DecimalMark(), pb::kCoordinateRange));
    };
    // The tools work in the stage's unit: inches while the work unit is inch.
    const double perUnit = cycle_.Kernel().WorkUnitIsInch() ? kMmPerInch : 1.0;
    ox = read("GaugeConcircleOffsetX") / perUnit;
    oy = read("GaugeConcircleOffsetY") / perUnit;
}

void AutoTools::AutoCalPts(int16_t calType) {
    // The fits, the overlay and the result all use this copy, so one run converts every point with
    // the same scale and position even if the host's calibration changes meanwhile.
    cal_ = host_.Calibration();
    cal_.SaveROx = SaveROx_, cal_.SaveROy = SaveROy_;
    // Points in pixels taken for millimetres would be a wrong measurement:
    // with the lens calibration unusable only the calibration itself runs.
    if (!cal_.Unusable.empty() && !IsCalibrationCode(cycle_.State().CurMeasuCode)) {
        host_.ShowError(cal_.Unusable);
        return;
    }
    double ox = 0, oy = 0;
    if (!GaugeArmed()) GaugeOffset(ox, oy); // the gauge is being measured
    // The offset is scaled to pixels and then turned by minus the scale angle. With 200 pixels per
    // unit, 0.1 along X becomes 20 pixels; at an angle of 90 degrees that turns into 0 in X and
    // -20 in Y. While the gauge is being measured both stay zero.
    const double a = cal_.ScaleLengthX * ox, b = cal_.ScaleLengthY * oy, th = cal_.ScaleAngle;
    gaugePixX_ = a * std::cos(-th) - b * std::sin(-th);
    gaugePixY_ = a * std::sin(-th) + b * std::cos(-th);
    st_.ToolRunStart = SecondsSinceMidnight();
    st_.ToolScanActive = -1;

    // Filters the type before a frame is grabbed. The second switch sends whatever it does not
    // name to ScanArc, so without this test an unknown number would be scanned as an arc. A new
    // type belongs in both switches.
    switch (calType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 42:
    case 421:
        break;
    default:
        host_.ShowMessage(kMsgUnknownTool, false);
        return;
    }
    // The frame and the edge settings are declared before the finder that is built on them, so
    // they are destroyed after it.
    const std::unique_ptr<imagetools::GraySource> frame = host_.GrabFrame();
    imagetools::EdgeSettings edgeSettings(host_.IniFile(), host_.DecimalMark());
    imagetools::EdgeFinder f(*frame, edgeSettings);
    const ToolSettings set = host_.Settings();
    f.LI_para_mod_ave = set.LI_para_mod_ave, f.RT_para_mod_ave = set.RT_para_mod_ave;
    f.CI_para_mod_ave = set.CI_para_mod_ave, f.AR_para_mod_ave = set.AR_para_mod_ave;
    f.AutoToolCalType = st_.AutoToolCalType;
    f.AutoToolKind = static_cast<int16_t>(st_.AutoToolKind);
    f.FixedEdgeMode = st_.FixedThresholdMode;
    f.AutoScanFlag = -1;
    f.CurMeasuCode = cycle_.State().CurMeasuCode;
    f.index_status_gaugeConcircle = GaugeArmed() ? int16_t{1} : int16_t{0};
    f.ScaleNo = host_.ScaleNo();
    // The edge finder turns the lens's offsets (mm) into pixels: pixels per mm.
    const double perUnit = cycle_.Kernel().WorkUnitIsInch() ? kMmPerInch : 1.0;
    // In inch mode the scale is in pixels per inch: 5080 divided by 25.4 gives 200 pixels per
    // millimetre, the unit of the lens offsets.
    f.ScaleLengthX = cal_.ScaleLengthX / perUnit, f.ScaleLengthY = cal_.ScaleLengthY / perUnit;
    f.ScaleAngle = cal_.ScaleAngle;

    switch (calType) {
    case 1:
        ScanPoint(f);
        break;
    case 2:
    case 3:
    case 8:
        ScanStraight(f, calType);
        break;
    case 4:
        ScanCircle(f);
        break;
    case 9:
        ScanField(f);
        break;
    case 42:
        ScanSilhouetteEnd(f, *frame);
        break;
    case 421:
        ScanSilhouetteCount(*frame);
        break;
    case 10:
        ScanDoubleRect(f);
        break;
    default:
        // Reached by types 5, 6 and 7, the ones the first switch lets through that have no case
        // here.
        ScanArc(f, calType);
        break;
    }
}

namespace {

// A straight edge is the same for some pixels along it: each scan line of the
// box and the parallel averages the rows (or columns) three pixels to either
// side of it into its profile, which takes the frame's noise on each edge
// point down by the square root of seven. (A curved edge bends away within
// such a band, so the circle and arc scans read single lines.)
constexpr int16_t kStraightBand = 3;

} // namespace

// Cuts the line to the frame and looks for one edge on it. It returns false, with x and y
// unchanged, when the line lies outside the frame or has no edge.
bool AutoTools::FindEdge(imagetools::EdgeFinder& f, ScanLine line, double& x, double& y,
                         int16_t band) {
    if (!ClipToFrame(line)) return false;
    // The band lies across the line's walk: beside a mostly vertical line
    // it takes columns, beside any other rows.
    const bool walkY = std::abs(line.x1 - line.x2) < std::abs(line.y1 - line.y2);
    const int lo = walkY ? std::min(line.x1, line.x2) : std::min(line.y1, line.y2);
    const int hi = walkY ? std::max(line.x1, line.x2) : std::max(line.y1, line.y2);
    const int limit = (walkY ? kFrameWidth : kFrameHeight) - 1;
    // The whole band must lie inside the frame, otherwise the single line is read. A horizontal
    // line at row 2 with a band of 3 would reach row -1, so it gets band 0.
    f.Band = lo - band >= 0 && hi + band <= limit ? band : int16_t{0};
    f.FindEdgeOnScanLine(line.x1, line.y1, line.x2, line.y2);
    // Set back so that a later search with the same finder does not average by accident.
    f.Band = 0;
    if (f.EdgeFoundFlag == -1) return false;
    x = f.EdgePtX, y = f.EdgePtY;
    return true;
}

// Puts a dot at the middle of the two sampled pixels, rounded half to even: samples 101 and 104
// give 102.5 and so 102. With card 2 the dot is moved by 2 and 1 pixels. The drawing width is
// restored for the other overlays.
void AutoTools::MarkFound(const imagetools::EdgeFinder& f) {
    const int16_t card = host_.GrabCard();
    if (card != 1 && card != 2) return;
    const double mx = pb::RoundHalfEven((f.EdgeSampleX1 + f.EdgeSampleX2) / 2.0);
    const double my = pb::RoundHalfEven((f.EdgeSampleY1 + f.EdgeSampleY2) / 2.0);
    imagetools::DrawSurface& s = host_.Surface();
    const int16_t width = s.DrawWidth;
    s.DrawWidth = 3;
    s.PSet(static_cast<float>(card == 2 ? mx + 2 : mx), static_cast<float>(card == 2 ? my + 1 : my),
           s.ForeColor);
    s.DrawWidth = width;
}

// Lines without an edge are left out, so the result may be shorter than the list of lines, but it
// keeps their order. ScanArc relies on that order for its first, middle and last point.
std::vector<Pt> AutoTools::EdgePointsOn(imagetools::EdgeFinder& f,
                                        const std::vector<ScanLine>& lines, int16_t band) {
    std::vector<Pt> pts;
    for (const ScanLine& l : lines) {
        double x = 0, y = 0;
        if (!FindEdge(f, l, x, y, band)) continue;
        // 1001 points pass and the next one throws. Nothing of this run has been stored yet, so
        // the groups gathered earlier stay whole.
        if (pts.size() >= 1001) throw std::out_of_range("more than 1001 edge points in one run");
        pts.push_back({x, y});
        MarkFound(f);
    }
    host_.Repaint();
    return pts;
}

void AutoTools::ScanPoint(imagetools::EdgeFinder& f) {
    ScanLine line;
    if (!PointScanLine(host_.Tools(), line)) {
        host_.ShowMessage(kMsgLineTooShort, true);
        return;
    }
    double x = 0, y = 0;
    if (!FindEdge(f, line, x, y)) {
        host_.ShowMessage(kMsgNoEdgeOnLine, false);
        return;
    }
    const int16_t card = host_.GrabCard();
    if (card == 1 || card == 2 || card == -1) {
        const double mx = pb::RoundHalfEven(pb::RoundHalfEven(x) + gaugePixX_);
        const double my = pb::RoundHalfEven(pb::RoundHalfEven(y) + gaugePixY_);
        imagetools::DrawSurface& s = host_.Surface();
        const int16_t width = s.DrawWidth;
        s.DrawWidth = 3;
        s.PSet(static_cast<float>(card == 2 ? mx + 2 : mx),
               static_cast<float>(card == 2 ? my + 1 : my), s.ForeColor);
        s.DrawWidth = width;
        host_.Repaint();
    }
    // Still in pixels: AutoToolsResult converts the point for item 1. A single point goes past the
    // edge buffer, so points waiting there are left alone.
    st_.Results.ImgPtX = static_cast<float>(x);
    st_.Results.ImgPtY = static_cast<float>(y);
    AutoToolsResult(1);
}

// Converts one run's points in place and adds them as a group. The caller's vector holds stage
// units afterwards, which ScanArc needs for its sample points. Each pass is converted with its own
// stage position, so passes taken at different places fit together in one buffer.
bool AutoTools::StoreGroup(std::vector<Pt>& pts, bool arc) {
    EdgePointBuffer& buf = st_.Buffer;
    const size_t k = pts.size();
    // In a replay too few points, under 2 for a line or 3 for an arc, are reported and marked in
    // the state, but the group is still stored and may count together with other passes.
    if (host_.RunMode() == RunState::Replaying && k < (arc ? 3u : 2u)) {
        st_.R01_Start = -1;
        host_.ShowMessage(arc ? kMsgFewArcPoints : kMsgFewLinePoints, false);
    }
    // A full buffer drops all passes, not just the new one: with 1500 points stored, a run of 600
    // would make 2100, over the 2000 allowed, and the operator has to start the passes again.
    if (buf.EdgePoints.size() + k > static_cast<size_t>(EdgePointBuffer::kCapacity)) {
        buf.Reset();
        host_.ShowMessage(arc ? kMsgArcBufferFull : kMsgLineBufferFull, true);
        return false;
    }
    if (buf.num_group_SP >= EdgePointBuffer::kGroups)
        throw std::out_of_range("too many edge-point groups");
    for (Pt& p : pts) {
        cal_.PixelToPosiD(p.x, p.y);
        buf.EdgePoints.push_back(p);
    }
    ++buf.num_group_SP;
    return true;
}

void AutoTools::ScanStraight(imagetools::EdgeFinder& f, int16_t calType) {
    std::vector<ScanLine> lines;
    if (!BoxScanLines(host_.Tools(), calType == collect::kParallelFit, host_.Settings().RT_SP_num,
                      lines)) {
        host_.ShowMessage(kMsgToolTooSmall, true);
        return;
    }
    std::vector<Pt> pts = EdgePointsOn(f, lines, kStraightBand);
    if (!StoreGroup(pts, false)) return;
    // A box fit and the parallel tool are fitted at once. The collecting type stops here with its
    // group stored, and the fit waits for Calculate or AutoToolsCAL.
    if (calType == collect::kBoxFit || calType == collect::kParallelFit) FlockyTrim(2);
    st_.ToolRunEnd = SecondsSinceMidnight();
}

void AutoTools::ScanCircle(imagetools::EdgeFinder& f) {
    std::vector<ScanLine> lines;
    int16_t inward = 0;
    if (!CircleScanLines(host_.Tools(), host_.Settings().CI_SP_num, lines, inward)) {
        host_.ShowMessage(kMsgRingNarrow, true);
        return;
    }
    st_.Buffer.RingScanInward = inward;
    const std::vector<Pt> pts = EdgePointsOn(f, lines);
    if (host_.RunMode() == RunState::Replaying && pts.size() < 3) {
        st_.R01_Start = -1;
        host_.ShowMessage(kMsgFewCirclePoints, false);
    }
    EdgePointBuffer& buf = st_.Buffer;
    // A circle stands alone: whatever was gathered before is dropped, and its points form the one
    // group that FlockyTrim asks for. Reset leaves the scan direction set above as it is.
    buf.Reset();
    const bool pixels = IsCalibrationCode(cycle_.State().CurMeasuCode);
    for (Pt p : pts) {
        // During the calibrations the points stay in pixels, since the scale that would convert
        // them is what is being measured.
        if (!pixels) cal_.PixelToPosiD(p.x, p.y);
        buf.EdgePoints.push_back(p);
    }
    buf.num_group_SP = 1;
    FlockyTrim(4);
    st_.ToolRunEnd = SecondsSinceMidnight();
}

void AutoTools::ScanArc(imagetools::EdgeFinder& f, int16_t calType) {
    ArcScan scan;
    if (!ArcScanLines(host_.Tools(), host_.Settings().AR_SP_num, scan)) {
        host_.ShowMessage(kMsgArcNarrow, true);
        return;
    }
    // A sector of half a radian or less bulges too little from its chord
    // for its points to fix a circle: a fit of it alone would make up its
    // centre. Such sectors count only as passes of a larger arc.
    if (calType != collect::kArcCollect && scan.span <= kMinArcSweep) {
        host_.ShowMessage(kMsgArcTooShort, true);
        return;
    }
    EdgePointBuffer& buf = st_.Buffer;
    buf.RingScanInward = scan.ringScanInward;
    std::vector<Pt> pts = EdgePointsOn(f, scan.lines);
    if (!StoreGroup(pts, true)) return;
    // StoreGroup has just raised the count, so this is the new group's own row. The group arrays
    // are used from row 1 on.
    const int g = buf.num_group_SP;
    buf.GroupArcData[g] = {0, scan.cx, scan.cy, scan.aS, scan.aE};
    const int k = static_cast<int>(pts.size());
    buf.GroupPointCount[g] = static_cast<int16_t>(k);
    if (k > 0) {
        // The group's first, last and middle point, in stage units.
        const int mid = std::clamp(static_cast<int>(pb::RoundHalfEven((k + 1) / 2.0)), 1, k) - 1;
        auto& s = buf.GroupSamplePts[g];
        s[5] = static_cast<float>(pts.front().x), s[9] = static_cast<float>(pts.front().y);
        s[6] = static_cast<float>(pts.back().x), s[10] = static_cast<float>(pts.back().y);
        s[7] = static_cast<float>(pts[mid].x), s[11] = static_cast<float>(pts[mid].y);
    }
    buf.ArcToolSpan = scan.span;
    // Both fitting types go on to the fit. A collected pass ends here, its span kept for the arc's
    // extent.
    if (calType == collect::kArcFit || calType == collect::kArcDrawnFit) FlockyTrim(5);
}

// Fits a line to each of the four sides, crosses neighbouring sides for the corners and hands on
// the centroid of the figure they form. It works in pixels throughout and does not use the edge
// buffer; StoreOutline converts the result at the end.
void AutoTools::ScanDoubleRect(imagetools::EdgeFinder& f) {
    imagetools::ToolSet& t = host_.Tools();
    DoubleRectGeometry g;
    if (!DoubleRectConstruction(t.DoubleRectToolPts, g)) {
        host_.ShowMessage(kMsgSquareCross, true);
        return;
    }
    const double keep = KeepFraction(host_.Settings().RT_Trim_mod_ave);
    std::array<SideLine, 4> sides;
    for (size_t i = 0; i < 4; ++i) {
        const ScanBand& b = g.sides[i];
        const LineFit fit = ScanLineBand(f, b.aFrom, b.bFrom, b.aTo, b.bTo, g.polarity, keep);
        sides[i] = {fit.Orient, fit.Slope, fit.Icpt};
    }
    imagetools::DrawSurface& s = host_.Surface();
    const int16_t width = s.DrawWidth;
    const auto gx = static_cast<float>(gaugePixX_), gy = static_cast<float>(gaugePixY_);
    std::array<PtF, 4> k{};
    for (size_t i = 0; i < 4; ++i) {
        // Corner i is where side i meets the next one, and the last side meets the first. Sides
        // that give no crossing stop the tool before any segment is stored, with the message of
        // that corner.
        if (!SideCorner(sides[i], sides[(i + 1) % 4], k[i])) {
            s.DrawWidth = width;
            host_.ShowMessage(static_cast<int16_t>(kMsgCornerK1 + i), true);
            return;
        }
        s.DrawWidth = 3;
        s.PSet(k[i].x + gx, k[i].y + gy, s.ForeColor);
        s.DrawWidth = width;
    }
    for (size_t i = 0; i < 4; ++i) {
        const PtF a = k[i], b = k[(i + 1) % 4];
        s.Line(a.x + gx, a.y + gy, b.x + gx, b.y + gy);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        ToolSegment& seg = st_.Segments[i];
        // Segment i runs from corner i to the next corner and so lies on side i + 1: segment 0 on
        // side 1, segment 3 on side 0. Two corners that coincide give length 0 and leave the
        // direction at zero instead of dividing by it.
        seg = {a.x, a.y, 0, 0, 0, static_cast<float>(len)};
        if (len > 0)
            seg.L = static_cast<float>((b.x - a.x) / len),
            seg.M = static_cast<float>((b.y - a.y) / len);
    }
    const PtF c = QuadAreaCentroid(k[0], k[1], k[2], k[3]);
    ShowCentre(c, 4, width, 14);
}

// ---------------------------------------------------------------- fits

void AutoTools::KeepInPointBuf(const std::vector<Pt>& pts, const std::vector<int>& kept) {
    // Copies the points the fit kept into the measuring buffer, where they start at slot 1, and
    // sets the point count to match. The kept list holds indices into the points, so both must
    // come from the same fit.
    kernel::KernelState& ks = cycle_.Kernel();
    // The fit used every point; the buffer takes at most 999, evenly spread,
    // so the slot after them stays in the buffer.
    const std::vector<int> keep = ThinEvenly(kept, kernel::kPointBufLast - 1);
    for (size_t i = 0; i < keep.size(); ++i) {
        kernel::ElemRecord& r = ks.PointBuf[i + 1];
        r.V1 = static_cast<float>(pts[static_cast<size_t>(keep[i])].x);
        r.V2 = static_cast<float>(pts[static_cast<size_t>(keep[i])].y);
        r.V3 = 0;
    }
    ks.MeasuPtCount = static_cast<int16_t>(keep.size());
}

void AutoTools::FlockyTrim(int16_t trimType) {
    int16_t& stop = host_.RepeatStopFlag();
    // A stop flag of 1 cancels this one fit: the flag is used up, and the gathered points stay in
    // the buffer. A flag of 2 is left for FitLine.
    if (stop == 1) {
        stop = 0;
        return;
    }
    if (st_.Buffer.num_group_SP < 1) {
        host_.ShowMessage(kMsgNoGroups, false);
        return;
    }
    switch (trimType) {
    case 1:
        st_.Buffer.Reset();
        return;
    // One box and several passes share a fit, because it takes all buffered points together
    // whatever group they came from. The arc types below do the same.
    case 2:
    case 7:
        FitLine();
        return;
    case 4:
        FitCircle();
        return;
    case 5:
    case 8:
        FitArc();
        return;
    default:
        host_.ShowMessage(kMsgTrimType, false);
        return;
    }
}

// On a refusal the callers return without emptying the buffer, so further box or arc passes can
// still bring the missing points.
bool AutoTools::EnoughToFit(const std::vector<Pt>& pts, size_t least, int16_t message) {
    if (pts.size() >= least) return true;
    host_.ShowMessage(message, false);
    return false;
}

void AutoTools::FitLine() {
    EdgePointBuffer& buf = st_.Buffer;
    const std::vector<Pt> pts = buf.EdgePoints;
    if (!EnoughToFit(pts, 2, kMsgLinePoints)) return;
    const ToolSettings set = host_.Settings();
    const imagetools::ToolSet& t = host_.Tools();
    // The side test compares in the units of the points.
    Pt corner{t.BoxToolX2, t.BoxToolY2};
    cal_.PixelToPosiD(corner.x, corner.y);
    const LineFit fit =
        FitLineTrimmed(pts, KeepFraction(set.RT_Trim_mod_ave), set.RT_Result, corner);
    st_.LastLine = fit;
    // The point buffer and the results must be complete before AutoToolsResult, which may finish
    // the measuring command with them.
    KeepInPointBuf(pts, fit.Kept);
    ImageResults& r = st_.Results;
    r.ImgLineX = static_cast<float>(fit.X), r.ImgLineY = static_cast<float>(fit.Y);
    r.ImgLineL = static_cast<float>(fit.L), r.ImgLineM = static_cast<float>(fit.M);
    r.ImgLineStraight = static_cast<float>(fit.Straight);
    r.ImgLineLen = static_cast<float>(fit.Len);
    if (host_.GrabCard() != 2) {
        double ox = 0, oy = 0;
        GaugeOffset(ox, oy);
        // The gauge offset goes into the drawn ends alone; the line stored in the results is
        // without it.
        double x1 = fit.P1.x + ox, y1 = fit.P1.y + oy, x2 = fit.P2.x + ox, y2 = fit.P2.y + oy;
        cal_.PosiToPixelD(x1, y1);
        cal_.PosiToPixelD(x2, y2);
        host_.Surface().Line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                             static_cast<float>(y2));
        host_.Repaint();
    }
    int16_t& stop = host_.RepeatStopFlag();
    // A stop flag of 2 lets the fit run and be drawn but keeps it from being taught or measured.
    // The flag is used up by this one line.
    if (stop == 2)
        stop = 0;
    else
        AutoToolsResult(2);
    buf.Reset();
}

void AutoTools::FitCircle() {
    EdgePointBuffer& buf = st_.Buffer;
    const std::vector<Pt> pts = buf.EdgePoints;
    if (!EnoughToFit(pts, 3, kMsgCirclePoints)) return;
    const ToolSettings set = host_.Settings();
    // The trimmed fit starts from the mean of all the points.
    Pt start;
    for (const Pt& p : pts)
        start.x += p.x, start.y += p.y;
    start.x /= static_cast<double>(pts.size()), start.y /= static_cast<double>(pts.size());
    const CircleFit fit = FitCircleTrimmed(pts, KeepFraction(set.CI_Trim_mod_ave), start,
                                           CircleTest::Relative, set.CI_Result);
    st_.LastCircle = fit;
    // A copy: the calibration steps may finish the command.
    const std::string code = cycle_.State().CurMeasuCode;
    const bool calibrating = IsCalibrationCode(code);
    // The scale calibration keeps its own rows in the same buffer, written by ScaleCalibrationRow.
    // Copying the edge points there would overwrite the circles already taken and change the point
    // count.
    if (code != codes::kEdgeOffsetCal) KeepInPointBuf(pts, fit.Kept);
    ImageResults& r = st_.Results;
    r.ImgCirCX = static_cast<float>(fit.CX), r.ImgCirCY = static_cast<float>(fit.CY);
    r.ImgCirR = static_cast<float>(fit.R), r.ImgCirForm = static_cast<float>(fit.Form);
    // The overlay: the concentric-gauge offset moves only the drawing and
    // the rescaling query. Calibration runs fit in pixels.
    double cx = fit.CX, cy = fit.CY, radius = fit.R;
    const bool stageUnits = !calibrating && cal_.Calibrated();
    if (stageUnits) {
        double ox = 0, oy = 0;
        GaugeOffset(ox, oy);
        cx += ox, cy += oy;
        cal_.PosiToPixelD(cx, cy);
        radius = cal_.ScaleLength * fit.R;
    }
    host_.Surface().Circle(static_cast<float>(cx), static_cast<float>(cy),
                           static_cast<float>(radius));
    host_.Repaint();
    // The factor is looked up at the circle's place in the image, so the centre must already be in
    // pixels here. The radius in the results is replaced, while LastCircle keeps the one fitted. A
    // refusal has emptied the buffer already.
    if (!calibrating && host_.RescaleTableUsable()) {
        const auto rescaled = RescaledRadius(host_, st_, fit.R, cx, cy);
        if (!rescaled) return;
        r.ImgCirR = *rescaled;
    }
    if (code == codes::kEdgeOffsetCal) ScaleCalibrationRow();
    if (code == codes::kScaleCheck) RescaleCalibrationRow();
    // The calibrations have taken their circle by now, and with no command running there is none
    // to receive it. The circle stays drawn and in the results, but no element is made.
    if (calibrating || code == codes::kIdle) {
        buf.Reset();
        return;
    }
    // While the gauge is being measured, its own step takes the circle in place of the usual
    // result.
    if (GaugeArmed()) {
        GaugeStep();
        buf.Reset();
        return;
    }
    AutoToolsResult(3);
    buf.Reset();
}

void AutoTools::ScaleCalibrationRow() {
    // The circles still expected count down in the measuring window; the
    // label's change finishes the calibration with the last one.
    kernel::KernelState& ks = cycle_.Kernel();
    const auto remaining = static_cast<int32_t>(cycle_.RemainingPoints());
    // Turns the count-down into a row counted from 1: with 5 circles expected, 5 remaining gives
    // row 1 and 1 remaining gives row 5. A row outside the buffer throws before anything is
    // written.
    const int32_t row = ks.MinPointCount - remaining + 1;
    if (remaining < 1 || row < 1 || row > kernel::kPointBufLast)
        throw std::out_of_range("calibration circle beyond the expected rows");
    kernel::ElemRecord& p = ks.PointBuf[static_cast<size_t>(row)];
    const ImageResults& r = st_.Results;
    // The stage position of the circle goes beside its centre and radius in pixels; the
    // calibration needs both halves in the same row. The count-down follows last, because it may
    // finish the calibration, which needs the row complete.
    p.V1 = cal_.SaveROx, p.V2 = cal_.SaveROy;
    p.V4 = r.ImgCirCX, p.V5 = r.ImgCirCY, p.V6 = r.ImgCirR;
    cycle_.CountDownTo(remaining - 1);
}

void AutoTools::RescaleCalibrationRow() {
    host_.Beep();
    ImageResults& r = st_.Results;
    measuring::WindowModel& model = cycle_.Model();
    const int32_t count = host_.RescaleCount();
    if (count == std::numeric_limits<int32_t>::max())
        throw std::overflow_error("rescaling table full");
    // The first circle also fixes the stage position from which the drawn ring is made to follow
    // the image, and starts the timer that moves it. For later circles the radius shown is the
    // value the host gives back for them.
    if (count == 0) {
        host_.AddRescaleCircle(r.ImgCirCX, r.ImgCirCY, r.ImgCirR);
        host_.StagePosition(st_.R01_X, st_.R01_Y, st_.R01_Z);
        ++model.pnlNonLimitPointCount;
        EnableTimeTools(true);
    } else {
        r.ImgCirR = static_cast<float>(host_.AddRescaleCircle(r.ImgCirCX, r.ImgCirCY, r.ImgCirR));
        ++model.pnlNonLimitPointCount;
        if (model.pnlNonLimitPointCount >= 8) host_.EnableQuickButton(37, true);
    }
    cycle_.Changed();
}

void AutoTools::EnableTimeTools(bool on) {
    timeTools_ = on;
    host_.SetTimeTools(on);
}

void AutoTools::TimeTools_Timer() {
    float x = 0, y = 0, z = 0;
    host_.StagePosition(x, y, z);
    // Moves the ring by as much as the image moved. With 100 pixels per unit, going from 10 to
    // 10.5 shifts it by -50 pixels. The ring is taken off at its old centre before the centre
    // changes, and the new position becomes the reference, so the next tick adds just the new
    // step.
    if (st_.R01_X - x != 0 || st_.R01_Y - y != 0) {
        imagetools::ToolSet& t = host_.Tools();
        imagetools::DrawSurface& s = host_.Surface();
        const ImageCalibration c = host_.Calibration();
        imagetools::DelToolElem(t, s, 0, 0);
        t.CircleToolCX += static_cast<float>((st_.R01_X - x) * c.ScaleLengthX);
        t.CircleToolCY += static_cast<float>((st_.R01_Y - y) * c.ScaleLengthY);
        imagetools::DelToolElem(t, s, 1, 0);
        host_.Repaint();
        st_.R01_X = x, st_.R01_Y = y;
    }
    // The timer ends itself once the check is no longer the current command, whichever way that
    // command was left.
    if (cycle_.State().CurMeasuCode != codes::kScaleCheck) EnableTimeTools(false);
}

void AutoTools::FitArc() {
    EdgePointBuffer& buf = st_.Buffer;
    const std::vector<Pt> pts = buf.EdgePoints;
    if (!EnoughToFit(pts, 3, kMsgArcPoints)) return;
    // The buffer can hold 1001 groups, but an arc fit takes 1000 at the most.
    if (buf.num_group_SP > 1000) {
        host_.ShowMessage(kMsgTooManyGroups, false);
        return;
    }
    const ToolSettings set = host_.Settings();
    const imagetools::ToolSet& t = host_.Tools();
    // The tool's centre is in pixels and the points are in stage units, so it is converted before
    // it can help to choose the start of the fit.
    Pt toolCentre{t.ArcToolCX, t.ArcToolCY};
    cal_.PixelToPosiD(toolCentre.x, toolCentre.y);
    const Pt start = ArcStartCentre(buf, toolCentre, set.Edge_Num);
    const CircleFit fit = FitCircleTrimmed(pts, KeepFraction(set.AR_Trim_mod_ave), start,
                                           CircleTest::Coarse, set.AR_Result);
    // ScanArc tests the drawn sector when it is fitted at once, but lets short ones through as
    // passes. Their joint coverage is therefore tested here: several passes over the same half
    // radian or less fix a circle no better than one does.
    if (buf.num_group_SP > 1 && KeptCoverage(pts, fit) <= kMinArcSweep) {
        // The passes all lie on one short piece of the rim.
        buf.Reset();
        host_.ShowMessage(kMsgArcTooShort, true);
        return;
    }
    st_.LastCircle = fit;
    KeepInPointBuf(pts, fit.Kept);
    ImageResults& r = st_.Results;
    r.ImgArcCX = static_cast<float>(fit.CX), r.ImgArcCY = static_cast<float>(fit.CY);
    r.ImgArcR = static_cast<float>(fit.R), r.ImgArcForm = static_cast<float>(fit.Form);
    double ox = 0, oy = 0;
    GaugeOffset(ox, oy);
    // The field rescaling at the arc's place in the image, in every mode.
    if (host_.RescaleTableUsable()) {
        // The rescaling table is asked in pixels. With the cross at 320, an arc 0.5 units from the
        // saved position and 100 pixels per unit, the place is 370. Without a calibration the
        // centre is already in pixels.
        double qx = fit.CX + ox, qy = fit.CY + oy;
        if (cal_.Calibrated()) {
            qx = cal_.CrossX + (qx - cal_.SaveROx) * cal_.ScaleLengthX;
            qy = cal_.CrossY + (qy - cal_.SaveROy) * cal_.ScaleLengthY;
        }
        const auto rescaled = RescaledRadius(host_, st_, fit.R, qx, qy);
        if (!rescaled) return;
        r.ImgArcR = *rescaled;
    }
    // Reads the groups in the buffer, so it has to come before the reset at the end.
    const ArcAngles ang = ArcAngularExtent(buf, fit, cal_, {ox, oy});
    r.ImgArcStartAng = static_cast<float>(ang.start);
    r.ImgArcEndAng = static_cast<float>(ang.end);
    r.ImgArcSweep = static_cast<float>(ang.sweep);
    if (host_.GrabCard() != 2) {
        double cx = fit.CX + ox, cy = fit.CY + oy;
        cal_.PosiToPixelD(cx, cy);
        const double radius = cal_.Calibrated() ? cal_.ScaleLength * fit.R : fit.R;
        // When the command takes the arc as a circle, the full circle is drawn, to match the
        // element that results.
        if (cycle_.TakesArcAsCircle())
            host_.Surface().Circle(static_cast<float>(cx), static_cast<float>(cy),
                                   static_cast<float>(radius));
        else
            host_.Surface().Arc(static_cast<float>(cx), static_cast<float>(cy),
                                static_cast<float>(radius), ang.imageA1, ang.imageA2);
        host_.Repaint();
    }
    AutoToolsResult(4);
    buf.Reset();
}

// ---------------------------------------------------------------- result

void AutoTools::WriteLastTool() {
    // Looked up by the tool kind, not by the calculation type. Kinds without a key are not kept.
    const CalcKind* drawn = FindCalcKind(st_.AutoToolKind);
    if (!drawn || !drawn->lastKey) return;
    const char* const key = drawn->lastKey;
    const RecordKind kind = drawn->record;
    RecordContext rc;
    rc.cal = cal_;
    rc.machToWork = [this](float& a, float& b, float& c) { host_.MachToWork(a, b, c); };
    rc.machToWorkDir = [this](float& a, float& b, float& c) {
        kernel::MachToWorkDir(cycle_.Kernel(), a, b, c);
    };
    // A box record carries the silhouette count's colour and threshold,
    // the ones chosen last, for its replay.
    rc.white = st_.SilhouetteWhite;
    rc.threshold = st_.colorY_threshold;
    std::string record, move;
    try {
        FormatAutoToolRecord(kind, host_.Tools(), rc, record, move, false);
    } catch (const std::exception&) {
        // Keeping the last tool is a side matter: if its record cannot be made, the old one stays
        // and the measurement goes on without a message.
        return;
    }
    platform::profile::WritePrivateProfileString("IMAGETOOL", key, record, host_.IniFile());
}

// The common end of every scan and of the drawn elements. Teaching comes first, because the
// count-down or the finish in the last step may end the command and change the state the taught
// lines are made from.
void AutoTools::AutoToolsResult(int16_t item) {
    const ToolSettings set = host_.Settings();
    const int16_t type = st_.AutoToolCalType;
    // 1. The taught lines of the run, all or none.
    if (Teaching(true)) {
        std::vector<std::string> lines;
        bool ok = true;
        // The passes were taught one by one by Pass, so the closing "G04" is all that is left to
        // write. Without passes the calculation scanned the tool itself and needs the whole
        // record.
        if ((type == 3 || type == 6) && st_.NumClickTools > 0) {
            lines.push_back("G04");
        } else {
            float x = 0, y = 0, z = 0;
            lines = host_.TaughtLightSteps(true);
            if (std::string zoom = host_.PendingZoomLine(); !zoom.empty())
                lines.push_back(std::move(zoom));
            // The position is needed for the "G01" line of this mode alone, so in the other modes
            // the stage is not asked and x, y, z stay zero.
            if (set.RepeatMode == 0) host_.StagePosition(x, y, z);
            ok = TaughtRecordLines(RecordKindOf(type), cal_, x, y, z, lines);
            if (type == 2 || type == 3 || type == 5 || type == 6 || type == 10)
                lines.push_back("G04");
        }
        if (ok)
            for (const std::string& l : lines)
                host_.AppendTaught(l);
    }
    // 2. The last tool of its kind, outside a replay and the edge searches.
    if (host_.RunMode() != RunState::Replaying && st_.SearchToolKind == 0) WriteLastTool();

    // 3. The result.
    if (item == 1) {
        // The point arrives in pixels and is replaced by stage units in place, so one scan must
        // come through here once; a second call would convert it again.
        double x = st_.Results.ImgPtX, y = st_.Results.ImgPtY;
        cal_.PixelToPosiD(x, y);
        st_.Results.ImgPtX = static_cast<float>(x), st_.Results.ImgPtY = static_cast<float>(y);
        const int32_t remaining = static_cast<int32_t>(cycle_.RemainingPoints());
        if (remaining > 0) {
            kernel::KernelState& ks = cycle_.Kernel();
            cycle_.Counters().prompt.Beep();
            cycle_.Counters().cs.ProbeTouched = false;
            float sx = 0, sy = 0, sz = 0;
            host_.StagePosition(sx, sy, sz);
            // With 3 points asked for and 3 remaining the point goes to slot 1, and with 1
            // remaining to slot 3. It is stored before the count-down, which may finish the
            // command.
            const int index = ks.MeasuPtCount - remaining + 1;
            if (index < 1 || index > kernel::kPointBufLast)
                throw std::out_of_range("point index beyond the point buffer");
            kernel::ElemRecord& p = ks.PointBuf[static_cast<size_t>(index)];
            p.V1 = st_.Results.ImgPtX, p.V2 = st_.Results.ImgPtY, p.V3 = sz;
            cycle_.CountDownTo(remaining - 1);
        }
        return;
    }
    if (item == 11 || item == 14) {
        // Item 11 brings two sides and two arcs, item 14 four sides and no arc.
        StoreOutline(item == 11 ? 2 : 4, item == 11 ? 2 : 0);
        return;
    }
    // Any other item ends here: its lines are taught, but no element is measured.
    if (item < 2 || item > 4) return;
    const ImageResults& r = st_.Results;
    // All three shapes are copied, though the run filled just one; the others still hold values of
    // earlier runs. The calculation type is what tells the receiver which one counts.
    measuring::ToolElement element;
    element.calType = type;
    element.line = {r.ImgLineX, r.ImgLineY,   r.ImgLineL,
                    r.ImgLineM, r.ImgLineLen, r.ImgLineStraight};
    element.circle = {r.ImgCirCX, r.ImgCirCY, r.ImgCirR, r.ImgCirForm};
    element.arc = {r.ImgArcCX,       r.ImgArcCY,     r.ImgArcR,    r.ImgArcForm,
                   r.ImgArcStartAng, r.ImgArcEndAng, r.ImgArcSweep};
    CalElement(element);
}

// Delivers figures already in the results without a scan. The calibration and the saved position
// are renewed first, since they would otherwise belong to the last scan.
void AutoTools::ResultAtStage(int16_t item, float x, float y) {
    cal_ = host_.Calibration();
    cal_.SaveROx = SaveROx_ = x;
    cal_.SaveROy = SaveROy_ = y;
    AutoToolsResult(item);
}

// The line must come in stage units, because AutoToolsResult passes lines, circles and arcs on
// without converting them. A drawn line has no scatter of edge points, so its straightness is 0.
// The type is set to the box so that the result is taught and measured as one.
void AutoTools::DrawnLineAtStage(double x, double y, double l, double m, double length, float sx,
                                 float sy) {
    ImageResults& r = st_.Results;
    st_.AutoToolCalType = partprogram::calc::kBox;
    r.ImgLineX = static_cast<float>(x), r.ImgLineY = static_cast<float>(y);
    r.ImgLineL = static_cast<float>(l), r.ImgLineM = static_cast<float>(m);
    r.ImgLineLen = static_cast<float>(length), r.ImgLineStraight = 0;
    ResultAtStage(2, sx, sy);
}

void AutoTools::DrawnCircleAtStage(double cx, double cy, double r, float sx, float sy) {
    ImageResults& res = st_.Results;
    st_.AutoToolCalType = partprogram::calc::kCircle;
    res.ImgCirCX = static_cast<float>(cx), res.ImgCirCY = static_cast<float>(cy);
    res.ImgCirR = static_cast<float>(r), res.ImgCirForm = 0;
    ResultAtStage(3, sx, sy);
}

void AutoTools::DrawnArcAtStage(double cx, double cy, double r, double start, double sweep,
                                float sx, float sy) {
    ImageResults& res = st_.Results;
    st_.AutoToolCalType = partprogram::calc::kArc;
    res.ImgArcCX = static_cast<float>(cx), res.ImgArcCY = static_cast<float>(cy);
    res.ImgArcR = static_cast<float>(r), res.ImgArcForm = 0;
    res.ImgArcStartAng = static_cast<float>(start);
    // The end angle is not brought back into one turn: a start of 6 with a sweep of 1 gives 7,
    // more than a full circle.
    res.ImgArcEndAng = static_cast<float>(start + sweep);
    res.ImgArcSweep = static_cast<float>(sweep);
    ResultAtStage(4, sx, sy);
}

void AutoTools::FocusRecord() {
    // The armed type is lent to the focus record, because AutoToolsResult chooses the record kind
    // by it, and is put back so that the tool the operator had armed is still ready.
    const int16_t pending = st_.AutoToolCalType;
    cal_ = host_.Calibration();
    st_.AutoToolCalType = partprogram::calc::kFocusWindow;
    AutoToolsResult(partprogram::calc::kFocusWindow);
    st_.AutoToolCalType = pending;
}

void AutoTools::StoreOutline(size_t lines, size_t arcs) {
    // Sides and arcs to stage units: the ends of each side converted, so the
    // direction follows the image's turn as well as its mirroring.
    std::vector<ToolSegment> out;
    for (size_t i = 0; i < lines; ++i) {
        const ToolSegment& p = st_.Segments[i];
        // The far end is the start plus direction times length: from (100, 100) along X with
        // length 50 it is (150, 100). At 100 pixels per unit the converted side is 0.5 long.
        // Length and direction are worked out again from the converted ends.
        double x1 = p.X, y1 = p.Y, x2 = p.X + p.L * p.Length, y2 = p.Y + p.M * p.Length;
        cal_.PixelToPosiD(x1, y1);
        cal_.PixelToPosiD(x2, y2);
        const double len = std::hypot(x2 - x1, y2 - y1);
        ToolSegment s{static_cast<float>(x1), static_cast<float>(y1), 0, 0, p.N,
                      static_cast<float>(len)};
        if (len > 0)
            s.L = static_cast<float>((x2 - x1) / len), s.M = static_cast<float>((y2 - y1) / len);
        out.push_back(s);
    }
    std::vector<ToolArc> outArcs;
    for (size_t i = 0; i < arcs; ++i) {
        ToolArc a = st_.Arcs[i];
        double cx = a.CX, cy = a.CY;
        cal_.PixelToPosiD(cx, cy);
        a.CX = static_cast<float>(cx), a.CY = static_cast<float>(cy);
        // A radius has no place, so it is divided by the scale alone. Without a calibration it
        // stays in pixels, like the rest.
        if (cal_.Calibrated()) a.R = static_cast<float>(a.R / cal_.ScaleLength);
        outArcs.push_back(a);
    }
    double x = st_.Results.ImgPtX, y = st_.Results.ImgPtY;
    cal_.PixelToPosiD(x, y);
    st_.Results.ImgPtX = static_cast<float>(x), st_.Results.ImgPtY = static_cast<float>(y);
    float sx = 0, sy = 0, sz = 0;
    host_.StagePosition(sx, sy, sz);
    // The figure's centre takes the first slot, with the stage height as its Z. The sides and arcs
    // in the state stay in pixels; the converted copies go to the host.
    kernel::ElemRecord& p = cycle_.Kernel().PointBuf[1];
    p.V1 = st_.Results.ImgPtX, p.V2 = st_.Results.ImgPtY, p.V3 = sz;
    host_.StoreImageElements(out, outArcs, st_.Results.ImgPtX, st_.Results.ImgPtY, sz);
}

void AutoTools::AutoToolsPts(int16_t toolsType) {
    // The two collecting types, box and arc passes. They add a group to the buffer without fitting
    // it; AutoToolsCAL fits them with the same numbers later.
    if (toolsType != 3 && toolsType != 6) return;
    try {
        float x = 0, y = 0, z = 0;
        host_.StagePosition(x, y, z);
        // Anchored at the stage's displacement since the reference position
        // the replayed record set; the next pass measures from here.
        AnchorAtStage(x, y);
        SaveROx_ = x, SaveROy_ = y;
        AutoCalPts(toolsType);
    } catch (const std::exception& e) {
        host_.ShowError(e.what());
    }
}

void AutoTools::AutoToolsCAL(int16_t toolsType) {
    try {
        switch (toolsType) {
        case 1:
        case 4:
        case 8:
        case 9:
        case 10:
            // Scans with the saved stage position as it stands, since this method does not read
            // the stage. The position must have been set for this run beforehand.
            AutoCalPts(toolsType);
            return;
        case 3:
            // For 3 and 6 nothing is scanned: the groups gathered by AutoToolsPts are fitted
            // together, as a line or as an arc.
            FlockyTrim(7);
            return;
        case 6:
            FlockyTrim(8);
            return;
        default:
            return;
        }
    } catch (const std::exception& e) {
        host_.ShowError(e.what());
    }
}

void AutoTools::CalElement(const measuring::ToolElement& element) {
    cycle_.FinishWith(measuring::Measurement::FromTool(element));
}

} // namespace autotools
