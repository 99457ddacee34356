#pragma once
// The automatic image tools: the tool commands that arm a tool with the
// measuring command taking its result, the passes and the calculation, the
// edge-point collection of each tool kind on one frame grabbed at the run's
// start, the trimmed fits and the hand-over of the result to the command
// cycle, with the taught lines of every run. No widgets: the image window,
// the measuring window and the taught-steps list are reached through the
// host.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autotools/AutoToolState.h"
#include "autotools/Calibration.h"
#include "autotools/ScanLines.h"
#include "imagetools/DrawSurface.h"
#include "imagetools/EdgeFinder.h"
#include "imagetools/Silhouette.h"
#include "imagetools/ToolSet.h"
#include "programlines/ToolRecordLine.h"

namespace measuring {
class CommandCycle;
struct ToolElement;
} // namespace measuring

namespace autotools {

// The tool settings of the image window ([RectangStruct], [CircleStruct],
// [ArcStruct]) and the edge levels the finder starts from.
struct ToolSettings {
    double RT_SP_num = 20, CI_SP_num = 20, AR_SP_num = 20;
    double RT_Trim_mod_ave = 0.33, CI_Trim_mod_ave = 0.33, AR_Trim_mod_ave = 0.33;
    int16_t RT_Result = 0, CI_Result = 0, AR_Result = 0;
    double LI_para_mod_ave = 0.7, RT_para_mod_ave = 0.7, CI_para_mod_ave = 0.7,
           AR_para_mod_ave = 0.7;
    int16_t RepeatMode = 1, RepeatAuto = 1;
    double Edge_Num = 10;
    double Point_para_mod_ave = 0.25;
    // The focus sweep's settings the focus record carries with a motion
    // controller (counter interface "O").
    bool motionController = false;
    int32_t AFCalType = 0, FocusSpeed = 0, FocusSpeedFinesearch = 0;
    float AutoFocusDist = 0, AutoFocusDistFinesearch = 0;
};

// How the run mode stands for the tools.
enum class RunState : uint8_t { Normal, Teaching, SimLearn, Replaying };

class AutoToolsHost {
public:
    virtual ~AutoToolsHost() = default;
    // Message boxes: `info` the information box titled with the program title.
    virtual void ShowMessage(int16_t number, bool info) = 0;
    // The measuring command by code, started without its output-item panel;
    // the command's end.
    virtual void StartCommand(const std::string& code) = 0;
    virtual void EndMeasuCmd() = 0;
    // FixedPointCount of the command starts.
    virtual void SetFixedPointCount(bool fixed) = 0;
    // The stage position less the software zero (machine coordinates).
    virtual void StagePosition(float& x, float& y, float& z) = 0;
    virtual RunState RunMode() = 0;
    // The pending taught lines.
    virtual void AppendTaught(const std::string& line) = 0;
    // A command abandoned while teaching: its pending lines let go.
    virtual void ClearTaught() = 0;
    // The light-step lines a taught tool records before its own lines: after
    // a tool's result (`anyOn`: whenever the light controller is on) or
    // after a pass (only when the levels changed while teaching).
    virtual std::vector<std::string> TaughtLightSteps(bool /*anyOn*/) { return {}; }
    // The zoom line a zoom change left while teaching, recorded before a
    // tool's own lines on a machine whose controller drives the zoom; empty
    // when there is none.
    virtual std::string PendingZoomLine() { return {}; }
    // The lens calibration of the current lens (the reference point is the
    // tools' own) and its number.
    virtual ImageCalibration Calibration() = 0;
    virtual int16_t ScaleNo() = 0;
    virtual ToolSettings Settings() = 0;
    // The picture the next run reads: one frame, grabbed now.
    virtual std::unique_ptr<imagetools::GraySource> GrabFrame() = 0;
    // The capture source (1, 2 the cards, -1 a still picture).
    virtual int16_t GrabCard() = 0;
    // The image window's tools and their layer.
    virtual imagetools::ToolSet& Tools() = 0;
    virtual imagetools::DrawSurface& Surface() = 0;
    virtual void Repaint() {}
    // The settings file: the gauge offsets, [IMAGETOOL].
    virtual std::string IniFile() = 0;
    virtual char DecimalMark() { return '.'; }
    // The image window's stop flag of a running part program.
    virtual int16_t& RepeatStopFlag() = 0;
    // Work coordinates of a machine point (tool records and move lines).
    virtual void MachToWork(float& x, float& y, float& z) = 0;
    // The quick panel's tool buttons back to their normal pictures.
    virtual void ResetToolButtons() {}
    // The current kind where the menus and the counters read it.
    virtual void SetAutoToolKind(int32_t kind) {}
    // A failure's description in a box with the program title.
    virtual void ShowError(const std::string& description) {}

