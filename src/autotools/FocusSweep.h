#pragma once
// The auto focus: Z jogs through a coarse range about the present height
// while the focus rectangle of the live picture is saved frame after frame
// with the Z of each frame; the frames are rated and the fine phase jogs
// slowly over a narrow range about the coarse result; Z ends at the fine
// result. No widgets: the controller, the camera, the frame rating and the
// clock are reached through the host.
#include <cstdint>
#include <string>
#include <vector>

namespace autotools {

class FocusSweepHost {
public:
    virtual ~FocusSweepHost() = default;
    virtual void SendGalilCmd(const std::string& command) = 0;
    // Z to `target` (reading form, mm) by the servo move (settle time) or
    // the corrected move of a stepper machine; both switch the measuring
    // window's timers on when they end.
    virtual void MoveZ(float target, float settle) = 0;
    virtual void MoveZCorrected(float target) = 0;
    virtual float ZNow() = 0; // the stage reading's Z (mm)
    // The rectangle of the live picture saved as a BMP file; 0 when saved.
    virtual int32_t SaveFrame(const std::string& path, int16_t left, int16_t top, int16_t width,
                              int16_t height) = 0;
    virtual void CheckIV4Result(int32_t code) = 0;
    // The Z of the sharpest of frames 1..n in `folder`; NaN for none (a
    // peak not above `minRise` times the lowest rating, or at an end).
    virtual float Cal_Sharpness(const std::vector<float>& zs, int32_t n, int32_t method,
                                double parameter, const std::string& folder, double minRise) = 0;
    virtual double Monotonic() = 0; // seconds
    virtual bool MotionAborted() = 0;
    virtual void ClearMotionAbort() = 0;
    virtual void SetTimers(bool enabled) = 0;
    virtual void SetMotionBusy(int16_t busy) = 0;
    virtual void SetManualMoveState(int16_t state) = 0;
    virtual void Hourglass(bool on) = 0;
    // The sweep ended without a focus: the message number of the reason.
    virtual void Failed(int16_t message) = 0;
    // [CNC] values read during the sweep ("Fdirection", "MoveACZ", "MoveDCZ").
    virtual std::string CncSetting(const std::string& key, const std::string& fallback) = 0;
};

struct FocusSweepSettings {
    int32_t FocusSpeed = 10000, FocusSpeedFinesearch = 500, DMC_SPEED = 30000;
    float AutoFocusDistFinesearch = 0.2f;
    int16_t MotorType = 1, GalilDMC = 1;
    float GalilZeroZ = 0;
    // The frames' folder, ending in a separator; its BMP files are removed
    // at the end of the sweep, also when it fails.
    std::string folder;
    // A phase whose Z has not left its band after this many seconds ends
    // the sweep as a failure.
    double phaseTimeout = 30;
};

// Library method and parameter of a phase for a method number (texture at
// a coarse lens for a number outside 1..4).
struct PhaseMethod {
    int32_t method;
    double parameter;
};
PhaseMethod CoarseMethod(int32_t afCalType);
PhaseMethod FineMethod(int32_t afCalType);

// Why a sweep failed (message numbers).
enum : int16_t {
    kFocusSaveFailed = 1412, // a frame could not be saved
    kFocusNoPeak = 1799,     // the frames show no sharp place within the range
    kFocusNoTravel = 1800,   // Z did not run through the range in time
    kFocusStopped = 1803,    // the sweep was stopped
};

struct FocusSweepResult {
    float z = 0; // the Z moved to; 0 after a failure
    bool done = false;
    int coarseFrames = 0, fineFrames = 0;
    int16_t message = 0; // why it failed: kFocusSave.. below
};

// The sweep between `upper` and `lower` (only their distance R counts):
// coarse from Z - R at FocusSpeed x sqrt(R), fine from the coarse result -
// the fine distance at FocusSpeedFinesearch. On a failure the jog is
// stopped, Z goes back to where it started, the speed is restored, the
// timers run again and the frames are removed.
FocusSweepResult AutoFocusSweep(FocusSweepHost& host, float upper, float lower, int16_t left,
                                int16_t top, int16_t width, int16_t height, int32_t afCalType,
                                const FocusSweepSettings& set);

} // namespace autotools
