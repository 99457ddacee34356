#include "platform/sim/SimMachine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::sim {
namespace {

constexpr double kContactEps = 1e-6; // mm: closer than this the tip counts as deflected
constexpr double kTraceEps = 1e-7;   // mm: the approach search stops this close
constexpr double kBlocked = -2;      // FirstContact: a deflected tip pushed further in

double Length(const Vec3& d) {
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, double f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

} // namespace

SimMachine::SimMachine(const Clock& clock, Part part, unsigned seed)
    : clock_(clock), part_(std::move(part)), rng_(seed) {
    axes_[0] = {0.001, 0, 300, 50, -1};
    axes_[1] = {0.001, 0, 200, 50, -1};
    axes_[2] = {0.001, -100, 100, 20, -1};
}

Vec3 SimMachine::Clamp(Vec3 p) const {
    p.x = std::clamp(p.x, axes_[0].travelMin, axes_[0].travelMax);
    p.y = std::clamp(p.y, axes_[1].travelMin, axes_[1].travelMax);
    p.z = std::clamp(p.z, axes_[2].travelMin, axes_[2].travelMax);
    return p;
}

double SimMachine::FirstContact(const Vec3& p0, const Vec3& p1) const {
    if (!probe_.fitted) return -1;
    const double r = probe_.tipDiameter / 2;
    Vec3 d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    double len = Length(d);
    if (len <= 0) return -1;
    // A tip already deflected moves freely away from or along the surface;
    // it cannot be pushed further into the part (the stage stays). Which way
    // it goes is told by the first small step, not by where the move ends:
    // the end of a long move may lie beyond the part, on its far side.
    // Positions are typed and read to the micrometre: a path that runs along
    // the surface at the height shown is a slide, though the contact itself
    // lies a fraction of a micrometre off it.
    constexpr double kSlideStep = 1e-3;    // mm
    constexpr double kPressInSlope = 1e-3; // sinking faster than this presses the tip in
    constexpr double kPressIn = 5e-4;      // mm: deeper, a slide has turned into the part
    const double d0 = part_.Distance(p0) - r;
    double t = 0;
    if (d0 <= kContactEps) {
        const double first = std::min(kSlideStep, len);
        if (d0 - (part_.Distance(Lerp(p0, p1, first / len)) - r) > kPressInSlope * first)
            return kBlocked;
        // Slide until the tip has left the surface it touches.
        for (t = first; t < len; t += kSlideStep) {
            const double s = part_.Distance(Lerp(p0, p1, t / len)) - r;
            if (s < d0 - kPressIn) return t; // the path turns into the part: stop here
            if (s > kContactEps) break;
        }
        if (t >= len) return -1;
    }
    // Sphere tracing: the distance never overestimates, so a step of that
    // size cannot pass through the surface.
    for (int i = 0; i < 200000; ++i) {
        double s = part_.Distance(Lerp(p0, p1, t / len)) - r;
        if (s <= kTraceEps) return t;
        t += s;
        if (t > len) return -1;
    }
    return -1;
}

void SimMachine::Latch(const Vec3& p) {
    Vec3 q = p;
    if (probe_.noiseSigma > 0) {
        std::normal_distribution<double> n(0.0, probe_.noiseSigma);
        q.x += n(rng_);
        q.y += n(rng_);
        q.z += n(rng_);
    }
    latched_ = q;
    const Vec3& o = probe_.tipOffset;
    latchedCounts_ = {CountsAt(0, q.x - o.x), CountsAt(1, q.y - o.y), CountsAt(2, q.z - o.z)};
    touchLog_[touches_ % kTouchLog] = latchedCounts_;
    ++touches_;
}

void SimMachine::Update() {
    if (!moving_) return;
    double now = clock_.Now();
    if (moveDuration_ <= 0 || now >= moveT0_ + moveDuration_) {
        pos_ = moveTo_;
        moving_ = false;
        if (moveTouches_) Latch(pos_);
        moveTouches_ = false;
    }
}

Vec3 SimMachine::Position() {
    Update();
    if (!moving_) return pos_;
    if (profiled_) {
        const double d = std::min(PathAt(clock_.Now() - moveT0_), moveEnd_);
        return Lerp(moveFrom_, moveTarget_, moveLen_ > 0 ? d / moveLen_ : 1.0);
    }
    double f = (clock_.Now() - moveT0_) / moveDuration_;
    return Lerp(moveFrom_, moveTo_, std::clamp(f, 0.0, 1.0));
}

void SimMachine::MoveTo(Vec3 target) {
    Vec3 from = Position();
    target = Clamp(target);
    double len = Length({target.x - from.x, target.y - from.y, target.z - from.z});
    double tc = FirstContact(from, target);
    if (tc == kBlocked) target = from;
    moveTouches_ = tc >= 0;
    Vec3 end = moveTouches_ ? Lerp(from, target, tc / len) : target;
    double dur = 0;
    const double d[3] = {end.x - from.x, end.y - from.y, end.z - from.z};
    for (int a = 0; a < 3; ++a)
        if (axes_[a].speed > 0) dur = std::max(dur, std::abs(d[a]) / axes_[a].speed);
    moveFrom_ = from;
    moveTo_ = end;
    moveT0_ = clock_.Now();
    moveDuration_ = dur;
    moving_ = true;
    profiled_ = false;
    Update(); // a move of no length ends at once
}

double SimMachine::PathAt(double t) const {
    if (t <= 0) return 0;
    const double v = moveSpeed_, a = moveAccel_, L = moveLen_;
    if (!(v > 0) || std::isinf(v)) return L;
    if (a <= 0) return std::min(L, v * t);
    const double ta = v / a;
    if (L < v * ta) { // never at top speed: up and down again
        const double tp = std::sqrt(L / a), vp = a * tp;
        if (t < tp) return a * t * t / 2;
        const double u = std::min(t - tp, tp);
        return std::min(L, L / 2 + vp * u - a * u * u / 2);
    }
    const double da = v * ta / 2, t2 = ta + (L - 2 * da) / v, total = t2 + ta;
    if (t < ta) return a * t * t / 2;
    if (t < t2) return da + v * (t - ta);
    if (t >= total) return L;
    return L - a * (total - t) * (total - t) / 2;
}

void SimMachine::StartProfile(Vec3 from, Vec3 target, double speed, double accel) {
    const double len = Length({target.x - from.x, target.y - from.y, target.z - from.z});
    const double tc = FirstContact(from, target);
    if (tc == kBlocked) target = from;
    moveTouches_ = tc >= 0;
    moveFrom_ = from;
    moveTarget_ = target;
    moveLen_ = tc == kBlocked ? 0 : len;
    moveSpeed_ = speed;
    moveAccel_ = accel;
    moveEnd_ = moveTouches_ ? tc : moveLen_;
    moveTo_ = moveLen_ > 0 ? Lerp(from, target, moveEnd_ / moveLen_) : from;
    // The time the profile takes to reach its end (a contact: found by halving).
    double dur = 0;
    if (moveEnd_ > 0 && speed > 0 && !std::isinf(speed)) {
        double hi = moveEnd_ / speed + 2 * (accel > 0 ? speed / accel : 0) + 1e-9;
        if (accel > 0) hi = std::max(hi, 2 * std::sqrt(moveLen_ / accel) + 1e-9);
        double lo = 0;
        for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
            const double mid = (lo + hi) / 2;
            (PathAt(mid) >= moveEnd_ ? hi : lo) = mid;
        }
        dur = hi;
    }
    moveT0_ = clock_.Now();
    moveDuration_ = dur;
    moving_ = true;
    profiled_ = true;
    Update();
}

