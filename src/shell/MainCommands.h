#pragma once
// The main window's commands on the road of measuring and teaching that
// reach other windows: motion lines recorded while teaching, the arc point,
// the auto focus's held teach lines, and the start of a part-program replay.
// Widget-free; the application implements the host over the windows.
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

struct ShellState;
class StatusBarModel;

class TeachCommandHost {
public:
    virtual ~TeachCommandHost() = default;
    // The stage position for motion lines, in work coordinates.
    virtual void MotionPosition(float& x, float& y, float& z) = 0;
    // The position text of an arc point ("X+0012.500, Y-0003.250, Z+0000.000").
    virtual std::string ArcPositionText(float x, float y, float z) = 0;
    // The measuring window: remaining points (pnlPointCount), the command's
    // count and code.
    virtual int32_t RemainingPoints() = 0;
    virtual int16_t MeasuPtCount() = 0;
    virtual std::string CurMeasuCode() = 0;
    // The taught-steps window's lists: the part program and the held lines.
    virtual void AppendTaught(const std::string& line) = 0;
    virtual std::vector<std::string> HeldLines() = 0;
    virtual void AppendHeld(const std::string& line) = 0;
    virtual void RemoveLastHeld() = 0;
    // Every held line dropped.
    virtual void ClearHeld() = 0;
    // The held lines of an abandoned command let go: on the motorised stage
    // its moves ("G01") and probe-head turns ("G10") go into the program,
    // since the stage and the head stay where they were taken; every other
    // held line is dropped.
    virtual void AbandonHeld() { ClearHeld(); }
    // The serial CNC box console: its source setting and its arc-point text.
    virtual int16_t CNCSource() { return 0; }
    virtual void SetMemoMeasurePT(const std::string& text) {}
    // The main window's WCNCG03: "G03" while a circular-path point waits for its touch.
    virtual void SetWCNCG03(const std::string& text) {}
    // Image window: focus sweep, focus area, the focus step's taught record.
    virtual void AutoFocusCal() {}
    virtual void SaveFocusArea() {}
    virtual void AutoToolsResult(int16_t calType) {}
    // Replay start.
    virtual int16_t ManualMoveState() { return 0; }
    virtual void ClearAutoTools() {}
    virtual void OpenRepeat() {}
    // The teach switch (`learn`): teaching on, or off with the save question.
    virtual void SwitchTeaching() {}
};

// "G01 X+0012.500 Y-0003.250 Z+0000.000".
std::string StraightMoveLine(float x, float y, float z);

// Teaching: the run mode of "RUN_V".
bool IsTeaching(const StatusBarModel& bar);

void mnuWCNCG01_Click(bool teaching, TeachCommandHost& host);
void mnuWCNCG03_Click(bool teaching, TeachCommandHost& host);
// After the focus sweep: the held lines go to the program while teaching
// and no command waits for points.
void mnuAutoFocus_Click(bool teaching, TeachCommandHost& host);

// The replay's start; false when refused because a part program is taught
// or replayed (the caller shows message 373).
bool repeat_Click(const StatusBarModel& bar, TeachCommandHost& host);

} // namespace shell
