/*
 * Finds a measured point on an object in a gray image in two independent ways. For the silhouette,
 * CalProjectileRegion has to run first: it fills the frame, mask and grays, which BinaryAndCount
 * then reads without going back to the image, so the threshold can be changed and the count
 * repeated. BinaryAndCount also records the object span of each row, and CountProjectile relies on
 * those spans to bound its labelling pass. CalTipPoint uses none of that state; it drives an
 * EdgeFinder whose fixed edge level it sets for the run and clears again. Both hand a point to the
 * host only on success.
 */
#include "imagetools/Silhouette.h"

#include "imagetools/Sarkar.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Sign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace imagetools {

namespace {

namespace pb = platform::basic;

constexpr int16_t kMsgNoPolarity = 1388, kMsgNoObject = 1537, kMsgNoTipEdge = 1541;
// Merged labels are not reused, so this limits the labels given, not the objects left at the end.
// Labels are stored as int16_t and must stay within that range.
constexpr int kMaxLabels = 1001;
constexpr int kSmallestObject = 10;

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The frame and the inside test both
// round with this, so their bounds agree.
int Whole(double v) {
    return static_cast<int>(pb::RoundHalfEven(v));
}

using platform::basic::Sgn;

} // namespace

// Tests the point against each edge by comparing distances from the corner of the bounding box
// that the edge cuts off. The pairing of edges and box corners expects the corners to run top,
// left, bottom, right on the screen, starting anywhere in that cycle.
int16_t insideness_4_rect(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float x_fm, float y_fm) {
    const float xs[5] = {0, x1, x2, x3, x4}, ys[5] = {0, y1, y2, y3, y4};
    const float minX = static_cast<float>(Whole(std::min({x1, x2, x3, x4})));
    const float maxX = static_cast<float>(Whole(std::max({x1, x2, x3, x4})));
    const float minY = static_cast<float>(Whole(std::min({y1, y2, y3, y4})));
    const float maxY = static_cast<float>(Whole(std::max({y1, y2, y3, y4})));
    if (x1 == x2 || y1 == y2)
        return minX < x_fm && x_fm < maxX && minY < y_fm && y_fm < maxY ? 1 : -1;
    if (x_fm < minX || x_fm > maxX || y_fm < minY || y_fm > maxY) return -1;
    // Finds the topmost corner by its rounded y, the first one on a tie. Corner 4 needs no test,
    // since it is what remains when 1 to 3 fail.
    int v1 = 1;
    while (v1 < 4 && static_cast<float>(Whole(ys[v1])) != minY)
        ++v1;
    auto corner = [&](int k) { return ((v1 - 1 + k) % 4) + 1; };
    // Entry e is the box corner beyond edge e: upper left for the edge leaving the top corner,
    // then lower left, lower right and upper right.
    const float refX[4] = {minX, minX, maxX, maxX}, refY[4] = {minY, maxY, maxY, minY};
    for (int e = 0; e < 4; ++e) {
        const int a = corner(e), b = corner(e + 1);
        if (xs[a] == xs[b] && ys[a] == ys[b]) return -1; // no edge line to test against
        PerpFoot F;
        PerpFootOnLine(F, x_fm, y_fm, xs[a], ys[a], xs[b], ys[b]);
        // A point nearer to the box corner than its own foot on the edge lies on the outer side.
        // For the corners (5,0), (0,5), (5,10), (10,5) and the point (1,1), the first edge has its
        // foot at (2.5,2.5): 1.41 is less than 3.54, so the point is outside. Equal distances
        // count as inside, unlike in the axis-parallel case above.
        const double toP = std::hypot(x_fm - refX[e], y_fm - refY[e]);
        const double toF = std::hypot(F.PerpFootX - refX[e], F.PerpFootY - refY[e]);
        if (toP < toF) return -1;
    }
    return 1;
}

