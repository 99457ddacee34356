// The measuring window's coordinate-system buttons in the running program on
// elements probed on the simulated part: plane alignment on the tilted face,
// axis alignment on the plate's front edge, the origin on a bore, the system
// kept in element memory, and store, reset and recall through their windows
// bringing the counters back. Checked against the part's true geometry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "AppReach.h"
#include "CircleTouches.h"
#include "MeasuringControls.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordAddressDialog.h"
#include "counters/frmCounter.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Pi.h"
#include "shell/MDIFormType.h"

namespace {
using platform::basic::kPi;

struct CoordAlignProgram : ProgramFixture {
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    void Probe(const char* item, const std::vector<std::pair<Vec3, Vec3>>& touches) {
        ProbeFromMenu(item, touches);
    }
    // Bore 1 probed as a circle from the element menu, 5 mm down, touching
    // its wall at the given angles; returns the bore.
    const platform::sim::VCylinder& ProbeBore1(std::initializer_list<double> degrees) {
        const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
        std::vector<std::pair<Vec3, Vec3>> inside;
        for (double deg : degrees) {
            const double a = deg * kPi / 180;
            inside.push_back({{bore.cx, bore.cy, -5}, {std::cos(a), std::sin(a), 0}});
        }
        Probe("mPRG141", inside);
        return bore;
    }
    void Button(const char* name) {
        auto* b = MeasuringWindowOf(*application)->findChild<QPushButton*>(name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A true stage position in the work coordinates the program computes
    // (the scales were zeroed at load).
    Vec3 Work(Vec3 p) {
        float x = float(p.x - zero.x), y = float(p.y - zero.y), z = float(p.z - zero.z);
        kernel::MachToWorkPoint(Ks(), x, y, z);
        return {x, y, z};
    }
    // The counters' three readings with the stage at `p`.
    Vec3 CountersAt(Vec3 p) {
        Machine().SetPosition(p);
        AppReach::PollOnce(*application);
        counters::frmCounter* c = application->CounterWindow();
        return {c->DispX_Axis->text().toDouble(), c->DispY_Axis->text().toDouble(),
                c->DispZ_Axis->text().toDouble()};
    }
    void ExpectNoBox() {
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
    }
};

} // namespace

// 521 on the probed tilted face: work Z is the face's true normal and the
// whole face lies at work Z = 0; the system is kept in rows 990 to 995.
TEST_F(CoordAlignProgram, PlaneAlignmentOnTheProbedTiltedFace) {
    const auto& ramp = *truth::RampNamed(Machine().Workpiece(), "ramp1");
    std::vector<std::pair<Vec3, Vec3>> touches;
    for (auto [x, y] : {std::pair{227.0, 50.0}, {243.0, 51.0}, {236.0, 62.0}})
        touches.push_back({{x, y, 20}, {0, 0, -1}});
    Probe("mPRG131", touches);
    ASSERT_EQ(Ks().ElemStack[1].Type, "PL");
    Button("Command3D2");
    const Vec3 n = ramp.TopNormal();
    EXPECT_NEAR(Ks().WcsZL, n.x, 1e-4);
    EXPECT_NEAR(Ks().WcsZM, n.y, 1e-4);
    EXPECT_NEAR(Ks().WcsZN, n.z, 1e-4);
    // The probed points are compensated onto the surface: the whole true
    // face lies at work Z = 0, the origin on it.
    for (auto [x, y] : {std::pair{225.0, 48.0}, {245.0, 65.0}, {235.0, 55.0}})
        EXPECT_NEAR(Work({x, y, ramp.TopZ(x)}).z, 0, 2e-3) << x << "," << y;
    // A point 10 mm off the face along its normal stands 10 mm above it.
    EXPECT_NEAR(Work({235 + 10 * n.x, 55 + 10 * n.y, ramp.TopZ(235) + 10 * n.z}).z, 10, 2e-3);
    const float ox = Ks().WcsOrgX + float(zero.x), oy = Ks().WcsOrgY + float(zero.y);
    EXPECT_NEAR(Ks().WcsOrgZ + zero.z, ramp.TopZ(ox), 2e-3) << ox << "," << oy;

    // Rows 990 to 995 hold the system: the plane of work X-Y, the three
    // axes, all through the origin.
    kernel::ElementMemory memo;
    const auto r990 = memo.Read(990), r993 = memo.Read(993), r995 = memo.Read(995);
    ASSERT_TRUE(r990 && r993 && r995);
    EXPECT_EQ(r990->Symbol, "PL");
    EXPECT_EQ(r993->Symbol, "LI");
    EXPECT_NEAR(r990->D[3], n.x, 1e-4);
    EXPECT_NEAR(r990->D[5], n.z, 1e-4);
    EXPECT_NEAR(r995->D[3], n.x, 1e-4);
    EXPECT_NEAR(r993->D[3], Ks().WcsXL, 1e-6);
    EXPECT_NEAR(r993->D[4], Ks().WcsXM, 1e-6);
    for (int row = 990; row <= 995; ++row) {
        const auto r = memo.Read(row);
        ASSERT_TRUE(r) << row;
        EXPECT_FLOAT_EQ(r->D[0], Ks().WcsOrgX) << row;
        EXPECT_FLOAT_EQ(r->D[2], Ks().WcsOrgZ) << row;
    }
    ExpectNoBox();
}

// 541 on the probed front edge of the plate: work X runs along it, the
// face is the work X-Z plane; then 531 on bore 1 puts the origin at its
// centre, which the counters read as zero.
TEST_F(CoordAlignProgram, AxisAlignmentOnAnEdgeThenOriginOnABore) {
    const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
    Probe("mPRG121",
          {{{70, plate.min.y - 5, -5}, {0, 1, 0}}, {{220, plate.min.y - 5, -5}, {0, 1, 0}}});
    ASSERT_EQ(Ks().ElemStack[1].Type, "LI");
    Button("Command3D7");
    EXPECT_NEAR(std::fabs(Ks().WcsXL), 1, 1e-5);
    EXPECT_NEAR(Ks().WcsZN, 1, 1e-6);
    for (double x : {60.0, 150.0, 240.0}) // the true face
        EXPECT_NEAR(Work({x, plate.min.y, -7}).y, 0, 1e-3) << x;

    const auto& bore = ProbeBore1({10.0, 130.0, 250.0});
    ASSERT_EQ(Ks().ElemStack[1].Type, "CI");
    Button("Command3D6");
    const Vec3 centre = Work({bore.cx, bore.cy, -5});
    EXPECT_NEAR(centre.x, 0, 1e-3);
    EXPECT_NEAR(centre.y, 0, 1e-3);
    // The counters over the bore's centre read 0 in X and Y; 10 mm along
    // the edge reads 10 along work X, with the sign of its direction.
    const Vec3 shown = CountersAt({bore.cx, bore.cy, 5});
    EXPECT_NEAR(shown.x, 0, 2e-3);
    EXPECT_NEAR(shown.y, 0, 2e-3);
    EXPECT_NEAR(std::fabs(CountersAt({bore.cx + 10, bore.cy, 5}).x), 10, 2e-3);
    EXPECT_TRUE(application->CounterWindow()->OptWCS->isChecked());
    ExpectNoBox();
}

// Store 3, reset, recall 3 through the measuring window's buttons and the
// address window's keys: the counters read as before the reset.
TEST_F(CoordAlignProgram, StoreResetRecallBringsTheCountersBack) {
    const auto& bore = ProbeBore1({0.0, 120.0, 240.0});
    Button("Command3D6");
    application->MainWindow()->MenuItem("mnuROTATEAXIS")->trigger();
    auto* rotate = application->MainWindow()->findChild<QWidget*>("frmVECDRT");
    ASSERT_TRUE(rotate && rotate->isVisible());
    // The angle goes into the window once it is the active one; coming to
    // it afterwards would start a new angle.
    QCoreApplication::processEvents();
    ASSERT_TRUE(rotate->isActiveWindow());
    rotate->findChild<QAbstractButton*>("RotateZ")->click();
    rotate->findChild<QLineEdit*>("Text1")->setText("30");
    QTest::mouseClick(rotate->findChild<QPushButton*>("Command1"), Qt::LeftButton);

    const Vec3 probe{bore.cx + 20, bore.cy + 5, 10};
    const Vec3 before = CountersAt(probe);
    // 20 mm along a direction turned 30 degrees from the stage's X.
    EXPECT_NEAR(before.x, 20 * std::cos(kPi / 6) + 5 * std::sin(kPi / 6), 2e-3);

    auto dialog = [&](const char* button) -> coordsys::CoordAddressDialog* {
        Button(button);
        for (auto* d : application->MainWindow()->findChildren<coordsys::CoordAddressDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    };
    auto key = [](coordsys::CoordAddressDialog* d, const char* name) {
        QTest::mouseClick(d->findChild<QPushButton*>(name), Qt::LeftButton);
    };
    auto* store = dialog("Command3D9");
    ASSERT_NE(store, nullptr);
    key(store, "Command3D9"); // "3"
    key(store, "Command1");   // OK
    EXPECT_FALSE(store->isVisible());

    application->MainWindow()->MenuItem("mnuPRG514")->trigger();
    application->CounterWindow()->OptWCS->click();
    const Vec3 reset = CountersAt(probe);
    EXPECT_NEAR(reset.x, probe.x - zero.x, 2e-3);

    auto* recall = dialog("Command3D10");
    ASSERT_NE(recall, nullptr);
    key(recall, "Command3D9");
    key(recall, "Command1");
    const Vec3 after = CountersAt(probe);
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
    EXPECT_NEAR(after.z, before.z, 1e-4);
    ExpectNoBox();
}

// The recall of a stored system takes the place of a line with one point
// touched: that point is not there to be given back, so Delete Last greys
// and Cancel Point leaves the count at 0.
TEST_F(CoordAlignProgram, RecallWindowLeavesNoPointOfTheCommandBefore) {
    const auto operatorHand = TouchOnePointOfALine();
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);
    ASSERT_TRUE(VemmButton(vemm, "Command3D4")->isEnabled());
    Button("Command3D10");
    coordsys::CoordAddressDialog* recall = nullptr;
    for (auto* d : application->MainWindow()->findChildren<coordsys::CoordAddressDialog*>())
        if (d->isVisible()) recall = d;
    ASSERT_NE(recall, nullptr);
    QTest::mouseClick(recall->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    EXPECT_FALSE(VemmButton(vemm, "Command3D4")->isEnabled());
    for (int press = 0; press < 2; ++press)
        QTest::mouseClick(vemm->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(AppReach::Cycle(*application).Model().pnlPointCount, 0);
}

// On a fresh start the alignment keys of the toolbar find the element stack
// empty: they say so, once, and leave the work system as it was.
TEST_F(CoordAlignProgram, AlignmentKeysOnAnEmptyStackSaySoAndChangeNothing) {
    shell::MDIFormType& main = *application->MainWindow();
    const coordsys::Frame before = coordsys::WorkFrame(Ks());
    for (const char* key : {"Axis", "PlanALN"}) {
        ui.shown.clear();
        main.ToolbarButton(key)->trigger();
        ASSERT_EQ(ui.shown.size(), 1u) << key;
        EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(566)) << key;
        EXPECT_EQ(coordsys::WorkFrame(Ks()), before) << key;
        VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click();
    }
}

// The toolbar's axis key right after its origin key takes the same newest
// element, a bore whose centre is now the origin: it defines no axis. The
// refusal is told once, in words saying why, and changes nothing: not the
// work system, not the counters' display, not the system kept in element
// memory.
TEST_F(CoordAlignProgram, AxisKeyOnTheElementOfTheOriginFailsAndChangesNothing) {
    const auto& bore = ProbeBore1({10.0, 130.0, 250.0});
    ASSERT_EQ(Ks().ElemStack[1].Type, "CI");
    shell::MDIFormType& main = *application->MainWindow();
    main.ToolbarButton("org")->trigger();
    ASSERT_TRUE(application->CounterWindow()->OptWCS->isChecked());
    ExpectNoBox();
    // The operator looks at machine coordinates before the next key.
    application->CounterWindow()->OptMCS->click();
    const coordsys::Frame before = coordsys::WorkFrame(Ks());
    const Vec3 over{bore.cx + 20, bore.cy + 5, 10};
    const Vec3 shown = CountersAt(over);
    kernel::ElementMemory memo;
    const auto kept = memo.Read(993);
    ASSERT_TRUE(kept);

    main.ToolbarButton("Axis")->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1974));
    EXPECT_EQ(coordsys::WorkFrame(Ks()), before);
    EXPECT_TRUE(application->CounterWindow()->OptMCS->isChecked());
    const Vec3 after = CountersAt(over);
    EXPECT_NEAR(after.x, shown.x, 1e-4);
    EXPECT_NEAR(after.y, shown.y, 1e-4);
    const auto keptAfter = memo.Read(993);
    ASSERT_TRUE(keptAfter);
    EXPECT_EQ(keptAfter->D, kept->D);
}

// The toolbar's axis key on an upright cylinder (bore 1 probed in two
// sections) and on the upright cone: their axes stand on the X-Y plane, and
// what is left of them in it is the scatter of their fits. Each is refused
// in words saying so, logged as refused and changes nothing: not the work
// system, not the counters.
TEST_F(CoordAlignProgram, AxisKeyOnAnUprightAxisIsRefusedAndChangesNothing) {
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    const auto* cone = truth::ConeNamed(Machine().Workpiece(), "cone1");
    ASSERT_NE(cone, nullptr);
    auto twoSections = [](double cx, double cy, double far, double z1, double z2) {
        auto t = TouchesAround(cx, cy, far, z1, {10, 130, 250});
        const auto upper = TouchesAround(cx, cy, far, z2, {70, 190, 310});
        t.insert(t.end(), upper.begin(), upper.end());
        return t;
    };
    const struct {
        const char* name;
        const char* item;
        std::vector<std::pair<Vec3, Vec3>> touches;
        const char* type;
    } cases[] = {
        {"cylinder", "mPRG171", twoSections(bore.cx, bore.cy, 0, -15, -5), "CY"},
        {"cone", "mPRG181", twoSections(cone->cx, cone->cy, 15, 2, 8), "CO"},
    };
    shell::MDIFormType& main = *application->MainWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        Probe(c.item, c.touches);
        ExpectNoBox();
        const kernel::ElemRecord& e = Ks().ElemStack[1];
        ASSERT_EQ(e.Type, c.type);
        EXPECT_LT(std::hypot(e.V4, e.V5), std::sin(kPi / 180));
        const coordsys::Frame before = coordsys::WorkFrame(Ks());
        const Vec3 over{bore.cx + 20, bore.cy + 5, 10};
        const Vec3 shown = CountersAt(over);

        const std::string log = AppReach::Cycle(*application).Model().Text1;
        main.ToolbarButton("Axis")->trigger();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1974));
        EXPECT_EQ(coordsys::WorkFrame(Ks()), before);
        // The log says why, not that the axes were aligned, and the command
        // waits for no further element.
        const std::string& now = AppReach::Cycle(*application).Model().Text1;
        ASSERT_TRUE(now.starts_with(log)) << now;
        EXPECT_EQ(now.substr(log.size()), shell::GetMsgText(1974) + "\r\n");
        EXPECT_EQ(AppReach::Cycle(*application).Model().pnlPointCount, 0);
        const Vec3 after = CountersAt(over);
        EXPECT_NEAR(after.x, shown.x, 1e-4);
        EXPECT_NEAR(after.y, shown.y, 1e-4);
        VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click();
    }
}
