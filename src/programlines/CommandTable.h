#pragma once
// The one table of commands: every code of CommandCodes.h with who arms it,
// the flag its replay arms it with, what its finish is followed by, what a
// replayed step of it does and whether the teaching writes it. The starts,
// the command groups, the finish table, the teaching and the replay read
// their codes from here; a folder above registers the functions of its rows.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace partprogram {

// Who arms the command.
enum class Arms : uint8_t {
    Nothing,      // no start: a step of it arms nothing
    PointOrLine,  // commands: the point and line rows (Arming.cpp)
    CircleGroup,  // commands: circles, arcs, ellipse, the recognition
    SurfaceGroup, // commands: planes, steps, sphere, cylinders, cone
    Construction, // constructions: two-element constructions, relations, curves
    CoordSystem,  // coordsys: alignments and origins
    Probe,        // coordsys through the application: probe and ball calibrations
    ImageElement, // keyin through the application: the image elements
    Keyin,        // keyin: a typed element, stored as the step runs
    Own,          // the command's own window or menu (lens check, scale check, ...)
};

// What follows a finish in the dispatcher.
enum class AfterFinish : uint8_t {
    None,        // no finish entry: the code runs only the dispatcher's tail
    StoreReport, // the element is stored and reported
    Nothing,     // the finish has done everything
    CoordClose,  // the coordinate system is closed (stored and shown)
};

// What a replayed step header of the code does.
enum class StepRun : uint8_t {
    Arms,       // arms its command quietly and waits for its finish
    Typed,      // stores the element typed on its value line
    AtOnce,     // finishes at once (work plane, rotations, resets, addresses, lens check)
    PassesOver, // arms nothing; its parameter lines are read, the run goes on
    Flow,       // a line of the run itself (restart, ask, new drawing, tip, end)
};

// The family a command belongs to, by what the cycle does around its finish.
// Every row of the table gives its own (a row left Unset does not compile),
// and every family answers each behaviour in the table of families (a family
// without its answers does not compile).
enum class Family : uint8_t {
    Unset,
    Flow,         // a line of the run itself
    Point,        // the points and the steps of the point row (lens and scale check)
    Element,      // lines, planes, circles to cones, their key-ins and the re-edit
    Construction, // constructions and relations of elements taken before
    Probe,        // the probe's diameter, tip and calibrations
    System,       // coordinate systems and the run's lines among them
    Count,        // how many there are; a new family stands before it
};

// The kind of element a step gives, where it is known from its code.
enum class ElementKind : uint8_t {
    Unknown, // none, or one that depends on what it took
    Point,
    Line,
    Plane,
    Circle,
    Arc,
    Ellipse,
    Sphere,
    Cylinder,
    Cone,
};

// Two element kinds a construction takes, in the order recalled.
struct KindPair {
    ElementKind first;
    ElementKind second;
};

// What a taught finish of the command ends well on, as a check of the
// teaching hands it: touches on a shape, or the elements a construction or
// an alignment takes; None where no finish is taught.
enum class Sample : uint8_t {
    None,
    OneTouch,        // one touch
    TwoTouches,      // two touches
    CircleTouches,   // eight touches round a circle across the XY plane
    SphereTouches,   // touches over the upper half of a sphere
    BallTouches,     // a tip's touches round the reference sphere
    FourBallTouches, // four touches on a sphere: three round its equator, one on its pole
    CylinderTouches, // touches in three sections of a cylinder standing on the XY plane
    ConeTouches,     // touches in three sections of a cone standing on the XY plane
    Point,           // a point taken
    Line,            // a line taken
    Plane,           // a plane taken
    TwoLines,        // two lines crossing in the XY plane
    TwoPlanes,       // two planes meeting along a line
    SphereAndPlane,  // a sphere and a plane through its centre
    LineAndPlane,    // a line and a plane it crosses
    TwoCircles,      // the same circle measured twice, a little apart
    CurveTouches,    // touches round a ring, taken into a curve as it is captured
    DrawnCurve,      // a curve of the drawing, captured through touches round a ring
};

