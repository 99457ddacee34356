#include "imagetools/ElementSearch.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include "imagetools/ToolFigures.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Sign.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace codes = partprogram::codes;

namespace imagetools {

namespace {

namespace pb = platform::basic;

using platform::basic::Sgn;

float Dist2(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// Image-window codes of the tools the search puts up.
constexpr int16_t kMeasyLine = 102, kMeasyCircle = 103, kMeasyArc = 104;

// Pixels of the rim kept between the ends of an arc of a full turn.
constexpr double kArcEndsApartPx = 4;

// The shortest tracing step and the smallest ring tried on a contour that
// bends too sharply for the set ones, pixels (a ring needs a quarter of three
// rows at least).
constexpr float kShortestStepPx = 2;
constexpr float kSmallestRingPx = 6;

} // namespace

void ElementSearch::Search(float Shx, float Shy, int16_t Search_Type, const SearchSettings& set) {
    Found = SearchFound::Nothing;
    Why = SearchWhy::None;
    n_ = nc_ = 0;
    steps_ = 0;
    table_.Clear();
    outcome_ = {};
    const int16_t savedCalType = f_.AutoToolCalType;
    End end;
    try {
        end = Run(Shx, Shy, Search_Type, set);
    } catch (const std::exception&) {
        f_.AutoToolCalType = savedCalType;
        Why = SearchWhy::NotFollowed;
        end = End::Failed;
    }
    switch (end) {
    case End::Quiet:
        SearchCalType = 0;
        CommonEnd();
        break;
    case End::Failed:
        Found = SearchFound::Nothing;
        SetCalType(0);
        CommonEnd();
        break;
    case End::Done:
    case End::Zero:
        CommonEnd();
        break;
    case End::Point:
        break;
    }
    if (Found != SearchFound::Nothing) Why = SearchWhy::None;
    SearchState = f_.SearchState;
}

void ElementSearch::CommonEnd() {
    f_.FixedEdgeLevel = 0;
    f_.FixedEdgeMode = 0;
    f_.SearchState = 0;
}

void ElementSearch::SetCalType(int16_t type) {
    if (Hover)
        SearchCalType = type;
    else
        host_.SetAutoToolCalType(type);
}

void ElementSearch::ShowFoundTool(int16_t toolKind, int16_t calType) {
    t_.CurToolKind = toolKind;
    DelToolElem(t_, s_, 1, 0);
    SetCalType(calType);
}

ElementSearch::End ElementSearch::Done(int16_t measyType, SearchFound found) {
    MeasyType = measyType;
    t_.plIsDrawElement = 0;
    t_.CheckEdit = 0;
    Found = found;
    return End::Done;
}

ElementSearch::End ElementSearch::Run(float Shx, float Shy, int16_t type,
                                      const SearchSettings& set) {
    f_.SearchState = 1;
    int16_t gray = 0;
    if (type == 0 || type == 1)
        gray = set.RT_Gray;
    else if (type == 2)
        gray = set.CI_Gray;
    else if (type == 3)
        gray = set.AR_Gray;
    DelToolElem(t_, s_, 0, 1);
    f_.AutoScanFlag = 0;
    f_.AutoToolKind = static_cast<int16_t>(t_.AutoToolKind);
    f_.AutoToolCalType = host_.AutoToolCalType();
    const float R0 = 2 * set.Text_minDis_max;
    Traced a = Attempt(Shx, Shy, type, gray, set, R0, true);
    float R = R0;
    if (a == Traced::Nothing) {
        // Hardly anything followed even with short steps: the seeds
        // of a ring as wide as a small circle lie too far apart on it. A
        // smaller ring gives seeds closer together.
        const float smaller = std::max(R0 / 2, kSmallestRingPx);
        if (smaller < R0) {
            try {
                a = Attempt(Shx, Shy, type, gray, set, smaller, true);
            } catch (const SearchError&) {
                a = Traced::Nothing;
            }
            if (a == Traced::Something) R = smaller;
        }
        // Otherwise the first ring's seeds are what the search has.
        if (a != Traced::Something) a = Attempt(Shx, Shy, type, gray, set, R0, false);
    }
    switch (a) {
    case Traced::Quiet:
        return End::Quiet;
    case Traced::Point:
        return End::Point;
    case Traced::Zero:
        Why = SearchWhy::NotFollowed;
        return End::Zero;
    case Traced::Nothing:
    case Traced::Something:
        break;
    }
    if (outcome_.end == TraceEnd::LineLoop) return PutLine(R, TraceEnd::LineLoop);
    if (outcome_.mode == 2) return PutCircle(R, outcome_.cx, outcome_.cy, outcome_.r, true);
    if (outcome_.mode == 1) return PutArc(R);
    if (type == 0) return PutLine(R, TraceEnd::GeneralLoop);
    Why = SearchWhy::NotFollowed;
    return End::Failed; // no bend: neither a circle nor an arc
}

ElementSearch::Traced ElementSearch::Attempt(float Shx, float Shy, int16_t type, int16_t gray,
                                             const SearchSettings& set, float R,
                                             bool shorterSteps) {
    n_ = nc_ = 0;
    table_.Clear();
    outcome_ = {};
    const int16_t sx = Pixel16(Shx), sy = Pixel16(Shy);
    if (!(sx - R >= 0 && sx + R <= W && sy - R >= 0 && sy + R <= H)) {
        Why = SearchWhy::NearBorder;
        return Traced::Quiet;
    }
    Why = SearchWhy::NoEdge;
    if (pb::RoundHalfEven(R / 2.0) < 3) return Traced::Quiet;
    MakeRing(sx, sy, R);
    if (!Crossings(set.Text_strength_rel)) return Traced::Quiet;
    f_.FixedEdgeMode = 1;
    f_.FixedEdgeLevel = T_;
    if (nc_ < 2) return Traced::Quiet;
    if (nc_ == 2) {
        p1_ = cross_[1], p2_ = cross_[2];
    } else {
        // The farthest pair; a later pair only when strictly farther.
        float best = -1;
        for (int a = 1; a < nc_; ++a)
            for (int b = a + 1; b <= nc_; ++b) {
                const float d = Dist2(cross_[a].x, cross_[a].y, cross_[b].x, cross_[b].y);
                if (d > best) best = d, p1_ = cross_[a], p2_ = cross_[b];
            }
    }
    Why = SearchWhy::NotFollowed;
    if (type == 15) {
        SnapPoint(Shx, Shy, R);
        if (Found == SearchFound::Point) Why = SearchWhy::None;
        return Traced::Point;
    }

    table_.Push({p1_.x, p1_.y, static_cast<float>(sx), static_cast<float>(sy)});
    table_.Push({p2_.x, p2_.y, static_cast<float>(sx), static_cast<float>(sy)});
    ReferenceSide(sx, sy, R, gray);
    seedRef_ = {table_[1].rx, table_[1].ry};

    TraceParams p;
    p.R = R, p.T = T_, p.scan_rel = set.Text_scan_rel, p.test_length = set.Text_test_length;
    p.line_lenMin = set.Text_line_lenMin, p.A = static_cast<float>(kPi / set.Text_angle_denom);
    p.W = W, p.H = H, p.type = type;
    // A contour that bends more sharply than a straight step of the set
    // length can follow (a circle a few steps round) gives a point at most
    // beyond the seeds: it is traced again from them with the step halved,
    // down to a few pixels.
    const TraceTable seeds = table_;
    for (;;) {
        ContourTracer tracer(f_, gray_, table_, fit_, p);
        try {
            outcome_ = tracer.Run();
        } catch (...) {
            steps_ += tracer.Steps();
            throw;
        }
        steps_ += tracer.Steps();
        if (outcome_.end == TraceEnd::ZeroStep) return Traced::Zero;
        const bool nothing = type != 1 && outcome_.end == TraceEnd::GeneralLoop &&
                             outcome_.mode == 0 && table_.Count() <= 3;
        if (!nothing) return Traced::Something;
        if (!shorterSteps || p.test_length / 2 < kShortestStepPx) return Traced::Nothing;
        p.test_length /= 2;
        table_ = seeds;
    }
}

bool ElementSearch::MakeRing(int16_t sx, int16_t sy, float R) {
    // One point per pixel step on the circle of radius R, starting just below
    // the point east of the click and running clockwise on the screen.
    const double R2 = double(R) * R;
    const int h = static_cast<int>(pb::RoundHalfEven(R / 2.0));
    int k = 0;
    auto put = [&](int i, int x, int y) {
        if (i < 1 || i > kRingPoints) throw SearchError("more than 1001 ring points");
        ring_[static_cast<size_t>(i)] = {Pixel16(x), Pixel16(y)};
    };
    for (int y = sy + 1; y <= sy + h; ++y) {
        ++k;
        put(k, sx + static_cast<int>(pb::RoundHalfEven(std::sqrt(R2 - double(y - sy) * (y - sy)))),
            y);
    }
    for (int x = ring_[static_cast<size_t>(k)].x - 1; x >= sx + 1; --x) {
        ++k;
        put(k, x,
            sy + static_cast<int>(pb::RoundHalfEven(std::sqrt(R2 - double(x - sx) * (x - sx)))));
    }
    const int K = k;
    if (4 * K + 4 > kRingPoints) throw SearchError("more than 1001 ring points");
    const int r = static_cast<int>(pb::RoundHalfEven(R));
    put(K + 1, sx, sy + r);
    for (k = 1; k <= K; ++k) {
        const Pix& q = ring_[static_cast<size_t>(K + 1 - k)];
        put(K + 1 + k, 2 * sx - q.x, q.y);
    }
    put(2 * K + 2, sx - r, sy);
    for (k = 1; k <= 2 * K + 1; ++k) {
        const Pix& q = ring_[static_cast<size_t>(2 * K + 2 - k)];
        put(2 * K + 2 + k, q.x, 2 * sy - q.y);
    }
    n_ = 4 * K + 4;
    put(n_, sx + r, sy);
    return true;
}

bool ElementSearch::Crossings(float strengthRel) {
    const int N = n_;
    double gmax = 0;
    for (int i = 1; i <= N; ++i) {
        const int prev = ((i - 3 + N) % N) + 1, next = ((i + 1 + N) % N) + 1;
        const Pix& a = ring_[static_cast<size_t>(prev)];
        const Pix& b = ring_[static_cast<size_t>(next)];
        grad_[static_cast<size_t>(i)] =
            static_cast<float>(std::fabs(gray_.colorY(b.x, b.y) - gray_.colorY(a.x, a.y)) / 4);
        gmax = Max(gmax, grad_[static_cast<size_t>(i)]);
    }
    T_ = static_cast<float>(strengthRel * Max(15, gmax));
    int j = 0;
    for (int i = 1; i <= N && j == 0; ++i)
        if (T_ > grad_[static_cast<size_t>(i)]) j = i;
    if (j == 0) return false; // the whole ring lies on an edge
    double sumX = 0, sumY = 0;
    int run = 0;
    for (int m = 1; m <= N; ++m) {
        const int i = ((j + m - 1) % N) + 1;
        if (grad_[static_cast<size_t>(i)] > T_) {
            if (++run > kRunPoints) throw SearchError("a run of more than 101 ring points");
            sumX += ring_[static_cast<size_t>(i)].x;
            sumY += ring_[static_cast<size_t>(i)].y;
        } else if (run > 0) {
            if (++nc_ > kCrossings) throw SearchError("more than five crossings");
            cross_[static_cast<size_t>(nc_)] = {static_cast<float>(sumX / run),
                                                static_cast<float>(sumY / run)};
            run = 0, sumX = sumY = 0;
        }
    }
    return true;
}

ElementSearch::End ElementSearch::SnapPoint(float Shx, float Shy, float R) {
    f_.SearchState = 15;
    PerpFoot F;
    PerpFootOnLine(F, Shx, Shy, p1_.x, p1_.y, p2_.x, p2_.y);
    // The scan line through the foot, across the chord. Its direction is
    // taken from the chord itself, which also serves a foot on a crossing.
    const float ux = p2_.x - p1_.x, uy = p2_.y - p1_.y;
    float dx, dy;
    if (std::fabs(uy) >= std::fabs(ux)) {
        const float k = -ux / uy;
        dx = R / std::sqrt(k * k + 1);
        dy = k * dx;
    } else {
        const float k = -uy / ux;
        dy = R / std::sqrt(k * k + 1);
        dx = k * dy;
    }
    if (!std::isfinite(dx) || !std::isfinite(dy)) throw SearchError("no chord to scan across");
    const float s1x = F.PerpFootX - dx, s1y = F.PerpFootY - dy;
    const float s2x = F.PerpFootX + dx, s2y = F.PerpFootY + dy;
    f_.FixedEdgeMode = 0;
    const int16_t saved = f_.AutoToolCalType;
    f_.AutoToolCalType = 1;
    const int16_t x1 = Pixel16(s1x), y1 = Pixel16(s1y), x2 = Pixel16(s2x), y2 = Pixel16(s2y);
    if (Dist2(s2x, s2y, Shx, Shy) > Dist2(s1x, s1y, Shx, Shy))
        f_.FindEdgeOnScanLine(x1, y1, x2, y2);
    else
        f_.FindEdgeOnScanLine(x2, y2, x1, y1);
    f_.AutoToolCalType = saved;
    if (f_.EdgeFoundFlag == 1) {
        PerpFootX = static_cast<float>(f_.EdgePtX);
        PerpFootY = static_cast<float>(f_.EdgePtY);
        Found = SearchFound::Point;
    } else {
        f_.SearchState = 0;
    }
    return End::Point;
}

void ElementSearch::ReferenceSide(int16_t sx, int16_t sy, float R, int16_t gray) {
    if (gray != 1 && gray != 2) return;
    FitTraceLine(fit_, table_, 2);
    const int16_t o = fit_.LineFitOrient;
    const auto m = static_cast<float>(fit_.Slope());
    PerpFoot foot;
    PerpFootOnSlopeLine(foot, sx, sy, o, m, static_cast<float>(fit_.Offset()));
    const float Fx = foot.PerpFootX, Fy = foot.PerpFootY;
    const float norm = std::sqrt(m * m + 1);
    const float ax = o == 1 ? std::fabs(m) * R / norm : R / norm;
    const float ay = o == 1 ? R / norm : std::fabs(m) * R / norm;
    float nx, ny, fx, fy;
    const bool onLine = sx == Fx && sy == Fy;
    if (onLine) {
        if (o == -1) {
            nx = Fx + ax, ny = Fy - Sgn(m) * ay;
            fx = Fx - ax, fy = Fy + Sgn(m) * ay;
        } else {
            nx = Fx - Sgn(m) * ax, ny = Fy + ay;
            fx = Fx + Sgn(m) * ax, fy = Fy - ay;
        }
        table_[1].rx = table_[2].rx = nx;
        table_[1].ry = table_[2].ry = ny;
    } else {
        const int gx = Sgn(sx - Fx), gy = Sgn(sy - Fy);
        nx = Fx + gx * ax, ny = Fy + gy * ay;
        fx = Fx - gx * ax, fy = Fy - gy * ay;
    }
    // Mean gray from the foot to a point R off the line, stepping along the
    // axis the normal runs along most.
    auto mean = [&](float ex, float ey) {
        const bool walkX = o == -1;
        const double from = pb::RoundHalfEven(walkX ? Fx : Fy);
        const double to = pb::RoundHalfEven(walkX ? ex : ey);
        const double span = walkX ? ex - Fx : ey - Fy;
        if (span == 0) throw SearchError("no side to compare");
        const int dir = to >= from ? 1 : -1;
        double sum = 0;
        int count = 0;
        for (double a = from;; a += dir) {
            const double b =
                walkX ? Fy + (a - Fx) * (ey - Fy) / span : Fx + (a - Fy) * (ex - Fx) / span;
            const int16_t x = walkX ? Pixel16(a) : Pixel16(b);
            const int16_t y = walkX ? Pixel16(b) : Pixel16(a);
            sum += gray_.colorY(x, y);
            ++count;
            if (a == to) break;
        }
        return sum / count;
    };
    const double nearMean = mean(nx, ny), farMean = mean(fx, fy);
    if ((gray == 2 && nearMean < farMean) || (gray == 1 && nearMean > farMean)) {
        for (int i = 1; i <= 2; ++i) {
            table_[i].rx = 2 * Fx - table_[i].rx;
            table_[i].ry = 2 * Fy - table_[i].ry;
        }
    }
}

ElementSearch::End ElementSearch::PutLine(float R, TraceEnd end) {
    const int pos = table_.Count();
    float e1ax, e1ay, e1bx, e1by, e2ax, e2ay, e2bx, e2by;
    if (end != TraceEnd::LineLoop) FitTraceLine(fit_, table_, pos);
    const int16_t o = fit_.LineFitOrient;
    const double m = fit_.Slope(), q = fit_.Offset();
    const double norm = std::sqrt(m * m + 1);
    const auto nx = static_cast<float>((o == 1 ? -m : 1) / norm);
    const auto ny = static_cast<float>((o == 1 ? 1 : -m) / norm);
    if (end == TraceEnd::LineLoop) {
        const TraceRow &a = table_[1], &b = table_[pos];
        e1ax = a.x + R * nx, e1ay = a.y + R * ny, e1bx = a.x - R * nx, e1by = a.y - R * ny;
        e2ax = b.x + R * nx, e2ay = b.y + R * ny, e2bx = b.x - R * nx, e2by = b.y - R * ny;
    } else {
        PerpFoot F1, F2;
        PerpFootOnSlopeLine(F1, table_[1].x, table_[1].y, o, static_cast<float>(m),
                            static_cast<float>(q));
        PerpFootOnSlopeLine(F2, table_[pos].x, table_[pos].y, o, static_cast<float>(m),
                            static_cast<float>(q));
        e1ax = F1.PerpFootX - R * nx, e1ay = F1.PerpFootY - R * ny;
        e1bx = F1.PerpFootX + R * nx, e1by = F1.PerpFootY + R * ny;
        e2ax = F2.PerpFootX - R * nx, e2ay = F2.PerpFootY - R * ny;
        e2bx = F2.PerpFootX + R * nx, e2by = F2.PerpFootY + R * ny;
    }
    // The a-points lie on the reference side.
    const float rx = table_[1].rx, ry = table_[1].ry;
    if (Dist2(e1bx, e1by, rx, ry) < Dist2(e1ax, e1ay, rx, ry)) {
        std::swap(e1ax, e1bx), std::swap(e1ay, e1by);
        std::swap(e2ax, e2bx), std::swap(e2ay, e2by);
    }
    host_.StartLineMeasu();
    const float k = 0.2f;
    t_.BoxToolX1 = e1ax + k * (e1ax - e1bx), t_.BoxToolY1 = e1ay + k * (e1ay - e1by);
    t_.BoxToolX2 = e1bx + k * (e1bx - e1ax), t_.BoxToolY2 = e1by + k * (e1by - e1ay);
    t_.BoxToolX3 = e2bx + k * (e2bx - e2ax), t_.BoxToolY3 = e2by + k * (e2by - e2ay);
    t_.BoxToolX4 = e2ax + k * (e2ax - e2bx), t_.BoxToolY4 = e2ay + k * (e2ay - e2by);
    t_.BoxToolState = 0;
    ShowFoundTool(2, t_.AutoToolKind == 18 ? 3 : 2);
    return Done(kMeasyLine, SearchFound::Line);
}

bool ElementSearch::ReferenceInside(float cx, float cy, float r) const {
    // The first traced point and its reference normally tell the side. On a
    // contour hardly wider than the scan lines a first step from seeds far
    // apart can land its scan on the other side, and the points of that end
    // keep it: the seeds' own reference (the click, or the side of the wanted
    // polarity) tells it then, unless it lies on the rim itself.
    const TraceRow& first = table_[1];
    const bool byFirst = Dist2(first.x, first.y, cx, cy) > Dist2(first.rx, first.ry, cx, cy);
    const double seedOff = std::hypot(double(seedRef_.x) - cx, double(seedRef_.y) - cy) - r;
    if (std::fabs(seedOff) < 1) return byFirst;
    return seedOff < 0;
}

ElementSearch::End ElementSearch::PutCircle(float R, float cx, float cy, float r, bool closed) {
    const std::string code = host_.CurMeasuCode();
    if (code != codes::kEdgeOffsetCal && code != codes::kScaleCheck) host_.StartCircleMeasu();
    t_.CircleToolCX = cx, t_.CircleToolCY = cy;
    // R1 is the radius on the reference side.
    const bool refInside = ReferenceInside(cx, cy, r);
    t_.CircleToolR1 = refInside ? r - 1.2f * R : r + 1.2f * R;
    t_.CircleToolR2 = refInside ? r + 1.2f * R : r - 1.2f * R;
    t_.CircleToolState = 0;
    ShowFoundTool(3, 4);
    if (code == codes::kScaleCheck) {
        host_.EnableQuickButton(36);
        if (closed) {
            SearchCalType = 22;
            host_.SetAutoToolCalType(22);
        }
    }
    return Done(kMeasyCircle, SearchFound::Circle);
}

ElementSearch::End ElementSearch::PutArc(float R) {
    const int pos = table_.Count();
    const float cx = outcome_.cx, cy = outcome_.cy, r = outcome_.r;
    const int w = static_cast<int>(pb::RoundHalfEven(pos / 2.0));
    float aS = angle_4p(cx, cy, table_[1].x, table_[1].y);
    float aE = angle_4p(cx, cy, table_[pos].x, table_[pos].y);
    const float aM = angle_4p(cx, cy, table_[w].x, table_[w].y);
    // From aS counter-clockwise to aE through aM.
    if (aE > aS) {
        if (aS > aM || aM > aE) std::swap(aS, aE);
    } else if (aE < aM && aM < aS) {
        std::swap(aS, aE);
    }
    if (r < R) {
        Why = SearchWhy::NotFollowed;
        return End::Failed;
    }
    if (t_.AutoToolKind == 19) return PutCircle(R, cx, cy, r, false);
    // A contour traced all the way round leaves the arc's ends next to each
    // other. The arc tool's scan finds its sweep from its end points rounded
    // to whole pixels, so ends closer than that would turn the full turn into
    // a sliver: the ends are kept a few pixels of the rim apart.
    const double gap = std::fmod(double(aS) - aE + 2 * kTwoPi, kTwoPi);
    const double minGap = kArcEndsApartPx / r;
    if (gap < minGap) {
        const double widen = (minGap - gap) / 2;
        aS = static_cast<float>(std::fmod(aS + widen, kTwoPi));
        aE = static_cast<float>(std::fmod(aE - widen + kTwoPi, kTwoPi));
    }
    // Under a command that takes an arc as a circle, the arc is armed as its
    // circle variant, with the flag the command table gives the variant.
    const partprogram::CommandEntry* variant = partprogram::FindCommand(codes::kArcAsCircle);
    host_.StartArcMeasu(host_.CommandTakesArcAsCircle() && variant ? variant->replayFlag : 1);
    t_.ArcToolCX = cx, t_.ArcToolCY = cy;
    const bool refInside = ReferenceInside(cx, cy, r);
    t_.ArcToolR1 = refInside ? r - 1.2f * R : r + 1.2f * R;
    t_.ArcToolR2 = refInside ? r + 1.2f * R : r - 1.2f * R;
    // The tool's image angles run clockwise on the screen.
    t_.ArcToolA1 = static_cast<float>(kTwoPi - aE);
    t_.ArcToolA2 = static_cast<float>(kTwoPi - aS);
    t_.ArcToolState = 0;
    ShowFoundTool(4, t_.AutoToolKind == 21 ? 6 : 5);
    return Done(kMeasyArc, SearchFound::Arc);
}

} // namespace imagetools
