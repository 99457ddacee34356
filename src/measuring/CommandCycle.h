#pragma once
// The command cycle of the measuring window, free of widgets: the state the
// window's captions show (remaining points, taken points, the command name,
// the point-input switch, the result log, the measure number and the
// tolerance switch) held as values, and the measuring dispatcher that runs
// when the remaining-point label changes. The window draws its captions from
// this model; every test of a caption is a test of the model, so a change of
// the message catalogue's language cannot change what the program does.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "counters/PollingTick.h"
#include "kernel/ElemRecord.h"
#include "kernel/MeasuSetting.h"
#include "programlines/CommandCodes.h"
#include "programlines/ToolKinds.h"
#include "shell/StatusStore.h"

namespace counters {
struct CounterContext;
}
namespace shell {
struct ShellState;
class StatusBarModel;
} // namespace shell
namespace commands {
class EdgeGroupHost;
class SurfaceGroupHost;
} // namespace commands

struct CycleReach;
namespace measuring {

class MeasuringHost;
class CommandCycle;

// The command-name panel Panel3D12: empty, a catalogue message, a fixed text
// ("Point" of the ball end face), or the automatic recognition ("AUTO").
struct CommandName {
    enum Kind : uint8_t { None, Message, Literal, Auto } kind = None;
    int16_t message = 0;
    std::string literal;
    bool operator==(const CommandName&) const = default;
};

// Panel3D5, printing of result lines: off at load (message 33), then on
// (message 451) or off (message 389). A result line is printed only while on.
enum class PrintSwitch : uint8_t { Loaded, On, Off };

// What the measuring window shows, as values.
struct WindowModel {
    int32_t pnlPointCount = 0; // points the armed command still needs
    bool pnlPointCountVisible = true;
    int32_t pnlNonLimitPointCount = 0; // points taken (open count)
    bool pnlNonLimitPointCountVisible = false;
    int32_t lblPointCount = 0; // mirror of pnlPointCount; its change runs the dispatcher
    CommandName Panel3D12;
    // Panel3D17, the point-input switch: on (message 451) while triggered
    // points are taken, off (message 389) while they are not.
    bool PointInputOn = true;
    bool Command3D4Enabled = false; // delete-last button
    bool cmd3dCalEnabled = false;   // calculate button of the open count
    std::string Text1;              // result log
    PrintSwitch Printing = PrintSwitch::Loaded;
    std::string PrintDoc; // result lines printed since the printer document began
    // Panel3D2: the run mode as this window shows it (teach and replay set it).
    shell::RunMode RunMode = shell::RunMode::Loaded;

    // The count panels of a command: the open count (500 points, the taken
    // points shown) or the fixed `count` (the remaining points shown).
    void ShowOpenCount() {
        pnlNonLimitPointCountVisible = true;
        pnlPointCountVisible = false;
        pnlPointCount = 500;
    }
    void ShowFixedCount(int32_t count) {
        pnlNonLimitPointCountVisible = false;
        pnlPointCountVisible = true;
        pnlPointCount = count;
    }
};

// The globals of the command flow.
struct CommandState {
    std::string CurMeasuCode{partprogram::codes::kIdle}; // kIdle: no command armed
    int16_t KeyinState = 0;                              // 99 while a key-in dialog is open
    bool RepeatActive = false;                           // a part program runs
    int16_t StepReady = 0;     // -1: the replay may go on with its next line
    int16_t PointUndoBusy = 0; // -1 while an undo button gives a point back
    int16_t LastStepLineNo = 0, RetryLineNo = 0;
    int16_t CollectCount = 0, RetryCollectCount = 0;
    int16_t MeasuRingNo = 0;
    // Set where a command is armed with its title: the armed command takes an
    // arc as a circle. Read through CommandCycle::ArcArmedAsCircle and
    // TakesArcAsCircle, which hold it to the code it was armed under.
    bool ArcAsCircle = false;

    // The inclined working plane's system and the work system it stands in for.
    float InclOrgX = 0, InclOrgY = 0, InclOrgZ = 0;
    float InclZL = 0, InclZM = 0, InclZN = 1, InclXL = 1, InclXM = 0, InclXN = 0;

