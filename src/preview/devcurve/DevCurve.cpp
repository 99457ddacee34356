/*
 * Draws how far measured points lie from their nominal element, with the deviations magnified.
 * Load fetches a result record, SetUpElement derives the geometry, and BuildWorkingPoints
 * expresses the points relative to the element. Flat kinds are then painted by the PtPaint,
 * connect and legend steps, spatial kinds by RotateDEV. The steps share the fields for scale,
 * magnification, point order and view angles, so Redraw can repeat a drawing without loading
 * again. NearestPoint and Readout use the same fields to turn a pointer position into a point and
 * its text.
 */
#include "preview/devcurve/DevCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/Basic.h"

namespace b = platform::basic;

namespace preview {

namespace {

float F(double v) {
    return static_cast<float>(v);
}

// The division behind the drawing scales: an element without extent ends in an exception instead
// of an infinite scale. A quotient that is not a number is reported as overflow too.
double Quot(double a, double d) {
    if (d == 0) throw DevCalcError("Division by zero");
    const double q = a / d;
    if (!std::isfinite(q)) throw DevCalcError("Overflow");
    return q;
}

void NormalizeVec(float& x, float& y, float& z) {
    // A zero vector is left as it is, since dividing by its length would fill it with values that
    // are not numbers.
    const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (len == 0) return;
    x = F(x / len), y = F(y / len), z = F(z / len);
}

const char* CodeOfKind(int16_t kind) {
    // Element kinds 1..10; a curve (9) has no code here.
    static constexpr const char* kCodes[] = {"",   "PT", "LI", "PL", "CI", "SP",
                                             "CY", "CO", "EL", "",   "AR"};
    // A kind outside the table gives the empty code, just as kind 9 does; inputData takes either
    // as nothing to draw.
    return kind >= 1 && kind <= 10 ? kCodes[kind] : "";
}

// The points, the connection and the legend of a circle, arc or ellipse.
void RoundSteps(DevCurve& dc) {
    // The points come first because PtPaint collects the smallest and largest squared radius from
    // which CiConnect draws its two limit circles.
    dc.PtPaint();
    if (dc.DevElemKind == "EL")
        dc.ElConnect();
    else
        dc.CiConnect();
    dc.PrScale();
}

// A dotted piece of the deviation polyline: from the magnified point of
// column i to that of column j.
void PolylineSegment(const DevCurve& dc, DevSurface& s, int i, int j) {
    const DevNominal nom = dc.Nominal();
    auto magnified = [&](int c, double& mx, double& my) {
        const float x = dc.DevDevPts.At(1, c), y = dc.DevDevPts.At(2, c), z = dc.DevDevPts.At(3, c);
        float dx = 0, dy = 0, dz = 0;
        Tolerance(nom, x, y, z, dx, dy, dz);
        // The point minus its deviation is the foot on the nominal element, and the deviation is
        // then added back Magni times. With x 10.02, dx 0.02 and Magni 5 this gives 10.00 + 0.10 =
        // 10.10.
        mx = F(x - dx + double(dx) * dc.Magni);
        my = F(y - dy + double(dy) * dc.Magni);
    };
    double ax, ay, bx, by;
    magnified(i, ax, ay);
    magnified(j, bx, by);
    const double sc = dc.DevScale, k = dc.DevPrnCheck;
    s.Line(sc * ax, k * ay * sc, sc * bx, k * by * sc, kDevDarkBlue);
}

} // namespace

bool DevCurve::Is2D() const {
    // Is2D and Is3D are both false for the empty kind that inputData leaves behind for an element
    // without a drawing.
    const std::string& k = DevElemKind;
    return k == "PT" || k == "LI" || k == "CI" || k == "AR" || k == "EL";
}

bool DevCurve::Is3D() const {
    const std::string& k = DevElemKind;
    return k == "PL" || k == "SP" || k == "CY" || k == "CO";
}

DevNominal DevCurve::Nominal() const {
    // Built anew at each call, so the deviations follow the element fields as they stand at that
    // moment.
    DevNominal n;
    n.Kind = DevElemKind;
    n.ElemX = DevElemX, n.ElemY = DevElemY;
    n.LiEndX = DevLiEndX, n.LiEndY = DevLiEndY;
    n.Diameter = DevDiameter;
    n.ConeAngle = DevConeAngle;
    n.AxisA = DevAxisA, n.AxisB = DevAxisB;
    return n;
}

void DevCurve::Tol(float x, float y, float z, float& dx, float& dy, float& dz) const {
    Tolerance(Nominal(), x, y, z, dx, dy, dz);
}

void DevCurve::Magnified(int i, float& mx, float& my) const {
    const float x = DevDevPts.At(1, i), y = DevDevPts.At(2, i), z = DevDevPts.At(3, i);
    float dx = 0, dy = 0, dz = 0;
    Tol(x, y, z, dx, dy, dz);
    // With Magni 1 the two terms in dx cancel and the measured point itself comes out.
    mx = F(x - dx + double(dx) * Magni);
    my = F(y - dy + double(dy) * Magni);
}

// ---- working plane

void DevCurve::MapPosition(float& x, float& y, float& z) const {
    // Turns a position into drawing coordinates of the working plane and drops the coordinate
    // across it. The point (1, 2, 3) becomes (1, 2, 0) in planes 1 and 4, (2, 3, 0) in plane 2 and
    // (3, 1, 0) in plane 3.
    if (workPlane_ == 1 || workPlane_ == 4) {
        z = 0;
    } else if (workPlane_ == 2) {
        // The order matters: y is read before it is overwritten, and z is cleared last.
        x = y, y = z, z = 0;
    } else if (workPlane_ == 3) {
        const float ox = x;
        x = z, y = ox, z = 0;
    }
}

void DevCurve::MapDirection(float& i, float& j, float& k) const {
    // Unlike a position, a direction keeps all three components. They are exchanged in a cycle,
    // which preserves the handedness of the frame and brings the component across the plane into
    // k: (1, 2, 3) becomes (2, 3, 1) in plane 2 and (3, 1, 2) in plane 3. Planes 1 and 4 change
    // nothing.
    const float oi = i, oj = j, ok = k;
    if (workPlane_ == 2) {
        i = oj, j = ok, k = oi;
    } else if (workPlane_ == 3) {
        i = ok, j = oi, k = oj;
    }
}

// ---- loading

void DevCurve::SetUpElement(const DevGraphRecord& g, const resultdoc::ResultRecord& r, float u) {
    // With ProbeFlag set, the record's RefValues take the place of the graph record's values,
    // entry by entry; an entry the list does not reach falls back to the graph value.
    const bool extra = r.ProbeFlag != 0;
    auto extraValue = [&](int k, float fallback) {
        if (extra && static_cast<size_t>(k) < r.RefValues.size())
            return r.RefValues[static_cast<size_t>(k)];
        return fallback;
    };
    const std::string kind = CodeOfKind(g.Kind);
    // Must be stored before the next line, because Is3D decides by DevElemKind. Spatial kinds fill
    // entries up to 9 of a column, flat kinds up to 3.
    DevElemKind = kind;
    DevDevPts.Reset(Is3D() ? 9 : 3);
    float* D = DevD.data();
    auto position = [&](bool mapped) {
        DevElemX = D[1], DevElemY = D[2], DevElemZ = D[3];
        if (mapped) MapPosition(DevElemX, DevElemY, DevElemZ);
    };
    auto first = [&](bool mapped, float sign) {
        DevDirI = sign * D[4], DevDirJ = sign * D[5], DevDirK = sign * D[6];
        if (mapped) MapDirection(DevDirI, DevDirJ, DevDirK);
        NormalizeVec(DevDirI, DevDirJ, DevDirK);
    };
    auto setScale = [&](double s) {
        // The base scale is kept beside the working scale because the printer steps derive theirs
        // from it; going by DevScale they would shrink the drawing again at each call.
        DevScale = F(s);
        DevBaseScale = DevScale;
    };
    if (kind == "PT") {
        position(true);
        // A point has no extent to take a scale from. Load hands this start value to CalScale once
        // the working points exist.
        DevScale = 1e9f;
    } else if (kind == "LI") {
        position(true);
        // The replacement comes after MapPosition, so these two RefValues are taken as coordinates
        // that already lie in the working plane.
        DevElemX = extraValue(1, DevElemX);
        DevElemY = extraValue(2, DevElemY);
        first(true, 1);
        DevLength = D[7];
        DevLiEndX = F(DevElemX + double(DevLength) * DevDirI);
        DevLiEndY = F(DevElemY + double(DevLength) * DevDirJ);
        DevLiEndZ = F(DevElemZ + double(DevLength) * DevDirK);
        // The middle of the line becomes the origin of the drawing, which centres the line;
        // BuildWorkingPoints and LiConnect both subtract it.
        DevLiRefX = F((double(DevElemX) + DevLiEndX) / 2);
        DevLiRefY = F((double(DevElemY) + DevLiEndY) / 2);
        DevLiRefZ = F((double(DevElemZ) + DevLiEndZ) / 2);
        // The larger of the two extents spans 800 drawing units. A line from (0, 0) to (40, 30)
        // gets the scale 800 / 40 = 20; one without extent in the plane makes Quot throw.
        const double ddx = std::fabs(double(DevLiEndX) - DevElemX);
        const double ddy = std::fabs(double(DevLiEndY) - DevElemY);
        setScale(Quot(800, ddy > ddx ? ddy : ddx));
    } else if (kind == "PL") {
        DevElemX = extraValue(1, D[1]), DevElemY = extraValue(2, D[2]),
        DevElemZ = extraValue(3, D[3]);
        first(false, 1);
        DevDir2I = D[7], DevDir2J = D[8], DevDir2K = D[9];
        // Normalizing also removes the unit divisor that inputData applied to slots 7 to 9.
        NormalizeVec(DevDir2I, DevDir2J, DevDir2K);
        // Slots 10 and 11 count as half sizes. With 50 and 30 the plane is 100 by 60, and the
        // scale becomes 600 / 100 = 6.
        DevPlaneW = 2 * D[10];
        DevPlaneH = 2 * D[11];
        setScale(Quot(600, std::max(DevPlaneW, DevPlaneH)));
        CalObjectVectorPlandEl(DevDirI, DevDirJ, DevDirK, DevDir2I, DevDir2J, DevDir2K,
                               DevObjMatrix);
        // Kept for Readout, which turns a deviation back into measuring coordinates with it.
        CalMeasureVectorPlandEl(DevObjMatrix, DevObjMatrixInv);
    } else if (kind == "CI" || kind == "AR") {
        // No scale is set for circles and arcs here; Load does it after CIandELInitiate.
        position(true);
        if (kind == "AR") {
            // Takes back the unit division made by inputData, so that arc_angle gets slots 7, 8
            // and 11 as the graph record holds them, apart from float rounding.
            for (int k : {7, 8, 9, 11})
                D[k] = F(D[k] * double(u));
            DevDiameter = extraValue(1, D[10]);
            arc_angle(D[7], D[8], D[11], arc_angle_start, arc_angle_end);
        } else {
            DevDiameter = extraValue(1, D[7]);
        }
        first(true, 1);
        CalObjectVector(DevDirI, DevDirJ, DevDirK, DevTheta, DevPhil, DevObjMatrix);
        DevObjTheta = DevTheta, DevObjPhil = DevPhil;
    } else if (kind == "SP") {
        position(false);
        DevDiameter = extraValue(1, D[4]);
        setScale(Quot(800, DevDiameter));
    } else if (kind == "CY" || kind == "CO") {
        position(false);
        // The axis enters the object frame reversed, unlike the direction of the other kinds.
        first(false, -1);
        DevDiameter = extraValue(1, D[7]);
        DevLength = D[9];
        if (kind == "CO") DevConeAngle = D[8];
        // The longer of diameter and length decides. Diameter 20 and length 50 give the scale 10
        // for a cylinder and 12 for a cone.
        setScale(Quot(kind == "CY" ? 500 : 600, std::max(DevDiameter, DevLength)));
        CalObjectVector(DevDirI, DevDirJ, DevDirK, DevTheta, DevPhil, DevObjMatrix);
        // RotateDEV overwrites DevTheta and DevPhil with the view angles, so the angles of the
        // element's axis are kept separately for Readout.
        DevObjTheta = DevTheta, DevObjPhil = DevPhil;
    } else if (kind == "EL") {
        position(true);
        DevDirI = D[4], DevDirJ = D[5], DevDirK = D[6];
        DevDir2I = D[7], DevDir2J = D[8], DevDir2K = D[9];
        if (workPlane_ == 1 || workPlane_ == 4) {
            // The in-plane direction is flattened into the working plane;
            // the normal stays, or the frame would lose its Z axis.
            DevDir2K = 0;
        } else {
            MapDirection(DevDirI, DevDirJ, DevDirK);
            MapDirection(DevDir2I, DevDir2J, DevDir2K);
        }
        NormalizeVec(DevDirI, DevDirJ, DevDirK);
        NormalizeVec(DevDir2I, DevDir2J, DevDir2K);
        DevAxisA = extraValue(1, D[10]);
        DevAxisB = extraValue(2, D[11]);
        // The longer axis spans 800 units in full length; ElConnect halves it to get the radius.
        setScale(Quot(800, std::max(DevAxisA, DevAxisB)));
        CalObjectVectorPlandEl(DevDirI, DevDirJ, DevDirK, DevDir2I, DevDir2J, DevDir2K,
                               DevObjMatrix);
        CalMeasureVectorPlandEl(DevObjMatrix, DevObjMatrixInv);
    }
}

int DevCurve::inputData(DevCurveSource& source) {
    DevPts.Reset(3);
    const int32_t m = source.Get_MeasuNo();
    // Numbers run in a ring of 500 that starts at 1, and the slot wanted is the one before the
    // current number. 37 gives ring number 37 and slot 36, 501 gives 1 and slot 500, 1000 gives
    // 500 and slot 499.
    MeasuRingNo = static_cast<int16_t>(m % 500 == 0 ? 500 : m % 500);
    DevSlot = static_cast<int16_t>(MeasuRingNo - 1 == 0 ? 500 : MeasuRingNo - 1);
    const resultdoc::ResultDocState& doc = source.Document();
    const int16_t no = doc.ResultTextNos.at(static_cast<size_t>(DevSlot));
    // Record numbers start at 1, so 0 or a number above the highest record has nothing behind it.
    // The at() above throws for a slot outside the table.
    if (no < 1 || no > doc.HighestRecord()) throw DevCalcError("No result record");
    const resultdoc::ResultRecord& r = doc.ResultRecords[static_cast<size_t>(no)];
    // Entry 0 of Pts is not used. The count is held to what the list really contains, so a larger
    // PtCount cannot lead past its end.
    const int n = std::min<int>(r.PtCount, static_cast<int>(r.Pts.size()) - 1);
    if (n <= 0) return 0;
    const std::optional<DevGraphRecord> g = source.GraphRecord(r.OwnerSlot);
    // A curve or an element without a graph record has no deviation drawing.
    if (!g || CodeOfKind(g->Kind)[0] == '\0') {
        DevElemKind.clear();
        return 0;
    }
    const float u = source.UnitIsInch() ? 25.4f : 1.0f;
    workPlane_ = source.WorkPlane();
    // DevD counts from 1, the array of the graph record from 0. Slots 4 to 6, which hold a
    // direction for most kinds, are copied undivided; with inches 50.8 in slot 1 becomes 2.
    for (int k = 1; k <= 12; ++k)
        DevD[static_cast<size_t>(k)] =
            (k >= 4 && k <= 6) ? g->D[static_cast<size_t>(k - 1)] : F(g->D[k - 1] / double(u));
    SetUpElement(*g, r, u);
    // Has to follow SetUpElement, which restores some slots of DevD for an arc.
    Panels = ElementPanels(DevElemKind, DevD, DecimalMark);
    const bool mapped =
        DevElemKind == "PT" || DevElemKind == "LI" || DevElemKind == "CI" || DevElemKind == "AR";
    for (int i = 1; i <= n; ++i) {
        const resultdoc::ResultPoint& p = r.Pts[static_cast<size_t>(i)];
        std::array<float, 10> col{};
        col[1] = p.X, col[2] = p.Y, col[3] = p.Z;
        if (mapped) MapPosition(col[1], col[2], col[3]);
        DevPts.Cols.push_back(col);
    }
    return n;
}

// Fills one column per point. Entries 1 to 3 are the point relative to the element; spatial kinds
// also get the deviation in 4 to 6 and the point to be drawn in 7 to 9. Entry 0 stays unused.
void DevCurve::BuildWorkingPoints(int n) {
    const std::string& k = DevElemKind;
    const std::array<float, 3> origin{DevElemX, DevElemY, DevElemZ};
    for (int i = 1; i <= n; ++i) {
        const float X = DevPts.At(1, i), Y = DevPts.At(2, i), Z = DevPts.At(3, i);
        std::array<float, 10> col{};
        float ox = 0, oy = 0, oz = 0;
        if (k == "PT") {
            col[1] = X - DevElemX, col[2] = Y - DevElemY, col[3] = 0;
        } else if (k == "LI") {
            col[1] = X - DevLiRefX, col[2] = Y - DevLiRefY, col[3] = Z - DevLiRefZ;
        } else if (k == "SP") {
            col[1] = col[7] = X - DevElemX;
            col[2] = col[8] = Y - DevElemY;
            col[3] = col[9] = Z - DevElemZ;
        } else {
            // Circles, arcs, ellipses, planes, cylinders and cones are expressed in the element's
            // own frame, with its position as origin; points, lines and spheres only need the
            // shift.
            ConvertMeasureCToObjectC(DevObjMatrix, origin, X, Y, Z, ox, oy, oz);
            if (k == "CI" || k == "AR") {
                // A circle or arc is judged in its plane only, so the height above it is dropped.
                col[1] = ox, col[2] = oy, col[3] = 0;
            } else if (k == "EL") {
                col[1] = ox, col[2] = oy, col[3] = oz;
            } else {
                col[1] = col[7] = ox, col[2] = col[8] = oy, col[3] = col[9] = oz;
            }
        }
        // Needs entries 1 to 3 filled. Spatial deviations are stored here because Redraw builds on
        // them; flat ones are worked out anew at each painting.
        if (Is3D()) Tol(col[1], col[2], col[3], col[4], col[5], col[6]);
        DevDevPts.Cols.push_back(col);
    }
}

DevLoad DevCurve::Load(DevCurveSource& source, std::string& error) {
    // The working points, unit factor, scale and magnification are set back first, so nothing of
    // these carries over from the element shown before.
    DevDevPts.Reset(3);
    DevOutputMode = 1;
    DevUnitFactor = source.UnitIsInch() ? 2.54f : 1.0f;
    PictORprinter = DevPicture;
    DevScale = 1e9f;
    DevDispMode = 1, DevPrnCheck = 1, PrintScale = 1, Magni = 5;
    try {
        if (PictORprinter) PictORprinter->Cls();
        const int n = inputData(source);
        // Also reached for a kind without a drawing. The picture has been cleared by then, so it
        // stays blank.
        if (n == 0) {
            if (ShowScrollBars) ShowScrollBars(false);
            return DevLoad::NoPoints;
        }
        // Comes after inputData because the coordinate range depends on the element kind.
        ScaleInitiate();
        const std::string& k = DevElemKind;
        if (ShowScrollBars) ShowScrollBars(Is3D());
        if (k == "PT") {
            PTandLIInitiate();
            BuildWorkingPoints(n);
            // CalScale is given a count of at most 10: 25 points give 10, 4 points give 4. Its
            // result becomes the base scale from which printing derives its own.
            DevScalePts = static_cast<int16_t>(std::min(n, 10));
            CalScale(DevDevPts, DevScalePts, DevScale);
            DevBaseScale = DevScale;
            PtPaint();
            PrScale();
        } else if (k == "LI") {
            PTandLIInitiate();
            BuildWorkingPoints(n);
            // Fills DevOrder before PtPaint, which labels the points by it.
            LiCompare(DevDevPts, DevOrder);
            PtPaint();
            LiConnect();
            PrScale();
        } else if (k == "CI" || k == "AR" || k == "EL") {
            CIandELInitiate();
            BuildWorkingPoints(n);
            if (k != "EL") {
                // Set only now, because CIandELInitiate puts the previous base scale back into
                // DevScale. Diameter 20 gives 400 / 10 * 0.9 = 36 for a circle, so its nominal
                // radius covers 360 units; an arc gets 32 and 320 units.
                DevScale = F(Quot(400, DevDiameter / 2.0) * (k == "CI" ? 0.9 : 0.8));
                DevBaseScale = DevScale;
            }
            CiCompare(DevDevPts, DevOrder);
            RoundSteps(*this);
        } else {
            BuildWorkingPoints(n);
            // The starting view. RotateDEV reads both values, so they must be set before it runs.
            HScrollValue = 0;
            VScrollValue = 14;
            if (ShowScrollBars) ShowScrollBars(true);
            RotateDEV();
        }
        return DevLoad::Drawn;
    } catch (const std::exception& e) {
        // A standard exception from the steps above ends here as a message. Fields changed and
        // strokes drawn up to that moment stay as they are.
        error = e.what();
        return DevLoad::Failed;
    }
}

// ---- drawing coordinates

void DevCurve::ScaleInitiate() {
    DevSurface& s = *PictORprinter;
    // Only the picture is cleared; a printer page may already carry other output.
    if (!OnPrinter()) s.Cls();
    const bool cyco = DevElemKind == "CY" || DevElemKind == "CO";
    if (OnPrinter()) {
        if (cyco)
            s.Scale(-1000, 990, 1000, -1414);
        else
            s.Scale(-1000, 1414, 1000, -1414);
    } else {
        // The first pair is the upper left corner, the second the lower right one, so Y grows
        // upwards. Cylinder and cone run from 600 down to -400, which puts the origin three fifths
        // down the picture; DrawingUnits relies on the same split.
        if (cyco)
            s.Scale(-500, 600, 500, -400);
        else
            s.Scale(-500, 500, 500, -500);
    }
}

// ---- axes of the flat drawing

namespace {
// Four ticks, each 20 units long, at the distance t from the origin, one on each half axis. Y
// values carry the factor k in addition to sc.
void AxisTicks(DevSurface& s, double t, double sc, double k) {
    s.Line(t * sc, -10 * k * sc, t * sc, 10 * k * sc);
    s.Line(-t * sc, -10 * k * sc, -t * sc, 10 * k * sc);
    s.Line(-10 * sc, t * k * sc, 10 * sc, t * k * sc);
    s.Line(-10 * sc, -t * k * sc, 10 * sc, -t * k * sc);
}
void DiagonalTicks(DevSurface& s, double t, double sc, double k) {
    // 7.072 is about 10 divided by the square root of 2, so a tick across the diagonal is also 20
    // units long. The four pieces cross the diagonals at (t, t), (-t, -t), (t, -t) and (-t, t).
    const double d = 7.072;
    auto seg = [&](double x1, double y1, double x2, double y2) {
        s.Line(x1 * sc, y1 * k * sc, x2 * sc, y2 * k * sc);
    };
    seg(t - d, t + d, t + d, t - d);
    seg(-t - d, -t + d, -t + d, -t - d);
    seg(t - d, -t - d, t + d, -t + d);
    seg(-t - d, t - d, -t + d, t + d);
}
void Letter(DevSurface& s, double x, double y, const char* text, double sc, double k) {
    s.CurrentX = x * sc;
    s.CurrentY = y * k * sc;
    s.ForeColor = kDevRed;
    s.Print(text);
}
} // namespace

void DevCurve::PTandLIInitiate() {
    // Derived from the base scale, so that repeated calls give the same printer scale.
    if (OnPrinter()) DevScale = F(DevBaseScale * 0.6);
    if (OnPicture()) PrintScale = 1, DevPrnCheck = 1;
    DevSurface& s = *PictORprinter;
    const double sc = PrintScale, k = DevPrnCheck;
    s.ForeColor = kDevRed;
    if (DevOutputMode == 1 || DevOutputMode == 2) {
        const bool screen = DevOutputMode == 1;
        if (!screen) s.DrawWidth = 1, s.DrawStyle = 0;
        const double xl = screen ? -500 : -336, xr = screen ? 480 : 336;
        const double yb = screen ? -480 : -312, yt = screen ? 500 : 312;
        s.Line(xl * sc, 0, xr * sc, 0, kDevRed);
        s.Line(0, yb * k * sc, 0, yt * k * sc, kDevRed);
        // The screen spacing is the printer spacing divided by 0.6, the factor by which the
        // printer scale is smaller, so a tick step stands for the same length on both. In
        // millimetres that is about 83.3 against 50 units.
        const float spacing = screen ? F(50 / 0.6 * DevUnitFactor) : F(50.0 * DevUnitFactor);
        const float limit = screen ? 500 : 300;
        for (float t = 0; t <= limit; t += spacing)
            AxisTicks(s, t, sc, k);
    }
    Letter(s, 332.5, -7, "X", sc, k);
    Letter(s, 6.5, 308.75, "Y", sc, k);
}

void DevCurve::CIandELInitiate() {
    if (OnPicture()) {
        PrintScale = 1, DevPrnCheck = 1;
        // Takes back the reduction that a printer pass leaves in DevScale.
        DevScale = DevBaseScale;
    }
    PrintScale = 1;
    DevSurface& s = *PictORprinter;
    const double sc = PrintScale, k = DevPrnCheck;
    s.DrawWidth = 1, s.DrawStyle = 0;
    s.ForeColor = kDevRed;
    s.Line(-370 * sc, -374 * k * sc, 374 * sc, 374 * k * sc, kDevRed);
    s.Line(370 * sc, -374 * k * sc, -374 * sc, 374 * k * sc, kDevRed);
    s.Line(-500 * sc, 0, 480 * sc, 0, kDevRed);
    s.Line(0, -480 * k * sc, 0, 500 * k * sc, kDevRed);
    // The loop steps in whole units: in millimetres the spacing is 83, so the ticks fall on 0, 83
    // and so on up to 498.
    const int32_t spacing = b::CLng(50 / 0.6 * DevUnitFactor);
    for (int32_t t = 0; t <= 500; t += spacing)
        AxisTicks(s, t, sc, k);
    // 35.35534 is 50 divided by the square root of 2: both coordinates advance by it, so the ticks
    // along the diagonal lie as far apart as those on the axes. The end value 354 likewise answers
    // to 500 along the diagonal.
    const int32_t diag = b::CLng(35.35534 / 0.6 * DevUnitFactor);
    for (int32_t t = 0; t <= 354; t += diag)
        DiagonalTicks(s, t, sc, k);
    Letter(s, 475, -10, "X", sc, k);
    Letter(s, 10, 475, "Y", sc, k);
}

void DevCurve::CIandELInitiateCorR() {
    if (OnPicture()) PrintScale = 1, DevPrnCheck = 1;
    DevSurface& s = *PictORprinter;
    const double sc = PrintScale, k = DevPrnCheck;
    s.DrawWidth = 1, s.DrawStyle = 0;
    s.ForeColor = kDevRed;
    // Shortens the diagonals to fit the smaller cross: 374 becomes 243.1, while the axes end at
    // 336 and 312.
    const double f = 0.65;
    s.Line(-370 * f * sc, -374 * f * k * sc, 374 * f * sc, 374 * f * k * sc, kDevRed);
    s.Line(370 * f * sc, -374 * f * k * sc, -374 * f * sc, 374 * f * k * sc, kDevRed);
    s.Line(-336 * sc, 0, 336 * sc, 0, kDevRed);
    s.Line(0, -312 * k * sc, 0, 312 * k * sc, kDevRed);
    // Without the division by 0.6 used in CIandELInitiate; the limits 300 and 212.16 are smaller
    // in step, the second being about 300 divided by the square root of 2.
    const float spacing = F(50.0 * DevUnitFactor);
    for (float t = 0; t <= 300; t += spacing)
        AxisTicks(s, t, sc, k);
    const float diag = F(35.35534 * DevUnitFactor);
    for (float t = 0; t <= 212.16f; t += diag)
        DiagonalTicks(s, t, sc, k);
    Letter(s, 332.5, -7, "X", sc, k);
    Letter(s, 6.5, 308.75, "Y", sc, k);
}

// ---- the flat drawing

void DevCurve::PtPaint() {
    // The same derivation as in the axis steps, so the points get the printer scale whichever step
    // ran before.
    if (OnPrinter()) DevScale = F(DevBaseScale * 0.6);
    DevSurface& s = *PictORprinter;
    s.DrawWidth = 6, s.DrawStyle = 0;
    const int n = DevDevPts.Count();
    const bool band = DevElemKind == "CI" || DevElemKind == "AR";
    for (int i = 1; i <= n; ++i) {
        float mx = 0, my = 0;
        Magnified(i, mx, my);
        const double X = double(DevScale) * mx, Y = double(DevPrnCheck) * my * DevScale;
        s.PSet(X, Y, kDevDarkBlue);
        if (band) {
            // Squared radii of the magnified points, before scaling. The first point starts both
            // limits, otherwise those of an earlier drawing would take part.
            const float q = F(double(my) * my + double(mx) * mx);
            if (i == 1) DevMaxSqRad = DevMinSqRad = q;
            if (q > DevMaxSqRad) DevMaxSqRad = q;
            if (q < DevMinSqRad) DevMinSqRad = q;
        }
        s.ForeColor = kDevDarkGreen;
        // Sorted columns are labelled with the number under which the point was measured. The
        // column number serves for a point element, which is not sorted, and where DevOrder is too
        // short.
        const int number =
            DevElemKind == "PT" || static_cast<size_t>(i) >= DevOrder.size() ? i : DevOrder[i];
        if (OnPicture()) {
            s.CurrentX = (X - 15) * PrintScale;
            s.CurrentY = (Y - 15) * PrintScale;
        } else {
            s.FontSize = 7;
            s.CurrentX = X - 15;
            s.CurrentY = Y - 15;
        }
        s.Print(b::Str(number));
    }
    if (DevElemKind == "AR" && n > 0 && DevOrder.size() > static_cast<size_t>(n)) {
        if (DevOrder[1] != 1 && DevOrder[1] != n) {
            DevArcWrap = 1;
            for (int i = 1; i <= n; ++i)
                if (DevOrder[static_cast<size_t>(i)] == 1) DevArcGapPos = static_cast<int16_t>(i);
        } else {
            DevArcWrap = 0;
        }
    }
}

void DevCurve::LiConnect() {
    DevSurface& s = *PictORprinter;
    const double k = DevPrnCheck;
    s.DrawWidth = 5;
    // The nominal ends are taken relative to the middle of the line, as the points are. For the
    // line from (0, 0) to (40, 30) at scale 20 they land on (-400, -300) and (400, 300).
    const double p1x = double(DevScale) * (double(DevElemX) - DevLiRefX);
    const double p1y = k * DevScale * (double(DevElemY) - DevLiRefY);
    const double p2x = double(DevScale) * (double(DevLiEndX) - DevLiRefX);
    const double p2y = k * DevScale * (double(DevLiEndY) - DevLiRefY);
    s.PSet(p1x, p1y, kDevRed);
    s.PSet(p2x, p2y, kDevRed);
    s.DrawWidth = 1;
    s.Line(p1x, p1y, p2x, p2y, kDevDarkBlue);
    // The style stays set for the pieces that follow; PolylineSegment itself sets only the colour.
    s.DrawWidth = 1, s.DrawStyle = 2;
    for (int i = 1; i < DevDevPts.Count(); ++i)
        PolylineSegment(*this, s, i, i + 1);
}

void DevCurve::CiConnect() {
    if (OnPrinter()) DevScale = F(DevBaseScale * 0.6);
    DevSurface& s = *PictORprinter;
    s.DrawWidth = 1;
    const double sc = DevScale, k = DevPrnCheck;
    // Relies on PtPaint having run for the present points and magnification. A largest squared
    // radius of 104.04 at scale 36 gives 10.2 * 36 = 367.2 units.
    const double rmax = std::sqrt(double(DevMaxSqRad)) * sc,
                 rmin = std::sqrt(double(DevMinSqRad)) * sc;
    const double rnom = sc * DevDiameter / 2;
    const double a1 = arc_angle_start, a2 = arc_angle_end;
    const bool arc = DevElemKind == "AR";
    if (!arc) {
        s.Circle(0, 0, rmax, kDevPurple);
        s.Circle(0, 0, rnom, kDevDarkBlue);
        s.Circle(0, 0, rmin, kDevPurple);
    } else {
        // An arc's band is closed at both ends by a short line between the inner and the outer
        // limit.
        s.Line(rmax * std::cos(a1), rmax * std::sin(a1) * k, rmin * std::cos(a1),
               rmin * std::sin(a1) * k, kDevPurple);
        s.Line(rmax * std::cos(a2), rmax * std::sin(a2) * k, rmin * std::cos(a2),
               rmin * std::sin(a2) * k, kDevPurple);
        s.Circle(0, 0, rmax, kDevPurple, a1, a2);
        s.Circle(0, 0, rnom, kDevDarkBlue, a1, a2);
        s.Circle(0, 0, rmin, kDevPurple, a1, a2);
    }
    s.DrawStyle = 2;
    const int n = DevDevPts.Count();
    auto segment = [&](int i, int j) { PolylineSegment(*this, s, i, j); };
    for (int i = 1; i < n; ++i)
        if (!(arc && DevArcWrap == 1 && i == DevArcGapPos)) segment(i, i + 1);
    if (arc) {
        // The two radii to the centre are drawn after the change of DrawStyle, so they share the
        // style of the polyline.
        s.Line(rmin * std::cos(a1), rmin * std::sin(a1) * k, 0, 0, kDevDarkBlue);
        s.Line(0, 0, rmin * std::cos(a2), rmin * std::sin(a2) * k, kDevDarkBlue);
    }
    if (n > 0 && (!arc || DevArcWrap == 1)) segment(1, n);
}

void DevCurve::ElConnect() {
    DevSurface& s = *PictORprinter;
    s.DrawWidth = 1;
    // Half the longer axis is the radius and B / A the aspect. Axes 20 and 10 at scale 40 give the
    // radius 400 and the aspect 0.5; an axis A of zero makes Quot throw.
    const double r = std::fabs(double(DevScale)) * std::max(DevAxisA, DevAxisB) / 2;
    s.Circle(0, 0, r, kDevDarkBlue, {}, {}, Quot(DevAxisB, DevAxisA));
    s.DrawStyle = 2;
    const int n = DevDevPts.Count();
    auto segment = [&](int i, int j) { PolylineSegment(*this, s, i, j); };
    for (int i = 1; i < n; ++i)
        segment(i, i + 1);
    // Joins the last point to the first, since an ellipse is a closed curve. A single point gives
    // a piece of no length.
    if (n > 0) segment(n, 1);
}

// ---- legends

void DevCurve::PrScale() {
    DevSurface& s = *PictORprinter;
    // Here k already contains PrintScale, so the Y values below are not multiplied by sc as well.
    const double sc = PrintScale, k = double(DevPrnCheck) * PrintScale;
    s.DrawStyle = 0, s.DrawWidth = 1;
    s.CurrentX = -470 * sc;
    s.CurrentY = 420 * k;
    s.ForeColor = kDevDarkGreen;
    s.Print("Mag: " + b::CStr(Magni, DecimalMark));
    // The exact comparison of floats works because Load assigns these same two literals.
    if (DevUnitFactor == 1.0f || DevUnitFactor == 2.54f) {
        const bool mm = DevUnitFactor == 1.0f;
        const int32_t step = mm ? 71 : 181;
        const int32_t last = mm ? 380 : 510;
        // In millimetres the ticks fall on 230, 301 and 372, in inches on 230 and 411; the bar
        // below ends at 370 or 410 to match.
        for (int32_t x = 230; x <= last; x += step)
            s.Line(x * sc, -425 * k, x * sc, -445 * k, kDevRed);
        s.Line(230 * sc, -435 * k, (mm ? 370 : 410) * sc, -435 * k, kDevRed);
    }
    s.CurrentX = 230 * sc;
    s.CurrentY = -385 * k;
    s.ForeColor = kDevRed;
    // RatioValue reads the text stored here, so the two assignments must keep this order.
    RatioFactor = RatioText(DevScale, Magni, DecimalMark);
    // Ratio, bar and unit word all follow the unit the element was loaded in.
    DevRatioValue = F(RatioValue(RatioFactor, DecimalMark, DevUnitFactor == 2.54f));
    s.Print("Scale:" + b::Format(double(DevRatioValue), "0", DecimalMark) + ": 1");
}

void DevCurve::PrScaleCYCO() {
    DevSurface& s = *PictORprinter;
    const double sc = PrintScale, k = double(DevPrnCheck) * PrintScale;
    // The cylinder and cone legend computes its own ratio rather than
    // showing whatever an earlier drawing left.
    RatioFactor = RatioText(DevScale, Magni, DecimalMark);
    DevRatioValue = F(RatioValue(RatioFactor, DecimalMark, DevUnitFactor == 2.54f));
    s.DrawStyle = 0, s.DrawWidth = 1;
    // The legend sits 100 units higher than in PrScale, 520 against 420, because the range for
    // cylinder and cone is shifted up by 100. It therefore appears at the same place in the
    // picture.
    s.CurrentX = -470 * sc;
    s.CurrentY = 520 * k;
    s.ForeColor = kDevDarkGreen;
    s.Print("Mag: " + b::CStr(Magni, DecimalMark));
    for (int x : {230, 280, 330, 380})
        s.Line(x * sc, -325 * k, x * sc, -345 * k, kDevRed);
    s.Line(230 * sc, -335 * k, 380 * sc, -335 * k, kDevRed);
    s.CurrentX = 230 * sc;
    s.CurrentY = -285 * k;
    s.ForeColor = kDevRed;
    s.Print("Scale:" + b::Format(double(DevRatioValue), "0", DecimalMark) + ": 1");
}

// ---- the spatial drawing

std::pair<double, double> DevCurve::Turned(float x, float y, float z) const {
    float xr, yr, zr;
    // After the turn xr points along the line of sight and is dropped; yr runs across the drawing
    // and zr up.
    DevRotatePoint(x, y, z, xr, yr, zr, DevTheta, DevPhil);
    return {double(DevScale) * yr, double(DevPrnCheck) * DevScale * zr};
}

void DevCurve::RotateDEV() {
    // The view angles come from the scroll values at each call and replace what SetUpElement or an
    // earlier view left in these fields.
    DevTheta = F(fnrad(HScrollValue));
    DevPhil = F(fnrad(VScrollValue));
    const std::string& k = DevElemKind;
    if (!Is3D()) return;
    // Clears the picture and draws the axes, so it has to run before the body and the points.
    InitiateRotate();
    if (k == "PL")
        DrawPL();
    else if (k == "CY")
        DrawCY();
    else if (k == "CO")
        DrawCO();
    else
        DrawSP();
    // The legend belongs to the picture alone; a printer pass ends with the drawing.
    if (OnPicture()) {
        if (k == "CY" || k == "CO")
            PrScaleCYCO();
        else
            PrScale();
    }
}

void DevCurve::InitiateRotate() {
    DevSurface& s = *PictORprinter;
    if (OnPicture()) s.Cls();
    const double sc = PrintScale, k = DevPrnCheck;
    auto axisPoint = [&](float x, float y, float z, bool depth) {
        float xr, yr, zr;
        DevRotatePoint(x, y, z, xr, yr, zr, DevTheta, DevPhil);
        // The two level axes are slanted by a share of their depth so that they do not collapse
        // into one line. The upright axis is drawn without it.
        const double u = depth ? yr - 0.3 * xr : yr;
        return std::pair<double, double>{sc * u, k * sc * zr};
    };
    struct Axis {
        float x, y, z;
        const char* letter;
    };
    for (const Axis& a : {Axis{480, 0, 0, "Y"}, Axis{0, 480, 0, "X"}, Axis{0, 0, 480, "Z"}}) {
        const bool third = a.letter[0] == 'Z';
        const auto [px, py] = axisPoint(a.x, a.y, a.z, !third);
        s.Line(0, 0, px, py, kDevRed);
        s.CurrentX = px + (third ? 10 : 0);
        s.CurrentY = py - 10;
        s.ForeColor = kDevRed;
        s.Print(a.letter);
    }
    // Ten ticks per axis, from 0 to 450. Each uses the same depth setting as its axis; with the
    // other one the ticks would stand beside the line.
    for (int E = 0; E <= 450; E += 50) {
        auto tick = [&](std::array<float, 3> p, std::array<float, 3> q, bool depth) {
            const auto [x1, y1] = axisPoint(p[0], p[1], p[2], depth);
            const auto [x2, y2] = axisPoint(q[0], q[1], q[2], depth);
            s.Line(x1, y1, x2, y2, kDevRed);
        };
        const float e = static_cast<float>(E);
        tick({e, 0, 15}, {e, 0, -15}, true);
        tick({0, e, 15}, {0, e, -15}, true);
        tick({0, -15, e}, {0, 15, e}, false);
    }
}

void DevCurve::PointPlot3D() {
    DevSurface& s = *PictORprinter;
    const int n = DevDevPts.Count();
    for (int i = 1; i <= n; ++i) {
        const auto& c = DevDevPts.Cols[static_cast<size_t>(i)];
        // The point as drawn, with its deviation magnified, and below its foot on the element. For
        // a plane the foot is the point dropped to height 0, for the other kinds the point minus
        // its deviation.
        const auto [mx, my] = Turned(c[7], c[8], c[9]);
        const auto [fx, fy] = DevElemKind == "PL" ? Turned(c[1], c[2], 0)
                                                  : Turned(c[1] - c[4], c[2] - c[5], c[3] - c[6]);
        s.DrawWidth = 6;
        s.PSet(mx, my, kDevDarkBlue);
        s.CurrentX = (mx - 15) * PrintScale;
        s.CurrentY = (my - 15) * PrintScale;
        s.ForeColor = kDevDarkGreen;
        // Off the picture the position is set again without PrintScale, and the font is made
        // smaller.
        if (!OnPicture()) {
            s.FontSize = 7;
            s.CurrentX = mx - 15;
            s.CurrentY = my - 15;
        }
        s.Print(b::Str(i));
        s.DrawWidth = 1;
        s.Line(mx, my, fx, fy, DevElemKind == "PL" ? kDevMagenta : kDevRed);
    }
}

void DevCurve::DrawPL() {
    DevSurface& s = *PictORprinter;
    // The plane is drawn as a square over its longer side, and DevLength is overwritten with that
    // side.
    DevLength = DevPlaneH > DevPlaneW ? DevPlaneH : DevPlaneW;
    // The scale is already contained in h, so the turned corners are not multiplied by it again. A
    // plane of 100 by 60 at scale 6 gives 300.
    const float h = F(double(DevScale) * DevLength / 2);
    const double k = DevPrnCheck;
    std::array<std::pair<double, double>, 4> c;
    const float corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    for (size_t i = 0; i < 4; ++i) {
        float xr, yr, zr;
        DevRotatePoint(corners[i][0], corners[i][1], 0, xr, yr, zr, DevTheta, DevPhil);
        c[i] = {yr, k * zr};
    }
    s.Line(c[0].first, c[0].second, c[1].first, c[1].second, kDevDarkBlue);
    s.Line(c[1].first, c[1].second, c[2].first, c[2].second, kDevDarkBlue);
    s.Line(c[2].first, c[2].second, c[3].first, c[3].second, kDevDarkBlue);
    s.Line(c[0].first, c[0].second, c[3].first, c[3].second, kDevDarkBlue);
    PointPlot3D();
}

void DevCurve::DrawSP() {
    DevSurface& s = *PictORprinter;
    const double R = DevDiameter / 2.0;
    const double sc = DevScale, k = DevPrnCheck;
    // Three great circles stand for the sphere. They are turned by fixed angles of 0.6 and not by
    // the view angles, so the body looks the same from each side while the points move with the
    // scroll bars.
    for (int circle = 0; circle < 3; ++circle) {
        for (int i = 0; i <= 157; ++i) {
            // The last step gives 0.04 * 157 = 6.28, just short of a full turn.
            const double t = 0.04 * i;
            float x, y, z;
            if (circle == 0) {
                DevRotatePoint(F(R * std::cos(t)), F(R * std::sin(t)), 0, x, y, z, 0, 0.6f);
            } else if (circle == 1) {
                x = 0, y = F(R * std::cos(t)), z = F(R * std::sin(t));
            } else {
                DevRotatePoint(F(R * std::sin(t)), 0, F(R * std::cos(t)), x, y, z, 0.6f, 0);
            }
            const double px = sc * y, py = k * sc * z;
            // The first sample only places the pen; each later piece starts where the one before
            // ended, so nothing may move CurrentX or CurrentY in between.
            if (i == 0)
                s.PSet(px, py, kDevDarkBlue);
            else
                s.Line(s.CurrentX, s.CurrentY, px, py, kDevDarkBlue);
        }
    }
    PointPlot3D();
}

namespace {
// The end circles of a cylinder or cone: base (radius rb, z = 0) with the
// outline search, top (radius rt, z = L); returns the outline angle.
template <class TurnFn>
double EndCircles(DevSurface& s, double rb, double rt, double L, TurnFn turned) {
    auto ring = [&](double r, double z, bool search) {
        auto point = [&](double t) { return turned(F(r * std::cos(t)), F(r * std::sin(t)), F(z)); };
        double outline = 0.01;
        float best = 0;
        auto p = point(0.01);
        if (search) best = F(p.second.first);
        for (int k = 0; k <= 156; ++k) {
            const double t = 0.02 + 0.04 * k;
            const auto q = point(t);
            // The sample farthest from the centre marks where the side line touches the ring in
            // this view.
            if (search && q.second.first > best) {
                best = F(q.second.first);
                outline = t;
            }
            s.Line(p.first.first, p.first.second, q.first.first, q.first.second, kDevDarkBlue);
            p = q;
        }
        const auto a = point(0.01), z2 = point(kDevTwoPi);
        s.Line(a.first.first, a.first.second, z2.first.first, z2.first.second, kDevDarkBlue);
        return outline;
    };
    // Only the base is searched: its centre lies at the origin, from which the distances are
    // taken. The top shares the axis, so the same angle holds for it.
    const double outline = ring(rb, 0, true);
    ring(rt, L, false);
    return outline;
}
} // namespace

void DevCurve::DrawCY() {
    // DrawCO leaves the top radius equal to the base radius unless the kind is "CO", which makes
    // the body a cylinder.
    DrawCO();
}

void DevCurve::DrawCO() {
    DevSurface& s = *PictORprinter;
    const double R = DevDiameter / 2.0, L = DevLength;
    double Rt = R;
    if (DevElemKind == "CO") {
        // The top diameter follows from the full cone angle in radians: diameter 20, length 10 and
        // angle 0.5 give 20 - 20 * tan(0.25), about 14.9. Beyond the tip the difference turns
        // negative, and its absolute value is the widening other side.
        const double Dt = DevConeAngle == 0
                              ? std::fabs(double(DevDiameter))
                              : std::fabs(DevDiameter - 2 * L * std::tan(DevConeAngle / 2.0));
        Rt = Dt / 2;
    }
    // Each sample: its surface point and its squared distance from the
    // projected centre of its circle.
    auto turned = [this](float x, float y, float z) {
        float xr, yr, zr;
        DevRotatePoint(x, y, z, xr, yr, zr, DevTheta, DevPhil);
        const double d = double(yr) * yr + double(zr) * zr;
        return std::pair<std::pair<double, double>, std::pair<double, double>>{
            {double(DevScale) * yr, double(DevPrnCheck) * DevScale * zr}, {d, 0}};
    };
    const double to = EndCircles(s, R, Rt, L, turned);
    // The two side lines run from top to base at the outline angle; the sign -1 mirrors the point
    // through the axis and gives the opposite side.
    auto line = [&](double r1, double z1, double r2, double z2, double sign) {
        const auto a = turned(F(sign * r1 * std::cos(to)), F(sign * r1 * std::sin(to)), F(z1));
        const auto c = turned(F(sign * r2 * std::cos(to)), F(sign * r2 * std::sin(to)), F(z2));
        s.Line(a.first.first, a.first.second, c.first.first, c.first.second, kDevDarkBlue);
    };
    line(Rt, L, R, 0, 1);
    line(Rt, L, R, 0, -1);
    PointPlot3D();
}

void DevCurve::Redraw() {
    const std::string& k = DevElemKind;
    if (k == "PT" || k == "LI") {
        // Flat kinds need no new points, since the magnified position is worked out from Magni
        // while painting.
        ScaleInitiate();
        PTandLIInitiate();
        PtPaint();
        if (k == "LI") LiConnect();
        PrScale();
    } else if (k == "CI" || k == "AR" || k == "EL") {
        ScaleInitiate();
        CIandELInitiate();
        RoundSteps(*this);
    } else {
        // Entries 7 to 9 are rebuilt from the untouched entries 1 to 6, so repeated changes do not
        // add up. A coordinate 10.02 with deviation 0.02 and Magni 5 becomes 10.02 + 4 * 0.02 =
        // 10.10, the same result as in the flat drawing.
        for (int i = 1; i <= DevDevPts.Count(); ++i) {
            auto& c = DevDevPts.Cols[static_cast<size_t>(i)];
            for (size_t r = 0; r < 3; ++r)
                c[7 + r] = F(c[1 + r] + (double(Magni) - 1) * c[4 + r]);
        }
        // Takes the present scroll values, so the view stays as the operator turned it.
        RotateDEV();
    }
}

// ---- magnification

void DevCurve::Zmplus() {
    Magni = Magni + 1;
    Redraw();
}

bool DevCurve::Zmmin() {
    if (Magni <= 1) {
        Magni = 2;
        return false;
    }
    Magni = Magni - 1;
    Redraw();
    return true;
}

void DevCurve::ZoomAll() {
    // Zmmin takes one off and redraws, so the drawing ends at magnification 1.
    Magni = 2;
    Zmmin();
}

void DevCurve::ApplyMagnification(float m) {
    Magni = m;
    Redraw();
}

// ---- pointer read-out

std::pair<double, double> DevCurve::DrawingUnits(double x, double y, double w, double h) const {
    // The reverse of the picture range in ScaleInitiate, from pointer coordinates that grow
    // downwards. In a window of 400 by 400 the pointer at (300, 100) gives (250, 250), for a
    // cylinder or cone (250, 350). Width and height must not be zero.
    const bool cyco = DevElemKind == "CY" || DevElemKind == "CO";
    const double X = b::RoundHalfEven(1000 * (x - w / 2) / w);
    const double Y = b::RoundHalfEven(cyco ? 1000 * (3 * h / 5 - y) / h : 1000 * (h / 2 - y) / h);
    return {X, Y};
}

int DevCurve::NearestPoint(double X, double Y) {
    // A hit must lie within 50 units in both directions, so its squared distance is below 5000 and
    // the first hit is accepted. Of equally distant points the first one stays; without a hit the
    // result is 0.
    double best = 6000;
    int column = 0;
    for (int m = 1; m <= DevDevPts.Count(); ++m) {
        const auto& c = DevDevPts.Cols[static_cast<size_t>(m)];
        double vx = 0, vy = 0;
        if (Is2D()) {
            float dx = 0, dy = 0, dz = 0;
            Tol(c[1], c[2], c[3], dx, dy, dz);
            vx = (c[1] - dx + double(dx) * Magni) * DevScale;
            vy = (c[2] - dy + double(dy) * Magni) * DevScale;
        } else if (Is3D()) {
            float xr, yr, zr;
            // Uses the angles of the last view, so the hit matches what is on display.
            DevRotatePoint(c[7], c[8], c[9], xr, yr, zr, DevTheta, DevPhil);
            vx = double(DevScale) * yr;
            vy = double(DevScale) * zr;
        } else {
            continue;
        }
        if (X - 50 < vx && vx < X + 50 && Y - 50 < vy && vy < Y + 50) {
            const double q = (vx - X) * (vx - X) + (vy - Y) * (vy - Y);
            if (q < best) best = q, column = m;
        }
    }
    return column;
}

std::string DevCurve::Readout(int i) {
    // Covers the 0 that NearestPoint returns when nothing is near; the text is then empty.
    if (i < 1 || i > DevDevPts.Count() || i > DevPts.Count()) return {};
    // The columns of a sorted drawing hold the points in drawing order: the
    // coordinates are those of the measured point that stands there.
    int measured = i;
    if (static_cast<size_t>(i) < DevOrder.size() && DevElemKind != "PT" && Is2D())
        measured = DevOrder[static_cast<size_t>(i)];
    // An order entry that names no measured point falls back to the column number.
    if (measured < 1 || measured > DevPts.Count()) measured = i;
    const std::array<float, 3> point{DevPts.At(1, measured), DevPts.At(2, measured),
                                     DevPts.At(3, measured)};
    const auto& c = DevDevPts.Cols[static_cast<size_t>(i)];
    std::array<float, 3> dev{0, 0, 0};
    // The deviation is found in the working coordinates of the column, not from the measured
    // coordinates shown beside it.
    Tol(c[1], c[2], c[3], dev[0], dev[1], dev[2]);
    const std::string& k = DevElemKind;
    if (dev[0] != 0 || dev[1] != 0 || dev[2] != 0) {
        std::array<float, 3> out = dev;
        if (k == "CI" || k == "CO" || k == "CY") {
            // Back through the element's own frame: the view angles of the
            // spatial drawing are not the element's axis.
            TransitionEX(dev[0], dev[1], dev[2], out[0], out[1], out[2], DevObjTheta, DevObjPhil);
            dev = out;
        } else if (DevDispMode == 2 && (k == "EL" || k == "PL")) {
            ConvertObjectcToMeasuCPlandEl(DevObjMatrixInv, dev[0], dev[1], dev[2], out[0], out[1],
                                          out[2]);
            dev = out;
        }
    }
    return ReadoutText(DevDispMode, point, dev, DecimalFmt, DecimalMark);
}

} // namespace preview
