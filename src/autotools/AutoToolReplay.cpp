// Replay of a taught tool record: the tool is put back on the image where
// the recorded stage position now lies and, placed absolutely, calculated at
// once; placed about the replay reference it waits for the operator, with a
// direction hint when the reference lies out of view.
#include "autotools/ArcExtent.h"
#include "autotools/AutoTools.h"
#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"
#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "programlines/CommandCodes.h"
#include "programlines/ToolRecordLine.h"

#include <algorithm>
#include <cmath>

namespace codes = partprogram::codes;

namespace autotools {

namespace pb = platform::basic;
using imagetools::kPi;
using imagetools::PtF;

namespace {

enum : int16_t {
    kMsgReplayUncalibrated = 1538,
    kMsgReplayOutside = 1539,
};

// Black draws a tool the operator can go on with; green, below, one whose reference is out of view
// and which comes with a direction arrow.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);

// Both borders count as inside, so a point exactly at the frame width or height passes.
bool InImage(PtF p) {
    return CheckInRect(p.x, p.y, 0, kFrameWidth, 0, kFrameHeight);
}

// (dx, dy) turned by -a.
PtF TurnBack(double dx, double dy, double a) {
    return {static_cast<float>(dx * std::cos(-a) - dy * std::sin(-a)),
            static_cast<float>(dx * std::sin(-a) + dy * std::cos(-a))};
}

} // namespace

// What one replay needs to turn stage positions into pixels. SaveToAutoTools fills it once and
// passes it on as const, so that all points of a record are placed against the same stage position
// and calibration.
struct AutoTools::Replay {
    ImageCalibration cal;
    float X = 0, Y = 0, Z = 0; // the stage, machine coordinates
    float GX = 0, GY = 0;      // gauge offset, pixels
    // Not 0: relative LI, BX, CI, AR and PT records are drawn about the middle of the picture and
    // give no direction arrow. PA, OB and DR do not look at it.
    int16_t navigator = 0;

