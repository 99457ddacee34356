#pragma once
// The replay of a part program: the run's state, the chunked loading of long
// programs, the line interpreter and the tick that hands the run its next
// line. Everything beyond the command cycle goes through the ReplayHost.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "partprogram/ProgramList.h"
#include "partprogram/ReplayHost.h"
#include "programlines/ProgramFile.h"
#include "programlines/ProgramLines.h"
#include "programlines/ReplayHold.h"
#include "programlines/StepParameters.h"

struct ReplayReach;
namespace partprogram {

// The run state the tick, the interpreter, the dispatcher and the report share.
struct RunState {
    int16_t StepDone = 0;         // -1: the current step has been reported
    int16_t RepeatAutoStep = 0;   // -1: the tick may go on without a measurement
    int64_t RepeatChunkStart = 0; // file lines consumed by chunked loading
    std::filesystem::path RepeatFilePath;
    std::string TolItemCode;
};

class Replay {
    // The tests look inside through tests/support/ReplayReach.h.
    friend struct ::ReplayReach;

public:
    // `lineNo` is the run's line number, which the measuring window shows.
    Replay(ReplayHost& host, ProgramList& program, int16_t& lineNo);

    RunState& Run() { return run_; }

    // Starts the run of the lines in the list.
    void StartRun();
    // The next chunk of RepeatFilePath; false (reported) on a read error.
    bool OpenRepeatFile();
    void RunRepeatLine(const std::string& line);
    void EndRepeatRun();
    // The operator ends the mode of the step the run waits on (the measuring
    // window's Quit, or its Cancel with no point to give back): that step can
    // no longer finish, so the run ends there and says at which step; the
    // steps already run keep their results. Nothing happens without a run.
    void EndAtOperatorsStop();
    // One replay tick.
    void Tick();
    // Automatic storing put the newest element under `slot` during the run.
    void NoteStored(int slot);

