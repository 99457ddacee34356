#pragma once
// The simulated measuring machine: a stage with X, Y, Z scales, a touch probe
// and a part. Every device layer of the program sits on one instance of it.
//
// Machine coordinates are those of the probe tip's centre in mm. A scale
// count is countSign x round(position / resolution); with the default
// resolution of 1 um and countSign -1 the program's default axis factor 1
// (length per 1000 counts, the count negated) shows the true position.
//
// State is a function of time: a move started at t0 is evaluated at every
// query from the clock. A move that would drive the probe tip into the part
// stops where the tip meets it, and the scales' position of that instant is
// latched (the touch). Nothing runs in the background.
#include "platform/sim/Clock.h"
#include "platform/sim/Part.h"

#include <array>
#include <cstdint>
#include <random>

namespace platform::sim {

struct AxisSpec {
    double resolution = 0.001; // mm per count
    double travelMin = 0;      // mm
    double travelMax = 300;    // mm
    double speed = 50;         // mm/s for moves
    int countSign = -1;        // scale counting direction
};

struct ProbeSpec {
    bool fitted = true;       // false: the optical "tip" only, moves never stop
    double tipDiameter = 2.0; // mm
    double noiseSigma = 0.0;  // mm, repeatability of the latched position (seeded)
    // Where a motorised probe head has put the tip centre from where it
    // stands at rest (mm); the scales read the carriage, so they read the
    // tip centre less this offset.
    Vec3 tipOffset{};
};

class SimMachine {
public:
    explicit SimMachine(const Clock& clock, Part part = Part::Default(), unsigned seed = 1);

    // --- Set-up (before use; changing them later is allowed) ---
    AxisSpec& Axis(int axis) { return axes_[axis]; }
    const AxisSpec& Axis(int axis) const { return axes_[axis]; }
    ProbeSpec& Probe() { return probe_; }
    const ProbeSpec& Probe() const { return probe_; }
    Part& Workpiece() { return part_; }
    const Part& Workpiece() const { return part_; }
    const Clock& GetClock() const { return clock_; }

    // --- Stage ---
    // The tip centre now (the move in progress evaluated at the clock).
    Vec3 Position();
    // Straight move at the slowest axis' pace; the target is held inside the
    // travel. A touch on the way ends the move at the contact point.
    void MoveTo(Vec3 target);
    // A move of the motion controller: each axis at most `axisSpeed` (mm/s,
    // 0: that axis sets no bound), the path at most `pathSpeed` (mm/s, 0: no
    // bound), the path speed ramped up and down by `accel` (mm/s^2, 0: at
    // once). The same contact rule as MoveTo.
    void MoveToAt(Vec3 target, Vec3 axisSpeed, double pathSpeed = 0, double accel = 0);
    // Jog: every axis at its velocity (mm/s, signed) until Stop, a new jog, a
    // travel end or a touch. A zero velocity stops.
    void Jog(Vec3 velocity, double accel = 0);
    // Immediate move (a hand on the stage): the same contact rule, no time.
    void SetPosition(Vec3 target);
    bool Moving();
    void Stop();
    // Scale count of axis 0 X, 1 Y, 2 Z at this instant.
    int64_t Counts(int axis);
    int64_t CountsAt(int axis, double positionMm) const;

    // --- Probe ---
    // A probe head turns the tip: the carriage stays, the tip centre moves
    // by the change of the offset.
    void TurnTip(Vec3 offset);
    bool ProbeDeflected();                  // tip in contact with the part
    uint32_t TouchCount();                  // rises by one at every touch
    std::array<int64_t, 3> LatchedCounts(); // scale counts at the last touch
    Vec3 LatchedPosition();                 // tip centre at the last touch (with noise)
    // Scale counts latched at touch number n (1: the first touch). The last
    // kTouchLog touches are kept, so a device that looks now and then finds
    // every touch made since it last looked, each at its own position.
    static constexpr uint32_t kTouchLog = 64;
    std::array<int64_t, 3> LatchedCountsOf(uint32_t touch);
    // Approach from the present position along `direction` for at most
    // `maxTravel` mm (immediately); true when the tip met the part.
    bool Touch(Vec3 direction, double maxTravel = 50);

    // --- Foot switch (a second trigger input of some counter boxes) ---
    void SetFootSwitch(bool pressed);
    bool FootSwitch() const { return foot_; }
    uint32_t FootPressCount() const { return footPresses_; }

private:
    void Update();
    // Distance along p0 -> p1 at which the tip first meets the part; -1:
    // none; kBlocked (-2): the tip is deflected and the move would push it in.
    double FirstContact(const Vec3& p0, const Vec3& p1) const;
    Vec3 Clamp(Vec3 p) const;
    void Latch(const Vec3& p);

    const Clock& clock_;
    Part part_;
    std::array<AxisSpec, 3> axes_{};
    ProbeSpec probe_{};
    std::mt19937 rng_;

    Vec3 pos_{150, 100, 30}; // where the stage stands when no move runs
    bool moving_ = false;
    Vec3 moveFrom_{}, moveTo_{};
    double moveT0_ = 0, moveDuration_ = 0;
    bool moveTouches_ = false; // moveTo_ is a contact point
    // Path profile of the move in progress: full length to the commanded
    // target, top speed, acceleration (0: none), where it ends (a contact
    // may end it early) and the direction towards the commanded target.
    bool profiled_ = false;
    double moveLen_ = 0, moveSpeed_ = 0, moveAccel_ = 0, moveEnd_ = 0;
    Vec3 moveTarget_{};
    // Distance along the path at `t` seconds after the start.
    double PathAt(double t) const;
    void StartProfile(Vec3 from, Vec3 target, double speed, double accel);

    uint32_t touches_ = 0;
    Vec3 latched_{};
    std::array<int64_t, 3> latchedCounts_{};
    std::array<std::array<int64_t, 3>, kTouchLog> touchLog_{};
    bool foot_ = false;
    uint32_t footPresses_ = 0;
};

} // namespace platform::sim