    // --- the optics calibrations the circle tool feeds
    // Circle runs of one calculation under the scale calibration "116" for
    // its method (0: the method takes no circles).
    virtual int16_t CalibrationCircleRuns() = 0;
    // The field rescaling table of the current magnification: whether it is
    // in use for correction, and its factor at an image point (kept as the
    // last factor applied).
    virtual bool RescaleTableUsable() = 0;
    virtual double RescaleFactorAt(double x, double y) = 0;
    // The rescaling calibration's rows: their number, and one more circle
    // (centre and radius in pixels); returns the row's factor.
    virtual int32_t RescaleCount() = 0;
    virtual double AddRescaleCircle(double cx, double cy, double radius) = 0;
    // The table of the current magnification saved and put in use.
    virtual void SaveRescaleTable() = 0;
    // The calibration commands' arming: the pixel scale ("116") and the
    // field rescaling check ("117").
    virtual void EnterCalibrationMode() = 0;
    virtual void EnterScaleCheckMode() = 0;
    virtual void Beep() = 0;
    // A quick-panel button made usable or not.
    virtual void EnableQuickButton(int index, bool enabled) = 0;
    // The stage-follow timer (TimeTools_Timer every 200 ms while on).
    virtual void SetTimeTools(bool enabled) = 0;

    // --- replay
    // The direction arrow picture 1 .. 8 over the image; 0 hides it.
    virtual void ShowDirection(int index) = 0;
    // A status-bar key ("Cross_L" the reticle shape).
    virtual void SetStatus(const std::string& key, const std::string& text) = 0;
    // The elements an outline tool found, in stage units: lines (command
    // "126"), arcs ("127") and the point ("128", z the stage's).
    virtual void StoreImageElements(const std::vector<ToolSegment>& lines,
                                    const std::vector<ToolArc>& arcs, float x, float y,
                                    float z) = 0;
    // Focuses Z on the focus window's picture; runs to its end.
    virtual void AutoFocusCal() = 0;
    // The stage Z of the last image measurement.
    virtual float ImageMeasureZ() = 0;

    // --- arming
    // The arc command armed as its circle variant (the circle title, [SETMEASU]
    // "146"), without its output-item panel.
    virtual void StartArcCircleVariant() = 0;
    // The 3-D view switched to picking elements.
    virtual void ChangeToPick() = 0;
    // Both cross lines of the image shown, the arrow pointer.
    virtual void ShowCrossLines() = 0;
    // Every tool off the image (ClearTools 0).
    virtual void ClearTools() = 0;
    // The focus window's corners kept where the image window keeps them.
    virtual void SetFocusWindow(float x1, float y1, float x2, float y2) = 0;

    // --- the silhouette count's preview
    // Shows the count's region to the operator, who sets its threshold
    // (colorY_threshold) and the objects' colour (`white` bright objects).
    // False when the operator cancels the count.
    virtual bool AskSilhouetteThreshold(imagetools::Silhouette& /*region*/, bool& /*white*/) {
        return true;
    }
};

using partprogram::ToolRecordValues;
struct ArcControlPoints;

class AutoTools {
public:
    AutoTools(AutoToolsHost& host, measuring::CommandCycle& cycle);
    ~AutoTools();

