/*
 * Writes a tool as one line of part-program text. Tool points start as image pixels, go through
 * the calibration to stage positions and, where the context supplies the conversion, on to work
 * coordinates; the results are then formatted and joined behind the record code. In the re-centred
 * form the tool's middle and reach go to the move text instead, and the record describes the tool
 * relative to that middle. Nothing is kept between calls: everything beyond the tool set comes
 * from the context.
 */
#include "autotools/ToolRecord.h"

#include "imagetools/ToolGeometry.h"
#include "platform/basic/Basic.h"

#include <array>
#include <cmath>
#include <vector>

namespace autotools {

namespace pb = platform::basic;

// The mark is fixed, so the text does not depend on the host's decimal mark: 12.5 becomes
// "12.500".
std::string RecordNumber(double v) {
    return pb::Format(v, "0.000", '.');
}

// Padded to four digits before the point: 12.5 becomes "0012.500".
std::string MoveNumber(double v) {
    return pb::Format(v, "0000.000", '.');
}

namespace {

struct P {
    float x = 0, y = 0;
};

// Pixel to stage (flag 0), then to work coordinates with Z 0.
P Convert(const RecordContext& c, double px, double py) {
    // Converts in place; px and py are copies, so the caller's pixels stay as they are.
    c.cal.PixelToPosiD(px, py);
    float x = static_cast<float>(px), y = static_cast<float>(py), z = 0;
    // Without a conversion the stage position is used as it is. The resulting z is dropped because
    // the records are flat.
    if (c.machToWork) c.machToWork(x, y, z);
    return {x, y};
}

// The code brings its own opening bracket: "[LI" with 1.000 and 2.000 gives "[LI 1.000 2.000]".
std::string Values(const char* code, const std::vector<std::string>& values) {
    std::string s = code;
    for (const std::string& v : values)
        s += " " + v;
    return s + "]";
}

// Start point, unit direction and length. From (10, 20) to (13, 24) the values are 10, 20, 0.6,
// 0.8 and 5.
std::vector<std::string> LineValues(P p1, P p2) {
    const double len =
        std::hypot(static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.y) - p1.y);
    double l = 0, m = 0;
    // A line without length keeps the direction 0, 0 instead of dividing by zero.
    if (len > 0) l = (p2.x - p1.x) / len, m = (p2.y - p1.y) / len;
    return {RecordNumber(p1.x), RecordNumber(p1.y), RecordNumber(static_cast<float>(l)),
            RecordNumber(static_cast<float>(m)), RecordNumber(static_cast<float>(len))};
}

// Corner 1 followed by the two sides leaving it, towards corners 2 and 4. Corner 3 is not written;
// in a parallelogram it is corner 1 plus both sides.
std::vector<std::string> CornerValues(P p1, P p2, P p4) {
    return {RecordNumber(p1.x),        RecordNumber(p1.y),        RecordNumber(p2.x - p1.x),
            RecordNumber(p2.y - p1.y), RecordNumber(p4.x - p1.x), RecordNumber(p4.y - p1.y)};
}

// Moves a work position so that the tool's centre lands on 320, 240, the middle of the 640 x 480
// picture. The distances stay in work units: (52, 31) about (50, 30) becomes (322, 241).
P Shift(P p, P centre) {
    return {p.x - centre.x + 320, p.y - centre.y + 240};
}

// Appends, so text already in the move survives. ScaleLength is pixels per unit of length: 100
// pixels at 50 give " R0002.000".
void AppendMove(std::string& move, P centre, double radiusPx, const ImageCalibration& cal) {
    // An uncalibrated lens keeps pixels: the radius stays as it is.
    const double r = cal.Calibrated() ? radiusPx / cal.ScaleLength : radiusPx;
    move += " X" + MoveNumber(centre.x) + " Y" + MoveNumber(centre.y) + " R" +
            MoveNumber(static_cast<float>(r));
}

} // namespace

