// The coordinate-system commands through the command cycle on the simulated
// machine: elements probed on the part become the work system, checked
// against the part's true geometry.
#include "CycleParts.h"
#include "PartTruth.h"
#include "TouchHand.h"
#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordCommands.h"
#include "coordsys/CoordSystem.h"
#include "coordsys/CoordTable.h"
#include "coordsys/ProbeCal.h"
#include "coordsys/TipTable.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "counters/Setup.h"
#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::sim::Vec3;

// Collects the result lines in two separate lists, so a test can compare what went to the document
// with what went to the printer. The other answers are fixed: no teaching, no pending lines.
struct Doc : coordsys::CoordHost {
    std::vector<std::string> doc, printed;
    void AddResultText(const std::string& t) override { doc.push_back(t); }
    void PrintResultLine(const std::string& t) override { printed.push_back(t); }
    void ShowMachineCoordinates() override {}
    bool Teaching() override { return false; }
    int PendingLineCount() override { return 0; }
    void ClearPendingLines() override {}
};

// Keeps the name of each call in order of arrival, and the tests count them to show how often a
// step was stored or taught. The counts run on through a whole test, so checks later in a test
// either expect the running total or subtract an earlier count.
struct Host : measuring::MeasuringHost {
    std::vector<std::string> calls;
    // Must be set before the first touch, because calling an empty std::function throws. The
    // fixture's constructor sets it.
    std::function<void(kernel::ElemRecord&)> approach;
    void SaveCoordToMemo(int16_t) override { calls.push_back("SaveCoordToMemo"); }
    void ShowWorkCoordinates() override { calls.push_back("ShowWorkCoordinates"); }
    void RecordLearnStep() override { calls.push_back("RecordLearnStep"); }
    void WaitApproachPoint(kernel::ElemRecord& slot) override { approach(slot); }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

// Nonzero and different on each axis, so an offset that is dropped or applied to the wrong axis
// shifts a result far beyond the tolerances used below. All three are exact in binary, which lets
// the tests compare them with plain equality.
constexpr float kOffX = 1.5f, kOffY = -2.0f, kOffZ = 0.25f;

// Drives a command from start to finish on the simulated machine. Measure arms an element command,
// TouchFrom moves the probe while Tick runs the polling that feeds the cycle, and the finished
// element appears in ks.ElemStack[1]. Align or StartCoordCommand then turns that element into the
// work system held in ks. GoogleTest builds a new fixture for each test, so no frame, offset or
// tip row carries over.
struct CoordOnMachine : ::testing::Test, CycleParts<Host> {
    coordsys::CoordState coord;
    commands::CommandFinishTable table;
    // Start point of the latest touch, which the approach handler returns the machine to.
    Vec3 lastFrom;
    QTemporaryDir tipDir;
    // Must stay declared after tipDir: members are built in declaration order and this one takes
    // its path from the directory. The 0.5 comes back as the diameter of row 1 while nothing has
    // been stored there.
    coordsys::TipTable tips{tipDir.filePath("TIPDATA.db").toStdString(), 0.5};
    Doc doc;
    // Diameter of the reference ball, which calibration takes off the measured sphere to get the
    // tip. It has to match the simulated ball, as the calibration test asserts.
    float sphereDia = 25;

