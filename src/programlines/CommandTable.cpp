#include "programlines/CommandTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "programlines/CommandCodes.h"

namespace partprogram {

namespace {

namespace c = codes;
using K = ElementKind;
using R = StepRun;
using F = AfterFinish;

// A measured element: its finish stores and reports unless it failed.
constexpr CommandEntry Measured(std::string_view code, Arms arms, K gives,
                                bool failureSkips = true) {
    return {code, arms, 1, {}, true, failureSkips, F::StoreReport, R::Arms, true, gives};
}
// A typed element: stored as its step runs, reported by the finish's tail.
constexpr CommandEntry Typed(std::string_view code, K gives) {
    return {code, Arms::Keyin, 1, {}, false, false, F::StoreReport, R::Typed, true, gives};
}
// A coordinate-system command armed by its start, closed after its finish.
constexpr CommandEntry Coord(std::string_view code, bool failureSkips, int16_t flag = 1) {
    return {code,         Arms::CoordSystem, flag,    {},   true,
            failureSkips, F::CoordClose,     R::Arms, true, K::Unknown};
}
// A command that finishes as its step runs.
constexpr CommandEntry AtOnce(std::string_view code, bool taught = true) {
    return {code, Arms::Own, 1, {}, true, false, F::None, R::AtOnce, taught, K::Unknown};
}
// A line of the run itself.
constexpr CommandEntry Flow(std::string_view code, bool taught = false) {
    return {code, Arms::Nothing, 1, {}, true, false, F::None, R::Flow, taught, K::Unknown};
}
// A code whose step arms nothing on replay.
constexpr CommandEntry Passes(std::string_view code, Arms arms = Arms::Nothing, bool taught = false,
                              F after = F::None, bool failureSkips = false) {
    return {code, arms, 1, {}, true, failureSkips, after, R::PassesOver, taught, K::Unknown};
}

// The entries as they differ from their kind.
constexpr CommandEntry StoresInWorkSystem(CommandEntry e) {
    e.storesInWorkSystem = true;
    return e;
}
constexpr CommandEntry DropsHeadingOnFailure(CommandEntry e) {
    e.failureDropsHeading = true;
    return e;
}
constexpr CommandEntry TakesArcAsCircle(CommandEntry e) {
    e.arcAsCircle = true;
    return e;
}
constexpr CommandEntry ShowsDeviationCurve(CommandEntry e) {
    e.deviationCurve = true;
    return e;
}

// The table's sections: each family from its first code up to the next
// family's first.
struct Section {
    std::string_view first;
    Family family;
};
constexpr std::array kSections = {
    Section{c::kRestart, Family::Flow},        Section{c::kPoint, Family::Point},
    Section{c::kLine, Family::Element},        Section{c::kTwoElemComb, Family::Construction},
    Section{c::kProbeDiameter, Family::Probe}, Section{c::kWorkPlane, Family::System},
};

template <size_t N>
constexpr std::array<CommandEntry, N> InSections(std::array<CommandEntry, N> t) {
    size_t s = 0;
    for (CommandEntry& e : t) {
        while (s + 1 < kSections.size() && !(e.code < kSections[s + 1].first))
            ++s;
        e.family = kSections[s].family;
        e.deviationCurve = e.deviationCurve || e.family == Family::Flow ||
                           e.family == Family::Point || e.family == Family::Element;
    }
    return t;
}

constexpr std::array kTable = InSections(std::array{
    Flow(c::kRestart),
    Flow(c::kAskRunAgain),
    // Points.
    Measured(c::kPoint, Arms::PointOrLine, K::Point, false),
    Measured(c::kEdgePoint, Arms::PointOrLine, K::Point),
    Measured(c::kCircleEndPoint, Arms::PointOrLine, K::Point),
    Measured(c::kBallEndPoint, Arms::PointOrLine, K::Point, false),
    Measured(c::kProjectedEndPoint, Arms::PointOrLine, K::Point),
    // The lens check names its lens for the operator and arms nothing.
    CommandEntry{
        c::kEdgeOffsetCal, Arms::Own, 1, {}, true, false, F::Nothing, R::AtOnce, false, K::Unknown},
    Passes(c::kScaleCheck, Arms::Own),
    Measured(c::kCurvePoint, Arms::Construction, K::Point),
    Typed(c::kPointKeyin, K::Point),
    // Lines, planes, curves and the image tools' elements.
    Measured(c::kLine, Arms::PointOrLine, K::Line),
    Measured(c::kSpaceLine, Arms::PointOrLine, K::Line),
    Measured(c::kStepLine, Arms::SurfaceGroup, K::Line),
    // A captured curve's steps arm nothing: their points went into the curve.
    Passes(c::kCurveCapture, Arms::Construction, true, F::StoreReport),
    CommandEntry{
        c::kImageLineTool, Arms::ImageElement, 1, {}, true, false, F::None, R::Arms, true, K::Line},
    CommandEntry{
        c::kImageArcTool, Arms::ImageElement, 1, {}, true, false, F::None, R::Arms, true, K::Arc},
    Passes(c::kImagePointTool),
    Typed(c::kLineKeyin, K::Line),
    Measured(c::kPlane, Arms::SurfaceGroup, K::Plane),
    Measured(c::kStepPlane, Arms::SurfaceGroup, K::Plane),
    Typed(c::kPlaneKeyin, K::Plane),
    // Circles, arcs, ellipses, spheres, cylinders and cones.
    TakesArcAsCircle(StoresInWorkSystem(Measured(c::kCircle, Arms::CircleGroup, K::Circle))),
    Measured(c::kSpaceCircle, Arms::CircleGroup, K::Circle),
    Measured(c::kArc, Arms::CircleGroup, K::Arc),
    // The arc taught as its circle variant: armed as the arc, whose finish
    // runs under the arc's code and stores a circle.
    TakesArcAsCircle(CommandEntry{c::kArcAsCircle, Arms::CircleGroup, 10, c::kArc, true, true,
                                  F::None, R::Arms, true, K::Circle}),
    Typed(c::kCircleKeyin, K::Circle),
    Measured(c::kEllipse, Arms::CircleGroup, K::Ellipse),
    Typed(c::kEllipseKeyin, K::Ellipse),
    Measured(c::kSphere, Arms::SurfaceGroup, K::Sphere),
    Typed(c::kSphereKeyin, K::Sphere),
    Measured(c::kCylinder, Arms::SurfaceGroup, K::Cylinder),
    Measured(c::kStepCylinder, Arms::SurfaceGroup, K::Cylinder),
    Typed(c::kCylinderKeyin, K::Cylinder),
    Measured(c::kCone, Arms::SurfaceGroup, K::Cone),
    Typed(c::kConeKeyin, K::Cone),
    CommandEntry{c::kReEdit, Arms::Keyin, 1, {}, true, false, F::None, R::Typed, true, K::Unknown},
    // Constructions and relations.
    Measured(c::kTwoElemComb, Arms::Construction, K::Unknown),
    Measured(c::kIntersection, Arms::Construction, K::Point),
    Measured(c::kSpaceIntersection, Arms::Construction, K::Point),
    Measured(c::kIntersectionLine, Arms::Construction, K::Line),
    Measured(c::kIntersectionCircle, Arms::Construction, K::Circle),
    Measured(c::kElemDistance, Arms::Construction, K::Unknown),
    Measured(c::kElemAngle, Arms::Construction, K::Unknown),
    Measured(c::kMidPoint, Arms::Construction, K::Point),
    Measured(c::kMidLine, Arms::Construction, K::Line),
    Measured(c::kMidPlane, Arms::Construction, K::Plane),
    ShowsDeviationCurve(Measured(c::kSimpleCombination, Arms::Construction, K::Unknown, false)),
    // Probe. The diameter and the tip are set by their parameter lines (the
    // diameter's window sets it, with no finish); the image origin set is the
    // operator's at the machine, not the program's.
    Passes(c::kProbeDiameter, Arms::Own, true),
    CommandEntry{
        c::kProbeCal, Arms::Probe, 1, {}, true, true, F::Nothing, R::Arms, true, K::Unknown},
    CommandEntry{
        c::kCrossLineAlign, Arms::Probe, 1, {}, true, false, F::None, R::Arms, true, K::Unknown},
    Passes(c::kImageOrgSet, Arms::Own, true, F::Nothing, true),
    Passes(c::kProbeTip, Arms::Own, true),
    CommandEntry{
        c::kOrgBallCal, Arms::Probe, 1, {}, true, true, F::Nothing, R::Arms, true, K::Unknown},
    // Coordinate systems.
    AtOnce(c::kWorkPlane),
    Flow(c::kTipSelect, true),
    AtOnce(c::kMachineCoordSys),
    AtOnce(c::kDisplaySwitch),
    // A failed alignment leaves the system it had: the close (which stores
    // and shows the system) runs only after a success.
    DropsHeadingOnFailure(Coord(c::kPlaneAlign, true)),
    Coord(c::kInclPlaneAlign, false),
    Coord(c::kPlaneAlign2, false),
    Coord(c::kOrgSet, false, 0),
    Coord(c::kArbitraryOrgSet, false, 0),
    Coord(c::kAxisAlign, true),
    Coord(c::kArbitraryAxisAlign, false),
    Coord(c::kAxisAlign2, false),
    Coord(c::kArbitraryAxisAlign2, false),
    AtOnce(c::kRotate),
    AtOnce(c::kRotateAbout),
    AtOnce(c::kCoordSysSave),
    AtOnce(c::kCoordSysRecall),
    // Codes of taught lines this program has no command for.
    Passes(c::kNoCommand592),
    Passes(c::kNoCommand621),
    Passes(c::kNoCommand622),
    Passes(c::kNoCommand661),
    Flow(c::kNewDrawing),
    // The recognition finishes under the code it recognised.
    CommandEntry{c::kAutoRecognition,
                 Arms::CircleGroup,
                 1,
                 {},
                 true,
                 false,
                 F::None,
                 R::Arms,
                 false,
                 K::Unknown},
    Flow(c::kIdle),
});

constexpr bool InCodeOrder() {
    for (size_t i = 1; i < kTable.size(); ++i)
        if (!(kTable[i - 1].code < kTable[i].code)) return false;
    return true;
}
static_assert(InCodeOrder(), "one entry per code, in code order");

} // namespace

std::span<const CommandEntry> CommandTable() {
    return kTable;
}

const CommandEntry* FindCommand(std::string_view code) {
    const auto it = std::lower_bound(
        kTable.begin(), kTable.end(), code,
        [](const CommandEntry& e, std::string_view wanted) { return e.code < wanted; });
    return it != kTable.end() && it->code == code ? &*it : nullptr;
}

namespace {
bool InFamily(std::string_view code, std::initializer_list<Family> families) {
    const CommandEntry* e = FindCommand(code);
    return e && std::find(families.begin(), families.end(), e->family) != families.end();
}
} // namespace

bool GivesResult(std::string_view code) {
    return InFamily(code, {Family::Point, Family::Element, Family::Construction});
}
bool MayCountOpen(std::string_view code) {
    return InFamily(code, {Family::Element});
}
bool KeepsViewZoom(std::string_view code) {
    return InFamily(code, {Family::Construction});
}
bool HeadsLogWithTitle(std::string_view code) {
    return InFamily(code, {Family::System});
}
bool InConstructionMenu(std::string_view code) {
    return InFamily(code, {Family::Construction, Family::Probe, Family::System});
}
bool HasDeviationCurve(std::string_view code) {
    const CommandEntry* e = FindCommand(code);
    return e && e->deviationCurve;
}

bool ArmedBy(std::string_view code, Arms who) {
    const CommandEntry* e = FindCommand(code);
    return e && e->arms == who;
}

std::string_view KindType(ElementKind kind) {
    switch (kind) {
    case K::Point:
        return "PT";
    case K::Line:
        return "LI";
    case K::Plane:
        return "PL";
    case K::Circle:
        return "CI";
    case K::Arc:
        return "AR";
    case K::Ellipse:
        return "EL";
    case K::Sphere:
        return "SP";
    case K::Cylinder:
        return "CY";
    case K::Cone:
        return "CO";
    case K::Unknown:
        break;
    }
    return {};
}

ElementKind KindOfType(std::string_view type) {
    while (!type.empty() && type.front() == ' ')
        type.remove_prefix(1);
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    for (K k : {K::Point, K::Line, K::Plane, K::Circle, K::Arc, K::Ellipse, K::Sphere, K::Cylinder,
                K::Cone})
        if (type == KindType(k)) return k;
    return K::Unknown;
}

int ElementsTaken(std::string_view code) {
    const CommandEntry* e = FindCommand(code);
    if (!e || e->arms != Arms::Construction || e->run != StepRun::Arms) return 0;
    return e->code == codes::kSimpleCombination ? 1 : 2;
}

namespace {

// The kinds the constructions that cannot take any two elements take.
constexpr KindPair kTwoPlanes[] = {{K::Plane, K::Plane}};
constexpr KindPair kTwoLines[] = {{K::Line, K::Line}};
constexpr KindPair kCircleCuts[] = {
    {K::Sphere, K::Sphere},  {K::Sphere, K::Plane}, {K::Plane, K::Sphere},   {K::Cone, K::Plane},
    {K::Cylinder, K::Plane}, {K::Plane, K::Cone},   {K::Plane, K::Cylinder},
};
constexpr KindPair kMidPlanes[] = {{K::Line, K::Line}, {K::Plane, K::Plane}, {K::Point, K::Point}};
struct Taken {
    std::string_view code;
    std::span<const KindPair> pairs;
};
constexpr Taken kKindsTaken[] = {
    {c::kIntersectionLine, kTwoPlanes},
    // The angle of two elements is that of two lines.
    {c::kElemAngle, kTwoLines},
    {c::kIntersectionCircle, kCircleCuts},
    {c::kMidPlane, kMidPlanes},
};

} // namespace

std::span<const KindPair> KindsTaken(std::string_view code) {
    for (const Taken& t : kKindsTaken)
        if (t.code == code) return t.pairs;
    return {};
}

bool TakesKinds(std::string_view code, ElementKind first, ElementKind second) {
    if (first == K::Unknown || second == K::Unknown) return true;
    const std::span<const KindPair> pairs = KindsTaken(code);
    if (pairs.empty()) return true;
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const KindPair& p) { return p.first == first && p.second == second; });
}

} // namespace partprogram
