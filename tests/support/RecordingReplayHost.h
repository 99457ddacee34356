/*
 * Much of what a run does through this host becomes a short line of text in `calls`, in the order
 * it came, so a test compares strings. The fields a test sets beforehand decide the answers, and
 * some of them change as the run goes on: the queue of answers shrinks and the reference is
 * replaced. Progress of a measuring step passes through the shared cycle instead: some overrides
 * arm a command by writing CurMeasuCode, others finish the step by setting StepReady to -1. Plain
 * state queries are answered without a note.
 */
#pragma once
// A replay host over a command cycle on the simulated machine: it answers as
// the program's links would on a machine the test describes, and notes each
// call the run makes. For test programs that link the measuring window's
// library and the part-program library.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CycleParts.h"
#include "coordsys/CoordSystem.h"
#include "partprogram/ReplayHost.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

namespace replaytest {

namespace pp = partprogram;

// %g keeps six significant digits and drops trailing zeros, so 1.50 is noted as "1.5" and 1234567
// as "1.23457e+06"; expected strings must be written that way.
inline std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

struct RecordingReplayHost : pp::ReplayHost {
    CycleParts<> parts;
    coordsys::CoordState coord;
    // Nothing here empties it: a test that looks at a second run alone clears it in between.
    std::vector<std::string> calls;
    std::deque<int> answers; // the operator's answers, in turn; vbOK after them

    // The machine the test describes.
    bool controller = false;
    // ClearTools() only leaves a note, so this stays as the test set it even after the run has
    // cleared the tools.
    bool toolsInWork = false;
    pp::ToolPlacing placing = pp::ToolPlacing::Calculate;
    std::optional<pp::ReplayReference> reference;
    // A replayed tool gives the armed command its points.
    bool toolTakes = true;
    // What Lights() returns for whatever line it is given, until the test changes it.
    std::string lightsWhy;
    bool tipLoads = true;
    // StoreElement() does not add to it: a test that recalls a number the run has stored must
    // insert that number itself.
    std::set<int> stored; // element numbers the recall dialog finds
    // The last interval given to SetTickInterval(), -1 before the first; it is kept here and does
    // not show in `calls`.
    int tickMs = -1;