    CoordOnMachine() {
        coordsys::RegisterCoordFinishes(table, coord);
        // The lambdas capture the fixture, so the tip table and the ball diameter are looked up
        // when a finish asks for them, not when it is registered.
        coordsys::RegisterProbeFinishes(
            table, {&coord, &doc, [this] { return &tips; }, [this] { return sphereDia; }});
        cycle.SetFinishTable(&table);
        // Replaces the message catalogue by the message number, so an expected text such as M478
        // means message 478 whatever the language. Joined texts stay readable too: M382, the typed
        // 21 and M365 give M38221M365.
        ctx.msgText = [](int16_t n) { return "M" + std::to_string(n); };
        bar.Set_StatusBar("Cross_L", "Cross");
        std::string card = "B";
        counters::SetLinearCard(ctx, card);
        cs.LinearCard = card;
        cs.PosiOffsetX = kOffX, cs.PosiOffsetY = kOffY, cs.PosiOffsetZ = kOffZ;
        // Starts at the true tip diameter, so that elements corrected for the tip lie on the
        // part's real faces and can be held against its geometry.
        cycle.State().ProbeDia = static_cast<float>(machine.Probe().tipDiameter);
        shellState.FixedPointCount = true;
        // Plays the operator backing off to the approach point. The machine goes back to where the
        // touch began, and the scale reading less the stage offset is stored: a reading of x = 227
        // is stored as 225.5. The touched flag is cleared after the move.
        host.approach = [this](kernel::ElemRecord& a) {
            machine.SetPosition(lastFrom);
            float x, y, z;
            counters::GetScalePosi(ctx, x, y, z, 0, 0);
            a.V1 = x - cs.PosiOffsetX, a.V2 = y - cs.PosiOffsetY, a.V3 = z - cs.PosiOffsetZ;
            cs.ProbeTouched = false;
        };
    }
    void Tick() { counters::RunPollingTick(ctx, cycle, nullptr); }
    // The point count goes into the settings before the start, and the second assertion shows that
    // the start picked it up. A failed ASSERT leaves this helper but not the test that called it,
    // which is why the tests check the element's type again afterwards.
    void Measure(const char* code, int count) {
        platform::profile::WritePrivateProfileString("SETMEASU", code,
                                                     std::to_string(count).c_str(), "Tav25D.INI");
        ASSERT_TRUE(commands::StartByCode(cycle, code, 1));
        ASSERT_EQ(ks.MeasuPtCount, count);
    }
    // lastFrom has to be set before the hand moves, because the ticks run inside the touch and may
    // call the approach handler. The direction need not have unit length: the sphere tests pass
    // the whole vector to the centre.
    void TouchFrom(Vec3 from, Vec3 dir) {
        lastFrom = from;
        testhands::TouchFrom(machine, clock, 40, from, dir, [this] { Tick(); });
    }
    // A true position in work coordinates, as the program reads it.
    Vec3 Work(Vec3 p) {
        // Uses the fixture's starting offsets, not the current ones in cs, so the result holds
        // only while no calibration has moved the stage zero.
        float x = float(p.x) - kOffX, y = float(p.y) - kOffY, z = float(p.z) - kOffZ;
        kernel::MachToWorkPoint(ks, x, y, z);
        return {x, y, z};
    }
    // The button's path: start, then the newest element.
    void Align(const char* code) {
        // A refused start leaves the helper here, so no element is recalled into a command that is
        // not running.
        ASSERT_TRUE(coordsys::StartCoordCommand(cycle, code, 0));
        coordsys::RecallFromStack(cycle, 3);
    }
};

TEST_F(CoordOnMachine, PlaneAlignmentOnTheTiltedFaceMakesItsNormalZ) {
    const auto& ramp = *truth::RampNamed(machine.Workpiece(), "ramp1");
    Measure("131", 4);
    // The four points do not lie on one line, so they fix a plane. Each touch comes straight down
    // from z = 20 although the face is tilted, so the tip correction has to follow the normal and
    // not the direction of travel.
    for (auto [x, y] : {std::pair{227.0, 50.0}, {243.0, 51.0}, {236.0, 62.0}, {229.0, 61.0}})
        TouchFrom({x, y, 20}, {0, 0, -1});
    ASSERT_EQ(ks.ElemStack[1].Type, "PL");
    // Taken after the measurement, which may have recorded steps of its own, so the comparison
    // below counts the alignment alone.
    const int steps = host.Count("RecordLearnStep");
    Align("521");
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 1);
    EXPECT_EQ(host.Count("RecordLearnStep"), steps + 1);
    EXPECT_EQ(cycle.Model().Text1.find("M478") != std::string::npos, true);
    const Vec3 n = ramp.TopNormal();
    // WcsZL, WcsZM and WcsZN are the direction of the work Z axis in machine axes. Comparing
    // signed values also checks that Z points out of the face and not into the part.
    EXPECT_NEAR(ks.WcsZL, n.x, 1e-4);
    EXPECT_NEAR(ks.WcsZM, n.y, 1e-4);
    EXPECT_NEAR(ks.WcsZN, n.z, 1e-4);
    // Every point of the true face lies at work z = 0, the origin among them.
    for (auto [x, y] : {std::pair{225.0, 48.0}, {245.0, 65.0}, {235.0, 55.0}}) {
        const Vec3 w = Work({x, y, ramp.TopZ(x)});
        EXPECT_NEAR(w.z, 0, 2e-3) << x << " " << y;
    }
    // Points off the face stand off by their true distance.
    EXPECT_NEAR(Work({235, 55, ramp.TopZ(235) + 10}).z, 10 * n.z, 2e-3);
}

