// The coordinate-system and probe commands in the running program, started
// from their keys, menu items and panels, their windows answered as an
// operator does, the results checked against the simulated part.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <functional>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageWindowReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "RunButtonFile.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordAddressDialog.h"
#include "coordsys/TipTable.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "kernel/KernelState.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Pi.h"
#include "platform/files/Files.h"
#include "programlines/DeviceLines.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {
using platform::basic::kPi;

struct CoordProgram : ProgramFixture {
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    std::string Log() { return AppReach::Cycle(*application).Model().Text1; }
    void PressKey(const std::string& key) {
        auto* bar = Main()->findChild<QToolBar*>("Toolbar1");
        QWidget* button = bar->widgetForAction(Main()->ToolbarButton(key));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void ClickPanel(const char* name) {
        auto* panel = Vemm()->findChild<QWidget*>(name);
        ASSERT_NE(panel, nullptr) << name;
        ASSERT_TRUE(panel->isEnabled()) << name;
        QTest::mouseClick(panel, Qt::LeftButton);
    }
    static void Click(QWidget& w, const char* name) {
        auto* b = w.findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        // An option takes clicks on its mark and caption only, at its left.
        const bool option = qobject_cast<QRadioButton*>(b) != nullptr;
        QTest::mouseClick(b, Qt::LeftButton, {},
                          option ? QPoint(8, b->height() / 2) : b->rect().center());
    }
    void ExpectNoBox() {
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
    }
    void CalibrateOnSphere();
};

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

// The probe calibration started, then five touches on the reference
// sphere: the simulated tip's diameter, the stage zero at the ball's centre,
// both kept on tip 1.
void CoordProgram::CalibrateOnSphere() {
    const auto& sphere = *truth::SphereNamed(Machine().Workpiece(), "sphere1");
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "415");
    EXPECT_EQ(Vemm()->findChild<QLabel*>("Panel3D12")->text().toStdString(),
              shell::GetMsgText(457));
    const std::pair<double, double> at[] = {{0, 0}, {90, 10}, {180, 0}, {270, 20}, {45, 80}};
    for (auto [az, el] : at) {
        const double a = az * kPi / 180, e = el * kPi / 180;
        const Vec3 d{std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
        const double r = 20;
        Touch({sphere.centre.x + r * d.x, sphere.centre.y + r * d.y, sphere.centre.z + r * d.z},
              {-d.x, -d.y, -d.z});
    }
    EXPECT_NEAR(AppReach::Cycle(*application).State().ProbeDia, Machine().Probe().tipDiameter,
                1e-3);
    EXPECT_EQ(Vemm()->findChild<QLabel*>("pnlProbeDimeter")->text(), "2.000");
    const auto& cs = AppReach::Counters(*application).State();
    EXPECT_NEAR(cs.PosiOffsetX, sphere.centre.x - zero.x, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetY, sphere.centre.y - zero.y, 1e-3);
    EXPECT_NEAR(cs.PosiOffsetZ, sphere.centre.z - zero.z, 1e-3);
    coordsys::TipTable tips(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const auto row = tips.Row(1);
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->X, sphere.centre.x - zero.x, 1e-3);
    EXPECT_NEAR(row->D, 2.0, 1e-9);
    // The log shows the offsets, Z, Y, X, and the tip's diameter under their
    // captions, each the true value.
    const std::string log = VemmLog(Vemm())->toPlainText().toStdString();
    auto after = [&](int16_t caption) {
        const std::string c = Trimmed(shell::GetMsgText(caption));
        const size_t at = log.rfind(c);
        EXPECT_NE(at, std::string::npos) << c << " in " << log;
        return at == std::string::npos ? std::nan("") : std::stod(log.substr(at + c.size()));
    };
    EXPECT_NEAR(after(465), sphere.centre.z - zero.z, 1e-3);
    EXPECT_NEAR(after(464), sphere.centre.y - zero.y, 1e-3);
    EXPECT_NEAR(after(463), sphere.centre.x - zero.x, 1e-3);
    EXPECT_NEAR(after(453), Machine().Probe().tipDiameter, 1e-3);
    // The stage now reads from the ball's centre: its top is at Z 12.5 + 1.
    Touch({sphere.centre.x, sphere.centre.y, 40}, {0, 0, -1});
    ExpectNoBox();
}

TEST_F(CoordProgram, ProbeCalibrationFromTheProbeKeyOnTheReferenceSphere) {
    PressKey("Probe");
    CalibrateOnSphere();
}

// The measuring window's "Probe" button: the right button beeps twice and
// starts nothing, the left one starts the calibration.
TEST_F(CoordProgram, ProbeButtonOfTheMeasuringWindowCalibratesOnTheReferenceSphere) {
    auto* button = Vemm()->findChild<QPushButton*>("Command3D11");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    const int beeps = ui.beeps;
    QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(ui.beeps, beeps + 2);
    EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "415");
    QTest::mouseClick(button, Qt::LeftButton);
    CalibrateOnSphere();
}

