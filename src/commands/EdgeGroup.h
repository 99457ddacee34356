#pragma once
// Finishes of the edge and end-face commands and of the line in space:
// edge point (112), circle end face (113), projected end face (115) and
// space line (122). Each sets its flag to 0 on entry and to -1 when no
// element was made (the failure has been shown, nothing pushed); a finish
// acts only while its own code is current.
#include <cstdint>

namespace measuring {
class CommandCycle;
}

namespace commands {

class CommandFinishTable;

// The compensation axis of the edge command: 1 X, 2 Y, 3 Z (exactly one
// option of the hidden axis dialog is selected; X until an edge measurement
// with an approach point chooses). The projected end face and the report's
// end-face items read it. The application hands it to the command cycle
// (SetEdgeHost); a cycle without it runs the edge commands with X, and the
// choice is not kept.
class EdgeGroupHost {
public:
    virtual ~EdgeGroupHost() = default;
    int16_t CompensationAxis = 1;
};

// Axis chosen from the approach tilt t (0..pi, from the work Z axis) and the
// planar approach angle a (0..2pi): steep approaches Z, horizontal ones the
// nearest of X and Y; a outside [0, 2pi) keeps `axis`.
int16_t ChooseCompensationAxis(float t, float a, int16_t axis);

// 112 "PT": one touch moved by the probe radius along the compensation axis
// away from the approach point, or the mean of several touches on that axis
// (the other two work coordinates 0); V4 the spread on the axis.
void CalEdgeMeasu(measuring::CommandCycle& c, int16_t& flag);
// 113 "PT": the contact point on a circular face centred on the work origin
// of the working plane, in the working plane.
void CalCircleEndMeasu(measuring::CommandCycle& c, int16_t& flag);
// 115 "PT": the point projected on the working plane and moved by the probe
// radius against the previous element (beside an axis element, towards a
// circle's centre).
void CalProjEndMeasu(measuring::CommandCycle& c, int16_t& flag);
// 122 "LI": position, unit direction (first toward last point), length and
// straightness of a line in space, machine coordinates, no probe radius.
void CalSpaceLineMeasu(measuring::CommandCycle& c, int16_t& flag);

void RegisterEdgeGroup(CommandFinishTable& table);

} // namespace commands
