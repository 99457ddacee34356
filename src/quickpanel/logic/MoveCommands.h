#pragma once
// The controller command texts of the quick panel's moves: the set-up before
// a program button's run, the jogs and the single steps of the move buttons.
// Numbers are written in plain decimal with "." whatever the operator's
// decimal mark; whole numbers round halves to the even neighbour.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quickpanel {

// A whole number as the controller reads it ("500", "-2").
std::string WholeText(double value);

// Before a program button's run: stop, on a stepper machine hold the axes
// where they stand, then the accelerations, decelerations and speeds.
std::vector<std::string> ProgramStartCommands(int16_t motorType, const std::array<double, 3>& ac,
                                              const std::array<double, 3>& dc,
                                              const std::array<double, 3>& sp);

// The jog speed typed in the pitch box: the nearest whole number to the
// number the text starts with (0 when it starts with none).
int32_t JogSpeed(std::string_view text);
// The jog of direction button `index` (0 +X, 1 -X, 2 and 3 Y) at speed `v`;
// empty for any other index.
std::string JogCommand(int index, int32_t v, int16_t xDirection, int16_t yDirection);

// The step pitch typed in the pitch box (mm); none when the text is not a
// number (the step then makes no move).
std::optional<float> StepPitch(std::string_view text, char decimalMark = '.');

// What the move buttons need of the machine.
class MovePort {
public:
    virtual ~MovePort() = default;
    virtual void Send(const std::string& command) = 0;
    // The measuring window's polling and joystick timers.
    virtual void SetTimers(bool enabled) = 0;
    virtual void StopMotion() = 0;
    virtual void SetManualMoveState(int16_t value) = 0;
    // The stage position (reading form, mm).
    virtual std::array<float, 2> StagePosition() = 0;
    // Work coordinates into stage units, when tools are recorded in them.
    virtual void ToStage(float& x, float& y, float& z) = 0;
    virtual void MoveXY(float x, float y) = 0;
    virtual void MoveXYCorrected(float x, float y) = 0;
};

struct MoveSettings {
    bool controller = false; // the motion controller drives the stage
    int16_t motorType = 1;   // 1 plain moves, 2 corrected moves
    int16_t xDirection = 1, yDirection = 1;
    bool toolRecInWCS = false;
    char decimalMark = '.';
    std::array<double, 3> speeds{}; // the standard speeds X, Y, Z
};

enum class MoveOutcome { Stopped, Jogging, Stepped, NoMove, BadPitch, Nothing };

// A click on move button `index` (0..3 directions, 4 stop) in step or
// continuous mode, with the pitch box's text. The measuring window's timers
// are off for its length and on again at its end, whatever happens.
MoveOutcome ClickMove(MovePort& port, const MoveSettings& s, bool continuous, int index,
                      std::string_view pitchText);

} // namespace quickpanel
