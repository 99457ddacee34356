// The measuring dialogs in the running program with the shipped settings,
// driven as an operator drives them: the tolerance switch from the status
// bar, a bore probed and judged in the tolerance dialog while teaching, and
// the taught program replayed from the run button, judging without asking;
// the origin, rotation and working plane set through their windows while
// teaching, the counters following each, and every step replayed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "RunButtonFile.h"
#include "WindowHand.h"
#include "app/MeasuringLink.h"
#include "app/ProgramLink.h"
#include "coordsys/Alignment.h"
#include "counters/frmCounter.h"
#include "dialogs/CoordDialogs.h"
#include "dialogs/Form10.h"
#include "dialogs/frmVEMEASU.h"
#include "dialogs/frmVETOLIN.h"
#include "kernel/ElementMemory.h"
#include "kernel/Transforms.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/frmVEMM.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"

namespace {

namespace it = kernel::item;

struct MeasuringDialogsProgram : ProgramFixture {
    void SetUp() override {
        CopyShippedSettings();
        ProgramFixture::SetUp();
        ShowFrame();
        AppReach::SetHandTicks(AppReach::Program(*application));
        // The wait window after a circle's last touch: the probe backed off
        // into the bore's middle, its position the approach point.
        waitHand.setInterval(1);
        QObject::connect(&waitHand, &QTimer::timeout, [this] {
            if (QWidget* w = Shown("frmVEDUMMY")) {
                Machine().SetPosition({100, 80, -10});
                w->findChild<QPushButton*>("Command3D2")->click();
            }
        });
        waitHand.start();
    }
    void TearDown() override { waitHand.stop(); }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    int PointsLeft() { return VemmPanel(Vemm(), "pnlPointCount")->text().toInt(); }
    std::string Status(const char* key) {
        return AppReach::StatusBar(*application).Get_StatusBar(key);
    }
    void ClickStatus(const char* key) {
        QLabel* panel = Main()->StatusPanelLabel(AppReach::StatusBar(*application).IndexOf(key));
        ASSERT_NE(panel, nullptr) << key;
        QTest::mouseClick(panel, Qt::LeftButton);
    }
    // The next touch on bore 1 (centre 100, 80; diameter 20) of a circle.
    void TouchBore(int n) {
        static const Vec3 dirs[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
        Touch({100, 80, -10}, dirs[n % 4]);
    }
    // Teaching ends unsaved; its lines, closed by "#999", are saved as
    // `name`.
    void EndTeaching(const char* name, std::vector<std::string>* lines) {
        ui.answers.push_back(platform::vbNo);
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
        *lines = Program().Program().Lines();
        std::vector<std::string> file = *lines;
        file.push_back("#999");
        ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / name, file));
        ui.shown.clear();
    }
    // The program `name` opened from the measuring window's run button.
    void Open(const char* name) {
        OpenFromRunButton(Vemm(), name);
        if (HasFatalFailure()) return;
        ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    }
    // Replay ticks; a circle or origin step waiting for its points gets its
    // touches instead.
    // `afterLine` runs after each tick with the line number reached.
    bool ReplayToEnd(std::function<void(int16_t)> afterLine = {}) {
        int touches = 0;
        Program().Timer1_Timer(); // the first step's header
        for (int i = 0; i < 200; ++i) {
            if (AppReach::StatusBar(*application).GetRunMode() != shell::RunMode::Replaying)
                return true;
            const std::string code = AppReach::Cycle(*application).State().CurMeasuCode;
            // A finished step re-arms its command: its touches are over.
            const bool waits =
                AppReach::Cycle(*application).State().StepReady != -1 && PointsLeft() > 0;
            if ((code == "141" || code == "532") && waits) {
                if (code == "141")
                    TouchBore(touches++);
                else
                    Touch({140, 115, 10}, {0, 0, -1});
                continue;
            }
            Program().Timer1_Timer();
            if (afterLine) afterLine(Program().RepeatLineNo());
        }
        return false;
    }
    // The fields of the first line of a result block's detail text.
    static std::vector<std::vector<std::string>> Rows(const std::string& detail) {
        std::vector<std::vector<std::string>> rows;
        size_t at = 0;
        while (at < detail.size()) {
            const size_t end = detail.find("\r\n", at);
            const std::string line = detail.substr(at, end - at);
            std::vector<std::string> f;
            size_t from = 0;
            for (;;) {
                const size_t tab = line.find('\t', from);
                f.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
                if (tab == std::string::npos) break;
                from = tab + 1;
            }
            rows.push_back(f);
            at = end == std::string::npos ? detail.size() : end + 2;
        }
        return rows;
    }
    const std::string& NewestDetail() {
        const auto& doc = AppReach::Reports(*application).Document();
        return doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[1])].DetailText;
    }
    QTimer waitHand;
};

} // namespace

