#pragma once
// What the replay of a part program needs of the rest of the program: the
// command cycle it arms steps on, the operator's messages, the image window
// and its tools, the stage's drives, the light controller, the typed
// elements and the report. The running program answers through its links;
// tests answer with a host that records each call.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "programlines/DeviceLines.h"
#include "programlines/ReadingRules.h"
#include "shell/StatusStore.h"

namespace measuring {
class CommandCycle;
}
namespace coordsys {
struct CoordState;
}
namespace kernel {
class ElementMemory;
}

namespace partprogram {

// How the image window replays tool records.
enum class ToolPlacing : uint8_t {
    Calculate,      // placed at the record's work position and calculated at once
    AtMove,         // the record's move brought the stage there
    AboutReference, // placed about the replay reference for the operator
};

// How a replayed tool record is placed (the tool engine's calculation kind).
enum class ToolPlace : int16_t {
    AtRecord = 0,       // where the record says
    AboutReference = 1, // about the replay reference, for the operator
    AboutStage = 2,     // re-centred about where the stage stands
};

// A line given to a driver that may take it now, later or not at all.
enum class LineStart : uint8_t { Started, Later, Refused };

// The outcome of a typed element or an element re-edit replayed from its value line.
enum class TypedStep : uint8_t { Done, BadLine, Failed };

// The tool engine's counts of passes and calculations it was asked for.
struct ToolAsks {
    int32_t passes = 0;
    int32_t calculations = 0;
};

// The replay reference of relative tool records ("R01").
struct ReplayReference {
    float x = 0, y = 0, z = 0, r = 0;
};

class ReplayHost {
public:
    virtual ~ReplayHost() = default;

    // --- the command cycle and its state
    virtual measuring::CommandCycle& Cycle() = 0;
    // The coordinate-system dialogs' choices.
    virtual coordsys::CoordState& Coord() = 0;
    // The run mode shown on the status bar and in the measuring window.
    virtual void SetRunMode(shell::RunMode mode) = 0;
    // The replay tick's interval; 0 stops it.
    virtual void SetTickInterval(int ms) = 0;
    // A run starts: the running label, the fixed point count, the serial CNC
    // box taking its moves from the program.
    virtual void RunStarts() = 0;
    // A run ends: the running label and the cursor cleared, a move under way
    // stopped and the controller back to watching the probe.
    virtual void RunEnds() = 0;
    // The last of a run's end: the serial CNC box handed back to its keypad.
    virtual void ReleaseCncBox() = 0;
    // Each tick: the measuring window's loaded flag drops.
    virtual void Ticked() = 0;
    // The list window's selection follows the run.
    virtual void ShowLine(int index) = 0;
    // The status bar's cursor panel.
    virtual void ShowCursor(const std::string& text) = 0;
    // The result layout (1 plain, 3 with tolerances).
    virtual void ShowResultLayout(int layout) = 0;
    virtual void StartNewDrawing() = 0;

    // What the line readers hold a run's lines to (the same rules as the
    // check before the run).
    virtual ReadingRules Rules() { return {}; }

    // --- the operator
    virtual std::string Msg(int16_t n) const = 0;
    virtual int Ask(const std::string& text, int buttons) = 0;
    virtual void Beep() = 0;
    // The read-only lens list a taught lens check opens.
    virtual void ShowLensList() = 0;

    // --- element memory and recall
    // The measuring window's automatic storing is on.
    virtual bool AutoStoring() = 0;
    virtual kernel::ElementMemory* Memory() = 0;
    // The newest element stored under `number` (the measuring window's store);
    // true when it was stored.
    virtual bool StoreElement(int number) = 0;
    // The recall dialog takes the newest element, or the one stored under a
    // number (false: nothing stored under it).
    virtual void RecallNewest() = 0;
    virtual bool RecallNumber(int number) = 0;
    virtual void HideRecall() = 0;
    virtual void ShowProbeDiameter(const std::string& text) = 0;

