#include "shell/MainCommands.h"
#include "programlines/CommandCodes.h"

#include "platform/basic/Basic.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace shell {
namespace b = platform::basic;

namespace {
std::string Field(const char* axis, float v) {
    std::string s = axis;
    if (v >= 0) s += "+";
    return s + b::Format(v, "0000.000");
}
} // namespace

std::string StraightMoveLine(float x, float y, float z) {
    return "G01 " + Field("X", x) + " " + Field("Y", y) + " " + Field("Z", z);
}

bool IsTeaching(const StatusBarModel& bar) {
    return bar.GetRunMode() == RunMode::Teaching;
}

void mnuWCNCG01_Click(bool teaching, TeachCommandHost& host) {
    if (!teaching) return;
    float x = 0, y = 0, z = 0;
    host.MotionPosition(x, y, z);
    const std::string line = StraightMoveLine(x, y, z);
    const int32_t remaining = host.RemainingPoints();
    // Between the points of a command the move waits with the held lines.
    if (remaining == 0 || remaining == host.MeasuPtCount())
        host.AppendTaught(line);
    else
        host.AppendHeld(line);
    if (host.CNCSource() != 2) host.SetWCNCG03("");
}

void mnuWCNCG03_Click(bool teaching, TeachCommandHost& host) {
    if (!teaching) return;
    const std::vector<std::string> held = host.HeldLines();
    // An arc point no probe point has completed yet is replaced.
    if (!held.empty() && held.back().rfind("G23", 0) == 0 && b::Len(held.back()) < 73)
        host.RemoveLastHeld();
    float x = 0, y = 0, z = 0;
    host.MotionPosition(x, y, z);
    const std::string line = "G23 " + host.ArcPositionText(x, y, z);
    if (host.CNCSource() == 2)
        host.SetMemoMeasurePT(line);
    else
        host.AppendHeld(line);
    host.SetWCNCG03("G03");
}

void mnuAutoFocus_Click(bool teaching, TeachCommandHost& host) {
    host.AutoFocusCal();
    host.SaveFocusArea();
    host.AutoToolsResult(995);
    const std::string code = host.CurMeasuCode();
    if (teaching && (host.RemainingPoints() == 500 || code == codes::kIdle || code.empty())) {
        for (const std::string& line : host.HeldLines())
            host.AppendTaught(line);
        host.ClearHeld();
    }
}

bool repeat_Click(const StatusBarModel& bar, TeachCommandHost& host) {
    if (host.ManualMoveState() == 3) return true;
    if (!IsNormalRunMode(bar.GetRunMode())) return false;
    // The new drawing that [SYSTEM] ProgStartClear asks for comes with the
    // chosen program: a cancelled choice leaves the measured elements alone.
    host.ClearAutoTools();
    host.OpenRepeat();
    return true;
}

} // namespace shell
