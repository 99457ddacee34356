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

using Fam = Family;

// A row: the command's family, who arms it, what follows its finish (and
// whether a failed one skips it), what a replayed step of it does, whether
// the teaching writes it and the kind of element it gives.
constexpr CommandEntry Row(std::string_view code, Family family, Arms arms, F after,
                           bool failureSkips, R run, bool taught, K gives = K::Unknown) {
    return {.code = code,
            .family = family,
            .arms = arms,
            .failureSkips = failureSkips,
            .after = after,
            .run = run,
            .taught = taught,
            .gives = gives};
}

// A measured element: its finish stores and reports unless it failed.
constexpr CommandEntry Measured(std::string_view code, Family family, Arms arms, K gives,
                                bool failureSkips = true) {
    return Row(code, family, arms, F::StoreReport, failureSkips, R::Arms, true, gives);
}
// A typed element: stored as its step runs, reported by the finish's tail.
constexpr CommandEntry Typed(std::string_view code, Family family, K gives) {
    CommandEntry e = Row(code, family, Arms::Keyin, F::StoreReport, false, R::Typed, true, gives);
    e.runsFinish = false;
    return e;
}
// A coordinate-system command armed by its start, closed after its finish.
constexpr CommandEntry Coord(std::string_view code, Family family, bool failureSkips,
                             int16_t flag = 1) {
    CommandEntry e =
        Row(code, family, Arms::CoordSystem, F::CoordClose, failureSkips, R::Arms, true);
    e.replayFlag = flag;
    return e;
}
// A command that finishes as its step runs.
constexpr CommandEntry AtOnce(std::string_view code, Family family) {
    return Row(code, family, Arms::Own, F::None, false, R::AtOnce, true);
}
// A line of the run itself.
constexpr CommandEntry Flow(std::string_view code, Family family, bool taught = false) {
    return Row(code, family, Arms::Nothing, F::None, false, R::Flow, taught);
}
// A code whose step arms nothing on replay.
constexpr CommandEntry Passes(std::string_view code, Family family, Arms arms = Arms::Nothing,
                              bool taught = false, F after = F::None, bool failureSkips = false) {
    return Row(code, family, arms, after, failureSkips, R::PassesOver, taught);
}
// An image tool's element, taken as the tool hands it over.
constexpr CommandEntry ImageElement(std::string_view code, Family family, K gives) {
    return Row(code, family, Arms::ImageElement, F::None, false, R::Arms, true, gives);
}
// A probe step, armed through the application.
constexpr CommandEntry ProbeStep(std::string_view code, Family family, bool failureSkips, F after) {
    return Row(code, family, Arms::Probe, after, failureSkips, R::Arms, true);
}

// The entries as they differ from their kind.
constexpr CommandEntry With(CommandEntry e, bool CommandEntry::*flag) {
    e.*flag = true;
    return e;
}
constexpr CommandEntry StoresInWorkSystem(CommandEntry e) {
    return With(e, &CommandEntry::storesInWorkSystem);
}
constexpr CommandEntry DropsHeadingOnFailure(CommandEntry e) {
    return With(e, &CommandEntry::failureDropsHeading);
}
constexpr CommandEntry TakesArcAsCircle(CommandEntry e) {
    return With(e, &CommandEntry::arcAsCircle);
}
constexpr CommandEntry ShowsDeviationCurve(CommandEntry e) {
    return With(e, &CommandEntry::deviationCurve);
}
// A construction taking `n` elements, in these pairs of kinds (none: any).
constexpr CommandEntry Taking(int8_t n, CommandEntry e, std::span<const KindPair> kinds = {}) {
    e.elementsTaken = n;
    e.kindsTaken = kinds;
    return e;
}

// A construction of two elements taken, in these pairs of kinds (none: any).
constexpr CommandEntry Construction(std::string_view code, K gives,
                                    std::span<const KindPair> kinds = {}) {
    return Taking(2, Measured(code, Fam::Construction, Arms::Construction, gives), kinds);
}

// A taught finish and what it ends well on.
constexpr CommandEntry On(Sample sample, CommandEntry e) {
    e.sample = sample;
    return e;
}
using S = Sample;