    // The tools' own state: written here (the links change it through the
    // named calls below); the tests set it directly.
    AutoToolState& State() { return st_; }
    const AutoToolState& State() const { return st_; }

    // --- what the links change
    // The pending calculation type (the element search arms and clears it).
    void SetCalculationType(int16_t type) { st_.AutoToolCalType = type; }
    // True once after a tool's focus has been done; the mark is taken.
    bool TakeFocusDone() {
        const bool done = st_.ToolFocusDone != 0;
        st_.ToolFocusDone = 0;
        return done;
    }
    // The replay reference the next tool records are placed about (the
    // record's move line), from the next record on.
    void SetReplayReference(float x, float y, float z, float r) {
        st_.R01_X = x, st_.R01_Y = y, st_.R01_Z = z, st_.R01_R = r;
        st_.R01_Start = -1;
    }

    // --- tool commands
    void AutoToolsSub(int16_t command);
    void ClearAutoTools();
    // `kind` as the auto-tool kind here, in the tools and in the image window.
    void ShareToolKind(int32_t kind);
    // No edit and no clicks counted; the drawn tool removed.
    void ClearDrawnTool();
    void ClearfrmVELNTempList();
    // An image calculation is pending: the counters' trigger goes to the tool.
    bool ToolCalculationPending() const {
        return st_.AutoToolCalType != partprogram::calc::kNone ||
               st_.LastToolCalType != partprogram::calc::kNone;
    }

    // --- runs
    void AutoToolCalPts(int16_t calType);
    void FlockyTrim(int16_t trimType);
    void AutoToolsResult(int16_t item);
    // The found centre `c` (in gauge pixels) marked by a dot `dotWidth`
    // wide, the drawing width then `width` again, and handed on as result
    // `item`.
    void ShowCentre(imagetools::PtF c, int16_t dotWidth, int16_t width, int16_t item);
    // A drawing's entity handed in as the result of the tool the caller has
    // laid over it in the image: the entity's own geometry (stage units) is
    // the result, the calibration taken about the stage point (sx, sy).
    void DrawnLineAtStage(double x, double y, double l, double m, double length, float sx,
                          float sy);
    void DrawnCircleAtStage(double cx, double cy, double r, float sx, float sy);
    // The arc from the angle `start` counter-clockwise through `sweep` (radians).
    void DrawnArcAtStage(double cx, double cy, double r, double start, double sweep, float sx,
                         float sy);
    // The tool's element to the command's finish, which runs before this returns.
    void CalElement(const measuring::ToolElement& element);
    // After the main window's auto focus: the focus window's record ("G02")
    // taught, the pending calculation type left as it was.
    void FocusRecord();
    // The replay's entries: one pass of a rebuilt box (3) or arc (6) at the
    // stage position, and the calculation of a rebuilt tool (1, 3, 4, 6, 8,
    // 9, 10). A failure is shown with its description; both return normally.
    void AutoToolsPts(int16_t toolsType);
    void AutoToolsCAL(int16_t toolsType);

    // --- replay
    // One taught tool record ("[LI ...]", "[BX ...]", ..., or a focus line
    // "G02 ...") put back on the image. `calType` 0 places it absolutely (its
    // values are work positions) and, with `calTools` 0, calculates it at
    // once; any other value places it about the replay reference
    // (State().R01_X, R01_Y, R01_Z, R01_R from the record's move line) and
    // leaves the run to the operator; kPlaceAboutStage takes a re-centred
    // record about the stage position (where its "G01" move brought the
    // stage), places it as an absolute one there and calculates it. Errors
    // of the record (a value that is no number, a double blank) and of the
    // calculation go to the caller.
    static constexpr int16_t kPlaceAboutStage = 2;
    void SaveToAutoTools(const std::string& record, int16_t calType, int16_t calTools = 0);