struct CommandEntry {
    std::string_view code;
    Family family = Family::Unset;
    Arms arms = Arms::Nothing;
    // The flag its start takes on replay: 1 arms quietly; 10 arms the arc as
    // its circle variant; 0 lets the origin commands take their reference.
    int16_t replayFlag = 1;
    // The code the start arms when it is another ("146" arms "145").
    std::string_view armsCode{};
    // The finish: whether it runs one (a key-in has stored its element
    // already), whether a failed one skips what follows, what follows.
    bool runsFinish = true;
    bool failureSkips = false;
    AfterFinish after = AfterFinish::None;
    StepRun run = StepRun::PassesOver;
    bool taught = false; // the teaching writes a step of it
    // Its finish runs, and by choice the teaching writes no step of it (the
    // lens check, whose line the drawing's view writes).
    bool finishUntaught = false;
    ElementKind gives = ElementKind::Unknown;
    // The finish of a circle stores it in the work system but reports it in
    // the inclined one.
    bool storesInWorkSystem = false;
    // A failed finish leaves the log without the command's heading.
    bool failureDropsHeading = false;
    // Armed, the command takes an arc as a circle: the arc's circle variant,
    // and the circle command, whose element search hands an arc to it.
    bool arcAsCircle = false;
    // The deviation curve of its newest element may be shown, though its
    // family has none (the simple combination's); the flow, point and
    // element commands' may always be.
    bool deviationCurve = false;
    // The elements a step of it takes whatever its count says (two for a
    // construction or a relation, one for the simple combination), and the
    // pairs of kinds it takes them in (none: any kinds, its finish tells
    // what it cannot use).
    int8_t elementsTaken = 0;
    std::span<const KindPair> kindsTaken{};
    // What a taught finish of it ends well on.
    Sample sample = Sample::None;

    // The code the command stands under once armed.
    std::string_view ArmedCode() const { return armsCode.empty() ? code : armsCode; }
};

// Every entry, in code order.
std::span<const CommandEntry> CommandTable();
// The entry of `code` (three characters); nullptr for a code no command has.
const CommandEntry* FindCommand(std::string_view code);
// Whether `code` is armed by `who`.
bool ArmedBy(std::string_view code, Arms who);
// What the cycle and the run do around a code's finish, by its family (the
// table of families in CommandTable.cpp answers each for each family); a
// code no command has is none of these.
// A measured, typed or constructed element: its finish opens a result block,
// a tolerance line after its step is judged, its step counts as an element
// step of the program.
bool GivesResult(std::string_view code);
// A line, plane, circle ... command: its count may stay open after a finish.
bool MayCountOpen(std::string_view code);
// A construction: the view keeps its zoom after the finish.
bool KeepsViewZoom(std::string_view code);
// A coordinate-system command or a later one: the log's heading after its
// finish is the command's title.
bool HeadsLogWithTitle(std::string_view code);
// A construction's item in the menus (else an element's).
bool InConstructionMenu(std::string_view code);
// The newest element of the command may have its deviation curve shown.
bool HasDeviationCurve(std::string_view code);
// A probe touch's or an image tool's measurement under the command is
// refused while the probe tip holds no calibration (the probe's commands,
// which calibrate it, are not).
bool NeedsCalibratedTip(std::string_view code);

// The elements a step of `code` takes, where its command takes a fixed
// number of them whatever its count says: two for a construction or a
// relation, one for the simple combination; 0 for a command whose count
// its points decide (recalled ones among them).
int ElementsTaken(std::string_view code);
// The pairs of kinds a construction step of `code` takes; empty for a code
// that takes elements of any kind (its finish tells what it cannot use).
std::span<const KindPair> KindsTaken(std::string_view code);
// Whether a construction step of `code` can take recalled elements of these
// kinds, in the order recalled; true where the code takes any or a kind is
// unknown.
bool TakesKinds(std::string_view code, ElementKind first, ElementKind second);
// The element record type of a kind ("CI" for a circle); empty for Unknown.
std::string_view KindType(ElementKind kind);
// The kind of an element record type (blanks around it allowed); Unknown for
// another type.
ElementKind KindOfType(std::string_view type);

} // namespace partprogram