// The kinds the constructions that cannot take any two elements take.
constexpr KindPair kTwoPlanes[] = {{K::Plane, K::Plane}};
constexpr KindPair kTwoLines[] = {{K::Line, K::Line}};
constexpr KindPair kCircleCuts[] = {
    {K::Sphere, K::Sphere},  {K::Sphere, K::Plane}, {K::Plane, K::Sphere},   {K::Cone, K::Plane},
    {K::Cylinder, K::Plane}, {K::Plane, K::Cone},   {K::Plane, K::Cylinder},
};
constexpr KindPair kMidPlanes[] = {{K::Line, K::Line}, {K::Plane, K::Plane}, {K::Point, K::Point}};

constexpr std::array kTable = std::array{
    Flow(c::kRestart, Fam::Flow),
    Flow(c::kAskRunAgain, Fam::Flow),
    // Points.
    On(S::CircleTouches, Measured(c::kPoint, Fam::Point, Arms::PointOrLine, K::Point, false)),
    On(S::CircleTouches, Measured(c::kEdgePoint, Fam::Point, Arms::PointOrLine, K::Point)),
    On(S::OneTouch, Measured(c::kCircleEndPoint, Fam::Point, Arms::PointOrLine, K::Point)),
    On(S::CircleTouches,
       Measured(c::kBallEndPoint, Fam::Point, Arms::PointOrLine, K::Point, false)),
    On(S::OneTouch, Measured(c::kProjectedEndPoint, Fam::Point, Arms::PointOrLine, K::Point)),
    // The lens check names its lens for the operator and arms nothing; its
    // finish keeps the scale calibration, and its step is the drawing view's.
    CommandEntry{.code = c::kEdgeOffsetCal,
                 .family = Fam::Point,
                 .arms = Arms::Own,
                 .after = F::Nothing,
                 .run = R::AtOnce,
                 .finishUntaught = true},
    Passes(c::kScaleCheck, Fam::Point, Arms::Own),
    On(S::DrawnCurve,
       Taking(2, Measured(c::kCurvePoint, Fam::Point, Arms::Construction, K::Point))),
    Typed(c::kPointKeyin, Fam::Point, K::Point),
    // Lines, planes, curves and the image tools' elements.
    On(S::CircleTouches, Measured(c::kLine, Fam::Element, Arms::PointOrLine, K::Line)),
    On(S::CircleTouches, Measured(c::kSpaceLine, Fam::Element, Arms::PointOrLine, K::Line)),
    On(S::TwoTouches, Measured(c::kStepLine, Fam::Element, Arms::SurfaceGroup, K::Line)),
    // A captured curve's steps arm nothing: their points went into the curve.
    On(S::CurveTouches,
       Passes(c::kCurveCapture, Fam::Element, Arms::Construction, true, F::StoreReport)),
    ImageElement(c::kImageLineTool, Fam::Element, K::Line),
    ImageElement(c::kImageArcTool, Fam::Element, K::Arc),
    Passes(c::kImagePointTool, Fam::Element),
    Typed(c::kLineKeyin, Fam::Element, K::Line),
    On(S::CircleTouches, Measured(c::kPlane, Fam::Element, Arms::SurfaceGroup, K::Plane)),
    On(S::CircleTouches, Measured(c::kStepPlane, Fam::Element, Arms::SurfaceGroup, K::Plane)),
    Typed(c::kPlaneKeyin, Fam::Element, K::Plane),
    // Circles, arcs, ellipses, spheres, cylinders and cones.
    On(S::CircleTouches, TakesArcAsCircle(StoresInWorkSystem(
                             Measured(c::kCircle, Fam::Element, Arms::CircleGroup, K::Circle)))),
    On(S::CircleTouches, Measured(c::kSpaceCircle, Fam::Element, Arms::CircleGroup, K::Circle)),
    On(S::CircleTouches, Measured(c::kArc, Fam::Element, Arms::CircleGroup, K::Arc)),
    // The arc taught as its circle variant: armed as the arc, whose finish
    // runs under the arc's code and stores a circle.
    TakesArcAsCircle(CommandEntry{.code = c::kArcAsCircle,
                                  .family = Fam::Element,
                                  .arms = Arms::CircleGroup,
                                  .replayFlag = 10,
                                  .armsCode = c::kArc,
                                  .failureSkips = true,
                                  .run = R::Arms,
                                  .taught = true,
                                  .gives = K::Circle}),
    Typed(c::kCircleKeyin, Fam::Element, K::Circle),
    On(S::CircleTouches, Measured(c::kEllipse, Fam::Element, Arms::CircleGroup, K::Ellipse)),
    Typed(c::kEllipseKeyin, Fam::Element, K::Ellipse),
    On(S::SphereTouches, Measured(c::kSphere, Fam::Element, Arms::SurfaceGroup, K::Sphere)),
    Typed(c::kSphereKeyin, Fam::Element, K::Sphere),
    On(S::CylinderTouches, Measured(c::kCylinder, Fam::Element, Arms::SurfaceGroup, K::Cylinder)),
    On(S::CylinderTouches,
       Measured(c::kStepCylinder, Fam::Element, Arms::SurfaceGroup, K::Cylinder)),
    Typed(c::kCylinderKeyin, Fam::Element, K::Cylinder),
    On(S::ConeTouches, Measured(c::kCone, Fam::Element, Arms::SurfaceGroup, K::Cone)),
    Typed(c::kConeKeyin, Fam::Element, K::Cone),
    CommandEntry{.code = c::kReEdit,
                 .family = Fam::Element,
                 .arms = Arms::Keyin,
                 .run = R::Typed,
                 .taught = true},
    // Constructions and relations.
    On(S::TwoLines, Construction(c::kTwoElemComb, K::Unknown)),
    On(S::TwoLines, Construction(c::kIntersection, K::Point)),
    On(S::LineAndPlane, Construction(c::kSpaceIntersection, K::Point)),
    On(S::TwoPlanes, Construction(c::kIntersectionLine, K::Line, kTwoPlanes)),
    On(S::SphereAndPlane, Construction(c::kIntersectionCircle, K::Circle, kCircleCuts)),
    On(S::TwoLines, Construction(c::kElemDistance, K::Unknown)),
    // The angle of two elements is that of two lines.
    On(S::TwoLines, Construction(c::kElemAngle, K::Unknown, kTwoLines)),
    On(S::TwoLines, Construction(c::kMidPoint, K::Point)),
    On(S::TwoLines, Construction(c::kMidLine, K::Line)),
    On(S::TwoPlanes, Construction(c::kMidPlane, K::Plane, kMidPlanes)),
    // The simple combination takes one element, and its finish stores and
    // reports even after a failure.
    On(S::Point, ShowsDeviationCurve(Taking(1, Measured(c::kSimpleCombination, Fam::Construction,
                                                        Arms::Construction, K::Unknown, false)))),
    // Probe. The diameter and the tip are set by their parameter lines (the
    // diameter's window sets it, with no finish); the image origin set is the
    // operator's at the machine, not the program's.
    Passes(c::kProbeDiameter, Fam::Probe, Arms::Own, true),
    On(S::BallTouches, ProbeStep(c::kProbeCal, Fam::Probe, true, F::Nothing)),
    ProbeStep(c::kCrossLineAlign, Fam::Probe, false, F::None),
    On(S::TwoCircles, Passes(c::kImageOrgSet, Fam::Probe, Arms::Own, true, F::Nothing, true)),
    Passes(c::kProbeTip, Fam::Probe, Arms::Own, true),
    On(S::FourBallTouches, ProbeStep(c::kOrgBallCal, Fam::Probe, true, F::Nothing)),
    // Coordinate systems, and the run's lines that stand among them.
    AtOnce(c::kWorkPlane, Fam::System),
    Flow(c::kTipSelect, Fam::System, true),
    AtOnce(c::kMachineCoordSys, Fam::System),
    AtOnce(c::kDisplaySwitch, Fam::System),
    // A failed alignment leaves the system it had: the close (which stores
    // and shows the system) runs only after a success.
    On(S::Plane, DropsHeadingOnFailure(Coord(c::kPlaneAlign, Fam::System, true))),
    On(S::Plane, Coord(c::kInclPlaneAlign, Fam::System, false)),
    On(S::Plane, Coord(c::kPlaneAlign2, Fam::System, false)),
    On(S::Point, Coord(c::kOrgSet, Fam::System, false, 0)),
    On(S::Point, Coord(c::kArbitraryOrgSet, Fam::System, false, 0)),
    On(S::Line, Coord(c::kAxisAlign, Fam::System, true)),
    On(S::Line, Coord(c::kArbitraryAxisAlign, Fam::System, false)),
    On(S::Line, Coord(c::kAxisAlign2, Fam::System, false)),
    On(S::Line, Coord(c::kArbitraryAxisAlign2, Fam::System, false)),
    AtOnce(c::kRotate, Fam::System),
    AtOnce(c::kRotateAbout, Fam::System),
    AtOnce(c::kCoordSysSave, Fam::System),
    AtOnce(c::kCoordSysRecall, Fam::System),
    // Codes of taught lines this program has no command for.
    Passes(c::kNoCommand592, Fam::System),
    Passes(c::kNoCommand621, Fam::System),
    Passes(c::kNoCommand622, Fam::System),
    Passes(c::kNoCommand661, Fam::System),
    Flow(c::kNewDrawing, Fam::System),
    // The recognition finishes under the code it recognised.
    CommandEntry{.code = c::kAutoRecognition,
                 .family = Fam::System,
                 .arms = Arms::CircleGroup,
                 .run = R::Arms},
    Flow(c::kIdle, Fam::System),
};

