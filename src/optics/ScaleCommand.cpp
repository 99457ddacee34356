/*
 * Runs the pixel-scale calibration as a measuring command, from the lens choice to writing the new
 * scales to the settings. EnterCalibrationMode saves the lens values in before_, puts unit scales
 * in their place and arms the command. Progress checks and guides the circle methods after each
 * full group, and SaveScaleCalibration, registered as the finish, computes the result or refuses
 * it. Method 1 bypasses that finish: ThreeClicks opens the dialog and SetScaleOK stores. While
 * armed_ is set the lens values are provisional; StoreResult clears it, and otherwise Watch
 * restores before_ once the command code has changed.
 */
#include "optics/ScaleCommand.h"
#include "programlines/CommandCodes.h"

#include <cmath>
#include <vector>

#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "counters/CounterContext.h"
#include "counters/CounterState.h"
#include "counters/PositionReader.h"
#include "image/Reticle.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace optics {
namespace {

namespace basic = platform::basic;
namespace profile = platform::profile;
using measuring::CommandCycle;

// V1 and V2 of a buffer record supply the stage position, V4 and V5 the circle's centre; V3 is
// passed over.
CalPoint PointOf(const kernel::ElemRecord& e) {
    return {e.V1, e.V2, e.V4, e.V5};
}

} // namespace

ScaleCommand::ScaleCommand(OpticsState& optics, ScaleCommandHost host, std::string iniFile,
                           char decimalMark)
    : o_(optics), host_(std::move(host)), ini_(std::move(iniFile)), mark_(decimalMark) {}

int16_t ScaleCommand::ScaleTimes() const {
    const double v = profile::GetProfileNumber("SYSTEM", "ScaleTimes", "2", 256, ini_);
    // The test is negated so that NaN ends up at 2 as well. The cast drops a fraction, so 7.9
    // gives 7, and 500 is the ceiling.
    if (!(v >= 2)) return 2;
    return v > 500 ? 500 : static_cast<int16_t>(v);
}

bool ScaleCommand::EnterCalibrationMode(CommandCycle& c) {
    if (host_.ShowLensList) host_.ShowLensList();
    // Goes on with -1 alone. CommonEnd sets 0, so a finished calibration needs a new choice before
    // the next one can start.
    if (o_.Lens.ScaleChosen != -1) return false;
    if (c.Counters().prompt.MsgBox(c.Msg(1455), platform::vbYesNo, c.Shell().AppTitle) !=
        platform::vbYes)
        return false;
    const int16_t method = o_.Cal_Scalemode;
    const int16_t times = ScaleTimes();
    if (method == 4 || method == 5) {
        if (const int16_t problem = ScaleTimesProblem(method, times)) {
            c.Counters().prompt.MsgBox(basic::Replace(c.Msg(problem), "%1", std::to_string(times)),
                                       platform::vbExclamation, c.Shell().AppTitle);
            return false;
        }
    }
    // Copied after the lens choice and before the unit scales go in, so Restore brings back the
    // values of the lens being calibrated.
    before_ = o_.Lens;
    o_.Lens.ScaleLength = 1;
    o_.Lens.ScaleLengthX = 1;
    // SetScaleOK multiplies the typed scale by these signs: in method 1 a scale of 200 is stored
    // as X 200 and Y -200.
    o_.Lens.ScaleLengthY = -1;
    if (method == 3 && host_.DrawCalibrationCrosses) host_.DrawCalibrationCrosses();
    if (method == 5) {
        o_.Lens.ScaleLengthY = 1;
        o_.Lens.ScaleAngle = 0;
    }
    const int16_t count = CalibrationPointCount(method, times);
    auto& st = c.State();
    auto& model = c.Model();
    auto& ks = c.Kernel();
    st.CurMeasuCode = codes::kIdle;
    model.pnlNonLimitPointCountVisible = false;
    model.pnlPointCountVisible = true;
    model.pnlPointCount = count;
    ks.MeasuPtCount = count;
    ks.MinPointCount = count;
    model.Panel3D12 = {measuring::CommandName::Literal, 0, "Calibration"};
    model.Command3D4Enabled = false;
    c.SetPointCountLabel(count);
    kernel::ClearMeasuChecks(ks, st.Panel);
    st.CurMeasuCode = codes::kEdgeOffsetCal;
    // Armed only now: the changes of the arming itself pass through the
    // watch while the code is still "999".
    armed_ = true;
    st.Panel.Panel3D1 = "1";
    if (host_.SetUpOutputItems) host_.SetUpOutputItems();
    c.Changed();
    lastCount_ = count;
    // Which method runs and what it asks of the operator.
    if (method >= 1 && method <= 5) {
        // Methods 1 to 5 map to messages 1561 to 1565; the number put in for %1 is 0 for the
        // methods without groups.
        std::string text = c.Msg(static_cast<int16_t>(1560 + method));
        text = basic::Replace(text, "%1", std::to_string(CircleRunsPerGroup(method, count)));
        Inform(c, text);
    }
    return true;
}