// Tolerance on from its status panel; the bore's X, Y and D1 judged as the
// operator types their true values with 0.01 either side (D1 on the keypad).
// Every OK line carries its deviation in the same three-decimal form. The
// three taught tolerance lines follow the circle's header, and the replay
// judges the same items against them without showing the dialog.
TEST_F(MeasuringDialogsProgram, ToleranceFromTheStatusBarJudgedTaughtAndReplayedUnasked) {
    auto& cycle = AppReach::Cycle(*application);
    ASSERT_EQ(Status("TOL_V"), "OFF");
    ClickStatus("TOL");
    EXPECT_EQ(cycle.Get_TOL(), 1);
    EXPECT_EQ(Status("TOL_V"), "ON");
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);

    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
    dialogs::frmVEMEASU* panel = MeasuPanelOf(*application);
    ASSERT_TRUE(panel && panel->isVisible());
    QCheckBox* f = panel->Check3D(it::F);
    ASSERT_TRUE(f->isChecked()); // the shipped /XYDF
    QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(8, f->height() / 2));
    QTest::mouseClick(panel->Command35, Qt::LeftButton);

    float wx = static_cast<float>(100 - zero.x), wy = static_cast<float>(80 - zero.y), wz = 0;
    kernel::MachToWorkPoint(AppReach::Kernel(*application), wx, wy, wz);
    const bool abs = Vemm()->Settings().SetABS;
    const std::string trueX = std::to_string(abs ? std::fabs(wx) : wx);
    const std::string trueY = std::to_string(abs ? std::fabs(wy) : wy);
    std::vector<std::string> asked;
    QTimer tolHand;
    tolHand.setInterval(1);
    QObject::connect(&tolHand, &QTimer::timeout, [&] {
        auto* tol = qobject_cast<dialogs::frmVETOLIN*>(QApplication::activeModalWidget());
        if (!tol || !tol->isVisible()) return;
        const std::string name = tol->pnl3dMeasuName->text().toStdString();
        asked.push_back(name);
        if (asked.size() > 3) {
            tol->Command2->click(); // not asked for: ignored
            return;
        }
        if (asked.size() == 3) {                                   // D1: 20 and 0.01 on the keypad
            QTest::mouseClick(tol->Command3D[8], Qt::LeftButton);  // "2"
            QTest::mouseClick(tol->Command3D[10], Qt::LeftButton); // "0"
        } else {
            QTest::keyClicks(tol->txtNominal,
                             QString::fromStdString(asked.size() == 1 ? trueX : trueY));
        }
        QTest::mouseClick(tol->UpperTol, Qt::LeftButton);
        for (int k : {10, 11, 10, 7}) // "0.01"
            QTest::mouseClick(tol->Command3D[static_cast<size_t>(k)], Qt::LeftButton);
        QTest::keyClicks(tol->LowerTol, "-0.01");
        QTest::mouseClick(tol->Command1, Qt::LeftButton);
    });
    tolHand.start();
    const int points = PointsLeft();
    ASSERT_GE(points, 3);
    for (int i = 0; i < points; ++i)
        TouchBore(i);
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    EXPECT_EQ(asked, (std::vector<std::string>{shell::GetMsgText(489), shell::GetMsgText(490),
                                               shell::GetMsgText(454)}));
    EXPECT_EQ(Status("TOL_V"), "ON");

    // Each row: label and M, N, U, L, M-N, the word; the deviation of an OK
    // line in the fixed "0.000" form, the bore's true values within 3 um.
    auto expectJudged = [&](const std::string& detail) {
        const auto rows = Rows(detail);
        ASSERT_EQ(rows.size(), 3u) << detail;
        for (const auto& row : rows) {
            ASSERT_GE(row.size(), 6u) << detail;
            EXPECT_EQ(row.back(), "OK") << detail;
            const std::string& dev = row[row.size() - 2];
            ASSERT_NE(dev.find('.'), std::string::npos) << detail;
            EXPECT_EQ(dev.substr(dev.find('.')), ".000  ") << '"' << dev << '"';
            EXPECT_NEAR(std::stod(dev), 0, 0.003);
        }
    };
    expectJudged(NewestDetail());

    std::vector<std::string> lines;
    EndTeaching("TOLBORE.REP", &lines);
    Open("TOLBORE.REP");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("#141", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "*X   " + trueX + ";0.01;-0.01*");
    EXPECT_EQ(lines[2], "*Y   " + trueY + ";0.01;-0.01*");
    EXPECT_EQ(lines[3], "*D   20;0.01;-0.01*");

    asked.clear();
    const int32_t before = cycle.Get_MeasuNo();
    ASSERT_TRUE(ReplayToEnd());
    tolHand.stop();
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(cycle.Get_MeasuNo(), before + 1);
    expectJudged(NewestDetail());
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