// Origin by chosen axes from the menu: the window asks for the axes, a
// touched point moves the origin along axis 1 only.
TEST_F(CoordProgram, ArbitraryOriginFromTheMenuAlongAxisOne) {
    WhenModal("Form7", [](QWidget& w) {
        Click(w, "Option16");
        Click(w, "Command28"); // OK
    });
    Main()->MenuItem("mnuSTORG")->trigger();
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "532");
    Touch({140, 115, 10}, {0, 0, -1});
    const Vec3 at = Machine().LatchedPosition();
    ASSERT_GT(std::fabs(at.y - zero.y), 1);
    const coordsys::Frame f = coordsys::WorkFrame(Ks());
    EXPECT_NEAR(f.OrgX, at.x - zero.x, 1e-3);
    EXPECT_EQ(f.OrgY, 0);
    EXPECT_EQ(f.OrgZ, 0);
    EXPECT_NE(Log().find(shell::GetMsgText(469) + "\r\n" + shell::GetMsgText(423) + "\r\n"),
              std::string::npos)
        << Log();
    EXPECT_TRUE(application->CounterWindow()->OptWCS->isChecked());
    ExpectNoBox();
}

// Rotation from the menu, working plane from the measuring window's panel,
// the machine system back from the menu.
TEST_F(CoordProgram, RotationPlaneAndResetThroughTheirWindows) {
    Main()->MenuItem("mnuROTATEAXIS")->trigger();
    auto* rotate = Main()->findChild<QWidget*>("frmVECDRT");
    ASSERT_TRUE(rotate && rotate->isVisible());
    Click(*rotate, "RotateZ");
    rotate->findChild<QLineEdit*>("Text1")->setText("90");
    Click(*rotate, "Command1");
    EXPECT_FALSE(rotate->isVisible());
    const coordsys::Frame f = coordsys::WorkFrame(Ks());
    EXPECT_NEAR(f.XL, 0, 1e-6);
    EXPECT_NEAR(f.XM, 1, 1e-6);
    EXPECT_NE(Log().find(shell::GetMsgText(577) + "90" + shell::GetMsgText(400)),
              std::string::npos);
    EXPECT_TRUE(application->CounterWindow()->OptWCS->isChecked());

    WhenModal("frmVEPLNASG", [](QWidget& w) {
        Click(w, "Option1");
        Click(w, "Command20");
    });
    ClickPanel("Panel3D28");
    EXPECT_EQ(Ks().WorkPlane, 4) << Log();
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RefPL_V"), shell::GetMsgText(300));

    AppReach::Counters(*application).State().PosiOffsetX = 3;
    Main()->MenuItem("mnuPRG514")->trigger();
    EXPECT_EQ(coordsys::WorkFrame(Ks()), coordsys::Frame{});
    EXPECT_EQ(Ks().WorkPlane, 1);
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RefPL_V"), "X-Y");
    EXPECT_EQ(AppReach::Counters(*application).State().PosiOffsetX, 0);
    EXPECT_TRUE(application->CounterWindow()->OptMCS->isChecked());
    ExpectNoBox();
}

// While teaching, a display switch between opening the rotation window and
// its OK does not turn the taught rotation into a display switch.
TEST_F(CoordProgram, TaughtRotationSurvivesADisplaySwitchBeforeItsOk) {
    Main()->MenuItem("learn")->trigger();
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    Main()->MenuItem("mnuROTATEAXIS")->trigger();
    auto* rotate = Main()->findChild<QWidget*>("frmVECDRT");
    ASSERT_TRUE(rotate && rotate->isVisible());
    // The operator switches the counters to machine coordinates meanwhile.
    QRadioButton* mcs = application->CounterWindow()->OptMCS;
    QTest::mouseClick(mcs, Qt::LeftButton, {}, QPoint(8, mcs->height() / 2));
    ASSERT_TRUE(mcs->isChecked());
    Click(*rotate, "RotateZ");
    rotate->findChild<QLineEdit*>("Text1")->setText("30");
    Click(*rotate, "Command1");
    std::string lastHeader, all;
    for (const auto& l : AppReach::Program(*application).Program().Lines()) {
        if (!l.empty() && l[0] == '#') lastHeader = l;
        all += l + "|";
    }
    EXPECT_EQ(lastHeader, "#552") << all;
}