void ScaleCommand::Inform(CommandCycle& c, const std::string& text) {
    c.Counters().prompt.MsgBox(text, platform::vbInformation, c.Shell().AppTitle);
}

std::string ScaleCommand::Number(double v, const char* pattern) const {
    return basic::Format(v, pattern, mark_);
}

// Buffer slot 1 becomes pts[0]. The list runs up to MinPointCount even in the middle of a
// calibration, so slots not yet measured are included and callers must limit themselves to the
// groups done.
std::vector<CalPoint> ScaleCommand::Points(CommandCycle& c) const {
    const auto& ks = c.Kernel();
    std::vector<CalPoint> pts;
    for (int i = 1; i <= ks.MinPointCount && i <= kernel::kPointBufLast; ++i)
        pts.push_back(PointOf(ks.PointBuf[static_cast<size_t>(i)]));
    return pts;
}

std::vector<std::string> ScaleCommand::Reasons(CommandCycle& c,
                                               const std::vector<PositionIssue>& issues) const {
    std::vector<std::string> out;
    const std::string least = std::to_string(static_cast<int>(kMinCircleShift));
    for (const PositionIssue& i : issues) {
        // Fills in the two positions. TooCloseXY does without it because its message uses %1 and
        // %2 for the shifts.
        auto text = [&](int16_t number) {
            std::string t = c.Msg(number);
            t = basic::Replace(t, "%1", std::to_string(i.first));
            return basic::Replace(t, "%2", std::to_string(i.second));
        };
        switch (i.kind) {
        case PositionIssue::SpreadGroup:
            out.push_back(text(1576));
            break;
        case PositionIssue::NotAlongX:
            out.push_back(text(1572));
            break;
        case PositionIssue::NotAlongY:
            out.push_back(text(1573));
            break;
        case PositionIssue::TooClose:
            out.push_back(basic::Replace(basic::Replace(text(1574), "%3", Number(i.shift, "0.0")),
                                         "%4", least));
            break;
        case PositionIssue::TooCloseXY: {
            std::string t = c.Msg(1575);
            t = basic::Replace(t, "%1", Number(i.shift, "0.0"));
            t = basic::Replace(t, "%2", Number(i.shift2, "0.0"));
            out.push_back(basic::Replace(t, "%3", least));
            break;
        }
        case PositionIssue::TrackNotAlongX:
            out.push_back(basic::Replace(text(1577), "%3", "X"));
            break;
        case PositionIssue::TrackNotAlongY:
            out.push_back(basic::Replace(text(1577), "%3", "Y"));
            break;
        }
    }
    return out;
}

// Shared exit for a calibration that cannot give a result: the reasons are shown together, the
// command is ended, and Watch then puts the saved lens values back if the command code has
// changed.
void ScaleCommand::Refuse(CommandCycle& c, const std::vector<std::string>& reasons) {
    std::string text = c.Msg(1571);
    for (const std::string& r : reasons)
        text += "\n" + r;
    c.Counters().prompt.MsgBox(text, platform::vbExclamation, c.Shell().AppTitle);
    commands::EndMeasuCmd(c);
    Watch(c);
}