    void Note(std::string call) { calls.push_back(std::move(call)); }
    // Matches a whole note: "Tip" does not find "Tip 2". It tells neither how often a call came
    // nor in what order.
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    measuring::CommandCycle& Cycle() override { return parts.cycle; }
    coordsys::CoordState& Coord() override { return coord; }
    void SetRunMode(shell::RunMode mode) override {
        Note("RunMode " + std::to_string(static_cast<int>(mode)));
    }
    void SetTickInterval(int ms) override { tickMs = ms; }
    void RunStarts() override { Note("RunStarts"); }
    void RunEnds() override { Note("RunEnds"); }
    void ReleaseCncBox() override { Note("ReleaseCncBox"); }
    void Ticked() override {}
    void ShowLine(int) override {}
    void ShowCursor(const std::string& text) override { Note("Cursor " + text); }
    void ShowResultLayout(int layout) override { Note("Layout " + std::to_string(layout)); }
    void StartNewDrawing() override { Note("NewDrawing"); }
    // The number stands in for the text, so a question asked with message 12 is noted as "Ask M12"
    // and needs no message table.
    std::string Msg(int16_t n) const override { return "M" + std::to_string(n); }
    // The style is ignored: with the queue empty even a yes/no question gets vbOK, so a test that
    // needs Yes or No must queue it.
    int Ask(const std::string& text, int) override {
        Note("Ask " + text);
        if (answers.empty()) return platform::vbOK;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void Beep() override { Note("Beep"); }
    void ShowLensList() override { Note("LensList"); }
    bool AutoStoring() override { return false; }
    kernel::ElementMemory* Memory() override { return nullptr; }
    bool StoreElement(int number) override {
        Note("Store " + std::to_string(number));
        return true;
    }
    void RecallNewest() override { Note("RecallNewest"); }
    bool RecallNumber(int number) override {
        Note("Recall " + std::to_string(number));
        return stored.count(number) > 0;
    }
    void HideRecall() override {}
    void ShowProbeDiameter(const std::string& text) override { Note("ProbeDia " + text); }
    bool HasImageWindow() override { return true; }
    void ClearTools() override { Note("ClearTools"); }
    bool ToolsInWork() override { return toolsInWork; }
    pp::ToolPlacing Placing() override { return placing; }
    std::optional<pp::ReplayReference> Reference() override { return reference; }
    // Kept as well as noted, so Reference() answers with it from now on; SetToolReference() only
    // notes, and leaves z out.
    void SetReference(const pp::ReplayReference& r) override {
        Note("Reference " + Num(r.x) + " " + Num(r.y) + " " + Num(r.z));
        reference = r;
    }
    void MoveReached() override { Note("MoveReached"); }
    bool ToolsBusy() override { return false; }
    bool HasTools() override { return true; }
    // The pending tool's calculation finishes the armed step; with
    // `neverFinishes` it ends the command and finishes nothing.
    bool neverFinishes = false;
    void CalculatePendingTool() override {
        Note("CalculatePendingTool");
        if (neverFinishes)
            parts.cycle.State().CurMeasuCode = pp::codes::kIdle;
        else
            parts.cycle.State().StepReady = -1;
    }
    bool TakeToolFocused() override { return false; }
    int16_t ToolGroups() override { return 0; }
    pp::ToolAsks Asks() override { return {}; }
    // Only a record placed AtRecord can finish the step, and not one whose second character is
    // 'P': "[CI..." sets StepReady, "[P..." leaves it alone. The record must not be empty, as its
    // second character is read. The answer is true even when the step was not finished.
    bool ReplayTool(const std::string& record, pp::ToolPlace place) override {
        Note("Tool " + record + " " + std::to_string(static_cast<int>(place)));
        if (toolTakes && place == pp::ToolPlace::AtRecord && record[1] != 'P')
            parts.cycle.State().StepReady = -1;
        return true;
    }
    void SetToolReference(const pp::ReplayReference& r) override {
        Note("ToolReference " + Num(r.x) + " " + Num(r.y));
    }
    // The stage stands at zero even after a ControllerMove(); where a move went shows only in its
    // note.
    void StagePosition(float& x, float& y, float& z) override { x = y = z = 0; }
    void OfferNoToolRun() override { Note("OfferNoToolRun"); }
    void SetFocusSweep(int16_t, int16_t, int16_t, float, float) override { Note("FocusSweep"); }
    void AutoFocus() override { Note("AutoFocus"); }
    // The drives count in half micrometres here, so that a move shows it
    // went through the conversion.
    bool MachToDrive(float& x, float& y, float& z, bool counts) override {
        // One millimetre is 2000 half micrometres: with `counts` 1.5 becomes 3000, without it
        // stays 1.5.
        const float k = counts ? 2000.0f : 1.0f;
        x *= k, y *= k, z *= k;
        return true;
    }
    bool ControllerOpen() override { return controller; }
    bool MoveUnderway() override { return false; }
    bool answerAwaited = false; // a window or a device the run waits on
    bool AnswerAwaited() override { return answerAwaited; }
    void PrepareController() override { Note("PrepareController"); }
    void ControllerMove(float x, float y, float z, bool setSpeed) override {
        Note("Move " + Num(x) + " " + Num(y) + " " + Num(z) + (setSpeed ? " speed" : ""));
    }
    std::optional<std::string> ControllerTouch(const pp::LinePoint& a,
                                               const pp::LinePoint& t) override {
        Note("Touch " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z) + " to " + Num(t.x) + " " +
             Num(t.y) + " " + Num(t.z));
        return std::nullopt;
    }
    bool BoxOpen() override { return false; }
    bool BoxMove(float, float, float, bool) override { return false; }
    void Pause(double) override { Note("Pause"); }
    bool CncActive() override { return true; }
    bool CncBusy() override { return false; }
    // Only the first point is noted; the second is dropped, so a test cannot see it here.
    pp::LineStart CncLine(const std::string& code, const pp::LinePoint& g1,
                          const pp::LinePoint&) override {
        Note("Cnc " + code + " " + Num(g1.x) + " " + Num(g1.y) + " " + Num(g1.z));
        return pp::LineStart::Started;
    }
    bool DrawingTakesMove(const std::string&, const std::string&) override { return false; }
    bool ProbeHeadFitted() override { return false; }
    bool ProbeHeadLine(const std::string&, std::string&) override { return false; }
    void Zoom(const std::string& line) override { Note("Zoom " + line); }
    std::string Lights(const std::string& line) override {
        Note("Lights " + line);
        return lightsWhy;
    }
    bool HasCoordSystem() override { return true; }
    bool LoadTip(int tip) override {
        Note("Tip " + std::to_string(tip));
        return tipLoads;
    }
    void SelectWorkPlane(int16_t flag) override { Note("SelectPlane " + std::to_string(flag)); }
    // Reads `coord` at the moment of the call, as ApplyRotation() does, so the run must have
    // written its new values through Coord() before calling.
    void SetWorkPlane() override { Note("Plane " + std::to_string(coord.PlaneOption)); }
    void ApplyRotation() override { Note("Rotate " + coord.RotateAngle); }
    void ResetCoordSys() override { Note("ResetCoordSys"); }
    // `refused` is written only on refusal; on success the caller's string keeps what it held.
    bool AddressStep(bool store, const std::string& address, std::string& refused) override {
        Note(std::string(store ? "StoreCoord " : "RecallCoord ") + address);
        if (!addressSteps) refused = "refused " + address;
        return addressSteps;
    }
    bool addressSteps = true;
    void SwitchMcsWcs() override { Note("SwitchMcsWcs"); }
    // The probe steps and the image elements are armed as the program's
    // links arm them: the command stands under its code.
    bool StartProbeStep(const std::string& code) override {
        // StepReady is left untouched, so the step stays open until something else finishes it.
        Note("ProbeStep " + code);
        parts.cycle.State().CurMeasuCode = code;
        return true;
    }
    // The key-ins store what they are given, as the key-in window does.
    bool keyins = false;
    bool IsTypedElement(const std::string& code) override {
        return keyins && pp::ArmedBy(code, pp::Arms::Keyin);
    }
    // Noted before `keyins` is looked at, so a failed try shows in `calls` too. Unlike the probe
    // steps it sets no CurMeasuCode.
    pp::TypedStep TypeElement(const std::string& code, const std::string& values) override {
        Note("Type " + code + " " + values);
        if (!keyins) return pp::TypedStep::Failed;
        parts.cycle.State().StepReady = -1; // stored and reported: the step is done
        return pp::TypedStep::Done;
    }
    bool CanReEdit() override { return keyins; }
    // Leaves StepReady alone, and gives no reason in the second string even when it fails.
    pp::TypedStep ReEdit(const std::string& values, std::string&) override {
        Note("ReEdit " + values);
        return keyins ? pp::TypedStep::Done : pp::TypedStep::Failed;
    }
    void StartImageElement(const std::string& code, int16_t) override {
        Note("Image " + code);
        parts.cycle.State().CurMeasuCode = code;
    }
    void SetStepLineHeights(const std::vector<std::string>&) override {}
    bool ToleranceValueReads(const std::string&) override { return true; }
    // A lone tolerance is both first and last: "Tolerance D 10 0.1 -0.1 first last". An empty
    // value leaves two blanks in a row.
    void Tolerance(const std::string& item, const std::string& nominal, const std::string& upper,
                   const std::string& lower, bool first, bool last) override {
        Note("Tolerance " + item + " " + nominal + " " + upper + " " + lower +
             (first ? " first" : "") + (last ? " last" : ""));
    }
};

} // namespace replaytest

using replaytest::RecordingReplayHost;