constexpr bool InCodeOrder() {
    for (size_t i = 1; i < kTable.size(); ++i)
        if (!(kTable[i - 1].code < kTable[i].code)) return false;
    return true;
}
static_assert(InCodeOrder(), "one entry per code, in code order");

constexpr bool EveryRowGivesItsFamily() {
    for (const CommandEntry& e : kTable)
        if (e.family == Family::Unset || e.family >= Family::Count) return false;
    return true;
}
static_assert(EveryRowGivesItsFamily(), "every row gives its family");

// A row whose finish runs and is taught names what it ends well on, and no
// other row names anything.
constexpr bool EveryTaughtFinishHasItsSample() {
    for (const CommandEntry& e : kTable)
        if ((e.taught && e.runsFinish && e.after != F::None) != (e.sample != S::None)) return false;
    return true;
}
static_assert(EveryTaughtFinishHasItsSample(), "every taught finish gives its sample");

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

// What the cycle and the run may do around a command's finish; each family
// answers each of them yes or no.
enum class Behaviour : uint8_t {
    GivesResult,
    MayCountOpen,
    KeepsViewZoom,
    HeadsLogWithTitle,
    InConstructionMenu,
    DeviationCurve,
    NeedsCalibratedTip,
    Count,
};
using B = Behaviour;