// Follows the remaining count, which goes down with the runs. With method 5 and 8 points a group
// is 2 runs, so the counts 6, 4 and 2 complete positions 1, 2 and 3; at 0 it returns and leaves
// the last group to SaveScaleCalibration.
void ScaleCommand::Progress(CommandCycle& c) {
    if (!armed_ || c.State().CurMeasuCode != codes::kEdgeOffsetCal) return;
    const int16_t method = o_.Cal_Scalemode;
    if (method != 4 && method != 5) return;
    const int32_t count = c.Model().lblPointCount;
    const bool counted = count < lastCount_;
    // Updated before the returns below, so that a count that rises again is remembered and its
    // next fall is still noticed.
    lastCount_ = count;
    if (!counted || count <= 0) return;
    const int16_t n = c.Kernel().MinPointCount;
    const int16_t q = CircleRunsPerGroup(method, n);
    const int32_t taken = n - count;
    if (q < 1 || taken <= 0 || taken % q != 0) return;
    const int done = static_cast<int>(taken / q);
    const std::vector<CalPoint> pts = Points(c);
    const std::vector<PositionIssue> issues = CheckCirclePositions(method, pts, n, done);
    if (!issues.empty()) {
        Refuse(c, Reasons(c, issues));
        return;
    }
    std::string text = c.Msg(1566);
    text = basic::Replace(text, "%1", std::to_string(done));
    text = basic::Replace(text, "%2", std::to_string(CirclePositions(method)));
    // Method 4 has a single move to ask for; method 5 asks in turn for the moves to positions 2, 3
    // and 4.
    const int16_t next = method == 4 ? 1570 : (done == 1 ? 1567 : (done == 2 ? 1568 : 1569));
    text +=
        "\n" + basic::Replace(c.Msg(next), "%1", std::to_string(static_cast<int>(kMinCircleShift)));
    Inform(c, text);
}

void ScaleCommand::StoreComputed(CommandCycle& c, const ScaleResult& computed) {
    float x = 0, y = 0, z = 0;
    counters::GetScalePosi(c.Counters(), x, y, z);
    // The points' travel is in the stage's unit, inches while the work unit
    // is inch; the lens keeps pixels per mm.
    ScaleResult r = computed;
    if (c.Kernel().WorkUnitIsInch()) {
        using platform::basic::kMmPerInch;
        // 5080 pixels per inch become 200 pixels per mm. The angle needs no conversion.
        r.ScaleLength /= kMmPerInch, r.ScaleLengthX /= kMmPerInch, r.ScaleLengthY /= kMmPerInch;
    }
    if (!StoreResult(r, x, y)) return;
    if (host_.ClearImageDrawing) host_.ClearImageDrawing();
    const LensCalibration& l = o_.Lens;
    const int16_t n = l.ScaleNo;
    std::string text = c.Msg(1578);
    text = basic::Replace(text, "%1",
                          n >= 1 && n <= 5 ? o_.Table.Records[static_cast<size_t>(n)].ScaleName
                                           : std::string());
    text = basic::Replace(text, "%2", Number(l.ScaleLengthX, "0.0000"));
    text = basic::Replace(text, "%3", Number(l.ScaleLengthY, "0.0000"));
    text = basic::Replace(text, "%4", Number(basic::RadToDeg(l.ScaleAngle), "0.0000"));
    Inform(c, text);
}

bool ScaleCommand::StoreResult(const ScaleResult& r, float x, float y) {
    LensCalibration& l = o_.Lens;
    const LensCalibration was = l;
    l.ScaleLength = r.ScaleLength;
    l.ScaleLengthX = r.ScaleLengthX;
    l.ScaleLengthY = r.ScaleLengthY;
    if (r.ScaleAngle) l.ScaleAngle = *r.ScaleAngle;
    l.SaveROx = x;
    l.SaveROy = y;
    // The new scales are the lens's calibration: a lost or damaged one it
    // had no longer keeps the camera's measurements refused.
    l.Unusable.clear();
    if (host_.ResetToolReference) host_.ResetToolReference();
    // Lens 3 goes to ScaleLength3 in section SCALE, lens 0 to ScaleLength in SYSTEM. SaveROx and
    // SaveROy carry no number, so the numbered lenses share one pair.
    const bool numbered = l.ScaleNo != 0;
    const std::string section = numbered ? "SCALE" : "SYSTEM";
    const std::string n = numbered ? std::to_string(l.ScaleNo) : std::string();
    bool stored = true;
    auto write = [&](const std::string& key, const std::string& value) {
        stored = profile::WritePrivateProfileString(section, key, value, ini_) && stored;
    };
    write("ScaleLength" + n, basic::CStr(l.ScaleLength, mark_));
    write("ScaleLengthX" + n, basic::CStr(l.ScaleLengthX, mark_));
    write("ScaleLengthY" + n, basic::CStr(l.ScaleLengthY, mark_));
    if (r.ScaleAngle && numbered) write("ScaleAngle" + n, basic::CStr(l.ScaleAngle, mark_));
    write("SaveROx", basic::CStr(l.SaveROx, mark_));
    write("SaveROy", basic::CStr(l.SaveROy, mark_));
    // From here Watch no longer treats the lens values as provisional and will not overwrite them
    // with before_.
    armed_ = false;
    if (stored) return true;
    // The failure was told; the lens keeps the calibration its settings hold.
    l = was;
    if (host_.ResetToolReference) host_.ResetToolReference();
    return false;
}