TEST_F(CoordOnMachine, AxisAlignmentOnTheFrontEdgeTurnsXOntoIt) {
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Measure("121", 2);
    for (double x : {70.0, 220.0})
        TouchFrom({x, plate.min.y - 5, -5}, {0, 1, 0});
    ASSERT_EQ(ks.ElemStack[1].Type, "LI");
    Align("541");
    // The absolute value accepts X running along the edge in either sense.
    EXPECT_NEAR(std::fabs(ks.WcsXL), 1, 1e-5);
    EXPECT_NEAR(ks.WcsZN, 1, 1e-6);
    // The face is the work X-Z plane through the origin; the origin stays at
    // its height.
    for (double x : {60.0, 150.0, 240.0})
        EXPECT_NEAR(Work({x, plate.min.y, -7}).y, 0, 1e-3) << x;
    EXPECT_FLOAT_EQ(ks.WcsOrgZ, 0);
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 1);
}

TEST_F(CoordOnMachine, OriginOnABoreIsItsCentre) {
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    Measure("141", 4);
    // The touches are 90 degrees apart but start at 10, so no touch runs parallel to a machine
    // axis.
    for (double deg : {10.0, 100.0, 190.0, 280.0}) {
        const double c = std::cos(deg * 3.14159265358979 / 180),
                     s = std::sin(deg * 3.14159265358979 / 180);
        // Starts 3 short of the wall, inside the bore, and moves outwards along the same radius. A
        // bore of diameter 30 would give a start radius of 12.
        const double r = bore.diameter / 2 - 3;
        TouchFrom({bore.cx + r * c, bore.cy + r * s, -5}, {c, s, 0});
    }
    ASSERT_EQ(ks.ElemStack[1].Type, "CI");
    ks.WcsOrgZ = 3; // the origin moves within the working plane only
    // Unlike Align, this passes 1 and recalls nothing afterwards: the origin is already in place
    // when the start returns.
    ASSERT_TRUE(coordsys::StartCoordCommand(cycle, "531", 1));
    // The height cancels the stage offset and the origin's own z: 3 + 0.25 - 0.25 - 3 = 0. The
    // checks need x and y alone.
    const Vec3 centre = Work({bore.cx, bore.cy, 3 + kOffZ});
    EXPECT_NEAR(centre.x, 0, 1e-3);
    EXPECT_NEAR(centre.y, 0, 1e-3);
    EXPECT_FLOAT_EQ(ks.WcsOrgZ, 3);
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 1);
}