constexpr unsigned Mask(std::initializer_list<Behaviour> list) {
    unsigned mask = 0;
    for (Behaviour b : list)
        mask |= 1u << static_cast<unsigned>(b);
    return mask;
}
// The behaviours a family answers yes to, and those it answers no to.
// Neither has a default: a family's row gives both.
struct Yes {
    constexpr Yes(std::initializer_list<Behaviour> list) : mask(Mask(list)) {}
    unsigned mask;
};
struct No {
    constexpr No(std::initializer_list<Behaviour> list) : mask(Mask(list)) {}
    unsigned mask;
};

struct FamilyAnswers {
    Family family;
    Yes yes;
    No no;
};

constexpr size_t kFamilies = static_cast<size_t>(Family::Count) - 1; // Unset is none

// One row a family, in the order of Family (Unset has none); a family
// without its row leaves the array short, which does not compile.
constexpr std::array<FamilyAnswers, kFamilies> kFamilyAnswers{{
    {Fam::Flow, Yes{B::DeviationCurve, B::NeedsCalibratedTip},
     No{B::GivesResult, B::MayCountOpen, B::KeepsViewZoom, B::HeadsLogWithTitle,
        B::InConstructionMenu}},
    {Fam::Point, Yes{B::GivesResult, B::DeviationCurve, B::NeedsCalibratedTip},
     No{B::MayCountOpen, B::KeepsViewZoom, B::HeadsLogWithTitle, B::InConstructionMenu}},
    {Fam::Element, Yes{B::GivesResult, B::MayCountOpen, B::DeviationCurve, B::NeedsCalibratedTip},
     No{B::KeepsViewZoom, B::HeadsLogWithTitle, B::InConstructionMenu}},
    {Fam::Construction,
     Yes{B::GivesResult, B::KeepsViewZoom, B::InConstructionMenu, B::NeedsCalibratedTip},
     No{B::MayCountOpen, B::HeadsLogWithTitle, B::DeviationCurve}},
    // The probe's commands calibrate the tip: none waits for its calibration.
    {Fam::Probe, Yes{B::InConstructionMenu},
     No{B::GivesResult, B::MayCountOpen, B::KeepsViewZoom, B::HeadsLogWithTitle, B::DeviationCurve,
        B::NeedsCalibratedTip}},
    {Fam::System, Yes{B::HeadsLogWithTitle, B::InConstructionMenu, B::NeedsCalibratedTip},
     No{B::GivesResult, B::MayCountOpen, B::KeepsViewZoom, B::DeviationCurve}},
}};