void SimMachine::MoveToAt(Vec3 target, Vec3 axisSpeed, double pathSpeed, double accel) {
    const Vec3 from = Position();
    target = Clamp(target);
    const Vec3 d{target.x - from.x, target.y - from.y, target.z - from.z};
    const double len = Length(d);
    // The path's top speed: no axis above its own speed, the path not above its.
    double v = pathSpeed > 0 ? pathSpeed : std::numeric_limits<double>::infinity();
    const double comp[3] = {d.x, d.y, d.z}, limit[3] = {axisSpeed.x, axisSpeed.y, axisSpeed.z};
    if (len > 0)
        for (int a = 0; a < 3; ++a)
            if (limit[a] > 0 && comp[a] != 0) v = std::min(v, limit[a] * len / std::abs(comp[a]));
    StartProfile(from, target, v, accel);
}

void SimMachine::Jog(Vec3 velocity, double accel) {
    const Vec3 from = Position();
    const double vel[3] = {velocity.x, velocity.y, velocity.z};
    const double at[3] = {from.x, from.y, from.z};
    // Along the velocity until the first axis reaches its travel end.
    double t = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (vel[a] > 0) t = std::min(t, (axes_[a].travelMax - at[a]) / vel[a]);
        if (vel[a] < 0) t = std::min(t, (axes_[a].travelMin - at[a]) / vel[a]);
    }
    if (std::isinf(t) || t <= 0) {
        Stop();
        return;
    }
    const Vec3 target{from.x + vel[0] * t, from.y + vel[1] * t, from.z + vel[2] * t};
    StartProfile(from, Clamp(target), Length(velocity), accel);
}

