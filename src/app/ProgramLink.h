#pragma once
// Part programs in the running program: teaching (the teach switch, the
// recorder every finish calls, saving), the program list and its window,
// the element recall dialog, and the replay: the files a run opens, the
// replay tick's timer, and the running program's answers to the interpreter
// (ReplayLink.cpp).
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/RunState.h"
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/CncSeam.h"
#include "app/seams/CoordSeam.h"
#include "app/seams/DxfSeam.h"
#include "app/seams/KeyinSeam.h"
#include "app/seams/LightsSeam.h"
#include "app/seams/MainWindowSeam.h"
#include "app/seams/MeasuringSeam.h"
#include "app/seams/MotionSeam.h"
#include "app/seams/OpticsSeam.h"
#include "app/seams/ProbeHeadSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/RecallEditSeam.h"
#include "app/seams/ReportSeam.h"
#include "app/seams/View3DSeam.h"
#include "partprogram/ProgramList.h"
#include "partprogram/Replay.h"

namespace keyin {
class frmVERECALL;
}

struct AppReach;
namespace app {

struct AppParts;

class ProgramLink : public QObject, public ProgramSeam, public partprogram::ReplayHost {
    Q_OBJECT
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    // The seams teaching and the replay call. Nearly every other link calls
    // the part programs too, so these are handed over once all are made.
    struct Seams {
        MainWindowSeam& main;
        MeasuringSeam& measuring;
        MotionSeam& motion;
        OpticsSeam& optics;
        AutoToolsSeam& autoTools;
        CoordSeam& coord;
        View3DSeam& view3d;
        ReportSeam& report;
        KeyinSeam& keyin;
        RecallEditSeam& recallEdit;
        LightsSeam& lights;
        CncSeam& cnc;
        ProbeHeadSeam& probeHead;
        DxfSeam& dxf;
    };
    explicit ProgramLink(AppParts& parts);
    ~ProgramLink() override;
    // Once, before anything runs.
    void Bind(const Seams& seams);
    // The motion controller's manual-move state (3: the joystick has stopped
    // its program); 0 without a controller.
    int16_t ManualMoveState() const override;

    partprogram::ProgramList& Program() override { return program_; }
    partprogram::RunState& Run() override { return replay_.Run(); }
    int16_t& RepeatLineNo() override;

    // --- teaching
    bool Teaching() const override;
    // The teach switch of the main window (`learn`).
    void learn_Click() override;
    // The program written to a file the operator chooses; false when
    // cancelled or not written.
    bool SaveLearn();
    // The measuring window's teach panel: starts teaching, or ends it with
    // the save window.
    void TeachPanel_Click() override;
    // Every finish: the step's lines while teaching.
    void RecordLearnStep() override;
    void RecordLearnStepAs(const std::string& code) override;
    void RecordAddressStep(const std::string& code, const std::string& address) override;
    // After every finish: the newest element into element memory under its
    // ring slot when automatic storing is on.
    void AutoStoreElem() override;

    // --- the list window
    void ShowTaughtSteps() override;
    // The list window's stop: ends a run or teaching.
    void Command3D5_Click() override;

    // --- recall dialog (the measuring window's recall buttons)
    void ShowRecallDialog(bool withButtons) override;
    keyin::frmVERECALL& RecallDialog();
    void RecallElement(int16_t mode) override;
    // The dispatcher's close of the recall dialog (the instance is kept hidden).
    void UnloadRecallDialog() override;

    // --- replay
    // The main window's repeat command: a file chosen in the file dialog,
    // loaded in chunks.
    void OpenRepeat() override;
    // The measuring window's run button: the open window, whole file.
    void ShowRepeatWindow() override;
    // The program chosen in the open window: loaded whole and checked, then
    // (with [SYSTEM] ProgStartClear 1) a new drawing and the run; false
    // (reported) when it cannot be read.
    bool OpenSelectedRepeat(const std::filesystem::path& path);
    // A quick-panel program button's file, run as a program chosen in the
    // open window is.
    bool RunButtonRepeat(const std::filesystem::path& path) override;
    // The next chunk of RepeatFilePath; false (reported) on a read error.
    bool OpenRepeatFile() { return replay_.OpenRepeatFile(); }
    void RunRepeatLine(const std::string& line) override { replay_.RunRepeatLine(line); }
    void EndRepeatRun() override { replay_.EndRepeatRun(); }
    void EndAtOperatorsStop() override { replay_.EndAtOperatorsStop(); }
    // One replay tick (the timer's slot).
    void Timer1_Timer() { replay_.Tick(); }

