#pragma once
// The silhouette measurement inside the box tool: the region of a
// quadrilateral is marked and its grays kept, a threshold proposed halfway
// between its darkest and brightest pixel; the region is binarised, its
// objects labelled 8-connected in one raster pass, and of the largest object
// the pixel nearest the far side of the box is the measured point. Also the
// tip of an object reaching into an axis-parallel box, from the flank edges
// of the last scan line that still crosses it.
#include "imagetools/EdgeFinder.h"
#include "imagetools/GraySource.h"

#include <cstdint>
#include <vector>

struct SilhouetteReach;

namespace imagetools {

// What the silhouette and tip measurements reach outside the image tools.
class SilhouetteHost {
public:
    virtual ~SilhouetteHost() = default;
    virtual void ShowMessage(int16_t number) = 0;
    // The lens's gauge offset in image pixels, turned by the image rotation;
    // (0, 0) while the concentric gauge is calibrated.
    virtual void GaugeOffsetPixels(double& dx, double& dy) = 0;
    // The light-magenta dot, 4 pixels wide, on the image.
    virtual void MarkPoint(float x, float y) = 0;
    // The point handed to the automatic tools as the measured point of the
    // pending calculation (`calType` 421 the silhouette count, 42 the tip).
    virtual void TakeImagePoint(float x, float y, int16_t calType) = 0;
};

inline constexpr int kSilhouetteSide = 1001; // pixels 0 .. 1000 on both axes

// 1 when (x_fm, y_fm) lies inside the quadrilateral of the four corners, -1
// when outside (a first edge parallel to an axis: the open rectangle).
int16_t insideness_4_rect(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float x_fm, float y_fm);

class Silhouette {
public:
    enum class Polarity : uint8_t { None, White, Black };

    // --- the region and its grays
    int16_t frame_x1 = 0, frame_y1 = 0, frame_x2 = 0, frame_y2 = 0;
    double colorY_threshold = 0;
    // Marks the region of the corners, keeps the grays of its inside pixels
    // and, unless `keepThreshold` (a program repeat), proposes the threshold.
    // False, changing nothing, for a region outside pixels 0 .. 1000.
    bool CalProjectileRegion(GraySource& gray, float x1, float y1, float x2, float y2, float x3,
                             float y3, float x4, float y4, bool keepThreshold);

    // --- the count
    int16_t SilhouetteObjectValue = 0; // 1 white objects, 0 black
    // Binarises the region (1 bright, the background outside the
    // quadrilateral) and counts: the point of the largest object nearest the
    // side B-C of the box (corners 1 .. 4) goes to the host. Messages: 1388 no
    // polarity, 1537 no object of 10 pixels or none nearer than the box side.
    // True with the point in TipPtX, TipPtY.
    bool BinaryAndCount(SilhouetteHost& host, Polarity polarity, const float (&box)[8]);

    // --- results of the count
    float TipPtX = 0, TipPtY = 0;
    int Labels = 0; // labels given (merged ones included)

    // Values of the region's tables: its mask and its grays.
    int16_t Mask(int x, int y) const { return mask_[Idx(x, y)]; }
    float GrayAt(int x, int y) const { return gray_[Idx(x, y)]; }

private:
    // The tests read the binarised image through tests/support/SilhouetteReach.h
    // (and count its objects themselves).
    friend struct ::SilhouetteReach;

    static size_t Idx(int x, int y) { return size_t(x) + size_t(kSilhouetteSide) * size_t(y); }
    bool CountProjectile(SilhouetteHost& host, const float (&box)[8]);
    std::vector<int16_t> mask_ = std::vector<int16_t>(size_t(kSilhouetteSide) * kSilhouetteSide);
    std::vector<int16_t> binary_ = std::vector<int16_t>(size_t(kSilhouetteSide) * kSilhouetteSide);
    std::vector<float> gray_ = std::vector<float>(size_t(kSilhouetteSide) * kSilhouetteSide);
    // Of the last binarisation: each row's first and last object pixel (-1
    // for none), rows from frame_y1.
    std::vector<int> rowFirst_, rowLast_;
    // The count's labels and the links of each label's pixels, by pixel of
    // the region.
    std::vector<int16_t> label_;
    std::vector<int32_t> link_;
};

// The tip of an object reaching into the box with opposite corners (x1, y1)
// and (x2, y2): lines along the box's longer side, walked from its first side
// until one finds no edge. Message 1541 when the first line sees none; false
// (refused) for a box without a walking direction. True with the point.
bool CalTipPoint(EdgeFinder& f, GraySource& gray, SilhouetteHost& host, float x1, float y1,
                 float x2, float y2, float Point_para_mod_ave, float& TipPtX, float& TipPtY);

} // namespace imagetools