    // --- the image window and its tools
    virtual bool HasImageWindow() = 0;
    virtual void ClearTools() = 0;
    // Tool records and moves are taught in work coordinates (true without an image window).
    virtual bool ToolsInWork() = 0;
    virtual ToolPlacing Placing() = 0;
    // The reference of relative records; none until one is set or a move reached it.
    virtual std::optional<ReplayReference> Reference() = 0;
    virtual void SetReference(const ReplayReference& r) = 0;
    // The stage reached a replayed move: relative records start from it.
    virtual void MoveReached() = 0;
    virtual bool ToolsBusy() = 0;
    virtual bool HasTools() = 0;
    // The pending area or field tool calculated.
    virtual void CalculatePendingTool() = 0;
    // The tool before focused by itself (cleared on asking).
    virtual bool TakeToolFocused() = 0;
    virtual int16_t ToolGroups() = 0;
    virtual ToolAsks Asks() = 0;
    virtual bool ReplayTool(const std::string& record, ToolPlace place) = 0;
    virtual void SetToolReference(const ReplayReference& r) = 0;
    virtual void StagePosition(float& x, float& y, float& z) = 0;
    // The quick panel's run and calculate buttons off while a tool waits for the stage.
    virtual void OfferNoToolRun() = 0;
    virtual void SetFocusSweep(int16_t method, int16_t speed, int16_t fine, float dist,
                               float fineDist) = 0;
    virtual void AutoFocus() = 0;

    // --- the stage
    // Machine coordinates into the drives' units (counts, or stage units).
    virtual bool MachToDrive(float& x, float& y, float& z, bool counts) = 0;
    // The motion controller is open.
    virtual bool ControllerOpen() = 0;
    // A move or home search of the controller under way.
    virtual bool MoveUnderway() = 0;
    // A window waits for the operator (a dialog or a message box is open) or
    // a device for its answer (the probe head's turn): the run waits on it.
    virtual bool AnswerAwaited() = 0;
    // The controller made ready for a run chosen in the file dialog.
    virtual void PrepareController() = 0;
    // A plain move of the controller; `setSpeed` sends the move speeds first.
    virtual void ControllerMove(float x, float y, float z, bool setSpeed) = 0;
    // A probe touch: to the approach, then towards the target at the
    // measuring speed. The refusal when the speed is no whole number.
    virtual std::optional<std::string> ControllerTouch(const LinePoint& approach,
                                                       const LinePoint& target) = 0;
    // The serial motion box: open, and a move awaited (false: stopped or not arrived).
    virtual bool BoxOpen() = 0;
    virtual bool BoxMove(float x, float y, float z, bool withZ) = 0;
    // A stage that moves by itself: a short pause.
    virtual void Pause(double seconds) = 0;
    // The serial CNC box: open, busy with a probing step, and a line given to it.
    virtual bool CncActive() = 0;
    virtual bool CncBusy() = 0;
    virtual LineStart CncLine(const std::string& code, const LinePoint& g1,
                              const LinePoint& g3) = 0;
    // While a drawing stands in for the machine: a move line replayed there.
    virtual bool DrawingTakesMove(const std::string& line, const std::string& code) = 0;
    // The motorised probe head: fitted, and a "G10" line (true: the run waits).
    virtual bool ProbeHeadFitted() = 0;
    virtual bool ProbeHeadLine(const std::string& line, std::string& refused) = 0;
    virtual void Zoom(const std::string& line) = 0;
    // A light line; the refusal, empty when taken or the lights are off.
    virtual std::string Lights(const std::string& line) = 0;

    // --- steps the later windows finish
    virtual bool HasCoordSystem() = 0;
    virtual bool LoadTip(int tip) = 0;
    virtual void SelectWorkPlane(int16_t flag) = 0;
    // The working plane of the dialogs' choice set.
    virtual void SetWorkPlane() = 0;
    // The rotation of the dialogs' choice applied.
    virtual void ApplyRotation() = 0;
    virtual void ResetCoordSys() = 0;
    // A taught store (true) or recall of the work system under `address`;
    // false when refused, with what the refusal says in `refused` (the run
    // shows it naming its file and line).
    virtual bool AddressStep(bool store, const std::string& address, std::string& refused) = 0;
    virtual void SwitchMcsWcs() = 0;
    virtual bool StartProbeStep(const std::string& code) = 0;
    virtual bool IsTypedElement(const std::string& code) = 0;
    virtual TypedStep TypeElement(const std::string& code, const std::string& values) = 0;
    virtual bool CanReEdit() = 0;
    virtual TypedStep ReEdit(const std::string& values, std::string& why) = 0;
    // The image elements of the double rectangle and the field tool.
    virtual void StartImageElement(const std::string& code, int16_t flag) = 0;
    virtual void SetStepLineHeights(const std::vector<std::string>& heights) = 0;
    // A tolerance value reads as the tolerance dialog reads a typed one.
    virtual bool ToleranceValueReads(const std::string& value) = 0;
    virtual void Tolerance(const std::string& item, const std::string& nominal,
                           const std::string& upper, const std::string& lower, bool first,
                           bool last) = 0;
};

} // namespace partprogram