bool Silhouette::CalProjectileRegion(GraySource& gray, float x1, float y1, float x2, float y2,
                                     float x3, float y3, float x4, float y4, bool keepThreshold) {
    const int fx1 = Whole(std::min({x1, x2, x3, x4})), fx2 = Whole(std::max({x1, x2, x3, x4}));
    const int fy1 = Whole(std::min({y1, y2, y3, y4})), fy2 = Whole(std::max({y1, y2, y3, y4}));
    // The tables hold pixels 0 .. 1000: a region beyond them is refused.
    if (fx1 < 0 || fy1 < 0 || fx2 >= kSilhouetteSide || fy2 >= kSilhouetteSide) return false;
    frame_x1 = static_cast<int16_t>(fx1), frame_x2 = static_cast<int16_t>(fx2);
    frame_y1 = static_cast<int16_t>(fy1), frame_y2 = static_cast<int16_t>(fy2);
    // The starting values are the opposite ends of a 0 to 255 gray scale. If no pixel lies inside,
    // they remain and the proposed threshold is 127.5.
    double gmax = 0, gmin = 255;
    // Rows outside, so that the tables are walked in their memory order.
    for (int y = fy1; y <= fy2; ++y)
        for (int x = fx1; x <= fx2; ++x) {
            const size_t i = Idx(x, y);
            if (insideness_4_rect(x1, y1, x2, y2, x3, y3, x4, y4, static_cast<float>(x),
                                  static_cast<float>(y)) == 1) {
                mask_[i] = 1;
                const double g = gray.colorY(static_cast<int16_t>(x), static_cast<int16_t>(y));
                gray_[i] = static_cast<float>(g);
                gmax = std::max(gmax, g);
                gmin = std::min(gmin, g);
            } else {
                // The gray entry keeps its old value here, so a gray means something only where
                // the mask is 1.
                mask_[i] = 0;
            }
        }
    // With a darkest pixel of 40 and a brightest of 200 the threshold becomes 120.
    if (!keepThreshold) colorY_threshold = (gmax + gmin) / 2;
    return true;
}

namespace {

// The smallest gray g with g - threshold + 0.0001 > 0 (worked in double);
// the test grows with g, so a gray passes it exactly when it is at least
// this. Not a number when no gray passes.
float LowestBrightGray(double threshold) {
    // The small margin makes a gray equal to the threshold count as bright.
    auto bright = [&](float g) { return double(g) - threshold + 0.0001 > 0; };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Comparing with a NaN yields false, so the caller's gray >= bright then marks no pixel as
    // bright.
    if (!bright(inf)) return std::numeric_limits<float>::quiet_NaN();
    // Narrowing to float can land on either side of the limit. The first loop below climbs to a
    // passing value, the second descends while the next lower float still passes.
    float g = static_cast<float>(threshold - 0.0001);
    if (std::isnan(g)) g = -inf;
    while (!bright(g))
        g = std::nextafter(g, inf);
    while (g > -inf && bright(std::nextafter(g, -inf)))
        g = std::nextafter(g, -inf);
    return g;
}

// Four grays and eight table values side by side (the compiler's vector
// extensions: the machine's vector instructions where it has them).
using Gray4 = float __attribute__((vector_size(16)));
using Short8 = int16_t __attribute__((vector_size(16)));

} // namespace

bool Silhouette::BinaryAndCount(SilhouetteHost& host, Polarity polarity, const float (&box)[8]) {
    if (polarity == Polarity::None) {
        host.ShowMessage(kMsgNoPolarity);
        return false;
    }
    SilhouetteObjectValue = polarity == Polarity::White ? 1 : 0;
    const float bright = LowestBrightGray(colorY_threshold);
    const int16_t value = SilhouetteObjectValue;
    // Pixels outside the quadrilateral get the opposite of the object value, so they can never
    // join an object, whichever polarity is chosen.
    const auto outside = static_cast<int16_t>(1 - value);
    const int w = frame_x2 - frame_x1 + 1;
    rowFirst_.assign(size_t(frame_y2 - frame_y1 + 1), -1);
    rowLast_.assign(rowFirst_.size(), -1);
    for (int y = frame_y1; y <= frame_y2; ++y) {
        const size_t i0 = Idx(frame_x1, y);
        const int16_t* mask = &mask_[i0];
        const float* gray = &gray_[i0];
        int16_t* binary = &binary_[i0];
        // Eight pixels side by side, then the rest one by one; the row's
        // first and last object pixel bound where the count looks.
        int first = -1, last = -1;
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            Gray4 g0, g1;
            Short8 m;
            // Copying with memcpy puts no alignment demand on the tables; a row may start at any
            // x.
            std::memcpy(&g0, gray + x, sizeof g0);
            std::memcpy(&g1, gray + x + 4, sizeof g1);
            std::memcpy(&m, mask + x, sizeof m);
            // The comparisons' lanes (-1 or 0) as eight short lanes.
            const Short8 c0 = reinterpret_cast<Short8>(g0 >= bright);
            const Short8 c1 = reinterpret_cast<Short8>(g1 >= bright);
            // Each 32-bit comparison lane is all ones or all zeros, so one of its two 16-bit
            // halves carries the whole answer. The even lanes narrow the eight results to the
            // width of the mask.
            const Short8 on = __builtin_shufflevector(c0, c1, 0, 2, 4, 6, 8, 10, 12, 14);
            const Short8 in = m == 1;
            const Short8 b = (in & on & 1) | (~in & outside);
            std::memcpy(binary + x, &b, sizeof b);
            const Short8 hit = b == value;
            uint64_t bits[2];
            std::memcpy(bits, &hit, sizeof bits);
            if ((bits[0] | bits[1]) == 0) continue;
            // These bounds are only as fine as the block. Object pixels at 11 and 13 in a row of
            // 20 give 8 and 15 here, which the loops after the row trim to 11 and 13.
            if (first < 0) first = x;
            last = x + 7;
        }
        for (; x < w; ++x) {
            binary[x] = mask[x] == 1 ? static_cast<int16_t>(gray[x] >= bright) : outside;
            if (binary[x] != value) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        // Neither trimming loop needs a bounds check, because the block or pixel that set first or
        // last holds at least one object pixel.
        while (binary[first] != value)
            ++first;
        while (binary[last] != value)
            --last;
        rowFirst_[size_t(y - frame_y1)] = frame_x1 + first;
        rowLast_[size_t(y - frame_y1)] = frame_x1 + last;
    }
    return CountProjectile(host, box);
}

