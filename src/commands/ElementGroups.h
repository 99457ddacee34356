#pragma once
// The element commands beyond point and line come in groups, each in its own
// source file: the group arms its commands by code and registers its finishes
// with the dispatcher's finish table.
#include <cstdint>
#include <string>

namespace measuring {
class CommandCycle;
}

namespace commands {

class CommandFinishTable;

// Circle, arc, ellipse, space circle and automatic recognition.
bool StartCircleGroup(measuring::CommandCycle& c, const std::string& code, int16_t HidePanel);
void RegisterCircleGroup(CommandFinishTable& table);

// Plane, step line, step plane, sphere, cylinder, step cylinder and cone.
bool StartSurfaceGroup(measuring::CommandCycle& c, const std::string& code, int16_t HidePanel);
void RegisterSurfaceGroup(CommandFinishTable& table);

} // namespace commands