    float ProbeDia = 0; // diameter of the current probe tip, display unit
    // The current tip's number while it holds no calibration (chosen from a
    // tip table laid out anew, not calibrated since); empty otherwise. A
    // measurement it takes is refused (CommandCycle::RefusedForTip).
    std::string UncalibratedTip;
    int16_t ScaleNo = 1; // current lens number (its gauge offsets in [SCALE])
    // The approach point is taken once the probe has backed off this far
    // (AutoDummy), else at the next trigger.
    bool AutoDummy = true;
    float AutoDummyLength = 0.5f;
    float CurFormErr = 0; // form error of the last element

    // The output-item panel frmVEMEASU: ticks and value boxes, which items
    // the armed command offers, and its point-count keypad.
    kernel::MeasuPanelState Panel;
    std::array<bool, 50> ItemEnabled{}; // Check3D1..Check3D49 at [1]..[49]
    bool KeypadEnabled = false;         // Panel3D3
    kernel::OutputFlags Flags;          // ticks copied before every finish

    // Copy of the taken points while the line fits work in the chord system.
    std::array<kernel::ElemRecord, 501> FitSavPoints{};
    // Result of a finish run in recognition mode.
    kernel::ElemRecord AutoRecogRec;
};

// --- what a finish measures from ------------------------------------------
// One value handed to the finish: the points taken and, from an image tool,
// the element the tool has already calculated. The points themselves stay
// where the counters and the tools put them (the kernel's PointBuf
// 1..MeasuPtCount, machine coordinates, the approach point after the last).

// The straight line of the box, box-of-passes and parallel tools: a point
// on it, its unit direction in the stage plane, its length and straightness.
struct ToolLine {
    float X = 0, Y = 0, L = 0, M = 0, Len = 0, Straight = 0;
};

// The circle tool's circle: centre, radius and roundness.
struct ToolCircle {
    float CX = 0, CY = 0, R = 0, Form = 0;
};

// The arc tools' arc: centre, radius, form, start and end angle and the
// counter-clockwise sweep between them (radians).
struct ToolArc {
    float CX = 0, CY = 0, R = 0, Form = 0, StartAng = 0, EndAng = 0, Sweep = 0;
};

// An element an image tool calculated, stage units: which one (the tool's
// calculation type, partprogram::calc) and its geometry. A finish takes it in
// place of fitting the taken points.
struct ToolElement {
    int16_t calType = partprogram::calc::kNone;
    ToolLine line;
    ToolCircle circle;
    ToolArc arc;

    bool IsLine() const {
        return calType == partprogram::calc::kBox || calType == partprogram::calc::kBoxPasses ||
               calType == partprogram::calc::kParallel;
    }
    bool IsCircle() const { return calType == partprogram::calc::kCircle; }
    bool IsArc() const {
        return calType == partprogram::calc::kArc || calType == partprogram::calc::kArcPasses ||
               calType == partprogram::calc::kArcDrawn;
    }
};

// One measurement handed to the finish: the taken points, or an image tool's
// element.
struct Measurement {
    ToolElement tool;

    // The points taken (the probe, a card, the image points): the finish fits them.
    static Measurement TakenPoints() { return {}; }
    static Measurement FromTool(const ToolElement& element) { return {element}; }
};

// One run of the finish table.
struct FinishRun {
    std::string code;        // copy of CurMeasuCode taken before the finish
    int16_t flag = 0;        // -1: the finish failed and reported it
    int16_t resultCount = 0; // codes 210 and 211
    std::string heading;     // appended to the log at the tail
    bool ownEnd = false;     // the branch ended the run itself (code 431)
    Measurement measured;    // the taken points, or an image tool's element
};

// The image tools as the polling tick reaches them: the active tool's kind,
// whether a calculation is pending, and a trigger handed to them.
class ToolHandOver {
public:
    virtual ~ToolHandOver() = default;
    virtual int32_t AutoToolKind() const = 0;
    virtual bool ToolCalculationPending() const = 0;
    virtual void PassTriggerToTool() = 0;
};

// Step F of the dispatcher: the branch of a command code. The commands
// library implements it.
class FinishTable {
public:
    virtual ~FinishTable() = default;
    virtual void RunBranch(CommandCycle& cycle, FinishRun& run) = 0;
};

class CommandCycle : public counters::MeasuringWindowLink, public kernel::PointCountDisplay {
    // The tests look inside through tests/support/CycleParts.h.
    friend struct ::CycleReach;

public:
    CommandCycle(counters::CounterContext& ctx, shell::ShellState& shell,
                 shell::StatusBarModel& statusBar, MeasuringHost& host);

