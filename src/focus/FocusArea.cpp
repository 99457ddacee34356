/*
 * Finds edges in a window of a grid of grey values and marks the cells that are to be measured for
 * focus. AnalyseFocusWindow drives the steps: EdgePixels thresholds the gradient, LabelEdges
 * gathers edge pixels into connected groups, FitEdgeLine puts a line through the large ones, and
 * MarkFittedBands turns up to two accepted lines into the mask. The result goes back partly in the
 * returned struct and partly in the caller's FocusAreaState, whose mask is rewritten as the steps
 * proceed. PutGrayInCells fills the grid and has to run before the analysis for the picture to be
 * seen.
 */
#include "focus/FocusArea.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/Basic.h"

namespace focus {

// Area of a triangle from its side lengths: the law of cosines gives the angle at corner 1, and
// the area is half of a * b times its sine. Corners (0, 0), (3, 0), (0, 4) give sides 3, 4 and 5,
// cosine 0 and area 6.
float s_3(float X1, float Y1, float X2, float Y2, float X3, float Y3) {
    const float a = std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
    const float b = std::sqrt((X3 - X1) * (X3 - X1) + (Y3 - Y1) * (Y3 - Y1));
    const float e = std::sqrt((X3 - X2) * (X3 - X2) + (Y3 - Y2) * (Y3 - Y2));
    // Coincident corners span no triangle.
    if (a == 0 || b == 0) return 0;
    const float cosine = (b * b + a * a - e * e) / (2 * a * b);
    // An angle at corner 1 within about 0.8 degrees of 0 or 180 counts as flat. insideness_4
    // passes its test point as corner 1 and relies on this exact 0 to recognise a point in line
    // with a side.
    if (std::abs(std::abs(cosine) - 1.0f) < 1e-4f) return 0;
    return 0.5f * a * b * std::sqrt(std::max(0.0f, 1 - cosine * cosine));
}

// Tells where a point lies relative to the quadrilateral 1-2-3-4, split into two triangles along
// the diagonal 2-4. It gives 0 for a corner or a point in line with a side, 1 when the triangles
// from the point to the sides of one half add up to exactly that half's area, and -1 otherwise.
// The corners have to be given in order round the outline.
int16_t insideness_4(float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4, float Y4,
                     float x_fm, float y_fm) {
    if ((x_fm == X1 && y_fm == Y1) || (x_fm == X2 && y_fm == Y2) || (x_fm == X3 && y_fm == Y3) ||
        (x_fm == X4 && y_fm == Y4))
        return 0;
    const float abd = s_3(X1, Y1, X2, Y2, X4, Y4);
    const float bcd = s_3(X2, Y2, X3, Y3, X4, Y4);
    const float pab = s_3(x_fm, y_fm, X1, Y1, X2, Y2);
    const float pbd = s_3(x_fm, y_fm, X2, Y2, X4, Y4);
    const float pda = s_3(x_fm, y_fm, X4, Y4, X1, Y1);
    const float pbc = s_3(x_fm, y_fm, X2, Y2, X3, Y3);
    const float pcd = s_3(x_fm, y_fm, X3, Y3, X4, Y4);
    if (pab == 0 || pda == 0 || pbc == 0 || pcd == 0) return 0;
    const float inAbd = pab + pbd + pda;
    const float inBcd = pbc + pcd + pbd;
    return (inAbd == abd || inBcd == bcd) ? 1 : -1;
}

namespace {

// Point in the fit's own frame: u along the parameter axis, v across.
struct UV {
    double u, v;
};
// Orientation 1 means y = m * x + c, other values x = m * y + c. Working in u and v lets the
// fitting and distance code be written once for both.
UV Frame(int16_t orientation, double x, double y) {
    return orientation == 1 ? UV{x, y} : UV{y, x};
}

// Parameter u of the point on the line nearest to p. For m = 1, c = 0 and p = (2, 0) it is (2 + 0)
// / 2 = 1, the foot being (1, 1).
double Foot(const EdgeLineFit& f, const UV& p) {
    const double m = f.m, c = f.c;
    return (p.u + (p.v - c) * m) / (m * m + 1);
}

} // namespace

EdgeLineFit FitEdgeLine(const std::vector<EdgePoint>& points) {
    EdgeLineFit f;
    const size_t n = points.size();
    // Fewer than two points give no line, and the spread below divides by n - 1; the fit then goes
    // back with its default values.
    if (n < 2) return f;
    double mx = 0, my = 0;
    for (const EdgePoint& p : points)
        mx += p.x, my += p.y;
    mx /= static_cast<double>(n), my /= static_cast<double>(n);
    double sxx = 0, syy = 0;
    for (const EdgePoint& p : points)
        sxx += (p.x - mx) * (p.x - mx), syy += (p.y - my) * (p.y - my);
    // The axis along which the points scatter more becomes the parameter, so a steep edge is
    // fitted as x over y and its slope stays moderate.
    f.orientation = sxx > syy ? 1 : -1;
    double su = 0, sv = 0, suv = 0, suu = 0;
    for (const EdgePoint& p : points) {
        const UV q = Frame(f.orientation, p.x, p.y);
        su += q.u, sv += q.v, suv += q.u * q.v, suu += q.u * q.u;
    }
    const double dn = static_cast<double>(n);
    double den = dn * suu - su * su;
    // All points on one line across the parameter axis: no slope to solve.
    if (den == 0) den = 1e-8;
    f.m = static_cast<float>((dn * suv - sv * su) / den);
    f.c = static_cast<float>((suu * sv - suv * su) / den);
    const double m = f.m, c = f.c;
    // Residuals of a least-squares line lie about 0, so the starting 1 and -1 give way to the real
    // extremes. The span starts from 1000 and 0, which expects the feet to lie between those
    // values.
    double lower = 1, upper = -1, spanLow = 1000, spanHigh = 0, sum = 0;
    for (const EdgePoint& p : points) {
        const UV q = Frame(f.orientation, p.x, p.y);
        const double e = q.v - (m * q.u + c);
        sum += e * e;
        lower = std::min(lower, e);
        upper = std::max(upper, e);
        const double t = Foot(f, q);
        spanLow = std::min(spanLow, t);
        spanHigh = std::max(spanHigh, t);
    }
    // A residual is measured along v; dividing by root turns it into the perpendicular distance.
    // The span is measured along u, so its true length is root times as long.
    const double root = std::sqrt(m * m + 1);
    const double spread = std::sqrt(sum / (m * m + 1) / (dn - 1));
    f.lower = static_cast<float>(lower / root);
    f.upper = static_cast<float>(upper / root);
    f.spanLow = static_cast<float>(spanLow);
    f.spanHigh = static_cast<float>(spanHigh);
    const float length = static_cast<float>((spanHigh - spanLow) * root);
    f.accepted = spread <= static_cast<double>(0.125f * length) ? 1 : 0;
    return f;
}

void PutGrayInCells(std::vector<float>& cells, const uint8_t* gray, int left, int top, int w,
                    int h) {
    // Resizing keeps the values already in the grid, so only the cells under the picture change.
    // Pixels that fall outside the grid are dropped, and gray must hold w * h bytes without
    // padding between rows.
    cells.resize(static_cast<size_t>(kCells) * kCells);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (InCells(left + i, top + j))
                cells[static_cast<size_t>(CellIndex(left + i, top + j))] =
                    gray[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(w)];
}

namespace {

constexpr int kMaxLabels = 10001;

// The pixel's foot has to lie within the fitted span, which cuts the band off square at the
// segment's ends. The distance limits are strict, so a limit of 0 lets no pixel in.
bool InBand(const EdgeLineFit& f, int x, int y) {
    const UV q = Frame(f.orientation, x, y);
    const double t = Foot(f, q);
    if (t < f.spanLow || t > f.spanHigh) return false;
    const double fv = f.m * t + f.c;
    const double d = std::sqrt((q.u - t) * (q.u - t) + (q.v - fv) * (q.v - fv));
    return q.u > t ? d < f.upper : d < std::abs(f.lower);
}

// The end of a fit's segment at parameter t, in image coordinates.
void EndPoint(const EdgeLineFit& f, float t, float& x, float& y) {
    const float across = f.m * t + f.c;
    if (f.orientation == 1)
        x = t, y = across;
    else
        x = across, y = t;
}

// Where two fitted lines meet; false when they do not (parallel).
bool Intersection(const EdgeLineFit& a, const EdgeLineFit& b, float& X, float& Y) {
    // Lines of the same orientation are solved for their shared parameter, lines of different
    // orientation by putting one equation into the other. For y = 0.5 x + 10 and x = 0 y + 30, den
    // is 1, X is 30 and Y is 25. X and Y stay untouched when the result is false.
    const float m1 = a.m, c1 = a.c, m2 = b.m, c2 = b.c;
    if (a.orientation == b.orientation) {
        if (m1 == m2) return false;
        const float t = (c1 - c2) / (m2 - m1);
        const float s = m1 * t + c1;
        if (a.orientation == 1)
            X = t, Y = s;
        else
            Y = t, X = s;
        return true;
    }
    const float den = 1 - m2 * m1;
    if (den == 0) return false;
    if (a.orientation == 1) {
        X = (c1 * m2 + c2) / den;
        Y = m1 * X + c1;
    } else {
        X = (c2 * m1 + c1) / den;
        Y = m2 * X + c2;
    }
    return true;
}

// The pixels of a group form a chain that starts at last and follows EdgeGroups::link down to
// first, whose link is -1. A merged label keeps its old count and ends, so readers have to check
// merged before using them.
struct Label {
    int32_t count = 0;
    int first = -1, last = -1; // indices into the inner window
    bool merged = false;
};

// The window less its border pixel: the work arrays cover it only, indexed
// row by row from its top-left pixel.
struct InnerWindow {
    // Bounds are inclusive. Leaving out the border lets the 3 x 3 gradient read its neighbours
    // without leaving the window.
    int ix1, iy1, ix2, iy2;
    int W, H;
    size_t size() const { return static_cast<size_t>(W) * static_cast<size_t>(H); }
    size_t at(int x, int y) const {
        return static_cast<size_t>(y - iy1) * static_cast<size_t>(W) + static_cast<size_t>(x - ix1);
    }
    int cellOf(int li) const { return CellIndex(ix1 + li % W, iy1 + li / W); }
};

// The pixels whose Sobel magnitude stands above a quarter of the window's
// range: 1 on an edge, 0 elsewhere.
std::vector<uint8_t> EdgePixels(const std::vector<float>& cells, const InnerWindow& w) {
    auto P = [&](int x, int y) { return cells[static_cast<size_t>(CellIndex(x, y))]; };
    std::vector<float> mag(w.size(), 0.0f);
    float top = 0, bottom = 255;
    for (int y = w.iy1; y <= w.iy2; ++y)
        for (int x = w.ix1; x <= w.ix2; ++x) {
            const float gx = P(x + 1, y - 1) - P(x - 1, y - 1) + 2 * P(x + 1, y) - 2 * P(x - 1, y) +
                             P(x + 1, y + 1) - P(x - 1, y + 1);
            const float gy = P(x - 1, y + 1) - P(x - 1, y - 1) + 2 * P(x, y + 1) - 2 * P(x, y - 1) +
                             P(x + 1, y + 1) - P(x + 1, y - 1);
            const float g = std::sqrt(gx * gx + gy * gy);
            mag[w.at(x, y)] = g;
            // The first pixel with a gradient above 0 sets top and is not tried for bottom, which
            // keeps its 255 until a pixel that is no new maximum falls below it.
            if (g > top)
                top = g;
            else if (g < bottom)
                bottom = g;
        }
    // With magnitudes from 0 to 400 the threshold is 100. The small margin below lets a pixel
    // exactly at the threshold count as an edge, so a window without any gradient comes out as all
    // edge.
    const float threshold = bottom + (top - bottom) / 4;
    std::vector<uint8_t> edge(w.size(), 0);
    for (size_t i = 0; i < w.size(); ++i)
        edge[i] = mag[i] - threshold + 0.0001f > 0 ? 1 : 0;
    return edge;
}

// The connected groups of edge pixels, each group's pixels chained.
struct EdgeGroups {
    // Both arrays have one entry per pixel of the inner window. Label 0 means no group, which is
    // why the list of labels starts with a dummy entry.
    std::vector<int32_t> labelOf;
    std::vector<int32_t> link;
    std::vector<Label> labels = std::vector<Label>(1); // label 0 unused
};

enum class Labelling { NoEdge, TooManyGroups, Done };

// Labels the edge pixels in one raster pass from the first one.
Labelling LabelEdges(const InnerWindow& w, const std::vector<uint8_t>& edge, EdgeGroups& g) {
    const int ix1 = w.ix1, iy1 = w.iy1, ix2 = w.ix2, iy2 = w.iy2;
    auto isEdge = [&](int x, int y) {
        return x >= ix1 && x <= ix2 && y >= iy1 && y <= iy2 && edge[w.at(x, y)] == 1;
    };
    g.labelOf.assign(w.size(), 0);
    g.link.assign(w.size(), -1);
    auto& labels = g.labels;
    auto& labelOf = g.labelOf;
    auto& link = g.link;
    auto lab = [&](int x, int y) { return labelOf[w.at(x, y)]; };
    // Puts a pixel at the head of its group's chain; the first pixel takes over the initial last
    // of -1, which ends the chain.
    auto join = [&](int x, int y, int32_t l) {
        const int i = static_cast<int>(w.at(x, y));
        Label& L = labels[static_cast<size_t>(l)];
        link[static_cast<size_t>(i)] = L.last;
        if (L.first < 0) L.first = i;
        L.last = i;
        ++L.count;
        labelOf[static_cast<size_t>(i)] = l;
    };
    auto fresh = [&]() -> int32_t {
        // Merged labels are not used again, so the limit applies to all groups ever started, not
        // to those left at the end. The 0 returned here tells the caller to give up.
        if (static_cast<int>(labels.size()) > kMaxLabels) return 0;
        labels.emplace_back();
        return static_cast<int32_t>(labels.size() - 1);
    };
    // Relabels the pixels of one group, then hangs the other group's chain behind its own: 9-7
    // merged into 5-3 becomes 9-7-5-3. The first pixel of the receiving group stays the end of the
    // chain, so its first needs no change. Both labels have to hold pixels and be different, or
    // the chain would close on itself.
    auto merge = [&](int32_t from, int32_t into) {
        Label& F = labels[static_cast<size_t>(from)];
        Label& I = labels[static_cast<size_t>(into)];
        for (int i = F.last; i >= 0; i = link[static_cast<size_t>(i)])
            labelOf[static_cast<size_t>(i)] = into;
        link[static_cast<size_t>(F.first)] = I.last;
        I.last = F.last;
        I.count += F.count;
        F.merged = true;
    };
    int fx = -1, fy = -1;
    for (int y = iy1; y <= iy2 && fy < 0; ++y)
        for (int x = ix1; x <= ix2; ++x)
            if (isEdge(x, y)) {
                fx = x, fy = y;
                break;
            }
    if (fy < 0) return Labelling::NoEdge;
    join(fx, fy, fresh());
    // The first row with an edge has no labelled row above it, so only the left neighbour can pass
    // on a label.
    for (int x = fx + 1; x <= ix2; ++x) {
        if (!isEdge(x, fy)) continue;
        int32_t l = isEdge(x - 1, fy) ? lab(x - 1, fy) : fresh();
        if (l == 0) return Labelling::TooManyGroups;
        join(x, fy, l);
    }
    for (int y = fy + 1; y <= iy2; ++y)
        for (int x = ix1; x <= ix2; ++x) {
            if (!isEdge(x, y)) continue;
            // Touching at a corner counts as connected. Of the neighbours already visited, the
            // upper right is asked first because it alone can belong to a different group from the
            // rest.
            int32_t l = 0;
            bool upperRight = false;
            if (x < ix2 && isEdge(x + 1, y - 1))
                l = lab(x + 1, y - 1), upperRight = true;
            else if (isEdge(x, y - 1))
                l = lab(x, y - 1);
            else if (x > ix1 && isEdge(x - 1, y - 1))
                l = lab(x - 1, y - 1);
            else if (x > ix1 && isEdge(x - 1, y))
                l = lab(x - 1, y);
            if (l == 0) {
                l = fresh();
                if (l == 0) return Labelling::TooManyGroups;
            } else if (upperRight && !isEdge(x, y - 1) && x != ix1) {
                // Two groups can meet here only when the pixel above is no edge; otherwise it
                // would have joined the upper right to the left side already. The upper left and
                // the left pixel touch each other, so looking at one of them is enough.
                int32_t other = 0;
                if (isEdge(x - 1, y - 1))
                    other = lab(x - 1, y - 1);
                else if (isEdge(x - 1, y))
                    other = lab(x - 1, y);
                if (other != 0 && other != l) {
                    merge(l, other);
                    l = other;
                }
            }
            join(x, y, l);
        }
    return Labelling::Done;
}

// The mask of the fitted lines' bands, and of the corner between two of
// them when they meet inside the window.
void MarkFittedBands(FocusAnalysisResult& r, const InnerWindow& w, FocusAreaState& area) {
    const int ix1 = w.ix1, iy1 = w.iy1, ix2 = w.ix2, iy2 = w.iy2;
    // Drops the group pixels the caller has marked, since from here on the mask shows the fitted
    // bands instead. At least one fit has to be present.
    for (int y = iy1; y <= iy2; ++y)
        for (int x = ix1; x <= ix2; ++x)
            area.FocusMask[static_cast<size_t>(CellIndex(x, y))] = 0;
    area.FocusMaskCount = 0;
    auto mark = [&](int x, int y) {
        int16_t& cell = area.FocusMask[static_cast<size_t>(CellIndex(x, y))];
        // Bands can overlap, and this check keeps a cell from being counted twice.
        if (cell == 1) return;
        cell = 1;
        ++area.FocusMaskCount;
    };
    for (int x = ix1; x <= ix2; ++x)
        for (int y = iy1; y <= iy2; ++y)
            if (InBand(r.fits[0], x, y)) mark(x, y);
    if (r.fits.size() < 2) return;
    for (int x = ix1; x <= ix2; ++x)
        for (int y = iy1; y <= iy2; ++y)
            if (InBand(r.fits[1], x, y)) mark(x, y);
    float X = -10000, Y = -10000;
    // The point -10000 fails the window test below, so lines that do not meet end with just their
    // two bands.
    if (!Intersection(r.fits[0], r.fits[1], X, Y)) X = Y = -10000;
    if (!(ix1 < X && X < ix2 && iy1 < Y && Y < iy2)) return;
    r.corner = true;
    const EdgeLineFit& f1 = r.fits[0];
    const EdgeLineFit& f2 = r.fits[1];
    float ax, ay, dx, dy, bx, by, cx, cy;
    // The quadrilateral runs a, b, c, d: the first segment is its side d-a and the second its side
    // b-c. The ends of the second segment are swapped when the orientations differ, as its
    // parameter then runs along the other image axis.
    EndPoint(f1, f1.spanLow, ax, ay);
    EndPoint(f1, f1.spanHigh, dx, dy);
    const bool same = f1.orientation * f2.orientation > 0;
    EndPoint(f2, same ? f2.spanLow : f2.spanHigh, bx, by);
    EndPoint(f2, same ? f2.spanHigh : f2.spanLow, cx, cy);
    for (int x = ix1; x <= ix2; ++x)
        for (int y = iy1; y <= iy2; ++y)
            if (area.FocusMask[static_cast<size_t>(CellIndex(x, y))] != 1 &&
                insideness_4(ax, ay, bx, by, cx, cy, dx, dy, static_cast<float>(x),
                             static_cast<float>(y)) >= 0)
                mark(x, y);
}

} // namespace

// The window's corners may come in any order and reach beyond the grid. area.FocusMask is indexed
// without a size check, so it has to cover the whole grid; cells outside the window keep their
// marks.
FocusAnalysisResult AnalyseFocusWindow(const std::vector<float>& cells, int x1, int y1, int x2,
                                       int y2, const FocusAnalysisPath& path,
                                       FocusAreaState& area) {
    FocusAnalysisResult r;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, kCells - 1), y2 = std::min(y2, kCells - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            area.FocusMask[static_cast<size_t>(CellIndex(x, y))] = 0;
    const int ix1 = x1 + 1, iy1 = y1 + 1, ix2 = x2 - 1, iy2 = y2 - 1;
    // A window less than 3 cells wide or high has no inner pixels. It is answered like one without
    // edges, as is a grid that has not been filled to its full size.
    if (ix1 > ix2 || iy1 > iy2 || cells.size() < static_cast<size_t>(kCells) * kCells) {
        r.message = path.noEdgeMessage;
        return r;
    }
    const InnerWindow w{ix1, iy1, ix2, iy2, ix2 - ix1 + 1, iy2 - iy1 + 1};
    EdgeGroups g;
    switch (LabelEdges(w, EdgePixels(cells, w), g)) {
    case Labelling::NoEdge:
        r.message = path.noEdgeMessage;
        return r;
    case Labelling::TooManyGroups:
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                area.FocusMask[static_cast<size_t>(CellIndex(x, y))] = 0;
        area.FocusMaskCount = 0;
        area.FocusMeasureType = 1;
        r.tooManyGroups = true;
        return r;
    case Labelling::Done:
        break;
    }

    // Large groups, their fits and the mask.
    const int32_t minSize = static_cast<int32_t>(platform::basic::RoundHalfEven(static_cast<double>(
        path.minShare * static_cast<float>(iy2 - iy1) * static_cast<float>(ix2 - ix1))));
    const auto& labels = g.labels;
    const auto& link = g.link;
    int32_t total = 0;
    std::vector<int32_t> large;
    // The minimum size is a share of the inner window, taken from the differences of its bounds: a
    // share of 0.01 and an inner window of 101 x 51 pixels ask for 0.01 * 50 * 100 = 50 pixels.
    // Large groups are marked at once, and these marks stay if no line is accepted.
    for (size_t l = 1; l < labels.size(); ++l)
        if (!labels[l].merged && labels[l].count >= minSize) {
            large.push_back(static_cast<int32_t>(l));
            total += labels[l].count;
            for (int i = labels[l].last; i >= 0; i = link[static_cast<size_t>(i)])
                area.FocusMask[static_cast<size_t>(w.cellOf(i))] = 1;
        }
    r.largeGroups = static_cast<int>(large.size());
    std::vector<EdgePoint> pts;
    for (int32_t l : large) {
        pts.clear();
        for (int i = labels[static_cast<size_t>(l)].last; i >= 0; i = link[static_cast<size_t>(i)])
            pts.push_back(
                {static_cast<int16_t>(ix1 + i % w.W), static_cast<int16_t>(iy1 + i / w.W)});
        const EdgeLineFit f = FitEdgeLine(pts);
        if (!f.accepted) continue;
        // Groups are tried in the order their labels were made, from the top of the window down,
        // so the first two accepted lines are kept even if a later group is larger.
        if (r.fits.size() == 2) break;
        r.fits.push_back(f);
    }
    if (large.empty()) {
        area.FocusMeasureType = 1;
        return r;
    }
    area.FocusMeasureType = 2;
    // Without an accepted line the mask keeps the pixels of the large groups, and total is their
    // number. Otherwise MarkFittedBands rebuilds both the mask and the count.
    if (r.fits.empty()) {
        area.FocusMaskCount = total;
        return r;
    }
    MarkFittedBands(r, w, area);
    return r;
}

} // namespace focus
