#include "imagetools/EdgeFinder.h"

#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace imagetools {
namespace {

// floor of a float within the int range, without the library call.
int Floor(float v) {
    const int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
}

} // namespace

double EdgeFinder::RelativeLevel() const {
    switch (AutoToolCalType) {
    case 1:
        return LI_para_mod_ave;
    case 2:
    case 3:
    case 9:
    case 14:
        return RT_para_mod_ave;
    case 4:
        return CI_para_mod_ave;
    case 5:
    case 6:
    case 10:
    case 11:
        return AR_para_mod_ave;
    case 42:
    case 421:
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
    src_.ReadPixels(&sx_[1], &sy_[1], count_, &GrayProfile[1]);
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
                if (a == b) {
                    EdgePtX = (sx_[H] + sx_[H + 1]) / 2.0;
                    EdgePtY = (sy_[H] + sy_[H + 1]) / 2.0;
                } else {
                    const double t = std::fabs(a) / std::fabs(b - a);
                    EdgePtX = sx_[H] + t * (sx_[H + 1] - sx_[H]);
                    EdgePtY = sy_[H] + t * (sy_[H + 1] - sy_[H]);
                }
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
    if (CurMeasuCode == "116" || index_status_gaugeConcircle == 1 || AutoToolCalType == 421) return;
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
