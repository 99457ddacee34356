#include "platform/sim/SimMachine.h"

#include <algorithm>
#include <cmath>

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
    constexpr double kSlideStep = 1e-3; // mm
    const double d0 = part_.Distance(p0) - r;
    double t = 0;
    if (d0 <= kContactEps) {
        const double first = std::min(kSlideStep, len);
        if (part_.Distance(Lerp(p0, p1, first / len)) - r < d0 - 1e-9) return kBlocked;
        // Slide until the tip has left the surface it touches.
        for (t = first; t < len; t += kSlideStep) {
            const double s = part_.Distance(Lerp(p0, p1, t / len)) - r;
            if (s < d0 - 1e-9) return t; // the path turns into the part: stop here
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
    latchedCounts_ = {CountsAt(0, q.x), CountsAt(1, q.y), CountsAt(2, q.z)};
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
    Update(); // a move of no length ends at once
}

void SimMachine::MoveBy(Vec3 delta) {
    Vec3 p = Position();
    MoveTo({p.x + delta.x, p.y + delta.y, p.z + delta.z});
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
    return CountsAt(axis, axis == 0 ? p.x : axis == 1 ? p.y : p.z);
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