TEST_F(CoordOnMachine, ChosenAxesAndAxisAreAppliedAndNamedInTheLog) {
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    Measure("141", 4);
    for (double deg : {10.0, 100.0, 190.0, 280.0}) {
        const double c = std::cos(deg * 3.14159265358979 / 180),
                     s = std::sin(deg * 3.14159265358979 / 180);
        TouchFrom(
            {bore.cx + (bore.diameter / 2 - 3) * c, bore.cy + (bore.diameter / 2 - 3) * s, -5},
            {c, s, 0});
    }
    // 532 along axis 1 (X of X-Y): the origin takes the centre's x only.
    ks.WcsOrgY = 4, ks.WcsOrgZ = 3;
    // The choice is set beforehand because the callback given to the start stands in for the
    // dialog and does no more than count that it was asked.
    coord.OriginOption = 2;
    int asked = 0;
    ASSERT_TRUE(coordsys::StartCoordCommand(cycle, "532", 1, [&] { ++asked; }));
    // Checked before the recall: the question comes during the start, ahead of any element.
    EXPECT_EQ(asked, 1);
    coordsys::RecallFromStack(cycle, 3);
    EXPECT_NEAR(Work({bore.cx, bore.cy, 0}).x, 0, 1e-3);
    EXPECT_FLOAT_EQ(ks.WcsOrgY, 4);
    EXPECT_FLOAT_EQ(ks.WcsOrgZ, 3);
    // The title and the chosen axis must stand on consecutive lines, with nothing between them.
    EXPECT_NE(cycle.Model().Text1.find("M469\r\nM423\r\n"), std::string::npos);
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 1);

    // 542 with Y on the front edge: Y runs along the edge, the origin on it.
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Measure("121", 2);
    for (double x : {70.0, 220.0})
        TouchFrom({x, plate.min.y - 5, -5}, {0, 1, 0});
    coord.AxisOption = coordsys::AxisChoice::Y;
    // The bore's circle is still on the stack, but the recall below takes the newest element,
    // which is now the edge line.
    ASSERT_TRUE(coordsys::StartCoordCommand(cycle, "542", 0, [&] { ++asked; }));
    EXPECT_EQ(asked, 2);
    coordsys::RecallFromStack(cycle, 3);
    // The work Y axis is (1, 0, 0) up to its sense; every point of the face
    // has work x = 0.
    for (double x : {60.0, 150.0, 240.0})
        EXPECT_NEAR(Work({x, plate.min.y, -7}).x, 0, 1e-3) << x;
    EXPECT_NEAR(ks.WcsZN, 1, 1e-6);
    EXPECT_NE(cycle.Model().Text1.find("M254\r\nM417\r\n"), std::string::npos);
    // One store from the 532 above and one from this 542.
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 2);

    // The replay's flags show no dialog.
    ASSERT_TRUE(coordsys::StartCoordCommand(cycle, "544", 1, [&] { ++asked; }));
    // The same code asked its question above when started with 1. With 0 it does not, so the count
    // stays at 2.
    ASSERT_TRUE(coordsys::StartCoordCommand(cycle, "532", 0, [&] { ++asked; }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(cycle.State().CurMeasuCode, "532");
}

TEST_F(CoordOnMachine, RefusedElementChangesNothingAndStoresNothing) {
    Measure("141", 4);
    const auto& bore = *truth::Bore(machine.Workpiece(), "bore1");
    for (double deg : {0.0, 90.0, 180.0, 270.0}) {
        const double c = std::cos(deg * 3.14159265358979 / 180),
                     s = std::sin(deg * 3.14159265358979 / 180);
        TouchFrom({bore.cx + 7 * c, bore.cy + 7 * s, -5}, {c, s, 0});
    }
    // The frame and the log are copied before the attempt, so that a refusal can be shown to leave
    // both exactly as they were.
    const coordsys::Frame before = coordsys::WorkFrame(ks);
    const std::string log = cycle.Model().Text1;
    Align("521"); // a circle gives no plane
    EXPECT_EQ(coordsys::WorkFrame(ks), before);
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 0);
    EXPECT_EQ(cycle.Model().Text1, log);
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown.back().text, "M372");

    // A circle over the origin, a rounding off it, gives the axis alignments
    // no direction: told why, nothing stored or taught, the log says why in
    // the place of the title, and the command waits for nothing more.
    for (const char* code : {"541", "542", "543", "544"}) {
        SCOPED_TRACE(code);
        // Puts the origin 0.0005 from the circle's centre (offsets 0.0004 and 0.0003), which is
        // not zero but too short to give a direction. Set again for each code, so every pass
        // starts from the same state.
        ks.WcsOrgX = ks.ElemStack[1].V1 + 4e-4f, ks.WcsOrgY = ks.ElemStack[1].V2 - 3e-4f;
        const coordsys::Frame atCentre = coordsys::WorkFrame(ks);
        const int steps = host.Count("RecordLearnStep");
        // The list of boxes grows through the whole test and already holds the M372 from above, so
        // each pass checks for exactly one more.
        const size_t boxes = prompt.shown.size();
        const std::string before = cycle.Model().Text1;
        Align(code);
        EXPECT_EQ(coordsys::WorkFrame(ks), atCentre);
        EXPECT_EQ(host.Count("SaveCoordToMemo"), 0);
        EXPECT_EQ(host.Count("RecordLearnStep"), steps);
        ASSERT_EQ(prompt.shown.size(), boxes + 1);
        EXPECT_EQ(prompt.shown.back().text, "M1974");
        const bool critical = std::string(code) == "541";
        // The style is masked because it may carry other flags besides the critical one. Of the
        // four codes, 541 alone is expected to show it.
        EXPECT_EQ((prompt.shown.back().style & platform::vbCritical) == platform::vbCritical,
                  critical);
        const std::string& log = cycle.Model().Text1;
        // Has to be an ASSERT: the substr below throws if the log has become shorter than its
        // earlier copy.
        ASSERT_TRUE(log.starts_with(before));
        EXPECT_EQ(log.substr(before.size()), "M1974\r\n");
        EXPECT_EQ(cycle.Model().pnlPointCount, 0);
        // Ends the refused command so that the next code does not start on top of it.
        commands::EndMeasuCmd(cycle);
    }
}

} // namespace