ScaleCommand::SetScaleTexts ScaleCommand::SetScaleLoad() const {
    SetScaleTexts t;
    if (o_.Cal_Scalemode == 1)
        t.LengthPic = basic::CStr(CalPixelDist, mark_);
    else if (o_.Cal_Scalemode == 2)
        t.LengthPic = basic::CStr(CalLineGap, mark_);
    return t;
}

void ScaleCommand::ThreeClicks(float pixelDistance) {
    CalPixelDist = pixelDistance;
    // SetScaleOK would turn a distance of 0 into a scale of 0 and refuse it, so the dialog is not
    // opened for it.
    if (pixelDistance > 0 && host_.ShowSetScale) host_.ShowSetScale();
}

bool ScaleCommand::SetScaleOK(const std::string& length, const std::string& lengthPic) {
    auto number = [&](std::string text, double& v) {
        text = basic::Trim(text);
        // Lets a point be typed whatever the decimal mark is: with a comma as the mark, 1.5 is
        // read as 1,5.
        for (char& ch : text)
            if (ch == '.') ch = mark_;
        const auto n = basic::NumberChecked(text, mark_);
        if (n) v = *n;
        return n.has_value();
    };
    const int16_t method = o_.Cal_Scalemode;
    double actual = 0, pic = 0;
    if (!number(length, actual)) return false;
    if (method == 2 && actual > 0 && !number(lengthPic, pic)) return false;
    double value = 1;
    // Method 1 divides the clicked distance, not the text passed in: 400 pixels over a typed 2
    // gives 200. A length of zero or less skips the division and leaves the factor at 1.
    if (actual > 0) value = method == 1 ? CalPixelDist / actual : pic / actual;
    if (value == 0 || !std::isfinite(value)) return false;
    ScaleResult r;
    r.ScaleLength = value;
    // Method 2 has left 1 or -1 in the lens scales, so a value of 200 with the sign -1 is stored
    // as -200.
    r.ScaleLengthX = o_.Lens.ScaleLengthX * value;
    r.ScaleLengthY = o_.Lens.ScaleLengthY * value;
    float x = 0, y = 0;
    if (host_.StagePosition) host_.StagePosition(x, y);
    if (!StoreResult(r, x, y)) return false;
    // Method 2's finish runs the common end after the dialog; method 1 has
    // no finish, so the dialog runs it.
    if (method == 1) CommonEnd(host_.LensChangerFitted && host_.LensChangerFitted());
    return true;
}

void ScaleCommand::CommonEnd(bool lensChanger) {
    o_.Lens.ScaleChosen = 0;
    // What follows is for a fitted lens changer: the magnification's name on the status bar, its
    // rescaling table, and the settings entry that notes the magnification for LensNo.
    if (!lensChanger) return;
    const int16_t n = o_.Lens.ScaleNo;
    if (host_.Set_StatusBar && n >= 0 && n <= 5)
        host_.Set_StatusBar("Mag_V", o_.Table.Records[static_cast<size_t>(n)].ScaleName);
    if (host_.LoadRescaleTable) host_.LoadRescaleTable(n);
    if (o_.Lens.LensNo >= 1 && o_.Lens.LensNo <= 5)
        profile::WritePrivateProfileString("NCNTlens", "NCNT" + std::to_string(o_.Lens.LensNo),
                                           " " + std::to_string(n), ini_);
}

