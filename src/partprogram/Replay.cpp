#include "partprogram/Replay.h"
#include "counters/CounterContext.h"
#include "kernel/ElementMemory.h"

#include <algorithm>

#include "commands/Arming.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/LineReading.h"
#include "programlines/ProgramFile.h"
#include "programlines/ProgramLines.h"
#include "programlines/StepChecks.h"

namespace partprogram {
namespace b = platform::basic;
using shell::RunMode;

namespace {
constexpr int16_t kMsgStepFailed = 1592;
constexpr int16_t kMsgRunStopped = 1389;

} // namespace

Replay::Replay(ReplayHost& host, ProgramList& program, int16_t& lineNo)
    : host_(host), program_(program), no_(lineNo) {}

int Replay::Tell(const std::string& text, int buttons) {
    return host_.Ask(text, buttons);
}

void Replay::Passed(bool running) {
    if (!running || host_.Cycle().State().RepeatActive) ++no_;
}

void Replay::StartRun() {
    auto& c = host_.Cycle();
    auto& st = c.State();
    fileBase_ = 0;
    host_.SetRunMode(RunMode::Replaying);
    st.RepeatActive = true;
    run_.StepDone = -1;
    no_ = 0;
    st.LastStepLineNo = 0;
    st.StepReady = -1;
    run_.RepeatAutoStep = 0;
    lastMove_ = LastMove::None;
    lastStop_.reset();
    runElements_ = {c.Get_MeasuNo(), {}};
    host_.SetTickInterval(std::max<int>(1, c.Counters().cs.TimeInterval));
    host_.RunStarts();
}

bool Replay::OpenRepeatFile() {
    return LoadRepeatChunk(false);
}

bool Replay::LoadRepeatChunk(bool boundary) {
    std::string why;
    std::optional<std::string> bytes = platform::files::ReadWholeFile(run_.RepeatFilePath, &why);
    if (!bytes) {
        Tell("error " + why, platform::vbOKOnly);
        Tell(std::to_string(program_.Count()), platform::vbOKOnly);
        return false;
    }
    std::vector<std::string> lines = program_.Lines();
    fileBase_ = run_.RepeatChunkStart - static_cast<int64_t>(lines.size());
    run_.RepeatChunkStart = LoadChunk(SplitLines(*bytes), run_.RepeatChunkStart, lines);
    program_.Replace(std::move(lines));
    if (boundary) {
        // The run goes on where it stands: a step still waiting for its
        // points is waited for across the boundary.
        host_.SetTickInterval(std::max<int>(1, host_.Cycle().Counters().cs.TimeInterval));
        return true;
    }
    chunkCarry_ = 0;
    StartRun();
    return true;
}

bool Replay::ChunkGoesOn() const {
    return run_.RepeatChunkStart != 0 &&
           program_.Count() == kChunkLines + static_cast<int64_t>(chunkCarry_);
}

bool Replay::CarryStepAcrossChunk() {
    const int count = program_.Count();
    if (!ChunkGoesOn() || no_ >= count || !program_.Line(no_).starts_with("#")) return false;
    // A step whose lines reach the chunk's end may have more of them in the
    // next chunk: it moves there whole and runs from its first line.
    constexpr int kMostStepLines = 100;
    if (count - no_ > kMostStepLines) return false;
    for (int i = no_ + 1; i < count; ++i)
        if (RunsOnItsOwn(program_.Line(i))) return false;
    std::vector<std::string> carried;
    for (int i = no_; i < count; ++i)
        carried.push_back(program_.Line(i));
    host_.SetTickInterval(0);
    chunkCarry_ = static_cast<int>(carried.size());
    program_.Replace(std::move(carried));
    no_ = 0;
    if (!LoadRepeatChunk(true)) EndRepeatRun();
    return true;
}

void Replay::EndRepeatRun() {
    auto& st = host_.Cycle().State();
    st.RepeatActive = false;
    no_ = 0;
    if (toolWait_.on) {
        // A run ended while its tool waited for the stage or for Calculate:
        // the tool goes with it, and its run and calculate keys with it
        // (the idle state below offers Calculate again, for a tool the
        // operator draws).
        host_.ClearTools();
        host_.OfferNoToolRun();
    }
    toolWait_.on = false;
    host_.SetRunMode(RunMode::Ended);
    host_.RunEnds();
    // No command is left armed with nothing to take.
    commands::EndMeasuCmd(host_.Cycle());
    host_.SetTickInterval(0);
    st.StepReady = -1;
    host_.ReleaseCncBox();
}

void Replay::EndAtOperatorsStop() {
    auto& st = host_.Cycle().State();
    if (!st.RepeatActive) return;
    const int header = st.LastStepLineNo;
    int step = 0;
    if (program_.Line(header).starts_with("#"))
        for (int i = 0; i <= header; ++i)
            if (program_.Line(i).starts_with("#")) ++step;
    EndRepeatRun();
    std::string where;
    if (step > 0)
        where = "\r\nstep " + std::to_string(step) + ", line " + std::to_string(header + 1) +
                ": \"" + PrintableLine(program_.Line(header)) + "\"";
    Tell(host_.Msg(kMsgRunStopped) + where, platform::vbInformation);
}

void Replay::RefuseLine(const std::string& line, const std::string& why, int index) {
    Refuse(line, why, index, false);
}

void Replay::RefuseUnread(const std::string& line, const std::string& why, int index) {
    Refuse(line, why, index, true);
}

void Replay::Refuse(const std::string& line, const std::string& why, int index, bool unread) {
    if (host_.Cycle().State().RepeatActive) {
        StopAt(index < 0 ? no_ : index, why, unread);
        return;
    }
    // A line run on its own: no file, no run.
    host_.Beep();
    Tell(host_.Msg(kMsgBadLine) + "\r\n\"" + line + "\"" +
             (why.empty() ? std::string() : ": " + why),
         platform::vbInformation);
}

void Replay::StopAt(int index, const std::string& why, bool unread) {
    const int at = std::clamp(index, 0, std::max(program_.Count() - 1, 0));
    const int64_t fileLine = fileBase_ + at + 1;
    ProgramFault fault{static_cast<int>(fileLine), PrintableLine(program_.Line(at)), why};
    lastStop_ = Stop{fault, unread};
    std::string text = DescribeFault(run_.RepeatFilePath, fault);
    // A run of the list alone has no file to name.
    if (run_.RepeatFilePath.empty()) text = text.substr(text.find('\n') + 1);
    host_.Beep();
    if (host_.Cycle().State().RepeatActive) EndRepeatRun();
    Tell(host_.Msg(kMsgRunStopped) + "\r\n" + text, platform::vbExclamation);
}

void Replay::Tick() {
    auto& st = host_.Cycle().State();
    host_.Ticked();
    // No run, nothing to hand on: an ended run stands on its first line
    // again, which a tick coming after the end would arm as a fresh step.
    if (!st.RepeatActive) return;
    // A tool run's message box lets the timer in: the step is judged once
    // the run is over, never half-way through it.
    if (host_.ToolsBusy()) return;
    if (HoldForTool()) return;
    if (!(st.StepReady == -1 || run_.RepeatAutoStep == -1)) {
        if (WaitsOnNothing()) EndWaitingOnNothing();
        return;
    }
    // A probing step on the serial CNC box holds the run until the box has
    // done its moves and the touches it expects have become points.
    if (host_.CncBusy()) return;
    // A move under way: its wait runs this tick too, and hands over nothing.
    if (host_.MoveUnderway()) return;
    if (CarryStepAcrossChunk()) return;
    const int count = program_.Count();
    if (count > 0) host_.ShowLine(no_ > count ? count - 1 : (no_ >= 1 ? no_ - 1 : 0));
    const std::string line = program_.Line(no_);
    const bool passes = no_ < count && RunPassesOver(line, st.CurMeasuCode);
    if (passes) {
        ++no_;
    } else if (RunsOnItsOwn(line)) {
        if (line[0] == '#') st.LastStepLineNo = no_;
        RunRepeatLine(line);
        if (st.RepeatActive) {
            const std::string prev = program_.Line(no_ - 1), next = program_.Line(no_);
            const char a = prev.empty() ? ' ' : prev[0], z = next.empty() ? ' ' : next[0];
            static const char* const pairs[] = {"#G", "#R", "#[", "RG", "RR", "R[", "G["};
            for (const char* pr : pairs)
                if (a == pr[0] && z == pr[1]) run_.RepeatAutoStep = -1;
        }
    } else if (no_ < count) {
        RefuseUnread(line, "this line cannot be run");
        return;
    }
    if (!st.RepeatActive) return;
    if (run_.RepeatChunkStart != 0) {
        if (ChunkGoesOn() && no_ >= program_.Count()) {
            host_.SetTickInterval(0);
            no_ = 0;
            program_.Clear();
            chunkCarry_ = 0;
            if (!LoadRepeatChunk(true)) EndRepeatRun();
        }
        return;
    }
    if (no_ >= program_.Count() && run_.StepDone == -1 && st.StepReady == -1) {
        EndRepeatRun();
        return;
    }
    if (no_ > program_.Count() + 1) EndRepeatRun();
}

bool Replay::WaitsOnNothing() {
    return host_.Cycle().State().CurMeasuCode == codes::kIdle && !toolWait_.on &&
           !host_.ToolsBusy() && !host_.MoveUnderway() && !host_.CncBusy() &&
           !host_.AnswerAwaited();
}

void Replay::EndWaitingOnNothing() {
    // The line the run stands after: the last one it ran.
    const int last = std::clamp<int>(no_ - 1, 0, std::max(program_.Count() - 1, 0));
    const std::string& line = program_.Line(last);
    // Why, as a sentence after the message's own.
    std::string why = line.starts_with("G04")
                          ? std::string(kNothingToCalculate)
                          : "no command is armed and no tool, move, window or device is awaited";
    why = "(" + why + ")";
    ProgramFault fault{static_cast<int>(fileBase_ + last + 1), PrintableLine(line), why};
    fault.message = kMsgRunWaitsOnNothing;
    lastStop_ = Stop{fault, false};
    std::string text = DescribeFault(run_.RepeatFilePath, fault,
                                     [this](int n) { return host_.Msg(static_cast<int16_t>(n)); });
    // A run of the list alone has no file to name.
    if (run_.RepeatFilePath.empty()) text = text.substr(text.find('\n') + 1);
    host_.Beep();
    EndRepeatRun();
    Tell(text, platform::vbExclamation);
}

void Replay::RunRepeatLine(const std::string& given) {
    host_.Cycle().State().StepReady = 0;
    const std::string line = b::LTrim(given);
    if (line.empty()) return;
    try {
        // Read as the check before a run reads it: a line its reader
        // refuses is carried out in no part.
        if (const auto why = RunLineUnread(line, Rules())) {
            RefuseUnread(line, *why);
            return;
        }
        const char first = line[0];
        if (first == '#') {
            RunHeader(b::UCase(line));
        } else if (first == 'G' || first == 'g') {
            RunMotionLine(b::UCase(line));
        } else if (first == 'R' || first == 'r') {
            RunRelativeLine(b::UCase(line));
        } else if (first == '[') {
            RunToolRecord(line);
        } else if (line.starts_with("MEMO")) {
            RunMemoLine(line);
        } else if (first == '*') {
            RunToleranceLine(line);
        } else {
            RefuseUnread(line, "no line kind the run executes");
        }
    } catch (const std::exception& e) {
        RefuseLine(line, e.what());
    }
}

void Replay::SwitchTolerance(bool tolLines) {
    auto& c = host_.Cycle();
    if (!tolLines && c.Get_TOL() == 1) {
        c.Set_TOL(0);
        host_.ShowResultLayout(1);
    } else if (tolLines && c.Get_TOL() == 0) {
        c.Set_TOL(1);
        host_.ShowResultLayout(3);
    }
}

void Replay::RunMemoLine(const std::string& line) {
    const auto number = ReadMemoLine(line);
    if (!number || *number < kFirstMemoRow || *number > kLastMemoRow) {
        RefuseUnread(line, "no element number " + std::to_string(kFirstMemoRow) + " to " +
                               std::to_string(kLastMemoRow));
        return;
    }
    if (host_.StoreElement(*number) && host_.Cycle().State().RepeatActive)
        runElements_.stored.insert(*number);
    ++no_;
    host_.Cycle().State().StepReady = -1;
}

void Replay::RunToleranceLine(const std::string& line) {
    auto& st = host_.Cycle().State();
    if (!GivesResult(st.CurMeasuCode)) {
        // No measurement to judge: the line passes.
        ++no_;
        st.StepReady = -1;
        return;
    }
    const ToleranceLine t = ReadToleranceLine(line);
    // The values are read as the tolerance dialog reads typed ones.
    for (const std::string* value : {&t.nominal, &t.upper, &t.lower})
        if (!host_.ToleranceValueReads(*value)) {
            RefuseUnread(line, "a value beyond every length");
            return;
        }
    if (t.label == "M ") {
        // Material-condition judgement needs a dialog this program does not have.
        RefuseUnread(line, "no material-condition judgement");
        return;
    }
    if (const auto code = ToleranceItemCode(t.label)) run_.TolItemCode = *code;
    if (run_.TolItemCode.empty()) {
        RefuseUnread(line, "no output item");
        return;
    }
    // Without a current step the line stands alone: first and last.
    const bool inList = program_.Line(no_) == line;
    const bool first = !inList || !program_.Line(no_ - 1).starts_with("*");
    const bool last = !inList || !program_.Line(no_ + 1).starts_with("*");
    host_.Tolerance(run_.TolItemCode, t.nominal, t.upper, t.lower, first, last);
    ++no_;
    st.StepReady = -1;
}

void Replay::StepFailed(const std::string& line) {
    auto& st = host_.Cycle().State();
    // The retry panel measures this step again, not the one finished before it.
    st.RetryLineNo = st.LastStepLineNo;
    st.RetryCollectCount = st.CollectCount;
    host_.Beep();
    const int answer = Tell(host_.Msg(kMsgStepFailed) + "\r\n\"" + line + "\"",
                            platform::vbAbortRetryIgnore + platform::vbExclamation);
    if (!st.RepeatActive) return; // ended meanwhile
    toolWait_.on = false;
    run_.RepeatAutoStep = 0;
    if (answer == platform::vbRetry) {
        // The step from its header again: the command armed anew, its tool
        // placed again.
        no_ = st.LastStepLineNo;
        st.CollectCount = st.RetryCollectCount;
        st.StepReady = -1;
        return;
    }
    if (answer == platform::vbIgnore) {
        const int next = NextStepLine(program_.Lines(), no_);
        LeaveSkippedElementsEmpty(st.LastStepLineNo, next);
        host_.ClearTools();
        commands::EndMeasuCmd(host_.Cycle());
        no_ = static_cast<int16_t>(std::min(next, 32767));
        st.StepReady = -1;
        return;
    }
    EndRepeatRun();
}

void Replay::NoteStored(int slot) {
    runElements_.stored.insert(slot);
    const int header = host_.Cycle().State().LastStepLineNo;
    if (header >= 0 && header < program_.Count() && StepMakesElement(program_.Line(header)))
        runElements_.byStep[ElementStepsBefore(header) + 1] = slot;
}

int Replay::ElementStepsBefore(int line) const {
    int steps = 0;
    const int end = std::min(line, program_.Count());
    for (int i = 0; i < end; ++i) {
        const std::string& l = program_.Lines()[static_cast<size_t>(i)];
        if (!l.empty() && l[0] == '#' && StepMakesElement(l)) ++steps;
    }
    return steps;
}

bool Replay::MeasuredInRun(int no) const {
    // Without automatic storing the numbers are the program's own choice.
    if (!host_.AutoStoring()) return true;
    if (runElements_.stored.count(no)) return true;
    // The run's own numbers are those its steps give, from its first on;
    // the others were stored before the run started, and the program may
    // name them.
    int steps = 0;
    for (const std::string& line : program_.Lines())
        if (!line.empty() && line[0] == '#' && StepMakesElement(line)) ++steps;
    const int first = measuring::CommandCycle::RingSlot(runElements_.first);
    return no < first || no >= first + steps;
}

void Replay::LeaveSkippedElementsEmpty(int header, int next) {
    kernel::ElementMemory* memo = host_.Memory();
    auto empty = [&](int no) {
        if (!memo || no < 1 || no > 1000) return;
        try {
            memo->Write({static_cast<int16_t>(no), "", "", {}});
        } catch (const std::exception&) {
            // An unwritable row keeps what it held; the reference then takes it.
        }
    };
    if (StepMakesElement(program_.Line(header))) {
        // The step's measure number passes, so that the later steps keep the
        // numbers they were taught with.
        auto& c = host_.Cycle();
        const int32_t measuNo = c.Get_MeasuNo();
        if (host_.AutoStoring()) empty(measuring::CommandCycle::RingSlot(measuNo));
        c.Set_MeasuNo(measuNo + 1);
    }
    for (int i = header + 1; i < next; ++i)
        if (program_.Line(i).starts_with("MEMO"))
            if (const auto n = ReadMemoLine(program_.Line(i))) empty(*n);
}

bool Replay::HoldForTool() {
    if (!toolWait_.on) return false;
    auto& c = host_.Cycle();
    if (!c.State().RepeatActive || no_ != toolWait_.line) {
        toolWait_.on = false;
        return false;
    }
    const bool tools = host_.HasTools();
    const ToolAsks asks = tools ? host_.Asks() : toolWait_.asks;
    // The step finished, or the tool gave it points of its own.
    const bool finished = c.State().StepReady == -1 || c.Get_MeasuNo() != toolWait_.measuNo ||
                          c.RemainingPoints() != toolWait_.remaining;
    // Only a pass adds to the step by a group of its own: a calculation that
    // scanned too few edge points for its fit leaves them as a group, and has
    // taken nothing.
    const bool passed = tools && asks.passes != toolWait_.asks.passes;
    const bool grouped = passed && host_.ToolGroups() != toolWait_.groups;
    // A calculation that finished nothing, or a pass that added no group,
    // took nothing from the tool: the tool has said why.
    const bool failed = !finished && tools &&
                        (asks.calculations != toolWait_.asks.calculations || (passed && !grouped));
    if (failed) {
        toolWait_.on = false;
        StepFailed(program_.Line(no_));
        return true;
    }
    if (finished || grouped) {
        // The pass is taken or the step finished: on past the record.
        toolWait_.on = false;
        ++no_;
        run_.RepeatAutoStep = -1;
        return false;
    }
    if (toolWait_.follows) FollowStage();
    return true;
}

void Replay::FollowStage() {
    if (!host_.HasTools()) return;
    float x = 0, y = 0, z = 0;
    host_.StagePosition(x, y, z);
    const StageFollow::Act act = toolWait_.follow.Look(x, y);
    if (act == StageFollow::Act::Keep) return;
    // Placed about the reference seen from where the stage now stands: in
    // view where it lies, out of view with the direction to go.
    if (!host_.ReplayTool(b::LTrim(program_.Line(toolWait_.line)), ToolPlace::AboutReference)) {
        RefuseUnread(program_.Line(toolWait_.line), "the tool record cannot be read",
                     toolWait_.line);
        return;
    }
    if (act == StageFollow::Act::PlaceMoving) host_.OfferNoToolRun();
}

} // namespace partprogram