namespace {

TEST_F(CoordOnMachine, StoreResetRecallBringsTheSystemBackInEitherUnit) {
    QTemporaryDir dir;
    coordsys::CoordTable table(dir.filePath("Coord.db").toStdString());
    // Both passes use address 3 of the same table, so the second also shows that a store replaces
    // an existing row.
    for (const char* unit : {"mm", "INCH"}) {
        SCOPED_TRACE(unit);
        ks.Unit = unit;
        // Origin first, then two axis directions. They have unit length (0.36 + 0.64 = 1) and are
        // perpendicular, as a valid frame needs. The last one is the work X axis, here the same as
        // the machine's.
        const coordsys::Frame tilted{10, 20, 30, 0, 0.6f, 0.8f, 1, 0, 0};
        coordsys::PutWorkFrame(ks, tilted);
        // Deliberately left without a line end, so the store has to add one before its own entry.
        cycle.Model().Text1 += "before";
        ASSERT_TRUE(coordsys::StoreWorkSystem(cycle, table, "3"));
        // Where the store happened: after the lines before it, on a line
        // of its own, the address after a blank.
        EXPECT_TRUE(cycle.Model().Text1.ends_with("before\r\nM19 3\r\n")) << cycle.Model().Text1;
        // In the inch pass the origin's y of 20 must be stored as 508.
        const float k = std::string(unit) == "INCH" ? 25.4f : 1.0f;
        EXPECT_FLOAT_EQ(table.Row(3)->OrgY, 20 * k); // the table holds millimetres
        // Clears the current frame, so the comparison after the recall cannot pass on values that
        // were simply left in place.
        coordsys::PutWorkFrame(ks, coordsys::Frame{});
        ASSERT_TRUE(coordsys::RecallWorkSystem(cycle, table, "3"));
        EXPECT_EQ(coordsys::WorkFrame(ks), tilted);
        const std::string& log = cycle.Model().Text1;
        // Nine characters: the line end of the entry before, the five of M67 3, and its own line
        // end.
        EXPECT_EQ(log.substr(log.size() - 9), "\r\nM67 3\r\n");
        // A true point of the part reads the same in work coordinates.
        const Vec3 w = Work({110, 90, 40});
        // X is the axis to check because the tilt turns about it: 110 - 1.5 - 10 = 98.5, in both
        // passes.
        EXPECT_NEAR(w.x, 110 - kOffX - 10, 1e-3);
    }
}

TEST_F(CoordOnMachine, RefusedAddressesShowTheirBoxAndChangeNothing) {
    QTemporaryDir dir;
    coordsys::CoordTable table(dir.filePath("Coord.db").toStdString());
    struct Case {
        const char* text;
        bool store; // else recall
        // The expected box joins M382, the text as typed and the reason. M365 answers a number out
        // of range, and the ranges differ: recall already refuses 20, while the store case uses
        // 21.
        std::string box;
    };
    const Case cases[] = {
        {"21", true, "M38221M365"},
        {"20", false, "M38220M365"},
        {"1 OR 1=1", true, "M3821 OR 1=1M364"},
        {"2.5", false, "M3822.5M603"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const coordsys::Frame before{1, 2, 3, 0, 0, 1, 1, 0, 0};
        coordsys::PutWorkFrame(ks, before);
        const std::string log = cycle.Model().Text1;
        EXPECT_FALSE(c.store ? coordsys::StoreWorkSystem(cycle, table, c.text)
                             : coordsys::RecallWorkSystem(cycle, table, c.text));
        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_EQ(prompt.shown.back().text, c.box);
        EXPECT_EQ(prompt.shown.back().title, "M362");
        EXPECT_EQ(coordsys::WorkFrame(ks), before);
        EXPECT_EQ(cycle.Model().Text1, log);
    }
    // Every row must still be the default frame. This would catch a refused store that wrote to
    // another row, such as row 1 for the text that begins with 1.
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(*table.Row(n), coordsys::Frame{}) << n;
}

} // namespace

namespace {

// Touches on the reference sphere: from above and around its equator and
// below it, each toward the centre.
const Vec3 kSphere{80, 135, 12.5};
// Returns the start point of a touch, not a direction: callers subtract it from kSphere to get the
// way to the centre. Azimuth turns from +X towards +Y and elevation rises from the equator, so (0,
// 0, 20) gives (100, 135, 12.5). The distance must exceed the ball's radius plus the tip's, 12.5 +
// 1 = 13.5, or the touch would begin inside the ball.
Vec3 Toward(double azimuthDeg, double elevationDeg, double distance) {
    const double a = azimuthDeg * 3.14159265358979 / 180, e = elevationDeg * 3.14159265358979 / 180;
    return {kSphere.x + distance * std::cos(e) * std::cos(a),
            kSphere.y + distance * std::cos(e) * std::sin(a), kSphere.z + distance * std::sin(e)};
}

TEST_F(CoordOnMachine, ProbeCalibrationOnTheReferenceSphereGivesTheTipAndItsOffsets) {
    const auto& sphere = *truth::SphereNamed(machine.Workpiece(), "sphere1");
    // The tip diameter is what remains after taking off the known ball: tip centres at contact lie
    // on a sphere of diameter 27, and 27 - 25 = 2. A different ball would shift the result by the
    // whole difference.
    ASSERT_EQ(sphere.diameter, 25);
    coordsys::StartProbeCal(cycle);
    EXPECT_EQ(ks.MeasuPtCount, 5);
    for (auto [az, el] :
         {std::pair{0.0, 0.0}, {90.0, 10.0}, {180.0, 0.0}, {270.0, 20.0}, {45.0, 80.0}}) {
        const Vec3 from = Toward(az, el, 20);
        // Moving straight at the centre makes the contact lie on the line of travel, so each tip
        // centre stops 13.5 from the ball's centre.
        const Vec3 dir{kSphere.x - from.x, kSphere.y - from.y, kSphere.z - from.z};
        TouchFrom(from, dir);
    }
    // The tip of the simulated probe within 1 um; the stage now reads from
    // the ball's centre (raw stage readings are machine positions here).
    EXPECT_NEAR(cycle.State().ProbeDia, machine.Probe().tipDiameter, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetX, sphere.centre.x, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetY, sphere.centre.y, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetZ, sphere.centre.z, 1e-3);
    // Tip 1's row keeps both in millimetres, the settings the diameter.
    const auto row = tips.Row(1);
    EXPECT_NEAR(row->X, sphere.centre.x, 1e-3);
    EXPECT_NEAR(row->Z, sphere.centre.z, 1e-3);
    // Held far tighter than the 1e-3 allowed for the diameter in the cycle's state, in keeping
    // with the three decimals written to the settings below.
    EXPECT_NEAR(row->D, 2.0, 1e-9);
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SYSTEM", "ProbeDimeter", "", 20, "Tav25D.INI"),
        "2.000");
    EXPECT_NE(cycle.Model().Text1.find("M453"), std::string::npos);
    EXPECT_EQ(host.Count("RecordLearnStep"), 1);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CoordOnMachine, FourPointsOnOnePlaneGiveNoSphereAndChangeNothing) {
    coordsys::StartProbeCal(cycle);
    // The start arms five points, so the counts are lowered after it, and the panel's count along
    // with them.
    ks.MeasuPtCount = 4, ks.MinPointCount = 4;
    cycle.Model().pnlPointCount = 4;
    // All four contacts lie at the height of the equator. Points on one circle fit endlessly many
    // spheres, so neither centre nor diameter is determined.
    for (double az : {0.0, 90.0, 180.0, 270.0}) {
        const Vec3 from = Toward(az, 0, 20);
        TouchFrom(from, {kSphere.x - from.x, kSphere.y - from.y, 0});
    }
    EXPECT_EQ(cs.PosiOffsetX, kOffX);
    EXPECT_EQ(cs.PosiOffsetZ, kOffZ);
    EXPECT_EQ(cycle.State().ProbeDia, float(machine.Probe().tipDiameter));
    EXPECT_EQ(*tips.Row(1), (coordsys::TipRow{0, 0, 0, 0.5}));
    // The finish told the operator once, as the solver's failure (its text
    // from the catalogue file).
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].style, platform::vbCritical);
    EXPECT_EQ(host.Count("RecordLearnStep"), 0);

    // Four points off one plane: solved exactly.
    coordsys::StartProbeCal(cycle);
    // Starting again sets the counts afresh, so they are lowered a second time.
    ks.MeasuPtCount = 4, ks.MinPointCount = 4;
    cycle.Model().pnlPointCount = 4;
    for (auto [az, el] : {std::pair{0.0, 0.0}, {120.0, 30.0}, {240.0, -20.0}, {60.0, 70.0}}) {
        const Vec3 from = Toward(az, el, 20);
        TouchFrom(from, {kSphere.x - from.x, kSphere.y - from.y, kSphere.z - from.z});
    }
    EXPECT_NEAR(cycle.State().ProbeDia, machine.Probe().tipDiameter, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetY, kSphere.y, 1e-3);
}

