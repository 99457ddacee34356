#pragma once
// Arming of the element commands beyond point and line (step line, plane,
// step plane, circle, space circle, arc and its circle variant, ellipse,
// sphere, cylinder, step cylinder, cone and the automatic recognition): the
// code becomes current, the count panels show the points still wanted, the
// title panel names the command, the output-item panel offers the command's
// items and the ticks stored under [SETMEASU] are applied. Nothing is
// measured here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace measuring {
class CommandCycle;
}

namespace commands {

// HidePanel: 0 arms and shows the output-item panel, any other value arms
// without it; the replay flag of a variant in the command table arms that
// variant: 10 arms the arc as its circle variant, with the circle's title and
// the stored setting of the variant's code, the code staying the arc's; the
// cycle's ArcArmedAsCircle tells it.
//
// `afterCode` runs right after the code is current and before the count
// label is written and the stored setting read (the step plane's offset
// dialog); `afterArming` runs at the very end (the step line's dialogs).
// Returns false for a code that is not one of this family.
bool ArmElementCommand(measuring::CommandCycle& c, const std::string& code, int16_t& HidePanel,
                       const std::function<void()>& afterCode = {},
                       const std::function<void()>& afterArming = {});

// Most points the member's finish can hold; 0 for an unknown code.
int16_t ElementMostCount(const std::string& code);

// The starts the element search runs: the circle and the arc.
void StartCircleMeasu(measuring::CommandCycle& c, int16_t& HidePanel);
void StartArcMeasu(measuring::CommandCycle& c, int16_t& HidePanel);

} // namespace commands