// The probe-diameter panel: the keypad offers the diameter, OK takes the
// typed one onto the current tip's row.
TEST_F(CoordProgram, ProbeDiameterTypedOnItsKeypad) {
    AppReach::Cycle(*application).State().ProbeDia = 2;
    WhenModal("Form4", [](QWidget& w) {
        auto* box = w.findChild<QLineEdit*>("Text1");
        EXPECT_EQ(box->text(), "2");
        box->setText("1.5");
        Click(w, "Command1");
    });
    ClickPanel("Panel3D26");
    EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 1.5f);
    EXPECT_EQ(Vemm()->findChild<QLabel*>("pnlProbeDimeter")->text(), "1.500");
    coordsys::TipTable tips(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    EXPECT_EQ(tips.Row(1)->D, 1.5);
    ExpectNoBox();
}

// With the displays in inches the dialogs that show lengths show them in
// inches and name the unit: the store of the work system (its origin, held
// at 1, 2, 0.5 inch) and the probe-diameter keypad.
TEST_F(CoordProgram, LengthDialogsShowAndNameTheOperatorsUnit) {
    counters::frmCounter* counter = application->CounterWindow();
    QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                      QPoint(8, counter->OptINCH->height() / 2));
    ASSERT_EQ(VemmPanel(Vemm(), "Unit")->text(), "INCH");
    ASSERT_TRUE(Ks().WorkUnitIsInch());
    coordsys::Frame f = coordsys::WorkFrame(Ks());
    f.OrgX = 1, f.OrgY = 2, f.OrgZ = 0.5f;
    coordsys::PutWorkFrame(Ks(), f);
    QTest::mouseClick(VemmButton(Vemm(), "Command3D9"), Qt::LeftButton);
    QWidget* store = nullptr;
    for (auto* w : Main()->findChildren<coordsys::CoordAddressDialog*>())
        if (w->isVisible()) store = w;
    ASSERT_NE(store, nullptr);
    auto* origin = store->findChild<QLabel*>("lblOrigin");
    ASSERT_NE(origin, nullptr);
    EXPECT_TRUE(origin->text().contains("inch")) << origin->text().toStdString();
    const char* boxes[] = {"Text3", "Text4", "Text5"};
    const double held[] = {1, 2, 0.5};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(store->findChild<QLineEdit*>(boxes[i])->text().toDouble(), held[i])
            << boxes[i];
    Click(*store, "Command2");

    bool named = false;
    WhenModal("Form4", [&named](QWidget& w) {
        for (auto* label : w.findChildren<QLabel*>())
            named = named || (label->text().contains("(inch)") && !label->text().contains("  "));
        Click(w, "Command2");
    });
    ClickPanel("Panel3D26");
    EXPECT_TRUE(named) << "the probe-diameter keypad names no unit, or after two blanks";
    ExpectNoBox();
}

// A diameter no probe tip has, typed on the keyboard and taken with Return,
// is refused with the box that says the range; the diameter, the tip's row
// and the result document stay as they were.
TEST_F(CoordProgram, ProbeDiameterOutOfRangeIsRefused) {
    AppReach::Cycle(*application).State().ProbeDia = 2;
    coordsys::TipTable tips(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const double rowD = tips.Row(1)->D;
    const size_t records = AppReach::Reports(*application).Document().ResultRecords.size();
    // The range in the keypad's millimetres, -1 included: a number.
    const std::string range = platform::basic::Replace(
        platform::basic::Replace(shell::GetMsgText(1612, &ui), "%1", "0.010 mm"), "%2",
        "20.000 mm");
    const struct {
        const char* typed;
        std::string message;
    } cases[] = {{"0", range}, {"1e9", range}, {"20.5", range}, {"-1", range}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        ui.shown.clear();
        WhenModal("Form4", [&k](QWidget& w) {
            auto* box = w.findChild<QLineEdit*>("Text1");
            box->clear();
            QTest::keyClicks(box, k.typed);
            QTest::keyClick(box, Qt::Key_Return);
        });
        ClickPanel("Panel3D26");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, k.message);
        EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 2);
        EXPECT_EQ(Vemm()->findChild<QLabel*>("pnlProbeDimeter")->text(),
                  "2.000"); // the held diameter
        coordsys::TipTable now(platform::files::ProgramFolder() / "TIPDATA.db", 2);
        EXPECT_EQ(now.Row(1)->D, rowD);
        EXPECT_EQ(AppReach::Reports(*application).Document().ResultRecords.size(), records);
    }
}

