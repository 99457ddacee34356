#pragma once
// Part programs in the running program: teaching (the teach switch, the
// recorder every finish calls, saving), the program list and its window,
// the element recall dialog, and the replay: the line interpreter, the step
// parameters, the replay tick and the end of a run.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/RunState.h"
#include "app/seams/ProgramSeam.h"
#include "partprogram/ProgramList.h"
#include "partprogram/lines/ReplayHold.h"

namespace keyin {
class frmVERECALL;
}

namespace app {

struct AppParts;
class MeasuringLink;
class MainWindowLink;
class MotionLink;
class OpticsLink;

class ProgramLink : public QObject, public ProgramSeam {
    Q_OBJECT
public:
    ProgramLink(AppParts& parts, MainWindowLink& windows, MeasuringLink& measuring);
    ~ProgramLink() override;
    // The motorised stage that replayed moves drive (none: moves are refused).
    void SetMotion(MotionLink* motion) { motion_ = motion; }
    // The motion controller's manual-move state (3: the joystick has stopped
    // its program); 0 without a controller.
    int16_t ManualMoveState() const;
    // The lens list a taught lens check opens.
    void SetOptics(OpticsLink* optics) { optics_ = optics; }

    partprogram::ProgramList& Program() { return program_; }
    RunState& Run() { return run_; }
    int16_t& RepeatLineNo();

    // --- teaching
    bool Teaching() const;
    // The teach switch of the main window (`learn`).
    void learn_Click();
    // The program written to a file the operator chooses; false when
    // cancelled or not written.
    bool SaveLearn();
    // The measuring window's teach panel: starts teaching, or ends it with
    // the save window.
    void TeachPanel_Click();
    // Every finish: the step's lines while teaching.
    void RecordLearnStep();
    // After every finish: the newest element into element memory under its
    // ring slot when automatic storing is on.
    void AutoStoreElem();
    // A command abandoned while teaching: its waiting lines.
    void ClearTempList();

    // --- the list window
    void ShowTaughtSteps();
    // The list window's stop: ends a run or teaching.
    void Command3D5_Click();

    // --- recall dialog (the measuring window's recall buttons)
    void ShowRecallDialog(bool withButtons);
    keyin::frmVERECALL& RecallDialog();
    void RecallElement(int16_t mode);
    // The dispatcher's close of the recall dialog (the instance is kept hidden).
    void UnloadRecallDialog();

    // --- replay
    // The main window's repeat command: a file chosen in the file dialog,
    // loaded in chunks.
    void OpenRepeat();
    // The measuring window's run button: the open window, whole file.
    void ShowRepeatWindow();
    // Loads `path` whole and starts the run; false (reported) when it
    // cannot be read.
    bool OpenSelectedRepeat(const std::filesystem::path& path);
    // A quick-panel program button's file: loaded whole and run; once it
    // runs, [SYSTEM] ProgStartClear 1 starts a new drawing. False (reported)
    // when it cannot be read.
    bool RunButtonRepeat(const std::filesystem::path& path);
    // The next chunk of RepeatFilePath; false (reported) on a read error.
    bool OpenRepeatFile();
    void RunRepeatLine(const std::string& line);
    void EndRepeatRun();
    // One replay tick (the timer's slot).
    void Timer1_Timer();
    // The tick's interval; 0 means stopped.
    int TickInterval() const { return tickInterval_; }
    // Tests fire the tick themselves: the timer never starts.
    void SetHandTicks(bool on);

private:
    void SetRunMode(int mode);
    // The next chunk of RepeatFilePath appended to the list; a boundary load
    // keeps the run's state, a first load starts the run.
    bool LoadRepeatChunk(bool boundary);
    // The list is a full chunk and the file goes on past it.
    bool ChunkGoesOn() const;
    // A step header whose parameter lines reach the chunk's end goes into the
    // next chunk with them; true when it did (the tick then ends).
    bool CarryStepAcrossChunk();
    // The motion controller made ready for a run chosen in the file dialog.
    void PrepareController();
    // [SYSTEM] ProgStartClear 1: a run starts on a new drawing.
    void StartClear();
    void StartRun();
    void SetTickInterval(int ms);
    void RunHeader(std::string line);
    void ReplayStepParams(const std::string& code);
    void RunMemoLine(const std::string& line);
    // "G" lines: moves, probe touches and the pending image tool's calculation.
    void RunMotionLine(const std::string& line);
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
    // A tool placed about the replay reference placed again as the stage
    // moves, and offered for its run once the stage stands still.
    void FollowStage();
    // The run or calculate buttons of the quick panel off while the tool
    // waits for the stage.
    void OfferNoToolRun();
    // A replayed step that could not be measured (the tool has said why):
    // the operator stops the run, measures the step again or skips it.
    void StepFailed(const std::string& line);
    // The skipped step's element numbers hold no element, so that a later
    // reference to one ends the run instead of taking an older element.
    void LeaveSkippedElementsEmpty(int header, int next);
    // The motion controller, when it is open; null otherwise.
    MotionLink* Controller() const;
    // A "G01" line on the serial motion box: X and Y, then Z when the line
    // has it, each awaited until the stage arrives.
    void RunBoxMove(const std::string& line);
    // "G01", "G03" and "G09" on the serial CNC box.
    void RunCncLine(const std::string& line, const std::string& code);
    // After a replayed plain move: the controller watches the probe again.
    void WatchProbeAfterMove(MotionLink& m);
    // Work coordinates of a replayed line into the moves' stage units when the
    // image window records tools in work coordinates.
    bool LineToStage(float& x, float& y, float& z, bool viaCounts);
    void RunToleranceLine(const std::string& line);
    // A line the program cannot execute: message 1405 naming it; the run ends.
    void RefuseLine(const std::string& line, const std::string& why);
    bool RecallNumber(int number);
    std::string Msg(int16_t n) const;

    AppParts& p_;
    MainWindowLink& windows_;
    MeasuringLink& measuring_;
    MotionLink* motion_ = nullptr;
    OpticsLink* optics_ = nullptr;
    partprogram::ProgramList program_;
    RunState run_;
    QTimer tick_;
    int tickInterval_ = 0;
    bool handTicks_ = false;
    // Lines of the last chunk's final step carried to the front of the list.
    int chunkCarry_ = 0;
    // [SYSTEM] RepeatAsk, read at the first run chosen in the file dialog.
    bool repeatAskRead_ = false;
    bool repeatAsk_ = false;
    // The last typed point of a replayed point key-in (a line with fewer
    // values keeps the missing middle one).
    std::array<double, 3> keyinPoint_{};
    QPointer<keyin::frmVERECALL> recall_;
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
        int32_t passes = 0, calculations = 0; // asked of the tools before placing
        partprogram::StageFollow follow;
    } toolWait_;
    // The last "G01" line the run executed: a re-centred tool record after
    // one without Z is placed about the stage position it reached.
    enum class LastMove : uint8_t { None, XY, XYZ } lastMove_ = LastMove::None;
    // The element numbers of the run: the first it measures, and the memory
    // rows it has stored. A reference to one of its own numbers that it has
    // not stored would take what an earlier run or the teaching left there.
    struct RunElements {
        int32_t first = 0;
        std::set<int> stored;
    } runElements_;
};

} // namespace app
