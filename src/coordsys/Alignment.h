#pragma once
// The coordinate-system commands as computations on a frame: plane
// alignment, the inclined plane, origin setting, rotation about a work axis
// and axis alignment. Each works on a copy and hands back the new frame only
// when every axis came out as a unit vector; a refused or failed command
// leaves the caller's frame as it was. No widgets, no messages: the caller
// reports the result.
#include <array>
#include <cstddef>
#include <cstdint>

#include "kernel/ElemRecord.h"
#include "kernel/fits/FitMath.h"

namespace kernel {
struct KernelState;
}

namespace coordsys {

// Origin in machine coordinates, Z axis and X axis direction cosines; the
// Y axis is Z x X.
struct Frame {
    float OrgX = 0, OrgY = 0, OrgZ = 0;
    float ZL = 0, ZM = 0, ZN = 1;
    float XL = 1, XM = 0, XN = 0;
    bool operator==(const Frame&) const = default;
};

// A frame that another record keeps as nine loose fields: the addresses of
// those fields, in the order of Frame's members below.
template <class Holder> using FrameFields = std::array<float Holder::*, 9>;
inline constexpr FrameFields<Frame> kFrameMembers = {&Frame::OrgX, &Frame::OrgY, &Frame::OrgZ,
                                                     &Frame::ZL,   &Frame::ZM,   &Frame::ZN,
                                                     &Frame::XL,   &Frame::XM,   &Frame::XN};

template <class Holder> Frame ReadFrame(const Holder& h, const FrameFields<Holder>& at) {
    Frame f;
    for (size_t i = 0; i < at.size(); ++i)
        f.*kFrameMembers[i] = h.*at[i];
    return f;
}
template <class Holder> void WriteFrame(Holder& h, const FrameFields<Holder>& at, const Frame& f) {
    for (size_t i = 0; i < at.size(); ++i)
        h.*at[i] = f.*kFrameMembers[i];
}

// The work system, kept in the kernel state's Wcs fields.
Frame WorkFrame(const kernel::KernelState& ks);
void PutWorkFrame(kernel::KernelState& ks, const Frame& f);

// Done: the frame changed (or the command had nothing to change).
// Refused: the element cannot serve (message 372 without a beep).
// Failed: the element's direction gives no axis (beep and message 372).
// StandsOnPlane: the element's axis lies within a degree of the working
// plane's normal, so it gives no direction in the plane (told in words of
// its own, nothing changed).
// AtOrigin: the point, circle or sphere lies at the work origin, within the
// counters' resolution, so the way to it is no direction (told in the same
// words, nothing changed).
enum class Outcome : uint8_t { Done, Refused, Failed, StandsOnPlane, AtOrigin };

// A point-like element nearer the work origin than the counters'
// resolution (mm), within the working plane, gives an axis alignment no
// direction.
inline constexpr double kAtOriginWithinMm = kernel::fitmath::kResolution;

// Working plane as the plane dialog holds it: 1 X-Y, 2 Y-Z, 3 Z-X, 4 inclined.
// 521: origin to the element's position, axes from its direction (a plane
// also gives its reference direction). Points, circles and spheres refused.
Outcome AlignPlane(Frame& f, const kernel::ElemRecord& e, int16_t plane);
// 523: the same axes, the origin stays; arcs and spheres refused as well.
Outcome AlignPlaneKeepOrigin(Frame& f, const kernel::ElemRecord& e, int16_t plane);
// 522: the inclined-plane system from a plane or an axis element.
Outcome AlignInclinedPlane(Frame& incl, const kernel::ElemRecord& e);

// 531: the origin moves to the point within the working plane.
void SetOrigin(Frame& f, float x, float y, float z, int16_t plane);
// 532: option 1 axes 1 and 2, 2 axis 1, 3 axis 2, 4 axis 3, 5 all three.
void SetOriginByAxes(Frame& f, float x, float y, float z, int16_t plane, int option);

enum class Axis : uint8_t { X, Y, Z };
// Right-handed turn of the frame about its own axis; the origin stays.
void Rotate(Frame& f, Axis about, double degrees);

// The four axis alignments: the axis through the element with its origin
// (an arc taken as its centre), the same with a quarter turn of the
// operator's choice, and the second alignment of each, which keeps the origin.
enum class AxisAlignment : uint8_t { Axis, ArbitraryAxis, Axis2, ArbitraryAxis2 };
// Axis choice of the arbitrary alignments.
enum class AxisChoice : uint8_t { X, Y, Z };
// An axis alignment on the element `e`. `choice` matters only for the
// arbitrary ones. `originWithin`: kAtOriginWithinMm in the unit of the
// element's values.
Outcome AlignAxis(Frame& f, const kernel::ElemRecord& e, int16_t plane, AxisAlignment kind,
                  AxisChoice choice = AxisChoice::X, double originWithin = kAtOriginWithinMm);

// Work coordinates of a machine point, and back.
void ToWork(const Frame& f, double& x, double& y, double& z);
void ToMachine(const Frame& f, double& x, double& y, double& z);

} // namespace coordsys