// A probe-tip change taught while a circle clicked on the camera image
// waits for its points: the click's move line goes before the tip step, its
// point record is dropped and nothing stays waiting. The saved program, run
// from the measuring window's run button, waits on the move until the
// operator has brought the stage there and then puts tip 2 on with its
// offsets.
TEST_F(CoordProgram, TipChangeAmidAClickedCircleKeepsOnlyTheMoveAndReplays) {
    coordsys::TipTable tips(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const coordsys::TipRow tip1 = *tips.Row(1);
    ASSERT_TRUE(tips.Put(2, {5, -3, 10, 1}));
    auto& program = AppReach::Program(*application).Program();
    auto chooseTip = [&](int key) {
        WhenModal("frmVEPBNO", [key](QWidget& w) {
            auto& d = static_cast<keyin::frmVEPBNO&>(w);
            QTest::mouseClick(d.SSCommand[static_cast<size_t>(key)], Qt::LeftButton);
            QTest::mouseClick(d.scmdOK, Qt::LeftButton);
        });
        // The measuring window's load hides the status bar's tip panels;
        // their click handler is the way in.
        Main()->StatusBar1_PanelClick("Tip");
    };
    auto expectTip2 = [&] {
        const auto& cs = AppReach::Counters(*application).State();
        EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "2");
        EXPECT_NEAR(cs.PosiOffsetX, tip1.X + 5, 1e-6);
        EXPECT_NEAR(cs.PosiOffsetY, tip1.Y - 3, 1e-6);
        EXPECT_NEAR(cs.PosiOffsetZ, tip1.Z + 10, 1e-6);
        EXPECT_EQ(AppReach::Cycle(*application).State().ProbeDia, 1);
    };
    Main()->show();
    // Points by click taught with the stage's absolute place ("G01 ... PT").
    image::frmIMAGE& image = *ImageWindowOf(*application);
    ImageWindowReach::SetRepeat(image, {0, image.Repeat().autoPlace});
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);

    const platform::sim::VCylinder& gauge = *truth::Bore(Machine().Workpiece(), "gauge");
    Machine().SetPosition({gauge.cx, gauge.cy, 30});
    AppReach::PollOnce(*application);
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    const auto px = truth::PixelOf(AppReach::Image(*application).Camera(),
                                   gauge.cx + gauge.diameter / 2, gauge.cy, Machine().Position());
    QTest::mouseClick(
        ImageWindowOf(*application), Qt::LeftButton, {},
        QPoint(static_cast<int>(std::lround(px.u)), static_cast<int>(std::lround(px.v))));
    const std::vector<std::string> waiting = program.Pending();
    ASSERT_EQ(waiting.size(), 2u);
    ASSERT_EQ(waiting[0].substr(0, 3), "G01");
    ASSERT_EQ(waiting[1].substr(0, 3), "[PT");
    const size_t before = program.Lines().size();

    chooseTip(2);
    expectTip2();
    std::vector<std::string> lines = program.Lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before], waiting[0]);
    EXPECT_EQ(lines[before + 1], "#512.2");
    EXPECT_TRUE(program.Pending().empty());
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141"); // the circle still waits
    QTest::mouseClick(VemmButton(Vemm(), "cmdQuit"), Qt::LeftButton);     // and is given up

    ui.answers.push_back(platform::vbNo); // teaching ends unsaved
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    lines = program.Lines();
    lines.push_back("#999");
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "TIPSTEP.REP", lines));
    ui.shown.clear();

    chooseTip(1);
    ASSERT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "1");
    AppReach::SetHandTicks(AppReach::Program(*application));
    OpenFromRunButton(Vemm(), "TIPSTEP.REP");
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    // The move waits, ticked again and again, until the operator brings
    // the stage to the taught place; then the tip step follows at once.
    const auto to = partprogram::ReadMoveXY(waiting[0]);
    ASSERT_TRUE(to);
    auto tick = [&] {
        AppReach::PollOnce(*application);
        AppReach::Program(*application).Timer1_Timer();
    };
    Machine().SetPosition({gauge.cx + 4, gauge.cy, 30});
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(AppReach::Program(*application).RepeatLineNo(), 0);
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "1");
    const auto& cs = AppReach::Counters(*application).State();
    Machine().SetPosition({to->x + zero.x + cs.PosiOffsetX, to->y + zero.y + cs.PosiOffsetY, 30});
    for (int i = 0;
         i < 10 && AppReach::StatusBar(*application).GetRunMode() == shell::RunMode::Replaying; ++i)
        tick();
    EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    expectTip2();
    ExpectNoBox();
}
