#pragma once
// Reading a DXF drawing for the DXF view: the points, lines, circles and
// arcs of its ENTITIES section, X and Y only (every entity lies in Z = 0).
// The file is outside input: it is read as group-code / value pairs, every
// value taken is a finite number, at most 10000 entities are held, and a
// file that is damaged, cut short or too large is refused whole, so the
// drawing held before stays as it was.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

enum class DxfReadFault { None, CannotOpen, Damaged, NotANumber, TooManyEntities };

struct DxfReadResult {
    DxfReadFault Fault = DxfReadFault::None;
    std::string Detail; // what and where, for the operator
    std::vector<DxfEntityRecord> Entities;
    bool Ok() const { return Fault == DxfReadFault::None; }
};

// The entities of a DXF text. `frame` is used in mode SimLearn only.
DxfReadResult ReadDxfText(std::string_view text, DxfReadMode mode = DxfReadMode::Simulate,
                          const DxfPixelFrame* frame = nullptr);
DxfReadResult ReadDxfFile(const std::filesystem::path& path,
                          DxfReadMode mode = DxfReadMode::Simulate,
                          const DxfPixelFrame* frame = nullptr);

} // namespace drawfiles