TEST_F(CoordOnMachine, OriginBallCalibrationMovesTheStageZeroToTheBallAndEnds) {
    coordsys::StartOrgBallCal(cycle);
    EXPECT_EQ(cycle.State().CurMeasuCode, "431");
    // Four touches finish this command without any change to the counts, and their elevations
    // differ so that the points do not share a plane.
    for (auto [az, el] : {std::pair{0.0, 0.0}, {120.0, 30.0}, {240.0, -20.0}, {60.0, 70.0}}) {
        const Vec3 from = Toward(az, el, 20);
        TouchFrom(from, {kSphere.x - from.x, kSphere.y - from.y, kSphere.z - from.z});
    }
    EXPECT_NEAR(cs.PosiOffsetX, kSphere.x, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetZ, kSphere.z, 1e-3);
    // The code in place once a command has ended. The image origin tests look for the same value.
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(cycle.Model().pnlPointCount, 0);
    ASSERT_EQ(doc.doc.size(), 1u);
    // rfind with position 0 tests for a prefix: it looks nowhere but at the start of the line.
    EXPECT_EQ(doc.doc[0].rfind("M463", 0), 0u);
    EXPECT_EQ(doc.printed, doc.doc);
    // The tip's diameter is no business of this command.
    EXPECT_EQ(cycle.State().ProbeDia, float(machine.Probe().tipDiameter));
}

