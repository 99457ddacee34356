#pragma once
// What the image window needs of the main window and the program around it.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "focus/FocusMeasure.h"
#include "programlines/CommandCodes.h"

namespace imagetools {
class ElementSearchHost;
}

namespace image {

class ImageHost {
public:
    virtual ~ImageHost() = default;
    virtual void Set_StatusBar(const std::string& key, const std::string& value) = 0;
    virtual std::string GetMsgText(int16_t number) = 0;
    // A message box with an OK button and the program title.
    virtual void ShowMessage(const std::string& text) = 0;
    // Main-window image commands by item name; unknown names are left alone.
    virtual void SetMenuEnabled(const std::string& item, bool enabled) = 0;
    virtual void SetMenuVisible(const std::string& item, bool visible) = 0;
    // Button `index` (from 1) of the main toolbar.
    virtual void SetToolbarButtonVisible(int index, bool visible) = 0;
    // The image-probe button: its caption ("Ima" while the probe is off).
    virtual std::string ProbeButtonCaption() = 0;
    virtual void DisableProbeButton() = 0;

    // --- What the mouse on the image reaches. The defaults answer as a
    // program without that part would: nothing ticked, no controller, no
    // command waiting for points.

    // The quick panel's boxes: mouse jog, its axes, click-to-move.
    struct QuickChecks {
        bool MouseMove = false, X = false, Y = false, Z = false, ImageClickMove = false;
    };
    virtual QuickChecks QuickPanelChecks() { return {}; }
    // Quick panel program button `index` (36 run the tools, 37 calculate).
    virtual bool QuickButtonEnabled(int index) { return false; }
    // The automatic tools' command by number (6 run, 7 calculate).
    virtual void AutoToolsSub(int16_t command) {}
    // The automatic tools' current kind and pending calculation, shared with
    // the menus and the command cycle; -1 when the program keeps none.
    virtual int32_t AutoToolKind() { return -1; }
    virtual void SetAutoToolKind(int32_t kind) {}
    virtual int16_t AutoToolCalType() { return 0; }
    // What the element search around a click starts and sets; null while the
    // program has no measuring commands for it.
    virtual imagetools::ElementSearchHost* SearchHost() { return nullptr; }

    // Counter interface letter, controller present, drive type.
    virtual std::string LinearCard() { return {}; }
    virtual int16_t GalilDMC() { return 0; }
    virtual int16_t MotorType() { return 0; }
    // One controller command text (its reply is kept by the channel).
    virtual void SendGalilCmd(const std::string& command) {}
    // The serial CNC box's part in focusing by hand: its status read; the
    // box put in position-command mode at low speed and sent to Z + 10 mm;
    // the box stopped and back in velocity-command mode.
    virtual void FocusBoxStatus() {}
    virtual void FocusBoxClimb() {}
    virtual void FocusBoxStop() {}
    // Focus between two Z limits the operator types, on the serial motion
    // box, rated by `read` from the reading state `s` has at its start.
    virtual void FocusBetweenLimits(const std::function<double()>& read,
                                    focus::FocusReadingState& s) {}
    // Maximum joystick speeds and the mouse jog's axis signs (X, Y, Z).
    virtual std::array<int32_t, 3> MaxJoyStickSpeed() { return {0, 0, 0}; }
    virtual std::array<int16_t, 3> MouseMoveDirect() { return {0, 0, 0}; }
    // The measuring window's joystick timer.
    virtual void SetJoystickTimerEnabled(bool enabled) {}
    // Moves the stage to the target (counts of the axis factors) and waits;
    // false when no move was made.
    virtual bool MoveXY(float x, float y) { return false; }
    virtual bool MoveXYZCorrected(float x, float y) { return false; }

    // Live stage position; false when it could not be read.
    virtual bool GetScalePosi(float& x, float& y, float& z) { return false; }
    virtual std::array<float, 3> PosiOffsets() { return {0, 0, 0}; }
    // Millimetres per unit of the stage reading (25.4 while it reads inches):
    // the lens scale is pixels per mm.
    virtual double MmPerStageUnit() { return 1; }
    // Axis factors Xoffset, Yoffset (length per 1000 counts, signed).
    virtual std::array<float, 2> AxisFactors() { return {1, 1}; }
    virtual void Beep() {}
    virtual void SetProbeTouched(bool touched) {}

    // The command cycle: points still needed, points of the command, its code.
    virtual int32_t RemainingPoints() { return 0; }
    virtual int16_t MeasuPtCount() { return 0; }
    virtual std::string CurMeasuCode() { return std::string(partprogram::codes::kIdle); }
    virtual int32_t PointCountLabel() { return 0; }
    // PointBuf(index) X and Y; false for an index out of range.
    virtual bool StorePoint(int32_t index, float x, float y) { return false; }
    // One point less: the panel and the label, whose change runs the
    // dispatcher before this returns.
    virtual void CountDownPoint() {}
    // The newest element of the stack: its code and V1 .. V12 (index 1 ..).
    struct Element {
        std::string code;
        std::array<float, 13> V{};
    };
    virtual bool NewestElement(Element& e) { return false; }
    // Machine <-> work coordinates; false when the work system cannot.
    virtual bool MachToWorkPoint(float& x, float& y, float& z) { return false; }
    virtual bool WorkToMachPoint(float& x, float& y, float& z) { return false; }
    // Turns the work X axis about the work Z axis by `angle` radians and
    // shows work coordinates.
    virtual void TurnWorkAxes(double angle) {}

    // Status texts and modes.
    virtual std::string Get_StatusBar(const std::string& key) { return {}; }
    virtual bool Teaching() { return false; }
    virtual bool ProgramRunning() { return false; }
    // A line held for the next taught step.
    virtual void AppendHeldLine(const std::string& line) {}

    // The main window's cross-line menu as a popup at the cursor.
    virtual void ShowCrossLineMenu() {}
    // The scale dialog for a calibration distance in pixels.
    virtual void ShowSetScale(float pixelDistance) {}
    // -1 while marks are edited on the frozen picture: the marks take the
    // mouse.
    virtual int16_t MarkMode() { return 0; }
};

} // namespace image