    counters::CounterContext& Counters() { return ctx_; }
    kernel::KernelState& Kernel();
    shell::ShellState& Shell() { return shell_; }
    shell::StatusBarModel& StatusBar() { return bar_; }
    MeasuringHost& Host() { return *host_; }
    // The hosts of the edge and the surface command groups, declared by the
    // commands library and handed over by the application; the cycle keeps
    // them for those groups and never calls them. Without one, its group
    // runs with its defaults.
    void SetEdgeHost(commands::EdgeGroupHost* host) { edgeHost_ = host; }
    void SetSurfaceHost(commands::SurfaceGroupHost* host) { surfaceHost_ = host; }
    commands::EdgeGroupHost* EdgeHost() const { return edgeHost_; }
    commands::SurfaceGroupHost* SurfaceHost() const { return surfaceHost_; }
    void SetFinishTable(FinishTable* table) { table_ = table; }
    void SetToolHandOver(ToolHandOver* tools) { tools_ = tools; }
    WindowModel& Model() { return model_; }
    const WindowModel& Model() const { return model_; }
    CommandState& State() { return st_; }
    const CommandState& State() const { return st_; }

    // Called after every change of the model so the window redraws.
    void SetChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }
    // Further windows that show part of the state (the output-item panel);
    // the returned number removes the listener again.
    int AddChangeListener(std::function<void()> listener);
    void RemoveChangeListener(int id);
    void Changed();

    // Message text by number, and the message box titled with the program title.
    std::string Msg(int16_t number) const;
    void ShowMessage(int16_t number, int style);
    // Text of the command-name panel as the window shows it.
    std::string Panel3D12Text() const;
    bool IsAutoCommand() const { return model_.Panel3D12.kind == CommandName::Auto; }
    // The arc armed as its circle variant: its finish stores a circle.
    bool ArcArmedAsCircle() const;
    // The armed command takes an arc as a circle: that variant, or the circle
    // command, whose search hands a found arc to the variant.
    bool TakesArcAsCircle() const;
    bool FinishRunning() const { return finishDepth_ > 0; }

    // --- point-count captions ---------------------------------------------
    // lblPointCount := n (arming, counting back); a change runs the
    // dispatcher before this returns, which finishes the taken points at 0.
    void SetPointCountLabel(int32_t n) override;
    void SetRemainingPoints(int32_t n) override;
    // A point was taken and `left` remain: both captions count down; the
    // last point finishes the command with the taken points.
    void CountDownTo(int32_t left) override;
    // The measurement is complete: no point remains and the command's finish
    // runs on `m` (the taken points, or the element an image tool gave)
    // before this returns. Nothing runs while the count already stood at 0.
    void FinishWith(const Measurement& m);
    double RemainingPoints() const override { return model_.pnlPointCount; }
    bool WaitingForPoints() const override { return model_.PointInputOn; }
    void UnloadRecallWindow() override;
    // The image tools' part of the tick, when the program has them.
    int32_t AutoToolKind() const override { return tools_ ? tools_->AutoToolKind() : 0; }
    bool ToolCalculationPending() const override {
        return tools_ && tools_->ToolCalculationPending();
    }
    void PassTriggerToTool() override {
        if (tools_) tools_->PassTriggerToTool();
    }
    void DrawCrossLine(float x, float y, float z) override;
    // ParseMeasuSetting's new count: Panel3D1 is set by the kernel, then
    // lblPointCount and pnlPointCount.
    void SetPointCount(int16_t count) override;