void FormatAutoToolRecord(RecordKind kind, const imagetools::ToolSet& t, const RecordContext& c,
                          std::string& record, std::string& move, bool recentre) {
    switch (kind) {
    case RecordKind::Line: {
        P p1 = Convert(c, t.LineToolX1, t.LineToolY1), p2 = Convert(c, t.LineToolX2, t.LineToolY2);
        if (recentre) {
            const double mx = (t.LineToolX1 + t.LineToolX2) / 2.0,
                         my = (t.LineToolY1 + t.LineToolY2) / 2.0;
            // The middle is found in pixels and converted afterwards, like the ends.
            const P centre = Convert(c, mx, my);
            AppendMove(move, centre,
                       std::hypot(t.LineToolX2 - t.LineToolX1, t.LineToolY2 - t.LineToolY1) / 2.0,
                       c.cal);
            // Direction and length come from differences, so the shift changes only the start
            // point in the record.
            p1 = Shift(p1, centre), p2 = Shift(p2, centre);
        }
        record = Values("[LI", LineValues(p1, p2));
        return;
    }
    case RecordKind::Box:
    case RecordKind::Parallel: {
        const bool box = kind == RecordKind::Box;
        const double x1 = box ? t.BoxToolX1 : t.ParaToolX1, y1 = box ? t.BoxToolY1 : t.ParaToolY1;
        const double x2 = box ? t.BoxToolX2 : t.ParaToolX2, y2 = box ? t.BoxToolY2 : t.ParaToolY2;
        const double x3 = box ? t.BoxToolX3 : t.ParaToolX3, y3 = box ? t.BoxToolY3 : t.ParaToolY3;
        const double x4 = box ? t.BoxToolX4 : t.ParaToolX4, y4 = box ? t.BoxToolY4 : t.ParaToolY4;
        // Corner 3 needs no conversion: it serves only to find the middle of the diagonal in
        // pixels.
        P p1 = Convert(c, x1, y1), p2 = Convert(c, x2, y2), p4 = Convert(c, x4, y4);
        if (recentre) {
            const double mx = (x1 + x3) / 2, my = (y1 + y3) / 2;
            const P centre = Convert(c, mx, my);
            double r = 0;
            if (box) {
                // For a box the reach is half the longer side, not half the diagonal: 80 by 60
                // pixels give 40.
                r = std::max(std::hypot(x4 - x1, y4 - y1), std::hypot(x2 - x1, y2 - y1)) / 2;
                p1 = Shift(p1, centre), p2 = Shift(p2, centre), p4 = Shift(p4, centre);
            } else {
                // Half the diagonal from corner 1 to corner 3, so an 80 by 60 rectangle gives 50
                // here.
                r = std::hypot(x1 - mx, y1 - my);
                // Pixel offsets from the centre, turned by the inverse of the
                // work rotation only.
                auto offset = [&](double x, double y) {
                    float dx = static_cast<float>(x - mx), dy = static_cast<float>(y - my), dz = 0;
                    (void)dz;
                    return P{dx + 320, dy + 240};
                };
                p1 = offset(x1, y1), p2 = offset(x2, y2), p4 = offset(x4, y4);
            }
            AppendMove(move, centre, r, c.cal);
        }
        std::vector<std::string> v = CornerValues(p1, p2, p4);
        if (box) {
            // Only the box record carries the silhouette settings, eight values in all against six
            // for the parallel tool.
            v.push_back(c.white ? "1" : "0");
            v.push_back(RecordNumber(c.threshold));
        }
        record = Values(box ? "[BX" : "[PA", v);
        return;
    }
    case RecordKind::Circle: {
        const P centre = Convert(c, t.CircleToolCX, t.CircleToolCY);
        if (recentre) {
            // The tool's own centre is the fallback when no circle was measured.
            P reference = centre;
            if (c.circleCentre) {
                float x = (*c.circleCentre)[0], y = (*c.circleCentre)[1], z = 0;
                // The measured centre is already a machine position, so it skips the pixel
                // conversion that Convert would apply.
                if (c.machToWork) c.machToWork(x, y, z);
                reference = {x, y};
            }
            AppendMove(move, reference, std::max(t.CircleToolR1, t.CircleToolR2), c.cal);
            record = Values("[CI", {RecordNumber(320), RecordNumber(240),
                                    RecordNumber(t.CircleToolR1), RecordNumber(t.CircleToolR2)});
        } else {
            // Both forms write the two radii in pixels; only the centre is a work position.
            record = Values("[CI", {RecordNumber(centre.x), RecordNumber(centre.y),
                                    RecordNumber(t.CircleToolR1), RecordNumber(t.CircleToolR2)});
        }
        return;
    }
    case RecordKind::Arc: {
        const P centre = Convert(c, t.ArcToolCX, t.ArcToolCY);
        // The radius only sets how far out the two direction points lie; re-centred, it is also
        // the reach in the move text.
        const double r = recentre ? std::max(t.ArcToolR1, t.ArcToolR2) : t.ArcToolR2;
        const P e1 = Convert(c, t.ArcToolCX + r * std::cos(t.ArcToolA1),
                             t.ArcToolCY + r * std::sin(t.ArcToolA1));
        const P e2 = Convert(c, t.ArcToolCX + r * std::cos(t.ArcToolA2),
                             t.ArcToolCY + r * std::sin(t.ArcToolA2));
        std::vector<std::string> v;
        if (recentre) {
            AppendMove(move, centre, r, c.cal);
            v = {RecordNumber(320), RecordNumber(240)};
            const float a1 = imagetools::AtnExp(0, 0, e1.x - centre.x, e1.y - centre.y);
            const float a2 = imagetools::AtnExp(0, 0, e2.x - centre.x, e2.y - centre.y);
            v.insert(v.end(), {RecordNumber(t.ArcToolR1), RecordNumber(t.ArcToolR2),
                               RecordNumber(a1), RecordNumber(a2)});
        } else {
            // The angles are measured again between converted points rather than copied from the
            // tool, because the calibration and the work axes may turn or mirror the picture.
            const float a1 = imagetools::AtnExp(centre.x, centre.y, e1.x, e1.y);
            const float a2 = imagetools::AtnExp(centre.x, centre.y, e2.x, e2.y);
            v = {RecordNumber(centre.x),    RecordNumber(centre.y), RecordNumber(t.ArcToolR1),
                 RecordNumber(t.ArcToolR2), RecordNumber(a1),       RecordNumber(a2)};
        }
        record = Values("[AR", v);
        return;
    }
    case RecordKind::Field:
    case RecordKind::DoubleRect: {
        const bool field = kind == RecordKind::Field;
        const auto& d = t.DoubleRectToolPts;
        // The three points that both kinds write, still in pixels, so that one path serves the
        // field and the double rectangle.
        const std::array<P, 3> px =
            field
                ? std::array<P, 3>{P{t.FieldToolX1, t.FieldToolY1}, P{t.FieldToolX2, t.FieldToolY2},
                                   P{t.FieldToolX3, t.FieldToolY3}}
                : std::array<P, 3>{P{d[0], d[1]}, P{d[2], d[3]}, P{d[4], d[5]}};
        std::vector<std::string> v;
        if (!recentre) {
            for (const P& p : px) {
                const P w = Convert(c, p.x, p.y);
                v.push_back(RecordNumber(w.x));
                v.push_back(RecordNumber(w.y));
            }
        } else {
            // About the centre: differences in the work axes, no 320 / 240.
            const P far = field ? P{t.FieldToolPtX, t.FieldToolPtY} : px[2];
            const double mx = (px[0].x + far.x) / 2.0, my = (px[0].y + far.y) / 2.0;
            double r = std::hypot(far.x - px[0].x, far.y - px[0].y) / 2;
            // A field reaches beyond its corner points by the larger radius: points 500 pixels
            // apart with radii 20 and 30 give 250 + 30 = 280.
            if (field) r += std::max(t.FieldToolR1, t.FieldToolR2);
            AppendMove(move, Convert(c, mx, my), r, c.cal);
            double cx = mx, cy = my;
            // Centre and points are both taken to stage positions and subtracted as doubles; only
            // the small difference is narrowed to float.
            c.cal.PixelToPosiD(cx, cy);
            for (const P& p : px) {
                double x = p.x, y = p.y;
                c.cal.PixelToPosiD(x, y);
                float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy), dz = 0;
                // A difference has no origin, so only the direction conversion may be applied;
                // machToWork would add the work offset to it.
                if (c.machToWorkDir) c.machToWorkDir(dx, dy, dz);
                v.push_back(RecordNumber(dx));
                v.push_back(RecordNumber(dy));
            }
        }
        record = Values(field ? "[OB" : "[DR", v);
        return;
    }
    case RecordKind::Focus: {
        // Corners 1 and 3 of the focus window in pixels; no move text, and
        // no closing bracket.
        const auto& f = t.FocusWinPts;
        record = "G02 " + RecordNumber(f[1].x) + " " + RecordNumber(f[1].y) + " " +
                 RecordNumber(f[3].x) + " " + RecordNumber(f[3].y);
        // The sweep settings follow the corners in this fixed order; the first three are integers
        // and are written without decimals.
        if (c.motionController)
            record += " " + std::to_string(c.AFCalType) + " " + std::to_string(c.FocusSpeed) + " " +
                      std::to_string(c.FocusSpeedFinesearch) + " " + RecordNumber(c.AutoFocusDist) +
                      " " + RecordNumber(c.AutoFocusDistFinesearch);
        return;
    }
    default:
        return;
    }
}

} // namespace autotools
