#pragma once
// The edge point on one straight scan line of the camera image, to a fraction
// of a pixel: the line's gray profile is sampled, samples whose gradient
// reaches a level relative to the line's strongest gradient become
// candidates, the first candidate where the Sarkar response changes sign is
// refined with a narrowing filter and the edge is placed at the zero crossing
// between two samples; finally the lens's calibrated edge offsets are applied.
// Results and controls are public members, as the image tools read them.
#include "imagetools/EdgeSettings.h"
#include "imagetools/GraySource.h"
#include "imagetools/Sarkar.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace imagetools {

inline constexpr double kSarkarAlpha = 0.312;
inline constexpr int kMaxSamples = 1000;

class EdgeFinder {
public:
    EdgeFinder(GraySource& source, EdgeSettings& settings) : src_(source), settings_(settings) {}

    // --- relative levels (loaded by the image window, set by its dialog) ---
    double LI_para_mod_ave = 0, RT_para_mod_ave = 0, CI_para_mod_ave = 0, AR_para_mod_ave = 0;
    float Text_para_mod_ave = 0.7f;

    // --- set by the callers before a scan ---
    int16_t AutoToolCalType = 0, AutoToolKind = 0;
    int16_t FixedEdgeMode = 0;
    float FixedEdgeLevel = 0;
    int16_t EdgeAtEndAllowed = 0; // reset to 0 by every scan
    int16_t SearchState = 0;      // 1 while an element search runs: no offsets
    int16_t AutoScanFlag = 0;     // -1 while the automatic tools compute points
    // Rows (or columns) on either side of the scan line whose grays are
    // averaged into each sample, across the line's walk: a band of
    // 2 Band + 1 pixels. The caller keeps the band inside the picture.
    int16_t Band = 0;
    std::string CurMeasuCode; // "116" is the edge-offset calibration
    int16_t index_status_gaugeConcircle = 0;
    int16_t ScaleNo = 0;
    double ScaleLengthX = 0, ScaleLengthY = 0, ScaleAngle = 0;

    // --- results ---
    int16_t EdgeFoundFlag = 0; // 1 an edge was placed, -1 none
    double EdgePtX = 0, EdgePtY = 0;
    int16_t EdgeSampleX1 = 0, EdgeSampleY1 = 0, EdgeSampleX2 = 0, EdgeSampleY2 = 0;
    ProfileSamples GrayProfile{};
    float minAveDiffAP = 0;

    // The first acceptable edge from (x1, y1) towards (x2, y2). A line of
    // zero length or of more than kMaxSamples samples gives -1 and reads
    // nothing.
    void FindEdgeOnScanLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

    // The gray profile along the line tool into pos_Y[1 .. count] (grown when
    // shorter) and the edge on it by the line tool's level, without offsets;
    // Board_x gets the crossing's sample position + 0.5 when the edge lies at
    // a zero crossing and is kept otherwise.
    void Get_Pixels(float LineToolX1, float LineToolY1, float LineToolX2, float LineToolY2,
                    std::vector<double>& pos_Y, int16_t& num_of_Points, float& Board_x);

    // The relative level the scan starts from, by the calculation type.
    double RelativeLevel() const;

private:
    // The tests read how many samples the last profile holds.
    friend struct EdgeFinderReach;
    enum class Rule { Scan, Pixels };
    // Samples (x, y) into the profile; false when the walk is outside the limits.
    bool Sample(int a0, int a1, bool walkY, float fx1, float fy1, float fx2, float fy2);
    // Steps from the gradient to the sub-pixel placement; true at a zero crossing.
    bool Search(double para, Rule rule, const EdgeSettingValues* values);
    double S(int h, double sigma) const;
    double Memo(int h);
    // S(h, sigma), computed once per scan line and width.
    double At(int h, double sigma);
    void PlaceBetween(int a, int b);
    void ApplyOffsets(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

    GraySource& src_;
    EdgeSettings& settings_;
    int16_t count_ = 0;
    int crossingH_ = 0;
    std::array<int16_t, kProfileSize> sx_{}, sy_{};
    std::array<double, kProfileSize> grad_{};
    std::array<double, kProfileSize + 2> memo_{};
    std::array<bool, kProfileSize + 2> memoSet_{};
    struct Response {
        uint32_t scan = ~0u;
        double sigma = 0, value = 0;
    };
    std::array<Response, kProfileSize + 2> at_{};
    uint32_t scan_ = 0;
};

} // namespace imagetools