// Finish of methods 2 to 5. A refusal returns without CommonEnd, after Refuse has ended the
// command and called Watch itself; the other paths run through both at the bottom.
void ScaleCommand::SaveScaleCalibration(CommandCycle& c) {
    auto& ks = c.Kernel();
    const int16_t method = o_.Cal_Scalemode;
    const int16_t n = ks.MinPointCount;
    const std::vector<CalPoint> pts = Points(c);
    switch (method) {
    case 2: {
        if (pts.size() < 3) break;
        CalLineGap =
            image::ImagePointLineDist(static_cast<float>(pts[0].X), static_cast<float>(pts[0].Y),
                                      static_cast<float>(pts[1].X), static_cast<float>(pts[1].Y),
                                      static_cast<float>(pts[2].X), static_cast<float>(pts[2].Y));
        if (!(CalLineGap > 0)) {
            Refuse(c, {c.Msg(1580)});
            return;
        }
        double sx = 1, sy = 1;
        const auto& cs = c.Counters().cs;
        Method2Signs(pts[0], pts[1], pts[2], cs.Xoffset, cs.Yoffset, sx, sy);
        // The signs have to be in the lens before the dialog opens, since SetScaleOK multiplies
        // the typed scale by them. If the dialog never gets as far as StoreResult, armed_ is still
        // set and the Watch at the end can put the old values back.
        o_.Lens.ScaleLengthX = sx;
        o_.Lens.ScaleLengthY = sy;
        if (host_.ShowSetScale) host_.ShowSetScale();
        commands::EndMeasuCmd(c);
        break;
    }
    case 3: {
        if (pts.size() < 2) break;
        // The crosses stand apart along both axes: a feature that did not
        // move along one of them gives no scale there.
        std::vector<std::string> reasons;
        // Method3 would answer equal coordinates with a scale of 1, so they are refused first.
        if (pts[0].X == pts[1].X) reasons.push_back(basic::Replace(c.Msg(1579), "%1", "X"));
        if (pts[0].Y == pts[1].Y) reasons.push_back(basic::Replace(c.Msg(1579), "%1", "Y"));
        if (!reasons.empty()) {
            if (host_.ClearImageDrawing) host_.ClearImageDrawing();
            Refuse(c, reasons);
            return;
        }
        StoreComputed(c, Method3(pts[0], pts[1]));
        commands::EndMeasuCmd(c);
        break;
    }
    case 4:
    case 5: {
        // Tests all positions, because Progress returns at a remaining count of 0 and so leaves
        // the last group unchecked.
        const std::vector<PositionIssue> issues =
            CheckCirclePositions(method, pts, n, CirclePositions(method));
        if (!issues.empty()) {
            if (host_.ClearImageDrawing) host_.ClearImageDrawing();
            Refuse(c, Reasons(c, issues));
            return;
        }
        StoreComputed(c, method == 4 ? Method4(pts, n) : Method5(pts, n));
        commands::EndMeasuCmd(c);
        break;
    }
    default:
        break;
    }
    CommonEnd(host_.LensChangerFitted && host_.LensChangerFitted());
    Watch(c);
}

void ScaleCommand::Restore() {
    // Only the calibration values: the magnification stays the one picked.
    o_.Lens.ScaleLength = before_.ScaleLength;
    o_.Lens.ScaleLengthX = before_.ScaleLengthX;
    o_.Lens.ScaleLengthY = before_.ScaleLengthY;
    o_.Lens.ScaleAngle = before_.ScaleAngle;
    armed_ = false;
}

// Does nothing while the code is still kEdgeOffsetCal, so it has to be called after the command
// has ended. Once StoreResult or Restore has cleared armed_, further calls change nothing.
void ScaleCommand::Watch(const CommandCycle& c) {
    if (armed_ && c.State().CurMeasuCode != codes::kEdgeOffsetCal) Restore();
}

void ScaleCommand::Register(commands::CommandFinishTable& table) {
    // The handler captures this, so the command object must outlive the table's use of it.
    table.Register(codes::kEdgeOffsetCal,
                   [this](CommandCycle& c, int16_t&) { SaveScaleCalibration(c); });
}

} // namespace optics