namespace {
void ClickOption(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}
} // namespace

// While teaching: the origin moved along axis 1 to a probed point, the work
// system turned 90 degrees about Z on the rotation window's keypad, the Y-Z
// plane chosen; the counters show each. The machine system back, the replay
// of the taught steps gives the same work system and plane again.
TEST_F(MeasuringDialogsProgram, OriginRotationAndPlaneTaughtAndReplayed) {
    auto& ks = AppReach::Kernel(*application);
    counters::frmCounter* counter = application->CounterWindow();
    auto reads = [&](Vec3 stage, const char* x, const char* y) {
        Machine().SetPosition(stage);
        AppReach::PollOnce(*application);
        EXPECT_EQ(counter->DispX_Axis->text().trimmed().toStdString(), x);
        EXPECT_EQ(counter->DispY_Axis->text().trimmed().toStdString(), y);
    };
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);

    WhenModal("Form7", [](QWidget& w) {
        ClickOption(w.findChild<QAbstractButton*>("Option16")); // axis 1 only
        QTest::mouseClick(w.findChild<QPushButton*>("Command28"), Qt::LeftButton);
    });
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuSTORG"));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "532");
    Touch({140, 115, 10}, {0, 0, -1});
    const Vec3 at = Machine().LatchedPosition();
    const double dy = at.y - zero.y;
    ASSERT_GT(std::fabs(dy), 1);
    EXPECT_TRUE(counter->OptWCS->isChecked());
    // X counts from the touched point; Y stays on the machine's zero.
    char yText[32];
    std::snprintf(yText, sizeof yText, "%.4f", dy + 5);
    reads({at.x + 3, at.y + 5, at.z}, "3.0000", yText);

    Main()->MenuItem("mnuROTATEAXIS")->trigger();
    auto* rotate = Main()->findChild<dialogs::frmVECDRT*>("frmVECDRT");
    ASSERT_TRUE(rotate && rotate->isVisible());
    ClickOption(rotate->RotateZ);
    for (int k : {3, 10}) // "9", "0"
        QTest::mouseClick(rotate->Command3D[static_cast<size_t>(k)], Qt::LeftButton);
    QTest::mouseClick(rotate->Command1, Qt::LeftButton);
    EXPECT_FALSE(rotate->isVisible());
    // Work X along machine Y, work Y along machine -X.
    reads({at.x + 3, at.y + 5, at.z}, yText, "-3.0000");

    WhenModal("frmVEPLNASG", [](QWidget& w) {
        auto& plane = static_cast<dialogs::frmVEPLNASG&>(w);
        QTest::mouseClick(plane.Picture(2), Qt::LeftButton);
        QTest::mouseClick(plane.Command20, Qt::LeftButton);
    });
    QTest::mouseClick(Vemm()->findChild<QWidget*>("Panel3D28"), Qt::LeftButton);
    EXPECT_EQ(ks.WorkPlane, 2);
    EXPECT_EQ(Status("RefPL_V"), "Y-Z");
    const coordsys::Frame taught = coordsys::WorkFrame(ks);
    EXPECT_NEAR(taught.OrgX, at.x - zero.x, 1e-3);
    EXPECT_NEAR(taught.XM, 1, 1e-6);

    std::vector<std::string> lines;
    EndTeaching("COORD.REP", &lines);
    std::string all;
    for (const auto& l : lines)
        all += l + " | ";
    std::vector<std::string> headers;
    for (const auto& l : lines)
        if (!l.empty() && l[0] == '#') headers.push_back(l.substr(0, 4));
    // The counters switched to the work system by the origin teach "#517".
    EXPECT_EQ(headers, (std::vector<std::string>{"#532", "#517", "#552", "#511"})) << all;

    // Back to the machine system before the run.
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuPRG514"));
    ASSERT_EQ(coordsys::WorkFrame(ks), coordsys::Frame{});
    ASSERT_EQ(ks.WorkPlane, 1);
    Open("COORD.REP");
    ASSERT_TRUE(ReplayToEnd()) << all;
    const coordsys::Frame replayed = coordsys::WorkFrame(ks);
    EXPECT_NEAR(replayed.OrgX, taught.OrgX, 1e-3) << all;
    EXPECT_NEAR(replayed.OrgY, taught.OrgY, 1e-6);
    EXPECT_NEAR(replayed.XL, taught.XL, 1e-6);
    EXPECT_NEAR(replayed.XM, taught.XM, 1e-6);
    EXPECT_EQ(ks.WorkPlane, 2);
    EXPECT_EQ(Status("RefPL_V"), "Y-Z");
    reads({at.x + 3, at.y + 5, at.z}, yText, "-3.0000");
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