// Labels object pixels row by row and keeps the pixels of each label as a linked chain from newest
// to oldest, so two labels can be spliced together and the winner walked without scanning the
// region again.
bool Silhouette::CountProjectile(SilhouetteHost& host, const float (&box)[8]) {
    const int x1 = frame_x1, x2 = frame_x2, y1 = frame_y1, y2 = frame_y2;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int16_t value = SilhouetteObjectValue;
    auto local = [&](int x, int y) { return (y - y1) * w + (x - x1); };
    // Pixels of row y by their x.
    auto row = [&](int y) { return &binary_[Idx(0, y)]; };
    // Only object pixels are labelled and linked, and only labelled pixels
    // are read: the tables keep their room from one count to the next.
    if (label_.size() < size_t(w) * h) label_.resize(size_t(w) * h), link_.resize(size_t(w) * h);
    int16_t* label = label_.data();
    int32_t* link = link_.data();
    // Label 0 is unused, and -1 marks the end of a chain.
    std::vector<int32_t> newest(kMaxLabels + 1, -1), oldest(kMaxLabels + 1, -1);
    std::vector<int32_t> count(kMaxLabels + 1, 0);
    std::vector<char> retired(kMaxLabels + 1, 0);
    Labels = 0;
    // Puts the pixel at the head of the label's chain. The first pixel of a label links to -1,
    // which ends the chain.
    auto join = [&](int p, int k) {
        link[size_t(p)] = newest[size_t(k)];
        ++count[size_t(k)];
        newest[size_t(k)] = p;
        label[size_t(p)] = static_cast<int16_t>(k);
    };
    auto start = [&](int p) {
        if (Labels >= kMaxLabels) return false;
        ++Labels;
        oldest[size_t(Labels)] = p;
        join(p, Labels);
        return true;
    };
    // The first object pixel, rows from the top.
    int fx = -1, fy = -1;
    for (int y = y1; y <= y2 && fy < 0; ++y)
        if (rowFirst_[size_t(y - y1)] >= 0) fx = rowFirst_[size_t(y - y1)], fy = y;
    if (fy < 0) {
        host.ShowMessage(kMsgNoObject);
        return false;
    }
    bool full = !start(local(fx, fy));
    // The first object row is handled apart because it has no labelled row above it; only the left
    // neighbour can matter.
    for (int x = fx + 1, last = rowLast_[size_t(fy - y1)]; x <= last && !full; ++x) {
        const int16_t* cur = row(fy);
        if (cur[x] != value) continue;
        if (cur[x - 1] == value)
            join(local(x, fy), label[size_t(local(x - 1, fy))]);
        else
            full = !start(local(x, fy));
    }
    for (int y = fy + 1; y <= y2 && !full; ++y) {
        const int16_t *cur = row(y), *up = row(y - 1);
        const int from = rowFirst_[size_t(y - y1)], to = rowLast_[size_t(y - y1)];
        if (from < 0) continue;
        for (int x = from; x <= to && !full; ++x) {
            if (cur[x] != value) continue;
            const int p = local(x, y);
            // Visited neighbours: upper right, up, upper left, left (none
            // right of the last column or left of the first).
            const int nx[4] = {x + 1, x, x - 1, x - 1};
            // The column checks must come before the reads: beyond the frame the binary table may
            // hold values from an earlier region.
            const bool seen[4] = {x < x2 && up[x + 1] == value, up[x] == value,
                                  x > x1 && up[x - 1] == value, x > x1 && cur[x - 1] == value};
            int found = -1;
            for (int k = 0; k < 4 && found < 0; ++k)
                if (seen[k]) found = k;
            if (found < 0) {
                full = !start(p);
                continue;
            }
            const int ny[4] = {y - 1, y - 1, y - 1, y};
            int L = label[size_t(local(nx[found], ny[found]))];
            // Only here can two labels meet. The pixel above touches the other three neighbours,
            // and upper left touches left, so those already share a label. With objects at x 0 and
            // 2 in one row and x 1 in the next, label 2 at the upper right merges into label 1,
            // whose count ends at 3.
            if (found == 0 && !seen[1] && x != x1) {
                for (int k = 2; k < 4; ++k) {
                    if (!seen[k]) continue;
                    const int other = label[size_t(local(nx[k], ny[k]))];
                    if (other != L) {
                        // Merge the upper right's label c into the other one.
                        const int c = L;
                        for (int q = newest[size_t(c)]; q >= 0; q = link[size_t(q)])
                            label[size_t(q)] = static_cast<int16_t>(other);
                        // The oldest pixel of c now leads into the other chain, whose own oldest
                        // pixel stays the end. The count of c is not cleared, which is why it must
                        // be marked retired.
                        link[size_t(oldest[size_t(c)])] = newest[size_t(other)];
                        newest[size_t(other)] = newest[size_t(c)];
                        count[size_t(other)] += count[size_t(c)];
                        retired[size_t(c)] = 1;
                        L = other;
                    }
                    break;
                }
            }
            join(p, L);
        }
    }
    if (full) {
        // More separate pieces than the tables hold: no object to measure.
        host.ShowMessage(kMsgNoObject);
        return false;
    }
    // The largest of the separate objects of at least 10 pixels, the higher
    // label on a tie.
    int best = 0;
    for (int k = 1; k <= Labels; ++k)
        if (!retired[size_t(k)] && count[size_t(k)] >= kSmallestObject &&
            (best == 0 || count[size_t(k)] >= count[size_t(best)]))
            best = k;
    if (best == 0) {
        host.ShowMessage(kMsgNoObject);
        return false;
    }
    // Its pixel nearest the line through B and C, nearer than |B - A|.
    const float ax = box[0] + 0.02f * (box[6] - box[0]), ay = box[1] + 0.02f * (box[3] - box[1]);
    const float bx = box[2] + 0.02f * (box[4] - box[2]), by = box[3] + 0.02f * (box[1] - box[3]);
    const float cx = box[4] + 0.02f * (box[2] - box[4]), cy = box[5] + 0.02f * (box[7] - box[5]);
    float bestD = std::hypot(bx - ax, by - ay);
    int tip = -1;
    for (int q = newest[size_t(best)]; q >= 0; q = link[size_t(q)]) {
        // Undoes the local index: the remainder by the width is the column, the quotient the row.
        const float px = static_cast<float>(x1 + q % w), py = static_cast<float>(y1 + q / w);
        PerpFoot F;
        PerpFootOnLine(F, px, py, bx, by, cx, cy);
        const auto d = static_cast<float>(std::hypot(px - F.PerpFootX, py - F.PerpFootY));
        // The comparison is strict, so on equal distances the pixel met first in the chain stays.
        if (d < bestD) bestD = d, tip = q;
    }
    if (tip < 0) {
        host.ShowMessage(kMsgNoObject);
        return false;
    }
    TipPtX = static_cast<float>(x1 + tip % w), TipPtY = static_cast<float>(y1 + tip / w);
    double gx = 0, gy = 0;
    host.GaugeOffsetPixels(gx, gy);
    // The stored and reported point has the gauge offset taken out; the mark adds it back and so
    // sits on the pixel itself.
    TipPtX = static_cast<float>(TipPtX - gx), TipPtY = static_cast<float>(TipPtY - gy);
    host.MarkPoint(static_cast<float>(TipPtX + gx), static_cast<float>(TipPtY + gy));
    host.TakeImagePoint(TipPtX, TipPtY, 421);
    return true;
}