void SimMachine::SetPosition(Vec3 target) {
    Vec3 from = Position();
    moving_ = false;
    moveTouches_ = false;
    target = Clamp(target);
    double len = Length({target.x - from.x, target.y - from.y, target.z - from.z});
    double tc = FirstContact(from, target);
    if (tc == kBlocked) {
        pos_ = from;
    } else if (tc >= 0) {
        pos_ = Lerp(from, target, tc / len);
        Latch(pos_);
    } else {
        pos_ = target;
    }
}

bool SimMachine::Moving() {
    Update();
    return moving_;
}

void SimMachine::Stop() {
    Vec3 p = Position();
    moving_ = false;
    moveTouches_ = false;
    pos_ = p;
}

int64_t SimMachine::CountsAt(int axis, double positionMm) const {
    const AxisSpec& a = axes_[axis];
    return a.countSign * static_cast<int64_t>(std::llround(positionMm / a.resolution));
}

int64_t SimMachine::Counts(int axis) {
    Vec3 p = Position();
    const Vec3& o = probe_.tipOffset;
    return CountsAt(axis, axis == 0 ? p.x - o.x : axis == 1 ? p.y - o.y : p.z - o.z);
}

void SimMachine::TurnTip(Vec3 offset) {
    Stop();
    const Vec3 old = probe_.tipOffset;
    pos_ = {pos_.x + offset.x - old.x, pos_.y + offset.y - old.y, pos_.z + offset.z - old.z};
    probe_.tipOffset = offset;
}

bool SimMachine::ProbeDeflected() {
    if (!probe_.fitted) return false;
    return part_.Distance(Position()) - probe_.tipDiameter / 2 <= kContactEps;
}

uint32_t SimMachine::TouchCount() {
    Update();
    return touches_;
}

std::array<int64_t, 3> SimMachine::LatchedCounts() {
    Update();
    return latchedCounts_;
}

std::array<int64_t, 3> SimMachine::LatchedCountsOf(uint32_t touch) {
    Update();
    if (touch == 0 || touch > touches_ || touches_ - touch >= kTouchLog) return latchedCounts_;
    return touchLog_[(touch - 1) % kTouchLog];
}

Vec3 SimMachine::LatchedPosition() {
    Update();
    return latched_;
}

bool SimMachine::Touch(Vec3 direction, double maxTravel) {
    double len = Length(direction);
    if (len <= 0) return false;
    Vec3 p = Position();
    uint32_t before = touches_;
    SetPosition({p.x + direction.x / len * maxTravel, p.y + direction.y / len * maxTravel,
                 p.z + direction.z / len * maxTravel});
    return touches_ != before;
}

void SimMachine::SetFootSwitch(bool pressed) {
    if (pressed && !foot_) ++footPresses_;
    foot_ = pressed;
}

} // namespace platform::sim