// The parameter lines of the coordinate steps as the replay reads them, one
// run after the other: "6" is no choice, so the origin keeps the axis chosen
// before it; "y" aligns work Y; " 2" puts the Y-Z plane in force without a
// window; "7" leaves the plane to the operator in its window.
TEST_F(MeasuringDialogsProgram, ParameterLinesOfTheCoordinateStepsReplayed) {
    kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
    ASSERT_NE(memo, nullptr);
    const float s = static_cast<float>(std::sqrt(0.5));
    ASSERT_TRUE(memo->Write({402, "", "PT", {10, 20, 30}}));
    ASSERT_TRUE(memo->Write({403, "", "LI", {0, 0, 0, s, s, 0}}));
    auto& ks = AppReach::Kernel(*application);
    bool planeAsked = false;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"origin on axis 1 only",
         {"#514", "#532R402/XYZ", "2"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_NEAR(f.OrgX, 10, 1e-6);
             EXPECT_EQ(f.OrgY, 0);
         }},
        {"\"6\" keeps the choice from before",
         {"#514", "#532R402/XYZ", "6"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_NEAR(f.OrgX, 10, 1e-6);
             EXPECT_EQ(f.OrgY, 0);
         }},
        // Axis 1 of the working plane: Y of Y-Z, Z of Z-X.
        {"origin on axis 1 of Y-Z",
         {"#514", "#511/", " 2", "#532R402/XYZ", "2"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_EQ(f.OrgX, 0);
             EXPECT_NEAR(f.OrgY, 20, 1e-6);
             EXPECT_EQ(f.OrgZ, 0);
         }},
        {"origin on axis 1 of Z-X",
         {"#514", "#511/", " 3", "#532R402/XYZ", "2"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_EQ(f.OrgX, 0);
             EXPECT_EQ(f.OrgY, 0);
             EXPECT_NEAR(f.OrgZ, 30, 1e-6);
         }},
        {"\"y\" aligns work Y",
         {"#514", "#542R403/", "y"},
         [&] {
             const coordsys::Frame f = coordsys::WorkFrame(ks);
             EXPECT_NEAR(f.XL, s, 1e-5);
             EXPECT_NEAR(f.XM, -s, 1e-5);
             EXPECT_NE(AppReach::Cycle(*application).Model().Text1.find(shell::GetMsgText(417)),
                       std::string::npos);
         }},
        {"\" 2\" is Y-Z, unasked",
         {"#511/", " 2"},
         [&] {
             EXPECT_FALSE(planeAsked);
             EXPECT_EQ(ks.WorkPlane, 2);
             EXPECT_EQ(Status("RefPL_V"), "Y-Z");
         }},
        {"\"7\" asks the operator, who takes Z-X",
         {"#511/", "7"},
         [&] {
             EXPECT_TRUE(planeAsked);
             EXPECT_EQ(ks.WorkPlane, 3);
             EXPECT_EQ(Status("RefPL_V"), "Z-X");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> file = c.lines;
        file.push_back("#999");
        ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "CASE.REP", file));
        Open("CASE.REP");
        planeAsked = false;
        auto* hand = new QTimer;
        hand->setInterval(1);
        QObject::connect(hand, &QTimer::timeout, [&planeAsked] {
            auto* plane = qobject_cast<dialogs::frmVEPLNASG*>(QApplication::activeModalWidget());
            if (!plane || !plane->isVisible()) return;
            planeAsked = true;
            QTest::mouseClick(plane->Picture(3), Qt::LeftButton);
            QTest::mouseClick(plane->Command20, Qt::LeftButton);
        });
        hand->start();
        for (int i = 0;
             i < 50 && AppReach::StatusBar(*application).GetRunMode() == shell::RunMode::Replaying;
             ++i)
            Program().Timer1_Timer();
        delete hand;
        EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
        c.check();
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
        ui.shown.clear();
    }
}

