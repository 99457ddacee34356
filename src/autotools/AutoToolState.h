#pragma once
// The automatic tools' shared state and the numberings of their tables: the
// tool commands, the calculation types the commands arm, the collection
// numbers (CalType) a run is started with, the trim types of the fit and the
// record kinds of a taught tool.
#include <array>
#include <cstdint>
#include <vector>

#include "autotools/TrimmedFits.h"
#include "programlines/ToolKinds.h"

namespace autotools {

// Tool commands of AutoToolsSub.
enum class ToolCommand : int16_t {
    LineTool = 0,  // one edge point on the line tool
    Box = 1,       // box, one pass
    BoxPasses = 2, // box, several passes
    Circle = 3,    // circle ring
    Arc = 4,       // arc, one pass
    ArcPasses = 5, // arc, several passes
    Pass = 6,      // one scan pass of the armed tool
    Calculate = 7, // the calculation of the armed tool
    ScaleCalibration = 8,
    Parallel = 9,
    ArcByAngles = 10,
    Field = 11,
    FocusIndicator = 12,
    FocusReset = 13,
    DoubleRect = 14,
    ElementSearch = 15,
    ScaleCheck = 22,
    ArcByThreePoints = 23,
};

// Calculation types (AutoToolCalType) and collection numbers (CalType):
// partprogram::calc and partprogram::collect.

// Trim types of FlockyTrim.
enum class TrimType : int16_t {
    None = 1,
    Line = 2,
    Circle = 4,
    Arc = 5,
    LinePasses = 7,
    ArcPasses = 8,
};

// Record kinds of FormatAutoToolRecord.
enum class RecordKind : int16_t {
    None = 0,
    Line = 1,        // "[LI"
    Box = 2,         // "[BX"
    Circle = 3,      // "[CI"
    Arc = 4,         // "[AR"
    Parallel = 9,    // "[PA"
    Field = 11,      // "[OB"
    DoubleRect = 14, // "[DR"
    Focus = 995,     // "G02"
};

// The record kind a calculation type is taught with; None for the others.
RecordKind RecordKindOf(int16_t calType);

// The edge points of the current tool: groups of runs one after the other,
// in stage units (pixels while the lens is uncalibrated).
struct EdgePointBuffer {
    static constexpr int kCapacity = 2000;
    static constexpr int kGroups = 1001;
    std::vector<Pt> EdgePoints; // rows 1 .. count as [0 .. count - 1]
    int16_t num_group_SP = 0;
    std::array<int16_t, kGroups + 1> GroupPointCount{};
    std::array<std::array<double, 5>, kGroups + 1> GroupArcData{};
    // Columns 5/9 first point, 6/10 last, 7/11 middle (stage units).
    std::array<std::array<float, 12>, kGroups + 1> GroupSamplePts{};
    double ArcToolSpan = 0;
    int16_t RingScanInward = 0;

    void Reset() {
        EdgePoints.clear();
        num_group_SP = 0;
    }
};

// Image results, stage units and radians, as the command finishes read them.
struct ImageResults {
    float ImgLineX = 0, ImgLineY = 0, ImgLineL = 0, ImgLineM = 0, ImgLineStraight = 0,
          ImgLineLen = 0;
    float ImgCirCX = 0, ImgCirCY = 0, ImgCirR = 0, ImgCirForm = 0;
    float ImgArcCX = 0, ImgArcCY = 0, ImgArcR = 0, ImgArcForm = 0;
    float ImgArcStartAng = 0, ImgArcEndAng = 0, ImgArcSweep = 0;
    float ImgPtX = 0, ImgPtY = 0;
};

// A straight side found by the outline tools: start point, unit direction
// to its end, a spare value and the length.
struct ToolSegment {
    float X = 0, Y = 0, L = 0, M = 0, N = 0, Length = 0;
};
// An arc found by the outline tools: centre, radius, end and start angle.
struct ToolArc {
    float CX = 0, CY = 0, R = 0, EndAng = 0, StartAng = 0, Spare = 0;
};

struct AutoToolState {
    int32_t AutoToolKind = 0;
    int16_t AutoToolCalType = 0;
    int16_t LastToolCalType = 0;
    int16_t SearchCalType = 0;
    int16_t SearchToolKind = 0;
    int16_t CalPtCount = 0;
    float RefImgPtX = 0, RefImgPtY = 0;
    int16_t ToolFocusDone = 0;
    int16_t NumClickTools = 0;
    float ToolAnchorX = 0, ToolAnchorY = 0;
    int16_t PrevToolKind = 0;
    int16_t FixedThresholdMode = 0;
    int16_t MeasyType = 0;
    int16_t ToolScanActive = 0;
    // The stage position (software zero off) at which the circle tool last
    // matched the image during the rescaling check, and of a replayed move.
    // The replay reference: the centre a re-centred record's move line gave
    // (machine coordinates), its margin, and whether it was set.
    float R01_X = 0, R01_Y = 0, R01_Z = 0, R01_R = 0;
    int16_t R01_Start = 0;
    // The silhouette options a replayed box brings: white in black, and the
    // binarisation threshold.
    bool SilhouetteWhite = false;
    float colorY_threshold = 0;
    double ToolRunStart = 0, ToolRunEnd = 0;
    // The passes and calculations asked of the tools, counted: a part-program
    // run holding on a placed tool sees that the operator has run it.
    int32_t ToolPassesAsked = 0, ToolCalculationsAsked = 0;
    EdgePointBuffer Buffer;
    // The outline tools' sides and arcs, in image pixels after a scan.
    std::array<ToolSegment, 4> Segments{};
    std::array<ToolArc, 2> Arcs{};
    ImageResults Results;
    // The last fits, for the arc extent and the tests.
    LineFit LastLine;
    CircleFit LastCircle;
    double RescaleFactor = 1;
};

} // namespace autotools
