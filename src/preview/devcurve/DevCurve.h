#pragma once
// The deviation curve of the newest measured element: its state (kept from
// one opening of the window to the next), the loading of the element and its
// points, the flat drawings (point, line, circle, arc, ellipse) and the
// rotatable wire figures (plane, sphere, cylinder, cone) with the magnified
// deviations, the legend, the magnification steps and the search of the
// point under the pointer. Every drawing goes to the surface PictORprinter
// holds. Free of widgets.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "preview/devcurve/DevMath.h"
#include "preview/devcurve/DevSurface.h"
#include "resultdoc/ResultDocument.h"

namespace preview {

// The graph record of an element: its kind number (1 PT .. 10 AR) and D1..D12.
struct DevGraphRecord {
    int16_t Kind = 0;
    std::array<float, 12> D{};
};

// What the loading reads of the rest of the program.
class DevCurveSource {
public:
    virtual ~DevCurveSource() = default;
    // The number the next measurement will get.
    virtual int32_t Get_MeasuNo() = 0;
    // True while the measuring window shows inches.
    virtual bool UnitIsInch() = 0;
    virtual int16_t WorkPlane() = 0;
    virtual const resultdoc::ResultDocState& Document() = 0;
    // The graph record of element `no`; none when it is not graphed.
    virtual std::optional<DevGraphRecord> GraphRecord(int16_t no) = 0;
};

// The outcome of a load.
enum class DevLoad { Drawn, NoPoints, Failed };

class DevCurve {
public:
    // ---- module state (outlives the window)
    std::string DevElemKind;
    std::array<float, 13> DevD{}; // DevD1..DevD12 at 1..12
    DevPointTable DevPts;         // measured points, rows 1..3
    DevPointTable DevDevPts;      // working points
    float DevScale = 1e9f;
    float DevBaseScale = 1e9f;
    int16_t DevOutputMode = 1;
    float DevUnitFactor = 1.0f;
    float DevRatioValue = 0;
    int16_t DevArcWrap = 0, DevArcGapPos = 0;

    // ---- public variables of the window
    float PrintScale = 1;
    int16_t DevPrnCheck = 1;
    float Magni = 5;
    std::string RatioFactor;
    DevSurface* PictORprinter = nullptr;
    float arc_angle_start = 0, arc_angle_end = 0;

    // ---- members of the window
    DevSurface* DevPicture = nullptr;
    float DevElemX = 0, DevElemY = 0, DevElemZ = 0;
    float DevDirI = 0, DevDirJ = 0, DevDirK = 0;
    float DevDir2I = 0, DevDir2J = 0, DevDir2K = 0;
    float DevLength = 0, DevDiameter = 0, DevConeAngle = 0;
    float DevAxisA = 0, DevAxisB = 0, DevPlaneW = 0, DevPlaneH = 0;
    float DevLiEndX = 0, DevLiEndY = 0, DevLiEndZ = 0;
    float DevLiRefX = 0, DevLiRefY = 0, DevLiRefZ = 0;
    DevMatrix DevObjMatrix{}, DevObjMatrixInv{};
    float DevTheta = 0, DevPhil = 0;
    // The element frame's own angles (the view rotation overwrites DevTheta
    // and DevPhil).
    float DevObjTheta = 0, DevObjPhil = 0;
    std::vector<int16_t> DevOrder;
    int16_t DevScalePts = 0;
    float DevMaxSqRad = 0, DevMinSqRad = 0;
    int16_t DevDispMode = 1;
    int16_t DevSlot = 0;
    int16_t MeasuRingNo = 0;
    std::array<std::string, 13> Panels{}; // status texts D1..D12

    // ---- settings of the program
    char DecimalMark = '.';
    std::string DecimalFmt = "   0.0000   ";

    // The view angles of the spatial kinds (degrees), as the scroll bars
    // hold them; the window keeps them in step with its scroll bars.
    int HScrollValue = 0, VScrollValue = 14;
    // Told when the load has set the view angles (the window moves its
    // scroll bars) and whether the scroll bars show.
    std::function<void(bool shown)> ShowScrollBars;

    // ---- loading
    // The element of the newest measurement into the state; the number of
    // points (0: nothing to plot). Throws for an element that cannot be
    // shown (no record, a degenerate element).
    int inputData(DevCurveSource& source);
    // The whole load step after the surface is cleared: NoPoints (message
    // 1503, also for a kind without a drawing), Failed (message 1179) or
    // Drawn. `error` names the failure.
    DevLoad Load(DevCurveSource& source, std::string& error);

    // ---- drawing steps
    void ScaleInitiate();
    void PTandLIInitiate();
    void CIandELInitiate();
    void CIandELInitiateCorR();
    void PtPaint();
    void LiConnect();
    void CiConnect();
    void ElConnect();
    void PrScale();
    void PrScaleCYCO();
    void RotateDEV();
    void InitiateRotate();
    void DrawPL();
    void DrawSP();
    void DrawCY();
    void DrawCO();
    // The redraw of the current kind at the current magnification.
    void Redraw();

    // ---- magnification
    void Zmplus();
    // False when the magnification was at 1 or less (set to 2, no redraw).
    bool Zmmin();
    void ZoomAll();
    // The magnification dialog's OK with a value above 0.
    void ApplyMagnification(float m);

    // ---- pointer read-out
    // The column of the point nearest to (X, Y) drawing units within the
    // 100 x 100 box; 0 when none.
    int NearestPoint(double X, double Y);
    // The read-out of column i in the current display mode.
    std::string Readout(int i);
    // Drawing units of a position on a surface of size w x h (any unit).
    std::pair<double, double> DrawingUnits(double x, double y, double w, double h) const;

    bool Is2D() const;
    bool Is3D() const;
    DevNominal Nominal() const;

private:
    void Tol(float x, float y, float z, float& dx, float& dy, float& dz) const;
    void Magnified(int i, float& mx, float& my) const;
    void SetUpElement(const DevGraphRecord& g, const resultdoc::ResultRecord& r, float u);
    void BuildWorkingPoints(int n);
    void MapPosition(float& x, float& y, float& z) const;
    void MapDirection(float& i, float& j, float& k) const;
    bool OnPicture() const { return PictORprinter == DevPicture; }
    bool OnPrinter() const {
        return PictORprinter && PictORprinter->Kind() == SurfaceKind::Printer;
    }
    // Turned by the view angles and projected.
    std::pair<double, double> Turned(float x, float y, float z) const;
    void PointPlot3D();
    int16_t workPlane_ = 1;
};

// Puts the screen scale, the screen output mode and the window's picture
// back when a print or a preview ends, however it ends.
class DevOutputGuard {
public:
    explicit DevOutputGuard(DevCurve& dc) : dc_(dc) {}
    ~DevOutputGuard() {
        dc_.DevScale = dc_.DevBaseScale;
        dc_.DevOutputMode = 1;
        dc_.PictORprinter = dc_.DevPicture;
    }
    DevOutputGuard(const DevOutputGuard&) = delete;
    DevOutputGuard& operator=(const DevOutputGuard&) = delete;

private:
    DevCurve& dc_;
};

} // namespace preview