// The origin by axes with the inclined plane in force. The inclined system
// is aligned on the probed tilted face (its plane recalled from the stack),
// the inclined plane chosen in the working-plane window, then axis 1 chosen
// in the origin window and a point touched on the face: the origin moves
// onto the point itself, not along axis 1 only. As with every command on
// the inclined plane, that system is kept in element memory while the work
// system in force stays as it was.
TEST_F(MeasuringDialogsProgram, OriginOnTheInclinedPlaneMovesOntoTheTouchedPoint) {
    auto& ks = AppReach::Kernel(*application);
    auto& cycle = AppReach::Cycle(*application);
    const auto& ramp = *truth::RampNamed(Machine().Workpiece(), "ramp1");
    // The approach point after each command is taken over the face, not in
    // bore 1 beyond the plate.
    waitHand.stop();
    std::vector<std::pair<Vec3, Vec3>> face;
    for (auto [x, y] : {std::pair{227.0, 50.0}, {243.0, 51.0}, {236.0, 62.0}})
        face.push_back({{x, y, 20}, {0, 0, -1}});
    ProbeFromMenu("mPRG131", face);
    ASSERT_EQ(cycle.State().CurMeasuCode, "131");
    if (ks.ElemStack[1].Type != "PL") Click(VemmButton(Vemm(), "cmd3dCal")); // an open count
    ASSERT_EQ(ks.ElemStack[1].Type, "PL");

    ChooseMenuItem(*Main(), Main()->MenuItem("mnuSEOBRFPL"));
    ASSERT_EQ(cycle.State().CurMeasuCode, "522");
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    ClickOption(recall->Option3D2); // the element stack
    QTest::keyClicks(recall->Text1, "1");
    Click(recall->Command1);
    const Vec3 n = ramp.TopNormal();
    const auto& st = cycle.State();
    ASSERT_NEAR(st.InclZL, n.x, 1e-4);
    ASSERT_NEAR(st.InclZN, n.z, 1e-4);

    WhenModal("frmVEPLNASG", [](QWidget& w) {
        ClickOption(w.findChild<QAbstractButton*>("Option1"));
        QTest::mouseClick(static_cast<dialogs::frmVEPLNASG&>(w).Command20, Qt::LeftButton);
    });
    QTest::mouseClick(Vemm()->findChild<QWidget*>("Panel3D28"), Qt::LeftButton);
    ASSERT_EQ(ks.WorkPlane, 4);
    EXPECT_EQ(Status("RefPL_V"), shell::GetMsgText(300));

    WhenModal("Form7", [](QWidget& w) {
        ClickOption(w.findChild<QAbstractButton*>("Option16")); // axis 1 only
        QTest::mouseClick(w.findChild<QPushButton*>("Command28"), Qt::LeftButton);
    });
    ProbeFromMenu("mnuSTORG", {{{235, 57, 20}, {0, 0, -1}}});
    ASSERT_EQ(cycle.State().CurMeasuCode, "532");
    const Vec3 at = Machine().LatchedPosition();
    // The touch is on the true face.
    ASSERT_NEAR(at.z - 1 / n.z, ramp.TopZ(at.x), 2e-3);
    // The finish worked in the inclined system and element memory keeps
    // what it made: the face's normal through an origin that has all three
    // coordinates of the point, although axis 1 alone was chosen.
    kernel::ElementMemory memo;
    for (int row = 990; row <= 995; ++row) {
        const auto r = memo.Read(row);
        ASSERT_TRUE(r) << row;
        EXPECT_NEAR(r->D[0], at.x - zero.x, 1e-3) << row;
        EXPECT_NEAR(r->D[1], at.y - zero.y, 1e-3) << row;
        EXPECT_NEAR(r->D[2], at.z - zero.z, 1e-3) << row;
    }
    const auto r990 = memo.Read(990);
    EXPECT_NEAR(r990->D[3], n.x, 1e-4);
    EXPECT_NEAR(r990->D[4], n.y, 1e-4);
    EXPECT_NEAR(r990->D[5], n.z, 1e-4);
    EXPECT_NE(cycle.Model().Text1.find(shell::GetMsgText(469) + "\r\n" + shell::GetMsgText(423)),
              std::string::npos)
        << cycle.Model().Text1;
    // The work system in force is the one from before the command; the
    // counters go on reading the machine's.
    EXPECT_EQ(coordsys::WorkFrame(ks), coordsys::Frame{});
    Machine().SetPosition({at.x + 2, at.y + 3, at.z + 4});
    AppReach::PollOnce(*application);
    counters::frmCounter* counter = application->CounterWindow();
    EXPECT_NEAR(counter->DispX_Axis->text().toDouble(), at.x + 2 - zero.x, 1e-3);
    EXPECT_NEAR(counter->DispZ_Axis->text().toDouble(), at.z + 4 - zero.z, 1e-3);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

// The rotation angle and the memory number are emptied each time their
// window becomes active. The operator types 9, looks at the main window and
// comes back with a click on 0: on X11 the window becomes active only after
// that click, and the 0 still stands as the new text, as it does where the
// activation comes first.
TEST_F(MeasuringDialogsProgram, DigitThatBringsTheOperatorBackToAKeypadIsKept) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"rotation from the menu",
         [this]() -> QWidget* {
             ChooseMenuItem(*Main(), Main()->MenuItem("mnuROTATEAXIS"));
             return Main()->findChild<dialogs::frmVECDRT*>("frmVECDRT");
         }},
        {"memory keypad from the measuring window",
         [this]() -> QWidget* {
             QTest::mouseClick(Vemm()->findChild<QPushButton*>("Command3D3"), Qt::LeftButton);
             return Main()->findChild<dialogs::Form15*>("Form15");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.open();
        ASSERT_TRUE(w && w->isVisible());
        QCoreApplication::processEvents();
        auto key = [w](const char* face) -> QPushButton* {
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == face) return b;
            return nullptr;
        };
        auto* text = w->findChild<QLineEdit*>("Text1");
        ASSERT_TRUE(key("9") && key("0") && text);
        QTest::mouseClick(key("9"), Qt::LeftButton);
        EXPECT_EQ(text->text(), "9");
        Main()->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_FALSE(w->isActiveWindow());
        QTest::mouseClick(key("0"), Qt::LeftButton);
        w->activateWindow(); // as the window system does after the click
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->isActiveWindow());
        EXPECT_EQ(text->text(), "0");
        // Coming back without a click also starts anew.
        Main()->activateWindow();
        QCoreApplication::processEvents();
        w->activateWindow();
        QCoreApplication::processEvents();
        EXPECT_EQ(text->text(), "");
        QTest::mouseClick(w->findChild<QPushButton*>("Command2"), Qt::LeftButton); // Cancel
        EXPECT_FALSE(w->isVisible());
    }
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}
