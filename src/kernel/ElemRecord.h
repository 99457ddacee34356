#pragma once
// One element or one measured point, and the operations on the element stack
// and the point buffer that every measuring, construction and recall path uses.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kernel {

struct KernelState;

// Field order as the element is stored everywhere: type code, twelve values,
// measure number in the ring. V1..V3 are always the reference position X, Y,
// Z in machine coordinates, in the current display unit.
struct ElemRecord {
    std::string
        Type; // "PT", "LI", "PL", "CI", "AR", "EL", "SP", "CY", "CS", "CO", "CU"; empty = blank
    float V1 = 0, V2 = 0, V3 = 0, V4 = 0, V5 = 0, V6 = 0;
    float V7 = 0, V8 = 0, V9 = 0, V10 = 0, V11 = 0, V12 = 0;
    int16_t RingNo = 0; // measure number modulo 500, 0 becoming 500
    // A measured plane's face as the drawing shows it: the rectangle its
    // touched points cover in the plane, in the drawing's plane values (D1..D3
    // centre, D4..D6 normal, D7..D9 first side, D10 and D11 half sides, D12
    // flatness), machine coordinates in millimetres whatever the display
    // unit. Kept beside V1..V12, which hold the plane's own point and
    // in-plane direction (origin and X axis of the plane alignments); the
    // element memory and the drawing files hold V1..V12 only, so a plane
    // read back from them is drawn from those.
    std::optional<std::array<float, 12>> Face{};

    // V(1)..V(12) by number, for code that walks the values in order.
    float& V(int i);
    float V(int i) const;

    bool operator==(const ElemRecord&) const = default;
};

constexpr int kElemStackLast = 100; // ElemStack indices 0..100
constexpr int kPointBufLast = 1000; // PointBuf indices 0..1000 (0 unused)
constexpr int kRecallListLast = 1000;

// Kind number of a type code (1 PT .. 10 AR, 0 for "CS" and unknown texts),
// and the type code of a kind number: every number outside 1..9 reads as "AR".
int16_t ElemKindOfType(std::string_view type);
std::string ElemTypeOfKind(int kind);

// Copies records 99..0 to 100..1: record 100 is lost and record 1 becomes a
// copy of the never-written blank record 0 until the caller writes into it.
void PushElemStack(KernelState& ks);

// -1 when the blank-trimmed text is exactly "CY", "LI", "CS" or "CO", else 0.
int16_t IsAxisElem(std::string_view type);
// -1 when the blank-trimmed text is exactly "CI", "PT" or "AR", else 0.
int16_t IsPointElem(std::string_view type);

// Unit switch of the display: multiplies V1..V3 and the length fields of
// stack records 1..100 by `factor` ("AR", "EL" only V1..V3; a curve's box
// minimum V4..V6 is a length like its maximum V1..V3).
void ScaleElemStack(KernelState& ks, float factor);

// Millimetres to inches for stack record `index` (0..100): V1..V3 and every
// length field of its type. Throws SubscriptError outside 0..100.
void ElemToInch(KernelState& ks, int16_t index);

// Only when the display unit caption is exactly "INCH": divides V1..V3 and
// the length fields of buffer record `index` (0..1000) by 25.4. Throws
// SubscriptError outside 0..1000.
void BufElemToInch(KernelState& ks, int16_t index);

// Multiplies V1..V3 and the length fields of `rec` by `factor` in double
// precision, each stored back as a 32-bit float. `curveLengths` says whether
// a "CU" record's V4..V6 count as lengths (they do for ElemToInch only).
void ScaleElemLengths(ElemRecord& rec, double factor, bool curveLengths, bool divide = false);

} // namespace kernel