// Two circles recalled for the image origin set, as the recall counts down.
struct ImageOrigin : CoordOnMachine {
    // Each element is put in its slot before the remaining count drops, so that whatever reacts to
    // the count finds it there. Slot 1 is the probe's circle and slot 2 the camera's; swapping
    // them would reverse the sign of the offset.
    void Recall(const kernel::ElemRecord& probe, const kernel::ElemRecord& image) {
        ks.PointBuf[1] = probe;
        cycle.SetRemainingPoints(1);
        cycle.SetPointCountLabel(1);
        ks.PointBuf[2] = image;
        cycle.SetRemainingPoints(0);
        cycle.SetPointCountLabel(0);
    }
    // V1 and V2 hold the centre and V7 the diameter. Passing another type gives an element of the
    // wrong kind with the same numbers.
    static kernel::ElemRecord Circle(float x, float y, float d, const char* type = "CI") {
        kernel::ElemRecord e;
        e.Type = type;
        e.V1 = x, e.V2 = y, e.V7 = d;
        return e;
    }
};

TEST_F(ImageOrigin, TheCameraOffsetGoesToRowThirty) {
    tips.Put(1, {5, 6, 7, 2});
    ASSERT_TRUE(coordsys::StartImageOrgSet(cycle, &tips));
    EXPECT_EQ(cycle.Panel3D12Text(), "Image Org Set");
    // The camera sees the circle 0.5 further in x and 1 less in y. The diameters differ by 0.01,
    // which is still accepted as the same circle.
    Recall(Circle(10, 20, 20), Circle(10.5f, 19, 20.01f));
    // Tip 1's offset plus the difference between the centres: 5 + 0.5 = 5.5, and 6 - 1 = 5 for y.
    EXPECT_FLOAT_EQ(cs.PosiOffsetX, 5.5f);
    EXPECT_FLOAT_EQ(cs.PosiOffsetY, 5.0f);
    EXPECT_EQ(cs.PosiOffsetZ, 0);
    EXPECT_EQ(cycle.State().ProbeDia, 0);
    const auto row = tips.Row(30);
    EXPECT_NEAR(row->X, 0.5, 1e-6);
    EXPECT_NEAR(row->Y, -1.0, 1e-6);
    // Row 30 is stored relative to tip 1. The stage's z offset is now 0 and tip 1 has 7, which
    // gives -7, just as 5.5 - 5 gives the 0.5 in x.
    EXPECT_NEAR(row->Z, -7.0, 1e-6);
    EXPECT_EQ(row->D, 0);
    EXPECT_EQ(coord.TipText, "30");
    EXPECT_EQ(bar.Get_StatusBar("Tip_V"), "30");
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");

    // Set already: the question comes first, No arms nothing.
    prompt.answers = {platform::vbNo};
    EXPECT_FALSE(coordsys::StartImageOrgSet(cycle, &tips));
    EXPECT_EQ(prompt.shown.back().text, "Image Org Set was set ,Do you want to reset ?");
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
}

