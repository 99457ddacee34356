#pragma once
// The text line a taught tool run leaves in the part program: the record
// code, the tool's values as "0.000" numbers (with "." as decimal mark) and a
// closing "]". The absolute form holds the tool's points as work positions;
// the re-centred form holds the tool about its centre and appends the centre
// and a radius (" X", " Y", " R", "0000.000") to the move text.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "autotools/AutoToolState.h"
#include "autotools/Calibration.h"
#include "imagetools/ToolSet.h"

namespace autotools {

struct RecordContext {
    ImageCalibration cal;
    // Machine to work coordinates (z in and out).
    std::function<void(float&, float&, float&)> machToWork;
    // Machine to work axes without the origin (directions and differences).
    std::function<void(float&, float&, float&)> machToWorkDir;
    bool white = false;   // the silhouette preview's "White" option
    double threshold = 0; // the silhouette binarisation threshold
    // The focus record's sweep settings, written with a motion controller
    // (counter interface "O") only.
    bool motionController = false;
    int32_t AFCalType = 0, FocusSpeed = 0, FocusSpeedFinesearch = 0;
    float AutoFocusDist = 0, AutoFocusDistFinesearch = 0;
    // The centre (machine X, Y) of the circle the tool's pass measured: a
    // re-centred circle record's reference. The tool's own centre is where
    // the search placed it, up to a pixel off the bore.
    std::optional<std::array<float, 2>> circleCentre;
};

// "0.000" with "." as the decimal mark.
std::string RecordNumber(double v);
// "0000.000" of the move text.
std::string MoveNumber(double v);

// Fills `record` (replaced) for `kind` and, re-centred, appends the centre
// and radius to `moveText`. A kind without a record leaves both as they are.
void FormatAutoToolRecord(RecordKind kind, const imagetools::ToolSet& t, const RecordContext& ctx,
                          std::string& record, std::string& moveText, bool recentre);

} // namespace autotools