    // Calculate button of an open count: the points taken are final.
    void cmd3dCal_Click();
    // The approach point of a probed finish: the wait window, unless the
    // calculate button has already stored the stage position as the
    // approach point of the points taken (then the slot holds it).
    void WaitApproachPoint(kernel::ElemRecord& slot);
    // An approach point that lies among the finish's touches tells no side.
    // Inside a completion nothing is used up: the cycle puts the touches
    // back, waits for another approach point off the refused one and runs
    // the finish again (true: the finish ends quietly). A finish run on its
    // own gets false and is refused.
    bool KeepTouchesForAnotherApproach();

    // --- measure number and tolerance switch -------------------------------
    int32_t Get_MeasuNo() const { return measuNo_; }
    void Set_MeasuNo(int32_t n);
    int16_t Get_TOL() const { return tol_; }
    void Set_TOL(int16_t t);
    // Ring slot of a measure number: n mod 500, 0 taken as 500.
    static int16_t RingSlot(int32_t measureNo);

    // --- pieces of the finish table ----------------------------------------
    // AutoStoreElem, then ReportMeasuResult with 0.
    void StoreAndReport();
    // The command armed again with its count (MeasuPtCount) for the next
    // measurement: both count captions and the panel's count.
    void ArmAgain();
    // A further result of one run: its own ring slot and result block.
    void FurtherResult();
    // SaveCoordToMemo(0), counters to work coordinates, MeasuPtCount 0.
    void CoordinateSystemClose();
    // The work system while the inclined plane's stands in for it.
    void EnterInclinedSystem();
    void LeaveInclinedSystem();
    bool InclinedInForce() const { return inclined_; }
    // The work system the inclined one stands in for: origin X, Y, Z, Z axis,
    // X axis.
    std::array<float, 9> SavedWorkSystem() const {
        return {saved_.OrgX, saved_.OrgY, saved_.OrgZ, saved_.ZL, saved_.ZM,
                saved_.ZN,   saved_.XL,   saved_.XM,   saved_.XN};
    }

private:
    struct WorkSystem {
        float OrgX, OrgY, OrgZ, ZL, ZM, ZN, XL, XM, XN;
    };
    WorkSystem CurrentWorkSystem() const;
    void PutWorkSystem(const WorkSystem& w);
    // The dispatcher on the new caption; at 0 the finish runs on `m`.
    void Dispatch(const Measurement& m);
    void RunCompletion(const Measurement& m);
    void RestoreLog(const std::string& saved);
    // The finish's branch, run again with each further approach point
    // while the one taken tells no side.
    void RunBranchKeepingTouches(FinishRun& run, const std::string& savedLog);
    // The reading after the last of `taken` points equals that point.
    bool StillAtLastTouch(int32_t taken) const;
    // Refuses the finish of `code` on `m` when the current tip holds no
    // calibration and took what `m` holds (a probe touch, or an image
    // tool's element through its offsets), but for the probe's own
    // calibrations: the operator is told each time and the command waits
    // for its points again. True when refused.
    bool RefusedForTip(const std::string& code, const Measurement& m);

    counters::CounterContext& ctx_;
    shell::ShellState& shell_;
    shell::StatusBarModel& bar_;
    MeasuringHost* host_;
    commands::EdgeGroupHost* edgeHost_ = nullptr;
    commands::SurfaceGroupHost* surfaceHost_ = nullptr;
    FinishTable* table_ = nullptr;
    ToolHandOver* tools_ = nullptr;
    WindowModel model_;
    CommandState st_;
    std::function<void()> onChange_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 0;
    int32_t measuNo_ = 0;
    int16_t tol_ = 0;
    int finishDepth_ = 0;
    bool inclined_ = false;
    // Set by the calculate button after probe points, until the next point.
    bool approachHeld_ = false;
    // A completion's finish is running; it found its approach point among
    // its touches; that approach point as the wait took it.
    bool completing_ = false;
    bool noSide_ = false;
    kernel::ElemRecord lastApproach_{};
    WorkSystem saved_{};
};

} // namespace measuring