TEST_F(ImageOrigin, RefusedPairsChangeNothing) {
    tips.Put(1, {5, 6, 7, 2});
    struct Case {
        const char* name;
        kernel::ElemRecord probe, image;
        const char* box;
    } cases[] = {
        {"diameters 20 and 30", Circle(10, 20, 20), Circle(10.5f, 19, 30), "M1475"},
        {"a point", Circle(10, 20, 20), Circle(10.5f, 19, 20, "PT"), "M1476"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Values unlike tip 1's 5 and 6, so an offset taken from the tip table would show. They
        // are set again for each case.
        cs.PosiOffsetX = 1, cs.PosiOffsetY = 2;
        ASSERT_TRUE(coordsys::StartImageOrgSet(cycle, &tips));
        Recall(k.probe, k.image);
        ASSERT_FALSE(prompt.shown.empty());
        EXPECT_EQ(prompt.shown.back().text, k.box);
        EXPECT_EQ(cs.PosiOffsetX, 1);
        EXPECT_EQ(cs.PosiOffsetY, 2);
        // Still the blank row, so the next case can start without being asked about a reset. Its
        // blank diameter is 0, not the 0.5 of row 1.
        EXPECT_EQ(*tips.Row(30), (coordsys::TipRow{0, 0, 0, 0}));
    }
}

} // namespace