    // The concentric-gauge calibration the gauge dialogs arm: while armed,
    // a fitted circle is filed as the ring seen through the chosen
    // magnification instead of being reported, and the gauge offsets stay
    // out of the edge points.
    void SetGauge(GaugeCalibration& gauge, GaugeHooks hooks);
    bool GaugeArmed() const;

    // The stage-follow timer's tick: while the rescaling check runs, the
    // circle tool follows the stage's moves on the image.
    void TimeTools_Timer();

private:
    // A result handed in from outside the camera picture, as result `item`
    // with the calibration taken about the stage point (x, y).
    void ResultAtStage(int16_t item, float x, float y);
    // Where a run is anchored: at the tool's own point, or (none) at the
    // stage position.
    using Anchor = std::optional<imagetools::PtF>;
    static constexpr std::nullopt_t kAtStage = std::nullopt;
    void Arm(int16_t command);
    void ArmCalibration(int16_t command);
    void ArmSearch(int16_t command);
    void Pass();
    void Calculate();
    // What a pass and a calculation start with: the edit mark and the mark of
    // a replayed run short of points off, the last calculation type when none
    // is armed, and the stage position (x, y, z). Gives the tools.
    imagetools::ToolSet& StartToolCommand(float& x, float& y, float& z);
    // Runs the pass when the tool is drawn (its state 0); false when not.
    bool RunIfDrawn(int16_t toolState, float x, float y, Anchor anchor, int16_t calType);
    void RunToolPass(float x, float y, Anchor anchor, int16_t calType);
    // Anchors the tool at the stage (x, y): its pixel displacement from the
    // reference position SaveROx_/SaveROy_.
    void AnchorAtStage(float x, float y);
    void TeachPass(float x, float y, float z);
    // The move line and the record of a taught tool at the stage position
    // (x, y, z); false, with the message shown, when the record cannot be
    // written (nothing is to be taught then).
    bool TaughtRecordLines(RecordKind kind, const ImageCalibration& cal, float x, float y, float z,
                           std::vector<std::string>& lines);
    void AutoCalPts(int16_t calType);
    // Scan kinds.
    void ScanPoint(imagetools::EdgeFinder& f);
    void ScanStraight(imagetools::EdgeFinder& f, int16_t calType);
    void ScanCircle(imagetools::EdgeFinder& f);
    void ScanArc(imagetools::EdgeFinder& f, int16_t calType);
    void ScanDoubleRect(imagetools::EdgeFinder& f);
    void ScanField(imagetools::EdgeFinder& f);
    // The silhouette kinds inside the box tool: the end of a silhouette
    // (42) and the silhouette count (421).
    void ScanSilhouetteEnd(imagetools::EdgeFinder& f, imagetools::GraySource& frame);
    void ScanSilhouetteCount(imagetools::GraySource& frame);
    void ArmSilhouette(int16_t command);
    // Arms a tool: the drawn one taken off, `kind` shared with the image
    // window, the kind of tool to draw, the measuring type and what a press
    // on the image draws.
    void ArmTool(int32_t kind, int16_t toolKind, int16_t measyType, int16_t drawElement);
    void ArmElementSearch();
    void ResetFocusWindow();
    // The compound tools' bands, laid by the band and ring scans: a half
    // ring about c between the circles through p1 and p2, started towards p2
    // and turned by `sweep` in `turn`, fitted as an arc (its points in
    // `pts`); a band across from segment A (a1-a2) to segment B (b1-b2),
    // fitted as a line keeping `keep` of its points. Polarity +1 scans from
    // the second circle or segment B, -1 the other way.
    CircleFit ScanArcBand(imagetools::EdgeFinder& f, imagetools::PtF c, imagetools::PtF p1,
                          imagetools::PtF p2, double sweep, int turn, int polarity,
                          std::vector<Pt>& pts);
    LineFit ScanLineBand(imagetools::EdgeFinder& f, imagetools::PtF a1, imagetools::PtF b1,
                         imagetools::PtF a2, imagetools::PtF b2, int polarity,
                         double keep = 2.0 / 3.0);
    // The run's side of those scans: each line through FindEdge, the found
    // points marked, the rows into the trimmed fits.
    class BandFits;
    void StoreOutline(size_t lines, size_t arcs);
    // One scan line, clipped to the frame; true with the edge in (x, y).
    // The edge on one scan line; `band` rows or columns on either side of
    // it averaged into its profile where the picture holds them.
    bool FindEdge(imagetools::EdgeFinder& f, ScanLine line, double& x, double& y, int16_t band = 0);
    void MarkFound(const imagetools::EdgeFinder& f);
    // The edge points found along `lines` (pixels), each marked on the
    // image; more than 1001 in one run throw.
    std::vector<Pt> EdgePointsOn(imagetools::EdgeFinder& f, const std::vector<ScanLine>& lines,
                                 int16_t band = 0);
    // Stores a line or arc group; false when the buffer overflowed.
    bool StoreGroup(std::vector<Pt>& pixels, bool arc);
    void GuardedTrim(int16_t trimType);
    // True when the run has at least `least` edge points to fit; otherwise
    // the message `message` is shown.
    bool EnoughToFit(const std::vector<Pt>& pts, size_t least, int16_t message);
    void FitLine();
    void FitCircle();
    // The calibration steps of a fitted circle under "116" and "117".
    void ScaleCalibrationRow();
    void RescaleCalibrationRow();
    void GaugeStep();
    void EnableTimeTools(bool on);
    // Replay.
    struct Replay;
    imagetools::PtF WorkPointInImage(const Replay& rp, double wx, double wy);
    void SetRunButtons(bool run, bool calc);
    void BuildField(const std::array<imagetools::PtF, 4>& p);
    void FieldShape();
    void DoubleRectPoints(const std::array<imagetools::PtF, 4>& p);
    void SetKind(int32_t kind, int16_t calType);
    void SetCorners(bool box, const std::array<imagetools::PtF, 4>& p);
    std::array<imagetools::PtF, 4> Corners(bool box) const;
    void ReplayAbsolute(const ToolRecordValues& v, const Replay& rp, int16_t calTools,
                        bool ballEnd);
    void ReplayRelative(const ToolRecordValues& v, const Replay& rp, bool ballEnd);
    bool PlaceRelativeArc(const ToolRecordValues& v, const Replay& rp, imagetools::PtF ref,
                          imagetools::PtF d, ArcControlPoints& cp);
    ToolRecordValues RecentredAtStage(const ToolRecordValues& v, const Replay& rp);
    void ReplayPoint(const ToolRecordValues& v, const Replay& rp, bool relative);
    void ReplayFocus(const ToolRecordValues& v);
    void FitArc();
    void KeepInPointBuf(const std::vector<Pt>& pts, const std::vector<int>& kept);
    void GaugeOffset(double& ox, double& oy);
    std::string ImageResultText(const std::string& tail);
    bool Teaching(bool simLearnCounts);
    void WriteLastTool();

    AutoToolsHost& host_;
    measuring::CommandCycle& cycle_;
    AutoToolState st_;
    ImageCalibration cal_;
    float SaveROx_ = 0, SaveROy_ = 0;
    double gaugePixX_ = 0, gaugePixY_ = 0;
    bool timeTools_ = false;
    // The tests count the objects of the last count's binarised image.
    friend struct AutoToolsReach;
    std::unique_ptr<imagetools::Silhouette> silhouette_; // made at its first use
    GaugeCalibration* gauge_ = nullptr;
    GaugeHooks gaugeHooks_;
};

} // namespace autotools
