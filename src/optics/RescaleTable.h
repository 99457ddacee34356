#pragma once
// The field rescaling table of one magnification: places of the image field
// (raw image pixels) with the size factor of one gauge circle measured there
// against its size at the first place. Fitted circle and arc radii are
// divided by the factor interpolated at their centre.
//
// File "Comp4<n>.set" in the program folder, n the magnification number:
// line 1 the number of points, then "x,y,factor" per point, CR LF line ends.
// The reader takes fields in order from commas and line breaks alike.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace optics {

struct RescalePoint {
    double x = 0, y = 0, factor = 0;
};

struct RescaleState {
    std::vector<RescalePoint> RescaleTable{1}; // points at 1 .. RescaleCount; 0 unused
    int32_t RescaleCount = 0;
    int16_t RescaleTableLoaded = 0; // -1 usable for correction
    double RescaleRefRadius = 0;    // radius of the first circle of a calibration run
    double RescaleFactor = 0;       // the last factor the fits applied

    // A rescaling calibration starts: no points, the table out of use.
    void StartCalibration();
    // Adds the circle of a calibration run (centre in image pixels, radius
    // in pixels); returns the factor stored for it.
    double AddCalibrationCircle(double cx, double cy, double radius);
};

// Inverse-distance weighting with the power 4; a point within 1e-10 of a
// table point takes that point's factor. Throws platform::basic::RuntimeError
// on a table without points.
double GetRescaleFactor(const RescaleState& s, double x, double y);

std::filesystem::path RescaleFilePath(const std::filesystem::path& folder, int16_t n);

// The file text of points 1 .. RescaleCount.
std::string RescaleFileText(const RescaleState& s);
// Writes the table of magnification n; false with the reason when it fails
// (the old file is then left as it was).
bool SaveRescaleTable(const RescaleState& s, int16_t n, const std::filesystem::path& folder,
                      std::string* error = nullptr);
// The factors a table may hold: a lens whose field halves or doubles a
// circle's size from one place to another measures nothing.
inline constexpr double kMinRescaleFactor = 0.5, kMaxRescaleFactor = 2.0;

// What a load refused: the file, its line (from 1) and the field as it stands.
struct RescaleRefusal {
    std::string file;
    int line = 0;
    std::string field; // "count", "x", "y" or "factor"
    std::string value;
};

// Reads the table of magnification n. Marks it usable only when the count and
// every point were read as finite numbers, every factor lies within the
// factors above and the count is above 0; on a failure the count and the
// points read before it stay, out of use, and the refused field is returned
// (nothing for a good table or a missing file).
std::optional<RescaleRefusal> LoadRescaleTable(RescaleState& s, int16_t n,
                                               const std::filesystem::path& folder);

} // namespace optics
