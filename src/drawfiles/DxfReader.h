#pragma once
// Reading a DXF drawing for the DXF view: the points, lines, circles and
// arcs of its ENTITIES section, seen from above (every entity is drawn in
// Z = 0; a circle or arc in a tilted plane keeps its normal and shows as the
// ellipse it looks like from above). Circles and arcs are given in their
// object coordinate system (extrusion, codes 210..230); they are turned into
// world coordinates by the arbitrary-axis rule, so a mirrored circle lies
// where CAD shows it.
// The file is outside input: it is read as group-code / value pairs, every
// value taken is a finite number within the range its use allows (positions
// within kMaxDrawingCoordinate), at most 10000 entities are held, and a file
// that is damaged, cut short, too large or holds a value out of range is
// refused whole with the line named, so the drawing held before stays as it
// was. Only model space is drawn. What the view does not draw (other entity
// kinds, entities of a paper-space layout, entities marked invisible, the
// blocks with their contents, whatever lies on a frozen or switched-off
// layer of the layer table) is counted, and the header's unit ($INSUNITS)
// reported. Layer names are given in UTF-8, read in the file's code page.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/basic/CheckedNumber.h"

namespace drawfiles {

// One entity as read; the twelve values in the order and meaning of a
// measured element record (position, direction or normal, length or
// diameter, arc start vector, arc diameter and swept angle).
struct DxfEntityRecord {
    std::string Type; // "PT", "LI", "CI", "AR"
    std::array<float, 12> V{};
    float& V_(int n) { return V[static_cast<size_t>(n - 1)]; }
    float V_(int n) const { return V[static_cast<size_t>(n - 1)]; }
};

inline constexpr int kMaxDxfEntities = 10000;

// The largest position a drawing may hold, in millimetres: the stage's
// reach, which the view's centre stands in for while the view is open.
inline constexpr double kMaxDrawingCoordinate = platform::basic::kMaxCoordinate;

// "Simulate": values as read (millimetres, stage coordinates). "SimLearn":
// positions in camera-image pixels with Y mirrored about the cross line,
// diameters times the lens scale, arc angles turned by 180 degrees.
enum class DxfReadMode { Simulate, SimLearn };

struct DxfPixelFrame {
    // Stage position to image pixel with Y mirrored, in place.
    std::function<void(float& x, float& y)> PosiToPixelMirY;
    // Image pixel with Y mirrored back to a stage position, in place.
    std::function<void(float& x, float& y)> PixelMirYToPosi;
    // Pixels per millimetre of the current lens.
    double ScaleLength = 1;
};

enum class DxfReadFault { None, CannotOpen, Damaged, NotANumber, OutOfRange, TooManyEntities };

// Entity kinds and how many of each, in the order first met.
using DxfKindCounts = std::vector<std::pair<std::string, int>>;

struct DxfReadResult {
    DxfReadFault Fault = DxfReadFault::None;
    std::string Detail; // what and where, for the operator
    std::vector<DxfEntityRecord> Entities;
    // Entities of the ENTITIES section the view does not draw: of kinds it
    // does not draw, in paper space (a sheet's frame, its title block),
    // marked invisible.
    DxfKindCounts LeftOut, PaperSpace, Invisible;
    // Entities on frozen or switched-off layers, by kind, and those layers'
    // names as the layer table writes them (in UTF-8), in the order first met.
    DxfKindCounts Hidden;
    std::vector<std::string> HiddenLayers;
    // Blocks that hold entities, and what they hold.
    int Blocks = 0;
    DxfKindCounts BlockContents;
    // The header's $INSUNITS, -1 when the file names none.
    int InsUnits = -1;
    bool Ok() const { return Fault == DxfReadFault::None; }
};

// The name of a $INSUNITS value ("inches", "metres"); empty for one not known.
std::string DxfUnitName(int insUnits);

// The entities of a DXF text. `frame` is used in mode SimLearn only.
DxfReadResult ReadDxfText(std::string_view text, DxfReadMode mode = DxfReadMode::Simulate,
                          const DxfPixelFrame* frame = nullptr);
DxfReadResult ReadDxfFile(const std::filesystem::path& path,
                          DxfReadMode mode = DxfReadMode::Simulate,
                          const DxfPixelFrame* frame = nullptr);

} // namespace drawfiles
