#include "imagetools/EdgeFinder.h"
#include "programlines/CommandCodes.h"
#include "programlines/ToolKinds.h"

#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace calc = partprogram::calc;
namespace codes = partprogram::codes;

namespace imagetools {
namespace {

// floor of a float within the int range, without the library call.
int Floor(float v) {
    const int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
}

constexpr double kNoSlope = std::numeric_limits<double>::quiet_NaN();

// The centre of the gray slope about the crossing between samples H and
// H + 1 found at `at` (sample positions; g[i - first] is sample i, first <=
// i <= last), rising for a `sign` of 1, falling for -1, either for 0 by the
// step at H; kNoSlope when the profile shows no clear slope there.
double CentreOfSlope(const double* g, int first, int last, int H, double at, double sign) {
    // The zero crossing of the narrowed filter, taken between two samples
    // by a straight line, errs by up to a tenth of a pixel to either side as
    // the edge moves across a pixel: on a sharp edge the response bends
    // strongly between the samples. The edge itself lies at the centre of
    // its gray slope: the mean place of the rise (or fall) of the profile
    // joined by straight segments, which a pixel's light sum keeps exactly
    // wherever the edge falls. It is taken over a window symmetric about
    // the place found, so that the window's ends pull it neither way, and
    // the window stops short of a slope the other way (a neighbouring edge).
    if (last - first < 3 || H < first || H >= last) return kNoSlope;
    auto d = [&](int i) { return g[i + 1 - first] - g[i - first]; };
    if (sign == 0) {
        const double rise = d(H);
        if (rise == 0) return kNoSlope;
        sign = rise > 0 ? 1 : -1;
    }
    // The window's reach: no step that falls against the edge by more than
    // a quarter of the edge's steepest step.
    double peak = std::max(0.0, sign * d(H));
    for (int i = std::max(first, H - 1); i <= std::min(last - 1, H + 1); ++i)
        if (sign * d(i) > peak) peak = sign * d(i);
    if (peak == 0) return kNoSlope;
    double lo = first, hi = last;
    for (int i = H - 1; i >= first; --i)
        if (sign * d(i) < -0.25 * peak) {
            lo = i + 1;
            break;
        }
    for (int i = H + 1; i <= last - 1; ++i)
        if (sign * d(i) < -0.25 * peak) {
            hi = i;
            break;
        }
    // Sums of the slope and of place times slope over [c - w, c + w].
    auto moments = [&](double c, double w, double& m0, double& m1, double& m2) {
        m0 = m1 = m2 = 0;
        const double a = c - w, b = c + w;
        for (int i = std::max(first, static_cast<int>(std::floor(a))); i < b && i <= last - 1;
             ++i) {
            const double x0 = std::max<double>(a, i), x1 = std::min<double>(b, i + 1);
            if (x1 <= x0) continue;
            const double v = sign * d(i);
            m0 += v * (x1 - x0);
            m1 += v * (x1 * x1 - x0 * x0) / 2;
            m2 += v * (x1 * x1 * x1 - x0 * x0 * x0) / 3;
        }
    };
    constexpr double kMaxReach = 10;
    double c = at, w = 3;
    for (int round = 0; round < 2; ++round) {
        for (int it = 0; it < 20; ++it) {
            const double reach = std::min({w, c - lo, hi - c});
            if (reach < 1) return kNoSlope;
            double m0 = 0, m1 = 0, m2 = 0;
            moments(c, reach, m0, m1, m2);
            if (m0 <= 0) return kNoSlope;
            const double next = m1 / m0;
            if (std::fabs(next - at) > 1.5) return kNoSlope;
            const bool settled = std::fabs(next - c) < 1e-6;
            c = next;
            if (settled) break;
        }
        // A wide slope (an edge out of focus) needs a wider window: three
        // and a half times its spread each way.
        double m0 = 0, m1 = 0, m2 = 0;
        moments(c, std::min({w, c - lo, hi - c}), m0, m1, m2);
        const double spread = m0 > 0 ? std::sqrt(std::max(0.0, m2 / m0 - c * c)) : 0;
        const double wanted = std::min(kMaxReach, 3.5 * spread + 0.5);
        if (wanted <= w * 1.05) break;
        w = wanted;
    }
    return c;
}

// Grays of the n pixels (xs[k], ys[k]) into out[k], each averaged with the
// `band` rows or columns to either side across the walk.
void ReadBand(GraySource& src, int band, bool walkY, const int16_t* xs, const int16_t* ys, int n,
              double* out) {
    src.ReadPixels(xs, ys, n, out);
    if (band <= 0) return;
    // The neighbouring rows or columns, each read as a run of its own.
    std::array<int16_t, kProfileSize> shifted{};
    ProfileSamples more{};
    const int16_t* across = walkY ? xs : ys;
    for (int off = -band; off <= band; ++off) {
        if (off == 0) continue;
        for (int k = 0; k < n; ++k)
            shifted[k] = static_cast<int16_t>(across[k] + off);
        src.ReadPixels(walkY ? shifted.data() : xs, walkY ? ys : shifted.data(), n, more.data());
        for (int k = 0; k < n; ++k)
            out[k] += more[k];
    }
    for (int k = 0; k < n; ++k)
        out[k] /= 2 * band + 1;
}

// The edge at the crossing between samples H and H + 1 of the profile g
// (found at `at`, samples 1 .. count at (sx[k], sy[k])) placed by the
// profile along the one row or column of the sample nearest to it, into
// (x, y). False where the line read is that row already about the edge or
// the row shows no clear slope.
bool PlaceOnOneRow(GraySource& src, int band, const int16_t* sx, const int16_t* sy,
                   const ProfileSamples& g, int count, int H, double at, double& x, double& y) {
    // A scan line across the pixel grid is read as a staircase: each step
    // of the walk takes the pixel nearest to the line, so the row (or
    // column) changes now and then. Where it changes within the edge's
    // slope, the profile joins the edge as two neighbouring rows show it,
    // and its centre lies off the edge by up to a few tenths of a pixel
    // along the line, one way or the other as the line's steps fall against
    // the edge: the points of a circle's radial lines then pull its centre
    // with the circle's place on the pixel grid. Read again along the one
    // row of the sample nearest to the crossing, the profile's light sum
    // keeps the edge's place in that row exactly, whatever the edge's
    // direction, so the point (its centre, that row) lies on the edge.
    if (count < 4) return false;
    // The walk steps one pixel a sample along its axis; the other is the
    // line's nearest pixel.
    const bool walkY = std::abs(sx[count] - sx[1]) < std::abs(sy[count] - sy[1]);
    const int16_t* across = walkY ? sx : sy;
    const int16_t* along = walkY ? sy : sx;
    if (across[1] == across[count]) return false;
    const int near = std::clamp(static_cast<int>(std::lround(at)), 1, count);
    const int16_t row = across[near];
    constexpr int kReach = 12; // beyond the centre's widest window
    const int first = std::max(1, H - kReach), last = std::min(count, H + 1 + kReach);
    bool straight = true;
    for (int k = first; k <= last && straight; ++k)
        straight = across[k] == row;
    if (straight) return false; // the profile read is that row already
    const double rise = g[H + 1] - g[H];
    if (rise == 0) return false;
    constexpr int kMost = 2 * kReach + 2;
    std::array<int16_t, kMost> rowX{}, rowY{};
    std::array<double, kMost> gray{};
    const int n = last - first + 1;
    for (int k = 0; k < n; ++k) {
        (walkY ? rowX : rowY)[k] = row;
        (walkY ? rowY : rowX)[k] = along[first + k];
    }
    ReadBand(src, band, walkY, rowX.data(), rowY.data(), n, gray.data());
    // The row must cross the whole edge within the window, as the line
    // does, and about as steeply: a row along the edge (a line drawn nearly
    // along it) sees little of its step, and a row that meets it at a
    // glancing angle spreads the slope over many pixels, where a curved
    // edge bends away.
    const double sign = rise > 0 ? 1 : -1;
    if (sign * (gray[n - 1] - gray[0]) < 0.75 * sign * (g[last] - g[first])) return false;
    double steepRow = 0, steepLine = 0;
    for (int k = first; k < last; ++k) {
        steepRow = std::max(steepRow, sign * (gray[k + 1 - first] - gray[k - first]));
        steepLine = std::max(steepLine, sign * (g[k + 1] - g[k]));
    }
    if (steepRow < 0.5 * steepLine) return false;
    const double c = CentreOfSlope(gray.data(), first, last, H, at, sign);
    if (std::isnan(c)) return false;
    const double place = along[1] + (c - 1) * (along[2] - along[1]);
    x = walkY ? row : place;
    y = walkY ? place : row;
    return true;
}

} // namespace

double EdgeFinder::RelativeLevel() const {
    switch (AutoToolCalType) {
    case calc::kLinePoint:
        return LI_para_mod_ave;
    case calc::kBox:
    case calc::kBoxPasses:
    case calc::kParallel:
    case calc::kDoubleRect:
        return RT_para_mod_ave;
    case calc::kCircle:
        return CI_para_mod_ave;
    case calc::kArc:
    case calc::kArcPasses:
    case calc::kArcDrawn:
    case calc::kField:
        return AR_para_mod_ave;
    case calc::kSilhouette:
    case calc::kSilhouetteCount:
        return 0.25;
    default:
        return AutoToolKind >= 16 && AutoToolKind <= 21 ? Text_para_mod_ave : 0;
    }
}

bool EdgeFinder::Sample(int a0, int a1, bool walkY, float fx1, float fy1, float fx2, float fy2) {
    count_ = 0;
    const int n = std::abs(a1 - a0) + 1;
    if (n > kMaxSamples) return false;
    const int dir = a1 >= a0 ? 1 : -1;
    // The walked axis steps by one; the other is rounded from the line.
    int16_t* along = walkY ? &sy_[1] : &sx_[1];
    int16_t* across = walkY ? &sx_[1] : &sy_[1];
    const float from = walkY ? fy1 : fx1;
    const float rise = walkY ? fx2 - fx1 : fy2 - fy1;
    const float run = walkY ? fy2 - fy1 : fx2 - fx1;
    const float base = walkY ? fx1 : fy1;
    for (int k = 0; k < n; ++k) {
        const int a = a0 + k * dir;
        const float d = static_cast<float>(a) - from;
        along[k] = static_cast<int16_t>(a);
        across[k] = static_cast<int16_t>(Floor(d * rise / run + base + 0.5f));
    }
    count_ = static_cast<int16_t>(n);
    ReadBand(src_, Band, walkY, &sx_[1], &sy_[1], n, &GrayProfile[1]);
    return true;
}

double EdgeFinder::S(int h, double sigma) const {
    return S_Sarkar(GrayProfile, static_cast<int16_t>(h), kSarkarAlpha, sigma, count_);
}

double EdgeFinder::At(int h, double sigma) {
    if (h < 0 || h >= static_cast<int>(at_.size())) return S(h, sigma);
    Response& r = at_[static_cast<size_t>(h)];
    if (r.scan != scan_ || r.sigma != sigma) {
        r.scan = scan_;
        r.sigma = sigma;
        r.value = S(h, sigma);
    }
    return r.value;
}

double EdgeFinder::Memo(int h) {
    if (h < 0 || h >= static_cast<int>(memo_.size())) return S(h, 1.25);
    if (!memoSet_[h]) {
        memo_[h] = S(h, 1.25);
        memoSet_[h] = true;
    }
    return memo_[h];
}

void EdgeFinder::PlaceBetween(int a, int b) {
    EdgeSampleX1 = sx_[a];
    EdgeSampleY1 = sy_[a];
    EdgeSampleX2 = sx_[b];
    EdgeSampleY2 = sy_[b];
    EdgePtX = (sx_[a] + sx_[b]) / 2.0;
    EdgePtY = (sy_[a] + sy_[b]) / 2.0;
}

bool EdgeFinder::Search(double para, Rule rule, const EdgeSettingValues* values) {
    const int count = count_;
    // grad beyond count - 2 reads 0; only the entries this line uses are cleared
    std::fill_n(grad_.begin(), std::min<size_t>(grad_.size(), count + 2), 0.0);
    double gmax = 0;
    // The profile at whole sample positions 1 .. count is the sample itself.
    // Every gradient is a finite value >= +0, so their largest does not
    // depend on the order they are compared in: four running maxima.
    double m0 = 0, m1 = 0, m2 = 0, m3 = 0;
    auto g = [&](int i) {
        return grad_[i] = std::fabs(GrayProfile[i + 2] - GrayProfile[i - 2]) / 4;
    };
    int i = 3;
    for (; i + 3 <= count - 2; i += 4) {
        m0 = Max(m0, g(i));
        m1 = Max(m1, g(i + 1));
        m2 = Max(m2, g(i + 2));
        m3 = Max(m3, g(i + 3));
    }
    for (; i <= count - 2; ++i)
        m0 = Max(m0, g(i));
    gmax = Max(Max(m0, m1), Max(m2, m3));
    // Responses of the refinement below are kept per scan and width.
    if (++scan_ == 0) {
        for (Response& r : at_)
            r.scan = ~0u;
        scan_ = 1;
    }
    std::fill_n(memoSet_.begin(), std::min<size_t>(memoSet_.size(), count + 3), false);
    EdgeFoundFlag = 1;
    double sigma = 1.25, step = 0.25;
    int H = 3;
    const bool fixed = FixedEdgeMode == 1;

    auto passes = [&](int j) {
        if (fixed) return static_cast<float>(grad_[j]) >= FixedEdgeLevel;
        if (rule == Rule::Pixels) return grad_[j] >= gmax * para;
        switch (values->CheckAlwaysGetBorder) {
        case 0:
            return grad_[j] >= Max(minAveDiffAP, gmax * para);
        case 1:
            return grad_[j] > gmax * para;
        default:
            return true;
        }
    };
    const bool runEnds = fixed || (rule == Rule::Pixels && AutoScanFlag == -1);

    for (;;) {
        // step 8: the pass is over
        if (H > count - 2) {
            para -= 0.1;
            if (Text_para_mod_ave - 0.05 > para) {
                EdgeFoundFlag = -1;
                return false;
            }
            H = 3;
            continue;
        }
        if (!passes(H)) {
            ++H;
            continue;
        }
        const double s0 = Memo(H), s1 = Memo(H + 1);
        if (s0 * s1 <= 0) {
            const int H0 = H;
            const double sigma0 = sigma;
            bool place = false;
            for (;;) {
                sigma -= step;
                if (At(H + 1, sigma) * At(H, sigma) < 0) {
                    if (sigma <= 0.5) break;
                    continue;
                }
                if (At(H + 2, sigma) * At(H + 1, sigma) < 0) {
                    ++H;
                    if (sigma <= 0.5) break;
                } else if (At(H, sigma) * At(H - 1, sigma) < 0) {
                    --H;
                    if (sigma <= 0.5) break;
                } else {
                    // the crossing vanished at this width
                    if (step < 0.01) {
                        place = true;
                        break;
                    }
                    sigma += step;
                    step /= 2;
                    continue;
                }
                if (H >= count - 2 || H <= 3) break;
            }
            if (place || para > 0) {
                EdgeSampleX1 = sx_[H];
                EdgeSampleY1 = sy_[H];
                EdgeSampleX2 = sx_[H + 1];
                EdgeSampleY2 = sy_[H + 1];
                const double a = At(H, sigma), b = At(H + 1, sigma);
                double at = H + 0.5;
                if (a != b) at = H + std::fabs(a) / std::fabs(b - a);
                // The element search traces with the crossing itself.
                const bool centre = rule == Rule::Scan && SearchState != 1;
                // The circle tool's radial lines cross its edge square on,
                // so the row about the crossing meets the edge within 45
                // degrees of square; other tools' lines may meet their edges
                // at any angle and keep the line's own profile.
                if (centre && AutoToolCalType == calc::kCircle &&
                    PlaceOnOneRow(src_, Band, sx_.data(), sy_.data(), GrayProfile, count_, H, at,
                                  EdgePtX, EdgePtY)) {
                    crossingH_ = H;
                    return true;
                }
                if (centre) {
                    const double c = CentreOfSlope(&GrayProfile[1], 1, count_, H, at, 0);
                    if (!std::isnan(c)) at = c;
                }
                // On the segment joining the samples about the place.
                const int k =
                    std::clamp(static_cast<int>(std::floor(at)), 1, std::max(1, count_ - 1));
                const double t = at - k;
                EdgePtX = sx_[k] + t * (sx_[k + 1] - sx_[k]);
                EdgePtY = sy_[k] + t * (sy_[k + 1] - sy_[k]);
                crossingH_ = H;
                return true;
            }
            // with no level left every crossing is passed over
            H = H0 + 1;
            sigma = sigma0;
            continue;
        }
        // no sign change from H to H + 1; grad beyond count - 2 reads 0
        if (runEnds && static_cast<float>(grad_[H + 1]) < FixedEdgeLevel) {
            PlaceBetween(H - 1, H);
            return false;
        }
        ++H;
        if (H <= count - 2) continue;
        if (EdgeAtEndAllowed != 0) {
            PlaceBetween(H - 1, H);
            return false;
        }
    }
}

void EdgeFinder::ApplyOffsets(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const EdgeSettingValues& v = settings_.For(ScaleNo);
    if (v.OffsetType == 1) {
        const double L = std::sqrt(double(x2 - x1) * (x2 - x1) + double(y2 - y1) * (y2 - y1));
        float offX = 0, offY = 0;
        if (v.Gray == 1) {
            offX = static_cast<float>((x1 - x2) * double(v.LIOffsetPixelX_BtoW) / L);
            offY = static_cast<float>((y1 - y2) * double(v.LIOffsetPixelY_BtoW) / L);
        } else if (v.Gray == 2) {
            offX = static_cast<float>((x2 - x1) * double(v.LIOffsetPixelX_WtoB) / L);
            offY = static_cast<float>((y2 - y1) * double(v.LIOffsetPixelY_WtoB) / L);
        }
        EdgePtX += offX;
        EdgePtY += offY;
    }
    if (CurMeasuCode == codes::kEdgeOffsetCal || index_status_gaugeConcircle == 1 ||
        AutoToolCalType == calc::kSilhouetteCount)
        return;
    const double pX = ScaleLengthX * v.GaugeConcircleOffsetX;
    const double pY = ScaleLengthY * v.GaugeConcircleOffsetY;
    const double c = std::cos(-ScaleAngle), s = std::sin(-ScaleAngle);
    EdgePtX -= pX * c - pY * s;
    EdgePtY -= pX * s + pY * c;
}

void EdgeFinder::FindEdgeOnScanLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const EdgeSettingValues& v = settings_.For(ScaleNo);
    minAveDiffAP = v.minAveDiffAP;
    const bool walkY = std::abs(x1 - x2) < std::abs(y1 - y2);
    const bool ok =
        (x1 != x2 || y1 != y2) && Sample(walkY ? y1 : x1, walkY ? y2 : x2, walkY, x1, y1, x2, y2);
    if (!ok) {
        count_ = 0;
        EdgeFoundFlag = -1;
        EdgeAtEndAllowed = 0;
        return;
    }
    const EdgeSettingValues values = v;
    Search(RelativeLevel(), Rule::Scan, &values);
    EdgeAtEndAllowed = 0;
    if (SearchState == 1) return;
    ApplyOffsets(x1, y1, x2, y2);
}

void EdgeFinder::Get_Pixels(float X1, float Y1, float X2, float Y2, std::vector<double>& pos_Y,
                            int16_t& num_of_Points, float& Board_x) {
    namespace pb = platform::basic;
    const bool walkY = std::fabs(X1 - X2) < std::fabs(Y1 - Y2);
    count_ = 0;
    const bool ok =
        (X1 != X2 || Y1 != Y2) &&
        Sample(static_cast<int>(pb::RoundHalfEven(walkY ? Y1 : X1)),
               static_cast<int>(pb::RoundHalfEven(walkY ? Y2 : X2)), walkY, X1, Y1, X2, Y2);
    num_of_Points = count_;
    if (!ok) {
        EdgeFoundFlag = -1;
        EdgeAtEndAllowed = 0;
        return;
    }
    if (pos_Y.size() < static_cast<size_t>(count_) + 1) pos_Y.resize(count_ + 1);
    src_.ReadPixels(&sx_[1], &sy_[1], count_, &pos_Y[1]);
    if (Search(LI_para_mod_ave, Rule::Pixels, nullptr))
        Board_x = static_cast<float>(crossingH_ + 0.5);
    EdgeAtEndAllowed = 0;
}

} // namespace imagetools
