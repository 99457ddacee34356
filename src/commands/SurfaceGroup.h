#pragma once
// Plane, step line, step plane, sphere, cylinder, step cylinder and cone:
// their starts (arming) and finishes. A finish fits the element from the
// taken points in PointBuf, compensates the probe radius from the approach
// point and pushes the element as record 1 of the element stack. flag -1:
// no element (the failure has been shown), nothing pushed, the work system
// as it was.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace measuring {
class CommandCycle;
}

namespace commands {

// The value boxes of the step dialogs, as their texts (read by the
// leading-number rule, taken as millimetres whatever the display unit).
struct StepValueTexts {
    // Step line: txth1Value / txth2Value hold the negatives of the typed
    // along-line and across-line steps.
    std::string txth1Value, txth2Value;
    // Step plane: Text1..Text3, the depth of each point below the plane.
    std::array<std::string, 3> PlaneOffset;
};

// What the surface commands need of the windows beyond MeasuringHost. The
// application hands it to the command cycle (SetSurfaceHost); a cycle
// without it runs the step commands with all values 0 and keeps no extra
// values.
class SurfaceGroupHost {
public:
    virtual ~SurfaceGroupHost() = default;
    StepValueTexts StepValues;
    // frmVEOFLN and frmVEPLNOFS, shown modally; they write StepValues.
    virtual void ShowStepLineDialog() {}
    virtual void ShowPlaneOffsetDialog() {}
    // The element recall window, modeless.
    virtual void ShowRecallWindow() {}
    // The current result block: taken by the touch probe.
    virtual void MarkResultProbed() {}
    // The current result block's extra values (the uncompensated size or point).
    virtual void SetResultExtraValues(const std::vector<float>& values) {}
};

// Starts by code ("123", "131", "132", "161", "171", "172", "181"); false
// for any other code.
bool StartSurfaceCommand(measuring::CommandCycle& c, const std::string& code, int16_t HidePanel);

void CalPlaneMeasu(measuring::CommandCycle& c, int16_t& flag);        // 131 "PL"
void CalStepLineMeasu(measuring::CommandCycle& c, int16_t& flag);     // 123 "LI"
void CalStepPlaneMeasu(measuring::CommandCycle& c, int16_t& flag);    // 132 "PL"
void CalSphereMeasu(measuring::CommandCycle& c, int16_t& flag);       // 161 "SP"
void CalCylinderMeasu(measuring::CommandCycle& c, int16_t& flag);     // 171 "CY"
void CalStepCylinderMeasu(measuring::CommandCycle& c, int16_t& flag); // 172 "CS"
void CalConeMeasu(measuring::CommandCycle& c, int16_t& flag);         // 181 "CO"

} // namespace commands