    // Where and why the last run stopped part-way: the file's line, and
    // whether a line reader refused the line (which the check before a run
    // reads the same) or the run met what no reading of the file tells.
    struct Stop {
        ProgramFault fault;
        bool unread = false;
    };

private:
    // The next chunk of RepeatFilePath appended to the list; a boundary load
    // keeps the run's state, a first load starts the run.
    bool LoadRepeatChunk(bool boundary);
    // The list is a full chunk and the file goes on past it.
    bool ChunkGoesOn() const;
    // A step header whose parameter lines reach the chunk's end goes into the
    // next chunk with them; true when it did (the tick then ends).
    bool CarryStepAcrossChunk();
    // The run waits with nothing that could end its wait: no command armed,
    // no tool placed or at work, no move under way, no window or device
    // awaited. It then ends, naming its file, the line and why.
    bool WaitsOnNothing();
    void EndWaitingOnNothing();
    void RunHeader(std::string line);
    void ReplayStepParams(const std::string& code);
    bool ReplayParamLine(const StepParameters& params, ParamLine kind, const std::string& stored,
                         const std::string& text, bool& pointTyped,
                         std::vector<std::string>& stepHeights);
    void RunMemoLine(const std::string& line);
    // "G" lines: moves, probe touches and the pending image tool's calculation.
    void RunMotionLine(const std::string& line);
    // "G01": the stage brought to the line's position by whatever drives it.
    void RunMove(const std::string& line);
    // "G03": a probe touch of the motion controller.
    void RunTouch(const std::string& line);
    // "G02": the focus record.
    void RunFocusLine(const std::string& line);
    // "R" lines: the reference position of relative tool lines, lights, focus.
    void RunRelativeLine(const std::string& line);
    // "[" lines: image-tool records.
    void RunToolRecord(const std::string& line);
    // Tolerance on for a step exactly when tolerance lines follow it.
    void SwitchTolerance(bool tolLines);
    // The tick's part of a tool placed for the operator: true while the run
    // holds on the tool's record.
    bool HoldForTool();
    // Whether a replayed reference to element `no` names an element of this
    // run's own numbers that the run has stored, or one from before the run.
    bool MeasuredInRun(int no) const;
    // Element steps (those that measure or construct an element) among the
    // program's lines before `line`.
    int ElementStepsBefore(int line) const;
    // A taught store or recall of the work system (561, 562) replayed with
    // the address on its parameter line.
    void RunAddressStep(const std::string& line, const std::string& code);
    // The stages of a step header's run, in their order. The first three
    // return true when the step was theirs (done, refused or run past); the
    // last three false when the step stops there.
    bool RunFlowStep(const std::string& line, const std::string& code);
    bool RunImmediateStep(const std::string& line, const std::string& code);
    // A step finished at once: while the program runs its parameter lines
    // are replayed; the next step is ready. Returns true (the step was run).
    bool PassStep(const std::string& code, bool running);
    bool RunTypedStep(const std::string& code);
    bool StartQuietly(const std::string& line, const std::string& code);
    bool ArmCountAndItems(const partprogram::StepHeader& h);
    bool RecallReferences(const std::string& line, const partprogram::References& r, bool running);
    // The newest stack elements for what the armed command waits for; in a
    // run, false (the run stopped at `line`) when the stack cannot complete
    // the command.
    bool RecallNewest(const std::string& line, bool running);
    // Why the stack cannot complete the armed command (too few elements,
    // kinds it cannot take, an element that gives an axis alignment no
    // direction); nothing when it can.
    std::optional<std::string> StackCannotServe();
    // Element `e` recalled as a step's reference names it: up to `steps`
    // (the element steps before the step) the program's e-th element step's
    // element when automatic storing numbers them; false when the run stops.
    bool RecallNumbered(const std::string& line, int e, int steps, bool running);
    // A tool placed about the replay reference placed again as the stage
    // moves, and offered for its run once the stage stands still.
    void FollowStage();
    // A replayed step that could not be measured (the tool has said why):
    // the operator stops the run, measures the step again or skips it.
    void StepFailed(const std::string& line);
    // The skipped step's element numbers hold no element, so that a later
    // reference to one ends the run instead of taking an older element.
    void LeaveSkippedElementsEmpty(int header, int next);
    // A "G01" line on the serial motion box: X and Y, then Z when the line
    // has it, each awaited until the stage arrives.
    void RunBoxMove(const std::string& line);
    // The tools cleared before a move; true when the tool before it focused
    // by itself, the move then coming at the next tick.
    bool MoveWaitsForFocusedTool();
    // "G01", "G03" and "G09" on the serial CNC box.
    void RunCncLine(const std::string& line, const std::string& code);
    // Work coordinates of a replayed line into the drives' units when the
    // image window records tools in work coordinates.
    bool LineToStage(float& x, float& y, float& z, bool viaCounts);
    void RunToleranceLine(const std::string& line);
    // A line the run cannot carry out for what it met (a device, a window,
    // an element the run did not give): a run ends, naming its file and the
    // line (list line `index`, or the line it stands on, -1) and why; a line
    // run on its own is told with message 1405.
    void RefuseLine(const std::string& line, const std::string& why, int index = -1);
    // The same for a line its reader refuses (LineReading.h), which the
    // check before a run refuses too.
    void RefuseUnread(const std::string& line, const std::string& why, int index = -1);
    void Refuse(const std::string& line, const std::string& why, int index, bool unread);
    // The run ends at list line `index`, told in one box: the run stopped,
    // the file, the line and why.
    void StopAt(int index, const std::string& why, bool unread);
    // The readers' rules as the host gives them for this run.
    ReadingRules Rules() { return host_.Rules(); }
    // The line is done: the run goes on after it, unless it ended meanwhile.
    void Passed(bool running);
    int Tell(const std::string& text, int buttons);

    ReplayHost& host_;
    ProgramList& program_;
    int16_t& no_;
    RunState run_;
    std::optional<Stop> lastStop_;
    // Lines of the last chunk's final step carried to the front of the list.
    int chunkCarry_ = 0;
    // The file lines before the list's first line (a chunk's start).
    int64_t fileBase_ = 0;
    // The last typed point of a replayed point key-in (a line with fewer
    // values keeps the missing middle one).
    std::array<double, 3> keyinPoint_{};
    // A replayed tool left to the operator (placed about the replay
    // reference, or a point to take): the run holds on its record until the
    // tool's pass is taken or its step finishes.
    struct ToolWait {
        bool on = false;
        bool follows = false; // placed about the reference: placed again while out of view
        int16_t line = 0;
        int16_t groups = 0;
        int32_t measuNo = 0;
        double remaining = 0;
        ToolAsks asks; // asked of the tools before placing
        StageFollow follow;
    } toolWait_;
    // The last "G01" line the run executed: a re-centred tool record after
    // one without Z is placed about the stage position it reached.
    enum class LastMove : uint8_t { None, XY, XYZ } lastMove_ = LastMove::None;
    // The element numbers of the run: the first it measures, and the memory
    // rows it has stored. A reference to one of its own numbers that it has
    // not stored would take what an earlier run or the teaching left there.
    // A recalled number n up to the count of element steps before the
    // recalling step names the element of the program's n-th element step,
    // wherever the numbering stood when teaching: the run resolves it to
    // the memory row its own n-th element step was stored in.
    struct RunElements {
        int32_t first = 0;
        std::set<int> stored{};
        std::map<int, int> byStep{}; // element step (1-based) -> memory row
    } runElements_;
};

} // namespace partprogram
