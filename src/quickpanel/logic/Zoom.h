#pragma once
// The zoom requests of the quick panel's zoom page, the home search and the
// part-program zoom line: a motor zoom on the controller's fourth axis W
// (seven fixed positions, or the five positions of the lens table with
// their magnifications) or the serial lens changer. Every wait ends on
// arrival, on the operator's stop or when its time is up.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quickpanel {

// Request codes besides the zoom buttons' indexes.
constexpr int kZoomSlider = 50, kZoomHomed = 99, kZoomHome = 100;

// The W target of request `index` (controller units); none when the index
// names no position.
std::optional<double> ZoomTarget(int index, const std::array<std::string, 5>& zoomPos,
                                 int sliderValue);
// The part-program line a taught zoom request leaves: "G05 " and the index
// in three digits; empty for a negative index.
std::string ZoomLine(int index);
// The request of a replayed zoom line: characters 5 to 7 as a whole number.
int ZoomLineIndex(const std::string& line);

class ZoomPort {
public:
    virtual ~ZoomPort() = default;
    virtual void Send(const std::string& command) = 0;
    // A variable asked of the controller ("WLR=?"); the reply as given.
    virtual std::string Ask(const std::string& command) = 0;
    // The switches read again: true once the W home or limit switch is hit.
    virtual bool HomeOrLimit() = 0;
    // The window events and the measuring window's joystick tick, while waiting.
    virtual void Idle() = 0;
    virtual bool Aborted() = 0; // the operator's stop
    virtual void ClearAbort() = 0;
    virtual double Now() = 0; // seconds
    virtual bool MoveZoomAxis(double target) = 0;
    // The W axis's home speed set and sent, in its home direction (the
    // lens-table zoom's home search).
    virtual void SetHomeSpeedW() = 0;
    virtual void SetMeasuringTimer(bool enabled) = 0;
    virtual void SetFramesEnabled(bool enabled) = 0;
    virtual void SetManualMoveState(int16_t value) = 0;
    // Lens-table position `n` (1..5) selected: scale number, magnification
    // status, scale lengths and rescaling table.
    virtual void SelectScale(int n) = 0;
    // Button `index` shown as the current zoom (white) or not.
    virtual void MarkButton(int index, bool current) = 0;
    virtual void Inform(int16_t message) = 0;
    // The lens changer: the lens it stands on (asked), and a lens selected.
    virtual int LensNow() = 0;
    virtual void SelectLens(int n) = 0;
};

struct ZoomSettings {
    int16_t autoZoom = 0;
    bool controller = false; // the motion controller drives the stage
    bool teaching = false, replaying = false;
    int16_t homeDirectionW = 1;
    std::array<double, 4> speeds{}; // the standard speeds X, Y, Z, W
    double waitSeconds = 30;        // the longest wait for a switch or a latch
};

struct ZoomState {
    int16_t PreZoomNo = kZoomHome;
    std::string PreZoomStep = "0";
    std::array<std::string, 5> ZoomPos{"0", "0", "0", "0", "0"};
    int sliderValue = 0;
    std::string ZoomRepStep; // the pending taught line
};

enum class ZoomOutcome {
    Moved,        // the zoom stands at the requested position
    AlreadyThere, // replayed request for the position it stands on
    Homed,        // homed, no move asked
    NoPosition,   // the index names no position: nothing moved
    Aborted,      // the move was stopped
    TimedOut,     // a switch or the latch never answered
    Lens,         // the lens changer was asked
    Nothing,      // no zoom of that kind here
};

// Messages of the requests.
constexpr int16_t kMsgZoomAborted = 1458, kMsgZoomHomeTimeOut = 1901, kMsgZoomNoPosition = 1902,
                  kMsgZoomLatchTimeOut = 1903;

ZoomOutcome RequestZoom(ZoomPort& port, const ZoomSettings& s, ZoomState& z, int index);

} // namespace quickpanel