bool CalTipPoint(EdgeFinder& f, GraySource& gray, SilhouetteHost& host, float x1, float y1,
                 float x2, float y2, float Point_para_mod_ave, float& TipPtX, float& TipPtY) {
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    // Equal sides count as not tall, so the scan lines then run along x.
    const bool tall = std::fabs(dy) > std::fabs(dx);
    // Walk along a, scan lines along b.
    const double da = tall ? dx : dy;
    if (da == 0) return false; // no direction to walk in
    const int s = Sgn(da);
    const int a1 = Whole(tall ? x1 : y1), a2 = Whole(tall ? x2 : y2);
    const int b1 = Whole(tall ? y1 : x1), b2 = Whole(tall ? y2 : x2);
    auto g = [&](int a, int b) {
        return tall ? gray.colorY(static_cast<int16_t>(a), static_cast<int16_t>(b))
                    : gray.colorY(static_cast<int16_t>(b), static_cast<int16_t>(a));
    };
    auto scan = [&](int a, int from, int to) {
        if (tall)
            f.FindEdgeOnScanLine(static_cast<int16_t>(a), static_cast<int16_t>(from),
                                 static_cast<int16_t>(a), static_cast<int16_t>(to));
        else
            f.FindEdgeOnScanLine(static_cast<int16_t>(from), static_cast<int16_t>(a),
                                 static_cast<int16_t>(to), static_cast<int16_t>(a));
        return f.EdgeFoundFlag != -1;
    };
    // The edge level from the gray steps along the first side.
    double smax = 0;
    // The margin of 2 keeps both samples between the ends of the side. A change of 80 over the 4
    // pixels gives a step of 20; a flat or very short side falls back to the floor of 10 below.
    for (int b = std::min(b1, b2) + 2; b <= std::max(b1, b2) - 2; ++b)
        smax = std::max(smax, std::fabs(g(a1, b + 2) - g(a1, b - 2)) / 4);
    f.FixedEdgeLevel = static_cast<float>(Point_para_mod_ave * std::max(10.0, smax));
    f.FixedEdgeMode = 1;
    // Each return from here on must pass through this, or the finder would keep the fixed level
    // for its next user.
    auto reset = [&] {
        f.FixedEdgeLevel = 0;
        f.FixedEdgeMode = 0;
    };
    int m = a1;
    // Rounding keeps the order of the two ends, so stepping by the sign meets a2 exactly. If the
    // object crosses the whole box, the walk stops there and that line is used.
    for (;; m += s) {
        if (!scan(m, b1, b2)) {
            if (m == a1) {
                host.ShowMessage(kMsgNoTipEdge);
                reset();
                return false;
            }
            m -= s;
            break;
        }
        if (m == a2) break;
    }
    // The last scan may have been the failing one, so the line is scanned again for its first
    // flank; the reversed scan then gives the opposite flank.
    scan(m, b1, b2);
    const double e1x = f.EdgePtX, e1y = f.EdgePtY;
    scan(m, b2, b1);
    const double e2x = f.EdgePtX, e2y = f.EdgePtY;
    const double L = std::hypot(e2x - e1x, e2y - e1y);
    if (tall) {
        // The tip is set less than one pixel beyond the last crossing line, further the wider the
        // object still is there. With flanks at (50,20) and (50,29) and a walk to the right, the
        // width 9 gives x 50.9 and y 24.5.
        TipPtX = static_cast<float>(e1x + s * L / (L + 1));
        TipPtY = static_cast<float>((e1y + e2y) / 2);
    } else {
        TipPtX = static_cast<float>((e1x + e2x) / 2);
        TipPtY = static_cast<float>(e1y + s * L / (L + 1));
    }
    reset();
    double gx = 0, gy = 0;
    host.GaugeOffsetPixels(gx, gy);
    host.MarkPoint(static_cast<float>(TipPtX + gx), static_cast<float>(TipPtY + gy));
    host.TakeImagePoint(TipPtX, TipPtY, 42);
    return true;
}

} // namespace imagetools
