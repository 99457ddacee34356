#pragma once
// What the command cycle needs of the later subsystems (element memory, the
// result report and document, the 3-D view, teaching, the recall window, the
// approach-point wait window, the output-item panel). The application
// implements it over the real windows; every call has a harmless default so
// that a program without that subsystem still measures.
#include <cstdint>
#include <string>

namespace kernel {
struct ElemRecord;
}

namespace measuring {

// An approach point among the touches of a probed element tells no side:
// the wait's words for the next one, and the refusal when none comes.
inline constexpr const char* kApproachTellsNoSide =
    "The approach point lies among the touches and does not tell which side the probe came "
    "from. Back the probe off the last touch towards the side it came from, clear of every "
    "touch.";
inline constexpr const char* kApproachNoSideRefused =
    "The approach point lies among the touches and does not tell which side the probe came "
    "from, and no other was taken: nothing was measured. Measure again, and back the probe off "
    "the last touch towards the side it came from.";

class MeasuringHost {
public:
    virtual ~MeasuringHost() = default;

    // Stores ElemStack record 1 in element memory when automatic storing is on.
    virtual void AutoStoreElem() {}
    // Numbers the measurement and writes its result block (argument 0).
    virtual void ReportMeasuResult(int16_t mode) {}
    // Result block of the coming measurement in ring slot `ringNo` (the
    // oldest node removed from measure number 501 on, the block allocated,
    // its points copied); `code` is the command code.
    virtual void OpenResultBlock(int16_t ringNo, int32_t measureNo, const std::string& code) {}
    // The 3-D view: redraw, and fit to all elements.
    virtual void ReDrawDx7() {}
    virtual void ZoomAll() {}
    // The 3-D view's cursor cross at a stage position (work coordinates).
    virtual void DrawCrossLine(float x, float y, float z) {}
    // Curve capture (code 124): "InputPoint" appends the newest point.
    // Any other text ends the curve. True when the step was taken and taught.
    virtual bool CalCurveMeasu(const std::string& what) { return false; }
    // A point of the curve capture was given back by an undo button.
    virtual void TakeBackCurvePoint() {}
    // Curve point by angle (code 118): the dialog of angles and probe radius,
    // shown modally; its series takes the points before it returns.
    virtual void ShowCurvePointDialog() {}
    // Unloads the element recall window.
    virtual void UnloadRecallWindow() {}
    // Shows the element recall window; whether the 3-D view's drawing is
    // open (elements are then picked there); whether a typed point is being
    // stored.
    virtual void ShowRecallDialog() {}
    virtual bool DrawingOpen() { return false; }
    virtual bool KeyinStoring() { return false; }
    // Stores the work coordinate system in element memory and redraws the
    // views (flag 0), then makes the counters show work coordinates.
    virtual void SaveCoordToMemo(int16_t flag) {}
    virtual void ShowWorkCoordinates() {}
    // The current result block holds a probed element: its extra values
    // are X and Y of the element before probe compensation.
    virtual void MarkProbedResult(float x, float y) {}
    // Records the finished command as part-program lines while teaching.
    virtual void RecordLearnStep() {}
    // The same under `code` rather than the command's own (a variant taught
    // as a command of its own).
    virtual void RecordLearnStepAs(const std::string& code) {}
    // Shows the output-item panel modeless (start procedures with HidePanel 0).
    virtual void ShowMeasuPanel() {}
    // The approach point after a probe touch: the wait window, shown modally,
    // writes V1..V3 of `slot` (machine coordinates, offsets subtracted) and
    // clears ProbeTouched when it takes a position; closed without one it
    // leaves 0, 0, 0. The default takes none.
    virtual void WaitApproachPoint(kernel::ElemRecord& slot);
    // Another approach point after one that lay among the touches and told
    // no side (`refused`, as the wait took it): the wait says so and takes
    // no position within the back-off length of the refused one. True when
    // it took a position; the default takes none.
    virtual bool WaitApproachPointAway(kernel::ElemRecord& slot, const kernel::ElemRecord& refused);
    // The image tools: a pending tool is cleared (menu starts).
    virtual void ClearAutoTools() {}
    // The quick panel's image-tool calculate keys available again (a
    // command ended).
    virtual void EnableToolCalculate() {}
    // Trial fits of the automatic recognition; leaves the chosen code current.
    virtual void AutoRecognize() {}
};

} // namespace measuring