    // The image pixel of a machine point while the stage stands at (X, Y).
    PtF ImageOf(double px, double py, bool gauge = true) const {
        // Scaled per axis first and turned afterwards; with different X and Y scales the order
        // matters. With scale 100, no turn and the cross at 320, a point 1 unit to the right lands
        // at 420 before the gauge offset.
        PtF d = TurnBack((px - X) * cal.ScaleLengthX, (py - Y) * cal.ScaleLengthY, cal.ScaleAngle);
        d.x += static_cast<float>(cal.CrossX), d.y += static_cast<float>(cal.CrossY);
        if (gauge) d.x += GX, d.y += GY;
        return d;
    }
    // The machine point seen at image pixel (u, v): the inverse of ImageOf.
    void MachineOf(double u, double v, float& px, float& py) const {
        // Undoes the steps of ImageOf in reverse order: the shifts, then the turn, then the
        // scales. It divides by both scales, which SaveToAutoTools has checked to be other than 0.
        const double dx = u - cal.CrossX - GX, dy = v - cal.CrossY - GY;
        const double a = cal.ScaleAngle;
        px = static_cast<float>(X + (dx * std::cos(a) - dy * std::sin(a)) / cal.ScaleLengthX);
        py = static_cast<float>(Y + (dx * std::sin(a) + dy * std::cos(a)) / cal.ScaleLengthY);
    }
};

// Works on copies, as the transform writes its result over its arguments. The work height is taken
// as 0 and the machine height is dropped.
PtF AutoTools::WorkPointInImage(const Replay& rp, double wx, double wy) {
    float x = static_cast<float>(wx), y = static_cast<float>(wy), z = 0;
    kernel::WorkToMachPoint(cycle_.Kernel(), x, y, z);
    return rp.ImageOf(x, y);
}

// Two pairs of buttons are kept in step: 36 and 28 follow `run`, 37 and 29 follow `calc`. Both
// false leaves the operator neither, as when a tool is only shown with a hint.
void AutoTools::SetRunButtons(bool run, bool calc) {
    host_.EnableQuickButton(36, run);
    host_.EnableQuickButton(37, calc);
    host_.EnableQuickButton(28, run);
    host_.EnableQuickButton(29, calc);
}

// The points are counted from 1; p[0] is not used. CalFieldPoint must come before the copies
// below, because point 10 is read back after it.
void AutoTools::BuildField(const std::array<PtF, 4>& p) {
    imagetools::ToolSet& t = host_.Tools();
    auto& sp = t.ShapePts;
    sp[1] = p[1], sp[2] = p[2], sp[3] = p[3];
    imagetools::CalFieldPoint(sp);
    t.FieldToolState = 0;
    t.FieldToolX1 = sp[1].x, t.FieldToolY1 = sp[1].y;
    t.FieldToolPtX = sp[10].x, t.FieldToolPtY = sp[10].y;
    t.FieldToolX2 = sp[2].x, t.FieldToolY2 = sp[2].y;
    t.FieldToolX3 = sp[3].x, t.FieldToolY3 = sp[3].y;
}

// Needs the shape points of BuildField, point 4 included. It gives only lengths and an angle, so
// it need not run again when the whole field is merely shifted.
void AutoTools::FieldShape() {
    imagetools::ToolSet& t = host_.Tools();
    const auto& sp = t.ShapePts;
    t.FieldToolR2 = std::hypot(sp[4].x - sp[1].x, sp[4].y - sp[1].y);
    t.FieldToolR1 = std::hypot(sp[2].x - sp[1].x, sp[2].y - sp[1].y);
    int16_t within = 0;
    imagetools::IsClockwiseTurn(sp[1].x, sp[1].y, sp[2].x, sp[2].y, sp[3].x, sp[3].y, within);
    double a = imagetools::AtnExp(sp[1].x, sp[1].y, sp[2].x, sp[2].y) - imagetools::kTwoPi;
    if (!within) a += kPi;
    t.FieldToolAngle = static_cast<float>(a);
}

void AutoTools::DoubleRectPoints(const std::array<PtF, 4>& p) {
    imagetools::ToolSet& t = host_.Tools();
    t.ShapePts[1] = p[1], t.ShapePts[2] = p[2], t.ShapePts[3] = p[3];
    t.DoubleRectToolState = 0;
    t.DoubleRectToolPts = {p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
}

// Entry of the replay: clears the image, takes the stage and calibration as they are now, arms the
// tool's kind and places it. `calType` 0 places at the recorded work position, kPlaceAboutStage
// about the stage, and other values about the reference in st_.R01_X and R01_Y. `calTools` 0 has
// an absolute tool calculated at once; otherwise it is only placed.
void AutoTools::SaveToAutoTools(const std::string& line, int16_t calType, int16_t calTools) {
    // A focus line comes as its record.
    const ToolRecordValues rec = partprogram::SplitToolRecord(
        line.rfind("G02", 0) == 0 ? partprogram::FocusLineRecord(line) : line);
    imagetools::ToolSet& t = host_.Tools();
    imagetools::DrawSurface& s = host_.Surface();
    // Every record starts from an empty image.
    t.LineToolState = t.BoxToolState = t.CircleToolState = t.ArcToolState = t.ParaToolState =
        t.FieldToolState = t.DoubleRectToolState = -1;
    t.CurToolKind = 0;
    imagetools::ClearTools(t, s, 0, host_.GrabCard());
    host_.ShowDirection(0);

    Replay rp;
    rp.cal = host_.Calibration();
    host_.StagePosition(rp.X, rp.Y, rp.Z);
    rp.navigator = platform::profile::GetCheckedInt16("SYSTEM", "Navigator", "0", 255,
                                                      host_.IniFile(), {0, 32767});
    double ox = 0, oy = 0;
    GaugeOffset(ox, oy);
    // The gauge offset comes in stage units and is scaled and turned just as ImageOf does with
    // stage distances, so it can be added to a pixel directly.
    const PtF g = TurnBack(rp.cal.ScaleLengthX * ox, rp.cal.ScaleLengthY * oy, rp.cal.ScaleAngle);
    rp.GX = g.x, rp.GY = g.y;

    const std::string& code = rec.code;
    // The old tools are already gone here, so a line that is no tool record still leaves an empty
    // image.
    if (!partprogram::IsToolRecordCode(code)) return;
    // Handled before the calibration check because a focus window is stored in pixels and needs no
    // scales.
    if (code == "FO") {
        ReplayFocus(rec);
        return;
    }
    // Everything else places the tool through the lens scales.
    if (!rp.cal.Calibrated() || rp.cal.ScaleLengthX == 0 || rp.cal.ScaleLengthY == 0) {
        host_.ShowMessage(kMsgReplayUncalibrated, true);
        return;
    }
    if (code == "PT") {
        // A point record holds the clicked point itself in either form.
        ReplayPoint(rec, rp, calType != 0 && calType != kPlaceAboutStage);
        return;
    }

    // The kind the record arms.
    const bool ballEnd = cycle_.State().CurMeasuCode == codes::kBallEndPoint;
    struct Arming {
        const char* code;
        int16_t kind, measy, draw;
    };
    static const Arming kArming[] = {{"LI", 1, 101, 1}, {"BX", 3, 102, 2}, {"PA", 9, 106, 6},
                                     {"CI", 4, 103, 3}, {"AR", 6, 104, 4}, {"OB", 11, 107, 7},
                                     {"DR", 14, 108, 8}};
    Arming a{};
    for (const Arming& x : kArming)
        if (code == x.code) a = x;
    if (code == "BX") {
        // The silhouette options travel with the box.
        st_.SilhouetteWhite = pb::RoundHalfEven(rec[6]) == 1;
        st_.colorY_threshold = static_cast<float>(rec[7]);
        if (ballEnd) a.kind = 421, a.measy = 101;
    }
    // The kind also serves as the calculation type, so it must fit 16 bits.
    SetKind(a.kind, a.kind);
    st_.MeasyType = a.measy;
    t.plIsDrawElement = a.draw;

    if (calType == kPlaceAboutStage)
        ReplayAbsolute(RecentredAtStage(rec, rp), rp, calTools, ballEnd);
    else if (calType != 0)
        ReplayRelative(rec, rp, ballEnd);
    else
        ReplayAbsolute(rec, rp, calTools, ballEnd);
}

// Rewrites a record taught about a reference into the absolute form, so that ReplayAbsolute can
// place it unchanged. Sizes, directions and angles are copied; positions are moved to the stage's
// work position.
ToolRecordValues AutoTools::RecentredAtStage(const ToolRecordValues& v, const Replay& rp) {
    // The tool's centre is where the stage stands, in work coordinates.
    float rx = rp.X, ry = rp.Y, rz = rp.Z;
    host_.MachToWork(rx, ry, rz);
    ToolRecordValues a;
    a.code = v.code;
    const std::string& code = v.code;
    // With the stage at work x 50, a stored 322.5 becomes 52.5.
    if (code == "LI") {
        // Stage offsets from the centre, plus 320 and 240.
        a.values = {rx + v[0] - 320, ry + v[1] - 240, v[2], v[3], v[4]};
    } else if (code == "BX") {
        a.values = {rx + v[0] - 320, ry + v[1] - 240, v[2], v[3], v[4], v[5], v[6], v[7]};
    } else if (code == "CI") {
        // The recorded centre is dropped, since the stage position takes its place; the same holds
        // for the arc.
        a.values = {rx, ry, v[2], v[3]};
    } else if (code == "AR") {
        a.values = {rx, ry, v[2], v[3], v[4], v[5]};
    } else if (code == "PA") {
        // Pixel offsets from the tool's centre in the work axes, plus 320
        // and 240: back to the machine's axes, about the centre's pixel,
        // then to the work positions the absolute form holds.
        const PtF c = rp.ImageOf(rp.X, rp.Y);
        auto work = [&](double ox, double oy) {
            float x = static_cast<float>(ox - 320), y = static_cast<float>(oy - 240), z = 0;
            kernel::MachToWorkDir(cycle_.Kernel(), x, y, z);
            float mx = 0, my = 0, mz = rp.Z;
            rp.MachineOf(c.x + x, c.y + y, mx, my);
            host_.MachToWork(mx, my, mz);
            return PtF{mx, my};
        };
        // The absolute form holds one corner and two edge vectors. Three corners are therefore
        // enough, and the edges are taken as differences after the conversion.
        const PtF p1 = work(v[0], v[1]), p2 = work(v[0] + v[2], v[1] + v[3]);
        const PtF p4 = work(v[0] + v[4], v[1] + v[5]);
        a.values = {p1.x, p1.y, p2.x - p1.x, p2.y - p1.y, p4.x - p1.x, p4.y - p1.y};
    } else { // "OB", "DR": stage offsets from the centre in the work axes
        a.values = {rx + v[0], ry + v[1], rx + v[2], ry + v[3], rx + v[4], ry + v[5]};
    }
    return a;
}

// The kind is held in three places, the state, the tool set and the host, which have to agree.
// ReplayPoint sets the same three itself and leaves AutoToolCalType as it was.
void AutoTools::SetKind(int32_t kind, int16_t calType) {
    st_.AutoToolKind = kind;
    host_.Tools().AutoToolKind = kind;
    host_.SetAutoToolKind(kind);
    st_.AutoToolCalType = calType;
}

// Places the tool, checks that it lies in the picture, draws it, anchors the run, calculates and
// then marks the tool as gone. The record must hold work coordinates, which RecentredAtStage sees
// to for the other form.
void AutoTools::ReplayAbsolute(const ToolRecordValues& v, const Replay& rp, int16_t calTools,
                               bool ballEnd) {
    imagetools::ToolSet& t = host_.Tools();
    const std::string& code = v.code;
    std::vector<PtF> corners; // what must lie in the picture
    if (code == "LI") {
        const PtF p1 = WorkPointInImage(rp, v[0], v[1]);
        // A start point, a direction and a length: from (10, 20) along (0.6, 0.8) for 5 the line
        // ends at (13, 24).
        const PtF p2 = WorkPointInImage(rp, v[0] + v[4] * v[2], v[1] + v[4] * v[3]);
        t.LineToolX1 = p1.x, t.LineToolY1 = p1.y, t.LineToolX2 = p2.x, t.LineToolY2 = p2.y;
        corners = {p1, p2};
    } else if (code == "BX" || code == "PA") {
        const PtF p1 = WorkPointInImage(rp, v[0], v[1]);
        const PtF p2 = WorkPointInImage(rp, v[0] + v[2], v[1] + v[3]);
        // The corner opposite the first is the start plus both edges, so the four go round the
        // figure in order.
        const PtF p3 = WorkPointInImage(rp, v[0] + v[2] + v[4], v[1] + v[3] + v[5]);
        const PtF p4 = WorkPointInImage(rp, v[0] + v[4], v[1] + v[5]);
        SetCorners(code == "BX", {p1, p2, p3, p4});
        corners = {p1, p2, p3, p4};
    } else if (code == "CI") {
        const PtF c = WorkPointInImage(rp, v[0], v[1]);
        t.CircleToolCX = c.x, t.CircleToolCY = c.y;
        t.CircleToolR1 = static_cast<float>(v[2]), t.CircleToolR2 = static_cast<float>(v[3]);
        // Only the centre has to lie in the picture; the ring may reach beyond it. The arc is
        // checked in the same way.
        corners = {c};
    } else if (code == "AR") {
        // The radii are stored in pixels; this one in stage units serves only to find a point at
        // either end angle.
        const double r = v[3] / rp.cal.ScaleLength;
        auto mach = [&](double x, double y) {
            float mx = static_cast<float>(x), my = static_cast<float>(y), mz = 0;
            kernel::WorkToMachPoint(cycle_.Kernel(), mx, my, mz);
            // The gauge offset is left out of the centre and both ends alike, which does not
            // change the angles between them. It is added to the centre alone further down.
            return rp.ImageOf(mx, my, false);
        };
        const PtF c = mach(v[0], v[1]);
        const PtF e1 = mach(v[0] + r * std::cos(v[4]), v[1] + r * std::sin(v[4]));
        const PtF e2 = mach(v[0] + r * std::cos(v[5]), v[1] + r * std::sin(v[5]));
        t.ArcToolA1 = imagetools::AtnExp(c.x, c.y, e1.x, e1.y);
        t.ArcToolA2 = imagetools::AtnExp(c.x, c.y, e2.x, e2.y);
        t.ArcToolCX = c.x + rp.GX, t.ArcToolCY = c.y + rp.GY;
        t.ArcToolR1 = static_cast<float>(v[2]), t.ArcToolR2 = static_cast<float>(v[3]);
        corners = {{t.ArcToolCX, t.ArcToolCY}};
    } else { // "OB", "DR"
        std::array<PtF, 4> p{};
        // Pairs of values fill the points from 1: point 2 takes v[2] and v[3].
        for (int i = 1; i <= 3; ++i)
            p[static_cast<size_t>(i)] = WorkPointInImage(rp, v[2 * i - 2], v[2 * i - 1]);
        if (code == "OB") {
            BuildField(p);
            FieldShape();
        } else {
            DoubleRectPoints(p);
        }
        corners = {p[1], p[2], p[3]};
    }
    // A tool a program places beyond the picture is not scanned.
    if (!std::all_of(corners.begin(), corners.end(), InImage)) {
        // Leaves before the anchor, the calculation and the run buttons are touched.
        host_.ShowMessage(kMsgReplayOutside, true);
        return;
    }
    // Marks the tool as placed before it is drawn. OB and DR need no line here, as BuildField and
    // DoubleRectPoints have already set their state to 0.
    if (code == "LI") t.LineToolState = 0;
    if (code == "BX") t.BoxToolState = 0;
    if (code == "PA") t.ParaToolState = 0;
    if (code == "CI") t.CircleToolState = 0;
    if (code == "AR") t.ArcToolState = 0;
    imagetools::DelToolElem(t, host_.Surface(), 1, 0);
    host_.Repaint();
    // The run is anchored at the stage position.
    SaveROx_ = rp.X, SaveROy_ = rp.Y;
    st_.RefImgPtX = 0, st_.RefImgPtY = 0;
    st_.ToolAnchorX = 0, st_.ToolAnchorY = 0;
    if (calTools == 0) {
        if (code == "LI") AutoToolsCAL(1);
        if (code == "BX") {
            if (ballEnd)
                AutoToolsSub(7);
            else
                AutoToolsPts(3);
        }
        if (code == "PA") AutoToolsCAL(8);
        if (code == "CI") AutoToolsCAL(4);
        if (code == "AR") AutoToolsPts(6);
        if (code == "OB") AutoToolsCAL(9);
        if (code == "DR") AutoToolsCAL(10);
    }
    // Back to -1, the value SaveToAutoTools gives an empty image, whether or not a calculation was
    // made.
    if (code == "LI") t.LineToolState = -1;
    if (code == "BX") t.BoxToolState = -1;
    if (code == "PA") t.ParaToolState = -1;
    if (code == "CI") t.CircleToolState = -1;
    if (code == "AR") t.ArcToolState = -1;
    if (code == "OB") t.FieldToolState = -1;
    if (code == "DR") t.DoubleRectToolState = -1;
    // The limit keeps the 16-bit counter from overflowing in a long run.
    if ((code == "BX" || code == "AR") && st_.NumClickTools < 32767) ++st_.NumClickTools;
    SetRunButtons(false, true);
}

void AutoTools::SetCorners(bool box, const std::array<PtF, 4>& p) {
    imagetools::ToolSet& t = host_.Tools();
    // Box fields first, parallelogram fields after them, in the same corner order for x and y; the
    // offset 0 or 4 picks the figure. Corners reads the fields back in this order.
    float* xs[] = {&t.BoxToolX1,  &t.BoxToolX2,  &t.BoxToolX3,  &t.BoxToolX4,
                   &t.ParaToolX1, &t.ParaToolX2, &t.ParaToolX3, &t.ParaToolX4};
    float* ys[] = {&t.BoxToolY1,  &t.BoxToolY2,  &t.BoxToolY3,  &t.BoxToolY4,
                   &t.ParaToolY1, &t.ParaToolY2, &t.ParaToolY3, &t.ParaToolY4};
    const size_t o = box ? 0 : 4;
    for (size_t i = 0; i < 4; ++i)
        *xs[o + i] = p[i].x, *ys[o + i] = p[i].y;
}

std::array<PtF, 4> AutoTools::Corners(bool box) const {
    const imagetools::ToolSet& t = host_.Tools();
    if (box)
        return {PtF{t.BoxToolX1, t.BoxToolY1}, PtF{t.BoxToolX2, t.BoxToolY2},
                PtF{t.BoxToolX3, t.BoxToolY3}, PtF{t.BoxToolX4, t.BoxToolY4}};
    return {PtF{t.ParaToolX1, t.ParaToolY1}, PtF{t.ParaToolX2, t.ParaToolY2},
            PtF{t.ParaToolX3, t.ParaToolY3}, PtF{t.ParaToolX4, t.ParaToolY4}};
}

// The arc tool of a relative step about the reference (work point `ref`,
// `d` its offset in the image); whether enough of its control points, `cp`,
// lie in the image.
bool AutoTools::PlaceRelativeArc(const ToolRecordValues& v, const Replay& rp, PtF ref, PtF d,
                                 ArcControlPoints& cp) {
    imagetools::ToolSet& t = host_.Tools();
    const float rx = ref.x, ry = ref.y;
    // The larger radius in stage units. It is kept in the state, so it outlasts this call.
    st_.R01_R = static_cast<float>(std::max(v[2], v[3]) / rp.cal.ScaleLength);
    const PtF e1 =
        WorkPointInImage(rp, rx + st_.R01_R * std::cos(v[4]), ry + st_.R01_R * std::sin(v[4]));
    const PtF e2 =
        WorkPointInImage(rp, rx + st_.R01_R * std::cos(v[5]), ry + st_.R01_R * std::sin(v[5]));
    // The recorded centre is in pixels, so the reference's offset and the gauge offset are simply
    // added. The centre must be set before the angles below, which are measured from it.
    t.ArcToolCX = static_cast<float>(v[0] + d.x + rp.GX);
    t.ArcToolCY = static_cast<float>(v[1] + d.y + rp.GY);
    t.ArcToolR1 = static_cast<float>(v[2]), t.ArcToolR2 = static_cast<float>(v[3]);
    t.ArcToolA1 = imagetools::AtnExp(t.ArcToolCX, t.ArcToolCY, e1.x, e1.y);
    t.ArcToolA2 = imagetools::AtnExp(t.ArcToolCX, t.ArcToolCY, e2.x, e2.y);
    t.ArcToolState = 0;
    cp = ArcControls(t);
    // The key is looked up exactly as written here. Any value but 0 demands that both ends and the
    // middle lie in the picture; 0 is content with one of them.
    const int16_t needAll = platform::profile::GetCheckedInt16(
        "SYSTEM", "min_num_control_pionts", "0", 255, host_.IniFile(), {0, 32767});
    return ArcInView(cp, needAll != 0);
}

// Puts the tool where the reference now lies and leaves the calculation to the operator through
// the run buttons. When the reference is out of view, the tool is drawn in green near the middle
// with an arrow towards it.
void AutoTools::ReplayRelative(const ToolRecordValues& v, const Replay& rp, bool ballEnd) {
    imagetools::ToolSet& t = host_.Tools();
    imagetools::DrawSurface& s = host_.Surface();
    const std::string& code = v.code;
    const int16_t nav = rp.navigator;
    // The reference in work coordinates (a copy) and where it lies in the
    // image, from the centre and before the gauge offset.
    float rx = st_.R01_X, ry = st_.R01_Y, rz = st_.R01_Z;
    host_.MachToWork(rx, ry, rz);
    const double ddx = (st_.R01_X - rp.X) * rp.cal.ScaleLengthX;
    const double ddy = (st_.R01_Y - rp.Y) * rp.cal.ScaleLengthY;
    const PtF d = TurnBack(ddx, ddy, rp.cal.ScaleAngle);
    // The arrow takes y upwards while pixels run down, hence the sign: offsets of 300 and -300
    // become (300, 300), arrow 1, up-right. The arc replaces both values before it calls the hint.
    float hx = static_cast<float>(ddx), hy = static_cast<float>(-ddy);
    auto draw = [&](QRgb colour) {
        s.ForeColor = colour;
        imagetools::DelToolElem(t, s, 1, 0);
        host_.Repaint();
    };
    auto hint = [&] {
        host_.ShowDirection(YellowRectIndex(hx, hy));
        draw(kGreen);
        SetRunButtons(false, false);
    };
    // Window test W about the reference, with the gauge offset for the ring.
    auto window = [&](float gx, float gy) {
        // Turns the question round: instead of projecting the ring, it asks whether the stage
        // stands close enough to the reference for a ring of radius r to fit. With 100 pixels per
        // unit, r = 1 and no gauge offset, the stage may be 2.2 units off in x and 1.4 in y.
        // Absolute values are used because a scale may be negative.
        const double ax = std::fabs(rp.cal.ScaleLengthX), ay = std::fabs(rp.cal.ScaleLengthY);
        const double r = st_.R01_R;
        return CheckInRect(rp.X, rp.Y, static_cast<float>(st_.R01_X - (gx + 320) / ax + r),
                           static_cast<float>(st_.R01_X + (320 - gx) / ax - r),
                           static_cast<float>(st_.R01_Y - (gy + 240) / ay + r),
                           static_cast<float>(st_.R01_Y + (240 - gy) / ay - r));
    };

    if (code == "LI" || code == "BX") {
        auto place = [&](double vx, double vy) {
            return WorkPointInImage(rp, vx - 320 + rx, vy - 240 + ry);
        };
        std::vector<PtF> p;
        if (code == "LI") {
            p = {place(v[0], v[1]), place(v[0] + v[4] * v[2], v[1] + v[4] * v[3])};
        } else {
            p = {place(v[0], v[1]), place(v[0] + v[2], v[1] + v[3]),
                 place(v[0] + v[2] + v[4], v[1] + v[3] + v[5]), place(v[0] + v[4], v[1] + v[5])};
        }
        // A navigator setting counts as out of view too, so the points are then moved back by the
        // reference's offset, to where they lay with the stage on the reference.
        const bool inView = nav == 0 && std::all_of(p.begin(), p.end(), InImage);
        if (!inView)
            for (PtF& q : p)
                q.x -= d.x, q.y -= d.y;
        if (code == "LI") {
            t.LineToolX1 = p[0].x, t.LineToolY1 = p[0].y, t.LineToolX2 = p[1].x,
            t.LineToolY2 = p[1].y;
            t.LineToolState = 0;
        } else {
            SetCorners(true, {p[0], p[1], p[2], p[3]});
            t.BoxToolState = 0;
        }
        if (!inView && nav == 0) return hint();
        draw(kBlack);
        // A line or a ball end box in view can be calculated straight away; the other boxes need
        // the run button first.
        const bool calcOnly = inView && (code == "LI" || ballEnd);
        SetRunButtons(!calcOnly, calcOnly);
        return;
    }
    if (code == "CI") {
        // The recorded pixels, as seen with the stage on the reference. They stay as they are for
        // the navigator and for the hint; only a ring that fits in the picture is moved to the
        // reference.
        t.CircleToolCX = static_cast<float>(v[0]), t.CircleToolCY = static_cast<float>(v[1]);
        t.CircleToolR1 = static_cast<float>(v[2]), t.CircleToolR2 = static_cast<float>(v[3]);
        t.CircleToolState = 0;
        if (nav != 0) {
            draw(kBlack);
            SetRunButtons(false, true);
            return;
        }
        if (!window(rp.GX, rp.GY)) return hint();
        t.CircleToolCX += d.x + rp.GX, t.CircleToolCY += d.y + rp.GY;
        draw(kBlack);
        SetRunButtons(false, true);
        return;
    }
    if (code == "AR") {
        ArcControlPoints cp;
        const bool pass = PlaceRelativeArc(v, rp, {rx, ry}, d, cp);
        if (pass && nav == 0) {
            draw(kBlack);
            SetRunButtons(true, false);
            return;
        }
        // For the arc the arrow points to the middle of its sweep, not to the reference. A middle
        // at (900, 100) gives 580 and 140, arrow 2.
        hx = cp.mid.x - 320, hy = -(cp.mid.y - 240);
        // Shifts the centre so that the middle of the sweep lands at (320, 240); the angles and
        // radii stay.
        t.ArcToolCX -= cp.mid.x - 320, t.ArcToolCY -= cp.mid.y - 240;
        if (nav == 0) return hint();
        draw(kBlack);
        SetRunButtons(true, false);
        return;
    }
    if (code == "PA") {
        std::array<PtF, 4> p = {PtF{float(v[0]), float(v[1])},
                                PtF{float(v[0] + v[2]), float(v[1] + v[3])},
                                PtF{float(v[0] + v[2] + v[4]), float(v[1] + v[3] + v[5])},
                                PtF{float(v[0] + v[4]), float(v[1] + v[5])}};
        // Tested without the gauge offset, unlike the circle. Out of the window the corners keep
        // their recorded pixels.
        const bool in = window(0, 0);
        if (in) {
            // Offsets in the work axes back to the machine's, then about the
            // reference's place in the image.
            for (PtF& q : p) {
                // The picture's centre is taken off first and put back after the turn, because
                // only the offset from it may be turned.
                float x = q.x - 320, y = q.y - 240, z = 0;
                kernel::MachToWorkDir(cycle_.Kernel(), x, y, z);
                q = {x + 320 + d.x, y + 240 + d.y};
            }
        }
        SetCorners(false, p);
        t.ParaToolState = 0;
        if (!in) return hint();
        draw(kBlack);
        SetRunButtons(false, true);
        return;
    }
    // "OB", "DR": offsets from the reference in the work axes.
    std::array<PtF, 4> p{};
    for (int i = 1; i <= 3; ++i)
        p[static_cast<size_t>(i)] = WorkPointInImage(rp, rx + v[2 * i - 2], ry + v[2 * i - 1]);
    if (code == "OB") {
        BuildField(p);
        FieldShape();
    } else {
        DoubleRectPoints(p);
    }
    if (window(0, 0)) {
        draw(kBlack);
        SetRunButtons(false, true);
        return;
    }
    // WorkPointInImage has put in the reference's offset and the gauge offset; taking both out
    // brings the figure back about the cross for the hint.
    for (int i = 1; i <= 3; ++i)
        p[static_cast<size_t>(i)].x -= d.x + rp.GX, p[static_cast<size_t>(i)].y -= d.y + rp.GY;
    // Built again from the shifted points, so that the derived ones move along. The sizes and
    // angle from FieldShape still hold after a pure shift.
    if (code == "OB")
        BuildField(p);
    else
        DoubleRectPoints(p);
    hint();
}

// Shows the recorded point as a square of half side v[2]. A relative point uses the reference
// already in the state; an absolute one first writes its own position there.
void AutoTools::ReplayPoint(const ToolRecordValues& v, const Replay& rp, bool relative) {
    imagetools::ToolSet& t = host_.Tools();
    imagetools::DrawSurface& s = host_.Surface();
    const double shape = v[3];
    host_.SetStatus("Cross_L", shape == 1 ? "Circle-1" : shape == 2 ? "Circle-2" : "Cross");
    t.BoxToolState = 0;
    st_.AutoToolKind = 15;
    t.AutoToolKind = 15;
    host_.SetAutoToolKind(15);
    st_.MeasyType = 10111;
    t.plIsDrawElement = 0;
    if (!relative) {
        st_.R01_X = static_cast<float>(v[0]), st_.R01_Y = static_cast<float>(v[1]);
        st_.R01_Z = host_.ImageMeasureZ();
        // Converts the three values in place from work to machine coordinates, so all of them must
        // be set before, the height included.
        kernel::WorkToMachPoint(cycle_.Kernel(), st_.R01_X, st_.R01_Y, st_.R01_Z);
    }
    const PtF c = rp.ImageOf(st_.R01_X, st_.R01_Y);
    const auto h = static_cast<float>(v[2]);
    auto square = [&](PtF m) {
        SetCorners(true, {PtF{m.x - h, m.y - h}, PtF{m.x + h, m.y - h}, PtF{m.x + h, m.y + h},
                          PtF{m.x - h, m.y + h}});
    };
    square(c);
    // An absolute point ends here: no check of the view, no arrow, and the run buttons stay as
    // they are.
    if (!relative) {
        imagetools::DelToolElem(t, s, 1, 0);
        host_.Repaint();
        return;
    }
    const std::array<PtF, 4> k = Corners(true);
    const bool inView = rp.navigator == 0 && std::all_of(k.begin(), k.end(), InImage);
    if (!inView) {
        // Out of view or with the navigator on, the square goes to the middle of the picture, and
        // the operator brings the point there.
        square({320, 240});
        if (rp.navigator == 0) {
            const double ddx = (st_.R01_X - rp.X) * rp.cal.ScaleLengthX;
            const double ddy = (st_.R01_Y - rp.Y) * rp.cal.ScaleLengthY;
            host_.ShowDirection(YellowRectIndex(static_cast<float>(ddx), static_cast<float>(-ddy)));
        }
    }
    s.ForeColor = inView || rp.navigator != 0 ? kBlack : kGreen;
    imagetools::DelToolElem(t, s, 1, 0);
    host_.Repaint();
    // A point offers neither run nor calculation, even when it is in view.
    SetRunButtons(false, false);
}

void AutoTools::ReplayFocus(const ToolRecordValues& v) {
    imagetools::ToolSet& t = host_.Tools();
    imagetools::DrawSurface& s = host_.Surface();
    // Opposite corners of the window in pixels, used as recorded, with no regard to where the
    // stage stands.
    t.FocusWinPts[1] = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    t.FocusWinPts[3] = {static_cast<float>(v[2]), static_cast<float>(v[3])};
    t.BoxToolState = 0;
    // The pen is shared by whatever draws on the surface, so its colour is put back after the box.
    const QRgb pen = s.ForeColor;
    s.ForeColor = kBlack;
    s.Box(t.FocusWinPts[1].x, t.FocusWinPts[1].y, t.FocusWinPts[3].x, t.FocusWinPts[3].y);
    s.ForeColor = pen;
    host_.Repaint();
    host_.AutoFocusCal();
    // Set only after AutoFocusCal has returned.
    st_.ToolFocusDone = -1;
}

} // namespace autotools
