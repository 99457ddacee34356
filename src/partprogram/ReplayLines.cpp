#include <algorithm>
#include <cmath>

#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "kernel/Transforms.h"
#include "measuring/CommandCycle.h"
#include "partprogram/Replay.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/DeviceLines.h"
#include "programlines/ProgramLines.h"
#include "programlines/StepChecks.h"
#include "shell/ShellState.h"

// The machine lines of a run ("G", "R") and its image-tool records.
namespace partprogram {
namespace b = platform::basic;

namespace {
constexpr int16_t kMsgCncRefused = 1833;
} // namespace

bool Replay::LineToStage(float& x, float& y, float& z, bool viaCounts) {
    if (!host_.ToolsInWork()) return true;
    try {
        kernel::WorkToMachPoint(host_.Cycle().Kernel(), x, y, z);
    } catch (const std::exception&) {
        return false;
    }
    return host_.MachToDrive(x, y, z, viaCounts) && std::isfinite(x) && std::isfinite(y) &&
           std::isfinite(z);
}

void Replay::RunMotionLine(const std::string& line) {
    const bool running = host_.Cycle().State().RepeatActive;
    const std::string code = line.substr(0, 3);
    // While a drawing stands in for the machine, a move goes to the view
    // and no axis moves; a touch is skipped.
    if (host_.DrawingTakesMove(line, code)) {
        run_.RepeatAutoStep = -1;
        Passed(running);
        return;
    }
    if (host_.Cycle().Counters().cs.LinearCard == "W" &&
        (code == "G01" || code == "G03" || code == "G09")) {
        RunCncLine(line, code);
        return;
    }
    if (code == "G04") {
        // The pending image tool is calculated.
        run_.RepeatAutoStep = 0;
        host_.CalculatePendingTool();
        Passed(running);
        return;
    }
    if (code == "G01") {
        const int16_t at = no_;
        RunMove(line);
        // Which move the records after it follow, once the line has passed.
        if (no_ != at)
            lastMove_ = line.find('Z') == std::string::npos ? LastMove::XY : LastMove::XYZ;
        return;
    }
    if (code == "G13") {
        if (!host_.ControllerOpen()) {
            RefuseLine(line, "probe moves need the motion controller");
            return;
        }
        run_.RepeatAutoStep = 0;
        host_.ClearTools();
        auto to = ReadPointXYZ(line);
        if (!to || !LineToStage(to->x, to->y, to->z, true)) {
            RefuseUnread(line, "a coordinate is no number");
            return;
        }
        host_.ControllerMove(to->x, to->y, to->z, false);
        Passed(running);
        return;
    }
    if (code == "G03") {
        RunTouch(line);
        return;
    }
    if (code == "G02") {
        RunFocusLine(line);
        return;
    }
    if (code == "G10" && host_.ProbeHeadFitted()) {
        // The run waits for the head's reply unless the head stands there
        // already; a refused line is told and the run goes on.
        run_.RepeatAutoStep = 0;
        std::string refused;
        if (host_.ProbeHeadLine(line, refused)) return;
        if (!refused.empty()) Tell(refused, platform::vbInformation);
        ++no_;
        run_.RepeatAutoStep = -1;
        return;
    }
    if (code == "G05") {
        // The zoom of the line's request; the run goes on whatever it gave.
        run_.RepeatAutoStep = 0;
        host_.Zoom(line);
        ++no_;
        run_.RepeatAutoStep = -1;
        return;
    }
    if (code == "G09" || code == "G10") {
        RefuseLine(line, code == "G09" ? std::string(kHomeSearchOnTheBoxOnly)
                                       : "no motorised probe head is fitted");
        return;
    }
    RefuseUnread(line, "no such motion line");
}

void Replay::RunMove(const std::string& line) {
    auto& c = host_.Cycle();
    const bool running = c.State().RepeatActive;
    const counters::CounterState& cs = c.Counters().cs;
    if (cs.LinearCard == "O") {
        const bool open = host_.ControllerOpen();
        if (!open && cs.GalilDMC != 1) {
            RunBoxMove(line);
            return;
        }
        if (!open) {
            RefuseLine(line, "the motion controller is not open");
            return;
        }
        if (MoveWaitsForFocusedTool()) return;
        auto to = ReadControllerMove(line);
        if (!to || !LineToStage(to->x, to->y, to->z, true)) {
            RefuseUnread(line, "a coordinate is no number");
            return;
        }
        host_.ControllerMove(to->x, to->y, to->z, true);
        host_.MoveReached();
        Passed(running);
        return;
    }
    if (cs.LinearCard == "E") {
        host_.ClearTools();
        run_.RepeatAutoStep = 0;
        if (line.find('Z') != std::string::npos && host_.TakeToolFocused())
            run_.RepeatAutoStep = -1;
        else
            host_.Pause(0.1); // the stage of this interface moves by itself
        Passed(running);
        return;
    }
    // A stage moved by hand: the line waits until the operator has
    // brought the stage there. The tick runs it again until then, and
    // the run goes on at once after it, whatever line follows (a step
    // header after a move would otherwise wait for nothing).
    run_.RepeatAutoStep = -1;
    const auto to = ReadMoveXY(line);
    if (!to) {
        RefuseUnread(line, "a coordinate is no number");
        return;
    }
    // The reading as the taught lines take it: the scales less the
    // image offset, in work coordinates when tools are recorded so.
    float x = 0, y = 0, z = 0;
    counters::GetScalePosi(c.Counters(), x, y, z, 0, 0);
    x -= cs.PosiOffsetX, y -= cs.PosiOffsetY, z -= cs.PosiOffsetZ;
    if (host_.ToolsInWork()) kernel::MachToWorkPoint(c.Kernel(), x, y, z);
    if (std::fabs(to->y - y) + std::fabs(to->x - x) < 0.1) Passed(running);
}

void Replay::RunTouch(const std::string& line) {
    const bool running = host_.Cycle().State().RepeatActive;
    if (!host_.ControllerOpen()) {
        RefuseLine(line, "probe touches need the motion controller");
        return;
    }
    run_.RepeatAutoStep = 0;
    auto probe = ReadProbeMove(line);
    if (!probe || !LineToStage(probe->approach.x, probe->approach.y, probe->approach.z, false) ||
        !LineToStage(probe->end.x, probe->end.y, probe->end.z, false)) {
        RefuseUnread(line, "a coordinate is no number");
        return;
    }
    const LinePoint target = ProbeTarget(probe->approach, probe->end,
                                         ProbeOvertravel(host_.Cycle().Shell().IniFileName));
    if (const auto why = host_.ControllerTouch(probe->approach, target)) {
        RefuseLine(line, *why);
        return;
    }
    Passed(running);
}

void Replay::RunFocusLine(const std::string& line) {
    // The focus record: with the motion controller its sweep settings
    // first, then the focus window replayed as a tool, which focuses.
    const bool running = host_.Cycle().State().RepeatActive;
    if (!host_.HasTools()) {
        RefuseLine(line, "no image window");
        return;
    }
    if (host_.Cycle().Counters().cs.LinearCard == "O") {
        std::vector<std::string> f;
        for (size_t at = 0;;) {
            const size_t blank = line.find(' ', at);
            f.push_back(line.substr(at, blank == std::string::npos ? blank : blank - at));
            if (blank == std::string::npos) break;
            at = blank + 1;
        }
        f.resize(std::max<size_t>(f.size(), 10));
        auto whole = [](const std::string& t) {
            const auto v = b::ValChecked(t);
            return v ? b::CheckedInt16(*v) : std::nullopt;
        };
        const auto method = whole(f[5]), speed = whole(f[6]), fine = whole(f[7]);
        const auto dist = b::ValCheckedFloat(f[8], b::kCoordinateRange);
        const auto fineDist = b::ValCheckedFloat(f[9], b::kCoordinateRange);
        if (!method || !speed || !fine || !dist || !fineDist) {
            RefuseUnread(line, "a focus setting is out of range");
            return;
        }
        host_.SetFocusSweep(*method, *speed, *fine, *dist, *fineDist);
    }
    const std::string record = "[FO " + (line.size() > 4 ? line.substr(4) : "") + "]";
    if (!host_.ReplayTool(record, ToolPlace::AtRecord)) {
        RefuseUnread(line, "the focus record cannot be read");
        return;
    }
    Passed(running);
}

void Replay::RunCncLine(const std::string& line, const std::string& code) {
    const bool running = host_.Cycle().State().RepeatActive;
    if (!host_.CncActive()) {
        RefuseLine(line, "the serial CNC box is not open");
        return;
    }
    LinePoint g1{}, g3{};
    if (code == "G01") {
        const auto to = ReadControllerMove(line);
        if (!to) {
            RefuseUnread(line, "a coordinate is no number");
            return;
        }
        g1 = *to;
    } else if (code == "G03") {
        const auto probe = ReadProbeMove(line);
        if (!probe) {
            RefuseUnread(line, "a coordinate is no number");
            return;
        }
        g1 = probe->approach, g3 = probe->end;
    }
    if (!LineToStage(g1.x, g1.y, g1.z, false) || !LineToStage(g3.x, g3.y, g3.z, false)) {
        RefuseUnread(line, "a coordinate is no number");
        return;
    }
    run_.RepeatAutoStep = 0;
    switch (host_.CncLine(code, g1, g3)) {
    case LineStart::Later:
        // Touches still expected or the box busy: the line is tried again.
        run_.RepeatAutoStep = -1;
        return;
    case LineStart::Refused:
        // A probing line without a direction is left out; the run goes on.
        host_.Beep();
        Tell(host_.Msg(kMsgCncRefused) + "\r\n\"" + line + "\"", platform::vbExclamation);
        run_.RepeatAutoStep = -1;
        break;
    case LineStart::Started:
        break; // the box's queue says when the step is done
    }
    Passed(running);
}

bool Replay::MoveWaitsForFocusedTool() {
    run_.RepeatAutoStep = 0;
    host_.ClearTools();
    if (!host_.TakeToolFocused()) return false;
    // The tool before focused by itself: the move comes at the next tick.
    run_.RepeatAutoStep = -1;
    return true;
}

void Replay::RunBoxMove(const std::string& line) {
    auto& st = host_.Cycle().State();
    const bool running = st.RepeatActive;
    if (!host_.BoxOpen()) {
        RefuseLine(line, "the serial motion box is not open");
        return;
    }
    if (MoveWaitsForFocusedTool()) return;
    const bool withZ = line.find('Z') != std::string::npos;
    auto to = withZ ? ReadControllerMove(line) : ReadMoveXY(line);
    if (!to || !LineToStage(to->x, to->y, to->z, true)) {
        RefuseUnread(line, "a coordinate is no number");
        return;
    }
    if (!host_.BoxMove(to->x, to->y, to->z, withZ)) {
        // Stopped or never arrived (the wait has said so): the stage is not
        // where the lines after it expect it, so nothing more is measured.
        host_.Beep();
        if (running && st.RepeatActive) EndRepeatRun();
        return;
    }
    host_.MoveReached();
    Passed(running);
}

void Replay::RunRelativeLine(const std::string& line) {
    const std::string code = line.substr(0, 3);
    if (code == "R01") {
        run_.RepeatAutoStep = 0;
        lastMove_ = LastMove::None; // the records after it follow this reference
        const auto r = ReadRelativeLine(line);
        if (!host_.HasImageWindow()) {
            RefuseLine(line, "no image window");
            return;
        }
        if (!r) {
            RefuseUnread(line, "a coordinate is no number");
            return;
        }
        float x = r->x, y = r->y, z = 0;
        if (host_.ToolsInWork()) kernel::WorkToMachPoint(host_.Cycle().Kernel(), x, y, z);
        host_.SetReference({x, y, z, static_cast<float>(r->r)});
        ++no_;
        return;
    }
    if (code == "R02") {
        run_.RepeatAutoStep = 0;
        // Only with the controller on; otherwise the levels stay as they are.
        const std::string why = host_.Lights(line);
        if (!why.empty()) {
            RefuseLine(line, why);
            return;
        }
        ++no_;
        run_.RepeatAutoStep = -1; // the step is done: the next line follows
        return;
    }
    if (code == "R03") {
        // The auto focus on the focus window; a failure has said why, and the
        // run goes on as after any focus.
        run_.RepeatAutoStep = 0;
        host_.AutoFocus();
        ++no_;
        return;
    }
    RefuseUnread(line, "no such relative line");
}

void Replay::RunToolRecord(const std::string& line) {
    auto& c = host_.Cycle();
    auto& st = c.State();
    const bool running = st.RepeatActive;
    if (!host_.HasImageWindow() || !host_.HasTools()) {
        RefuseLine(line, "no image window");
        return;
    }
    // The record's step is judged when tolerance lines follow the record or
    // the move line after it.
    if (running)
        SwitchTolerance(program_.Line(no_ + 1).starts_with("*") ||
                        program_.Line(no_ + 2).starts_with("*"));
    const bool point = line.size() >= 3 && line.compare(1, 2, "PT") == 0;
    // Placed at its work position and calculated at once: the tool must
    // give the armed command its points (or its pass) there and then.
    auto calculate = [&](ToolPlace place) {
        const int32_t measuNo = c.Get_MeasuNo();
        const double remaining = c.RemainingPoints();
        const int16_t groups = host_.ToolGroups();
        if (!host_.ReplayTool(line, place)) {
            RefuseUnread(line, "the tool record cannot be read");
            return;
        }
        const bool took = st.StepReady == -1 || c.Get_MeasuNo() != measuNo ||
                          c.RemainingPoints() != remaining || host_.ToolGroups() != groups;
        if (!took) {
            // The tool has said why; the step would be missing from the run.
            if (running && st.RepeatActive)
                StepFailed(line);
            else
                RefuseLine(line, "the tool took no points");
            return;
        }
        if (!running || st.RepeatActive) {
            ++no_;
            run_.RepeatAutoStep = -1;
        }
    };
    // A record nothing places: the run goes on past it.
    auto pass = [&] {
        ++no_;
        run_.RepeatAutoStep = -1;
    };
    // Left to the operator: the run holds on the record.
    auto place = [&](ToolPlace where) {
        if (!host_.ReplayTool(line, where)) {
            RefuseUnread(line, "the tool record cannot be read");
            return;
        }
        if (!running) return;
        run_.RepeatAutoStep = 0;
        toolWait_.on = true;
        toolWait_.follows = where != ToolPlace::AtRecord;
        toolWait_.line = no_;
        toolWait_.groups = host_.ToolGroups();
        toolWait_.measuNo = c.Get_MeasuNo();
        toolWait_.remaining = c.RemainingPoints();
        toolWait_.asks = host_.Asks();
        if (toolWait_.follows) {
            // Offered for its run once the stage is seen standing where it
            // was placed.
            float x = 0, y = 0, z = 0;
            host_.StagePosition(x, y, z);
            toolWait_.follow.Placed(x, y);
            host_.OfferNoToolRun();
        }
    };
    const ToolPlacing placing = host_.Placing();
    if (placing == ToolPlacing::AtMove) {
        // The record's "G01" line has brought the stage there: a point
        // waits for its click; a tool after a move without Z was taught
        // about its centre and is placed about where the stage now
        // stands, one after a move with Z holds work positions.
        if (point)
            place(ToolPlace::AtRecord);
        else if (lastMove_ == LastMove::XY)
            calculate(ToolPlace::AboutStage);
        else
            calculate(ToolPlace::AtRecord);
        return;
    }
    const std::optional<ReplayReference> reference = host_.Reference();
    if (placing == ToolPlacing::AboutReference) {
        if (!reference) {
            pass(); // no reference position yet
        } else {
            host_.SetToolReference(*reference);
            place(ToolPlace::AboutReference);
        }
        return;
    }
    if (point) {
        if (!reference) {
            pass();
            return;
        }
        host_.ShowCursor("Circle-1");
        place(ToolPlace::AtRecord);
        return;
    }
    calculate(ToolPlace::AtRecord);
}

} // namespace partprogram