    // --- the replay's host (ReplayLink.cpp)
    measuring::CommandCycle& Cycle() override;
    coordsys::CoordState& Coord() override;
    void SetRunMode(shell::RunMode mode) override;
    void SetTickInterval(int ms) override;
    void RunStarts() override;
    void RunEnds() override;
    void ReleaseCncBox() override;
    void Ticked() override;
    void ShowLine(int index) override;
    void ShowCursor(const std::string& text) override;
    void ShowResultLayout(int layout) override;
    void StartNewDrawing() override;
    std::string Msg(int16_t n) const override;
    int Ask(const std::string& text, int buttons) override;
    void Beep() override;
    void ShowLensList() override;
    bool AutoStoring() override;
    kernel::ElementMemory* Memory() override;
    bool StoreElement(int number) override;
    void RecallNewest() override;
    bool RecallNumber(int number) override;
    void HideRecall() override;
    void ShowProbeDiameter(const std::string& text) override;
    bool HasImageWindow() override;
    void ClearTools() override;
    bool ToolsInWork() override;
    partprogram::ToolPlacing Placing() override;
    std::optional<partprogram::ReplayReference> Reference() override;
    void SetReference(const partprogram::ReplayReference& r) override;
    void MoveReached() override;
    bool ToolsBusy() override;
    bool HasTools() override;
    void CalculatePendingTool() override;
    bool TakeToolFocused() override;
    int16_t ToolGroups() override;
    partprogram::ToolAsks Asks() override;
    bool ReplayTool(const std::string& record, partprogram::ToolPlace place) override;
    void SetToolReference(const partprogram::ReplayReference& r) override;
    void StagePosition(float& x, float& y, float& z) override;
    void OfferNoToolRun() override;
    void SetFocusSweep(int16_t method, int16_t speed, int16_t fine, float dist,
                       float fineDist) override;
    void AutoFocus() override;
    bool MachToDrive(float& x, float& y, float& z, bool counts) override;
    bool ControllerOpen() override;
    bool MoveUnderway() override;
    bool AnswerAwaited() override;
    void PrepareController() override;
    void ControllerMove(float x, float y, float z, bool setSpeed) override;
    std::optional<std::string> ControllerTouch(const partprogram::LinePoint& approach,
                                               const partprogram::LinePoint& target) override;
    bool BoxOpen() override;
    bool BoxMove(float x, float y, float z, bool withZ) override;
    void Pause(double seconds) override;
    bool CncActive() override;
    bool CncBusy() override;
    partprogram::LineStart CncLine(const std::string& code, const partprogram::LinePoint& g1,
                                   const partprogram::LinePoint& g3) override;
    bool DrawingTakesMove(const std::string& line, const std::string& code) override;
    bool ProbeHeadFitted() override;
    bool ProbeHeadLine(const std::string& line, std::string& refused) override;
    void Zoom(const std::string& line) override;
    std::string Lights(const std::string& line) override;
    partprogram::ReadingRules Rules() override;
    bool HasCoordSystem() override;
    bool LoadTip(int tip) override;
    void SelectWorkPlane(int16_t flag) override;
    void SetWorkPlane() override;
    void ApplyRotation() override;
    void ResetCoordSys() override;
    bool AddressStep(bool store, const std::string& address, std::string& refused) override;
    void SwitchMcsWcs() override;
    bool StartProbeStep(const std::string& code) override;
    bool IsTypedElement(const std::string& code) override;
    partprogram::TypedStep TypeElement(const std::string& code, const std::string& values) override;
    bool CanReEdit() override;
    partprogram::TypedStep ReEdit(const std::string& values, std::string& why) override;
    void StartImageElement(const std::string& code, int16_t flag) override;
    void SetStepLineHeights(const std::vector<std::string>& heights) override;
    bool ToleranceValueReads(const std::string& value) override;
    void Tolerance(const std::string& item, const std::string& nominal, const std::string& upper,
                   const std::string& lower, bool first, bool last) override;

private:
    // [SYSTEM] ProgStartClear 1: a run starts on a new drawing.
    void StartClear();
    // The program file read and checked whole, each line by the reader the
    // run reads it with (at most 32767 lines, the most the run's list
    // holds); a refusal names the file and its first bad line, and nothing
    // of a run has happened.
    std::optional<std::vector<std::string>> CheckedProgram(const std::filesystem::path& path);
    // The checked lines in the list and the run started on them.
    void StartLoaded(std::vector<std::string> lines, const std::filesystem::path& path);
    // The motion controller, when it is open; null otherwise.
    MotionSeam* Controller() const;
    const Seams& S() const;

    AppParts& p_;
    std::optional<Seams> s_;
    partprogram::ProgramList program_;
    partprogram::Replay replay_;
    QTimer tick_;
    // While teaching: the memory row of each element the teaching measured,
    // and the place of its step among the program's element steps (1-based),
    // which a recall of the row is written with.
    std::map<int, int> taughtRows_;
    // Teaching starts: an empty program, opened with a recall of the work
    // system in use when that is stored under an address; a work system
    // stored under none is named to the operator before the first step.
    void StartTeaching();
    // [SYSTEM] RepeatAsk, read at the first run chosen in the file dialog.
    bool repeatAskRead_ = false;
    bool repeatAsk_ = false;
    // The folder the open window was left at: it opens there again.
    std::filesystem::path repeatFolder_;
    QPointer<keyin::frmVERECALL> recall_;
    // The cycle's change listener that keeps the recall window's words true.
    std::optional<int> recallWatch_;
};

} // namespace app
