#pragma once
// The numberings of the automatic image tools that runs, finishes and taught
// tool records share. Compare with these names; the numbers are what the
// tool records and settings hold and never change.
#include <cstdint>

// Calculation types (AutoToolCalType): what the armed tool calculates when
// its points are in.
namespace partprogram::calc {
inline constexpr int16_t kNone = 0;
inline constexpr int16_t kLinePoint = 1;
inline constexpr int16_t kBox = 2;
inline constexpr int16_t kBoxPasses = 3;
inline constexpr int16_t kCircle = 4;
inline constexpr int16_t kArc = 5;
inline constexpr int16_t kArcPasses = 6;
inline constexpr int16_t kParallel = 9;
inline constexpr int16_t kArcDrawn = 10;
inline constexpr int16_t kField = 11;
inline constexpr int16_t kDoubleRect = 14;
inline constexpr int16_t kCheckCircle = 22;
inline constexpr int16_t kSilhouette = 42;
inline constexpr int16_t kSilhouetteCount = 421;
inline constexpr int16_t kFocusWindow = 995;
} // namespace partprogram::calc

// Collection numbers of a tool run (AutoCalPts): which points it keeps and
// whether it fits them.
namespace partprogram::collect {
inline constexpr int16_t kPoint = 1;      // line tool, one point
inline constexpr int16_t kBoxFit = 2;     // box, stored and fitted
inline constexpr int16_t kBoxCollect = 3; // box, stored only
inline constexpr int16_t kCircle = 4;
inline constexpr int16_t kArcFit = 5;      // arc, stored and fitted
inline constexpr int16_t kArcCollect = 6;  // arc, stored only
inline constexpr int16_t kArcDrawnFit = 7; // arc by angles or three points, stored and fitted
inline constexpr int16_t kParallelFit = 8;
inline constexpr int16_t kField = 9;
inline constexpr int16_t kDoubleRect = 10;
inline constexpr int16_t kSilhouette = 42;
inline constexpr int16_t kSilhouetteCount = 421;
} // namespace partprogram::collect
