#pragma once
// Output items of the newest element (stack record 1) and of the two newest
// side by side (records 1 and 2), in the working plane: angles in radians,
// lengths in the stack's unit. Results are 32-bit floats written into the
// caller's storage; for the pair items element 1 receives record 1's value
// and element 2 record 2's (element 0 and the rest are not touched).
#include <cstdint>
#include <span>

namespace kernel {
struct KernelState;
}

namespace kernel::items {

// Angle of the in-plane point (u, v) from the u axis, 0..2pi (2pi excluded).
float PositionAngle(float u, float v);
// atan(dv / du), between -pi/2 and pi/2; the 32-bit pi when du is 0.
float SlopeAngle(float du, float dv);
// Distance from the work origin of the in-plane line through (pu, pv) along
// (du, dv), all in 32-bit floats.
float InPlaneLineDist(float pu, float pv, float du, float dv);

// A: a line's or cylinder's direction angle; any other element's position angle.
void CalItemA(KernelState& ks, float& out);
// B: position angle; a line or cylinder leaves `out` as it was.
void CalItemB(KernelState& ks, float& out);
// L: in-plane distance from the work origin (of the line for "PL", "LI", "CY").
void CalItemL(KernelState& ks, float& out);
// AD: angle of record 1 minus angle of record 2, 2pi added once when negative.
void CalItemAD(KernelState& ks, float& out);
// BD, CD, LD, SD: out[1] and out[2]; `out` must hold at least three elements.
void CalItemBD(KernelState& ks, std::span<float> out);
void CalItemCD(KernelState& ks, std::span<float> out);
void CalItemLD(KernelState& ks, std::span<float> out);
void CalItemSD(KernelState& ks, std::span<float> out);

// Graph mode of the 3-D view: after each report the next element of the
// loaded graph file becomes the chosen one.
struct GraphStepState {
    int16_t MeasuRingNo = 0;
    int16_t GraphMeasuNo = 0;
    int16_t GraphStepNo = 0;
};
class GraphStepHost {
public:
    virtual ~GraphStepHost() = default;
    virtual bool GraphFileLoaded() = 0;
    virtual int32_t Get_MeasuNo() = 0;
    virtual void SelectGraphElem(int16_t stepNo) = 0;
};
void PlotNextMeasuElem(GraphStepState& st, GraphStepHost& host);

} // namespace kernel::items