// Every row in its place, and every behaviour answered once in it.
constexpr bool EveryFamilyAnswersEachBehaviour() {
    constexpr unsigned all = (1u << static_cast<unsigned>(B::Count)) - 1;
    for (size_t i = 0; i < kFamilyAnswers.size(); ++i) {
        const FamilyAnswers& f = kFamilyAnswers[i];
        if (f.family != static_cast<Family>(i + 1)) return false;
        if ((f.yes.mask | f.no.mask) != all || (f.yes.mask & f.no.mask) != 0) return false;
    }
    return true;
}
static_assert(EveryFamilyAnswersEachBehaviour(),
              "one row a family, in the order of Family, answering each behaviour once");

// The answer of `code`'s family; no for a code no command has.
bool Answers(std::string_view code, Behaviour b) {
    const CommandEntry* e = FindCommand(code);
    if (!e) return false;
    return (kFamilyAnswers[static_cast<size_t>(e->family) - 1].yes.mask & Mask({b})) != 0;
}

} // namespace

bool GivesResult(std::string_view code) {
    return Answers(code, B::GivesResult);
}
bool MayCountOpen(std::string_view code) {
    return Answers(code, B::MayCountOpen);
}
bool KeepsViewZoom(std::string_view code) {
    return Answers(code, B::KeepsViewZoom);
}
bool HeadsLogWithTitle(std::string_view code) {
    return Answers(code, B::HeadsLogWithTitle);
}
bool InConstructionMenu(std::string_view code) {
    return Answers(code, B::InConstructionMenu);
}
bool HasDeviationCurve(std::string_view code) {
    const CommandEntry* e = FindCommand(code);
    return e && (e->deviationCurve || Answers(code, B::DeviationCurve));
}
bool NeedsCalibratedTip(std::string_view code) {
    return Answers(code, B::NeedsCalibratedTip);
}

bool ArmedBy(std::string_view code, Arms who) {
    const CommandEntry* e = FindCommand(code);
    return e && e->arms == who;
}

namespace {
// The element record type of each kind, in the order of ElementKind.
constexpr std::array<std::string_view, 10> kKindTypes = {"",   "PT", "LI", "PL", "CI",
                                                         "AR", "EL", "SP", "CY", "CO"};
static_assert(static_cast<size_t>(K::Cone) + 1 == kKindTypes.size());
} // namespace

std::string_view KindType(ElementKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < kKindTypes.size() ? kKindTypes[i] : std::string_view{};
}

ElementKind KindOfType(std::string_view type) {
    while (!type.empty() && type.front() == ' ')
        type.remove_prefix(1);
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    for (size_t i = 1; i < kKindTypes.size(); ++i)
        if (type == kKindTypes[i]) return static_cast<ElementKind>(i);
    return K::Unknown;
}

int ElementsTaken(std::string_view code) {
    const CommandEntry* e = FindCommand(code);
    return e ? e->elementsTaken : 0;
}

std::span<const KindPair> KindsTaken(std::string_view code) {
    const CommandEntry* e = FindCommand(code);
    return e ? e->kindsTaken : std::span<const KindPair>{};
}

bool TakesKinds(std::string_view code, ElementKind first, ElementKind second) {
    if (first == K::Unknown || second == K::Unknown) return true;
    const std::span<const KindPair> pairs = KindsTaken(code);
    if (pairs.empty()) return true;
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const KindPair& p) { return p.first == first && p.second == second; });
}

} // namespace partprogram
