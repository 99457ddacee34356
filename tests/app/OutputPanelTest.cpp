// The output-item panel and the measuring window's switches in the running
// program with the shipped settings and catalogue: a new user's first circle
// reports its values, the panel's choice is stored and read back at the next
// arming, and the switches act on their state whatever their captions read.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "dialogs/frmVEMEASU.h"
#include "kernel/Transforms.h"
#include "measuring/LogPrintout.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

namespace it = kernel::item;

struct OutputPanel : ProgramFixture {
    // A fresh set-up: the shipped settings in the system folder before the
    // program starts.
    void SetUp() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(":/settings", platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
        ProgramFixture::SetUp();
    }
    dialogs::frmVEMEASU* Panel() { return MeasuPanelOf(*application); }
    std::string Stored(const char* key) {
        return platform::profile::GetPrivateProfileString(
            "SETMEASU", key, "<none>", 256, AppReach::Cycle(*application).Counters().iniFile);
    }
    void Arm(const char* menuItem) {
        application->MainWindow()->MenuItem(menuItem)->trigger();
        QCoreApplication::processEvents(); // the panel's activation
    }
    // A click on the box's check mark.
    void ClickBox(int box) {
        QCheckBox* b = Panel()->Check3D(box);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    // A press on the main window's toolbar button with `key`.
    void PressToolbar(const char* key) {
        auto* bar = application->MainWindow()->findChild<QToolBar*>("Toolbar1");
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(application->MainWindow()->ToolbarButton(key));
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The circle armed from the menu, F unticked so that X, Y and D1 stay,
    // and 5 typed as the count on the panel's keypad.
    void ArmCircleXYDCountFive() {
        Arm("mPRG141");
        ASSERT_TRUE(Panel()->isVisible());
        ClickBox(kernel::item::F);
        for (int box = 1; box <= 49; ++box)
            ASSERT_EQ(Panel()->Check3D(box)->isChecked(),
                      box == it::X || box == it::Y || box == it::D1)
                << box;
        QTest::mouseClick(Panel()->Command3D[12], Qt::LeftButton); // clear
        QTest::mouseClick(Panel()->Command3D[5], Qt::LeftButton);  // "5"
    }
    // The lines of a result block's detail text: each line's last number.
    static std::vector<double> Values(const std::string& detail) {
        std::vector<double> v;
        std::istringstream in(detail);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string last;
            for (std::string w; words >> w;)
                last = w;
            if (!last.empty()) v.push_back(std::stod(last));
        }
        return v;
    }
};

} // namespace

// The probe of the simulated machine and the shipped settings agree, and the
// first circle of a fresh set-up reports X, Y, D1 and its roundness with the
// true values of the bore.
TEST_F(OutputPanel, FirstCircleReportsItsValuesWithTheShippedSettings) {
    auto* vemm = MeasuringWindowOf(*application);
    EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia,
                    static_cast<float>(Machine().Probe().tipDiameter));
    EXPECT_EQ(vemm->findChild<QLabel*>("pnlProbeDimeter")->text(), "2.000");
    // The diameter panel opens the probe-diameter keypad.
    EXPECT_TRUE(vemm->findChild<QWidget*>("Panel3D26")->isEnabled());

    Arm("mPRG141");
    ASSERT_NE(Panel(), nullptr);
    ASSERT_TRUE(Panel()->isVisible());
    for (int box = 1; box <= 49; ++box)
        EXPECT_EQ(Panel()->Check3D(box)->isChecked(),
                  box == it::X || box == it::Y || box == it::D1 || box == it::F)
            << Panel()->Check3D(box)->text().toStdString();
    // Only the circle's items are offered.
    EXPECT_TRUE(Panel()->Check3D(it::Z)->isEnabled());
    EXPECT_FALSE(Panel()->Check3D(it::T)->isEnabled());
    EXPECT_FALSE(Panel()->Check3D(it::C)->isEnabled());

    // Bore1: centre (100, 80), diameter 20. The approach point is taken in
    // the wait window after the last touch, the probe backed off to the middle.
    auto operatorHand = AnswerWaitWindow({100, 80, -10});
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{-1, 0, 0}})
        Touch({100, 80, -10}, dir);
    operatorHand->stop();
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");

    float wx = static_cast<float>(100 - zero.x), wy = static_cast<float>(80 - zero.y), wz = 0;
    kernel::MachToWorkPoint(AppReach::Kernel(*application), wx, wy, wz);
    const bool abs = vemm->Settings().SetABS;
    const auto& doc = AppReach::Reports(*application).Document();
    const auto& rec = doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[1])];
    EXPECT_EQ(rec.Name.rfind("No. 1", 0), 0u) << rec.Name;
    const std::vector<double> v = Values(rec.DetailText);
    ASSERT_EQ(v.size(), 4u) << rec.DetailText; // X, Y, D1, F
    EXPECT_NEAR(v[0], abs ? std::fabs(wx) : wx, 3e-3) << rec.DetailText;
    EXPECT_NEAR(v[1], abs ? std::fabs(wy) : wy, 3e-3) << rec.DetailText;
    EXPECT_NEAR(v[2], 20, 3e-3) << rec.DetailText;
    EXPECT_LT(std::fabs(v[3]), 3e-3) << rec.DetailText;
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

// OK and save stores the ticks and the count under the command's key; the
// next arming of another command shows only its own items and ticks; the
// circle armed again reads its choice back. OK alone stores at once, and the
// toolbar's next press puts the choice from before the panel back.
TEST_F(OutputPanel, TicksAreStoredAndReadBackAtTheNextArming) {
    auto& shell = AppReach::Cycle(*application).Shell();
    Arm("mPRG141");
    ASSERT_TRUE(Panel()->isVisible());
    EXPECT_EQ(shell.PendingMeasuSet, "141/XYDF");
    ClickBox(it::Z);
    EXPECT_TRUE(AppReach::Cycle(*application).State().Panel.Check3D(it::Z));
    QTest::mouseClick(Panel()->Command3D[12], Qt::LeftButton); // clear
    QTest::mouseClick(Panel()->Command3D[5], Qt::LeftButton);  // "5"
    EXPECT_EQ(Panel()->Panel3D1->text(), "5");
    QTest::mouseClick(Panel()->Command1, Qt::LeftButton); // OK and save
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(Stored("141"), "5/XYZDF");
    EXPECT_EQ(shell.PendingMeasuSet, "");
    EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, 5);
    EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(), "5");

    Arm("mPRG111");
    ASSERT_TRUE(Panel()->isVisible());
    EXPECT_FALSE(Panel()->Check3D(it::D1)->isChecked());
    EXPECT_FALSE(Panel()->Check3D(it::D1)->isEnabled());
    EXPECT_FALSE(Panel()->Check3D(it::F)->isChecked());
    EXPECT_TRUE(Panel()->Check3D(it::Z)->isChecked());
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton);

    Arm("mPRG141");
    EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, 5);
    EXPECT_TRUE(Panel()->Check3D(it::Z)->isChecked());
    EXPECT_TRUE(Panel()->Check3D(it::D1)->isEnabled());
    EXPECT_EQ(shell.PendingMeasuSet, "1415/XYZDF");
    ClickBox(it::Z);
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton); // OK
    EXPECT_EQ(Stored("141"), "5/XYDF");
    application->MainWindow()->ToolbarButton("Line")->trigger();
    EXPECT_EQ(Stored("141"), "5/XYZDF");
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

// A count the armed command cannot hold is refused on OK; nothing is stored.
TEST_F(OutputPanel, CountBeyondTheCommandIsRefused) {
    Arm("mPRG181"); // the cone holds 119 points
    QTest::mouseClick(Panel()->Command3D[12], Qt::LeftButton);
    for (int key : {7, 8, 10}) // "1", "2", "0"
        QTest::mouseClick(Panel()->Command3D[static_cast<size_t>(key)], Qt::LeftButton);
    EXPECT_EQ(Panel()->Panel3D1->text(), "120");
    QTest::mouseClick(Panel()->Command1, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(372));
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->Panel3D1->text(), "6");
    EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, 6);
    EXPECT_EQ(Stored("181"), "/RT");
}

// On X11 the panel a command opens is not made active, and the window system
// activates it only after the first click on it has been handled. That
// activation discards typed digits, so run then it would undo the first
// click: the clear key pressed while the main window is the active one
// leaves the count empty, and "5", "0" make it 50.
TEST_F(OutputPanel, FirstClicksOnThePanelOpenedFromTheMenuAreNotLost) {
    ShowFrame();
    auto* main = application->MainWindow();
    ASSERT_NO_FATAL_FAILURE(ChooseMenuItem(*main, main->MenuItem("mPRG141")));
    ASSERT_TRUE(Panel() && Panel()->isVisible());
    ASSERT_EQ(Panel()->Panel3D1->text(), "3");
    // As on the X display: the main window keeps the focus after the menu.
    auto clickThenActivate = [&](QWidget* control) {
        main->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_FALSE(Panel()->isActiveWindow());
        QTest::mouseClick(control, Qt::LeftButton);
        Panel()->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(Panel()->isActiveWindow());
    };
    clickThenActivate(Panel()->Command3D[12]); // clear
    EXPECT_EQ(Panel()->Panel3D1->text(), "");
    QTest::mouseClick(Panel()->Command3D[5], Qt::LeftButton);  // "5"
    QTest::mouseClick(Panel()->Command3D[10], Qt::LeftButton); // "0"
    EXPECT_EQ(Panel()->Panel3D1->text(), "50");
    // Coming back to the panel from another window discards the digits not
    // confirmed, before the click that brought the operator back counts.
    clickThenActivate(Panel()->Command3D[7]); // "1"
    EXPECT_EQ(Panel()->Panel3D1->text(), "31");
    QTest::mouseClick(Panel()->Command3D[12], Qt::LeftButton);
    QTest::mouseClick(Panel()->Command3D[5], Qt::LeftButton);
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton); // OK
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, 5);
    for (const auto& shown : ui.shown)
        ADD_FAILURE() << "box: " << shown.text;
}

// In the shipped catalogue the load-time run mode reads as the ended replay
// ("Normal") and the load-time print switch as "off" (both "OFF"): the
// switches act on their state.
TEST_F(OutputPanel, SwitchesActOnTheirStateNotOnTheirCaptions) {
    ASSERT_EQ(shell::GetMsgText(279), shell::GetMsgText(396));
    ASSERT_EQ(shell::GetMsgText(33), shell::GetMsgText(389));
    auto* main = application->MainWindow();
    auto* vemm = MeasuringWindowOf(*application);

    // The run panel at start opens the taught steps.
    QLabel* runPanel = main->findChild<QLabel*>("RUN");
    ASSERT_NE(runPanel, nullptr);
    QTest::mouseClick(runPanel, Qt::LeftButton);
    bool stepsShown = false;
    for (QWidget* w : QApplication::allWidgets())
        stepsShown = stepsShown || (w->objectName() == "frmVELNDATA" && w->isVisibleTo(main));
    EXPECT_TRUE(stepsShown);

    // Printing: off as loaded, on with one click; the point's result lines
    // go out as one job when it is switched off (a PDF without a printer).
    auto* printPanel = vemm->findChild<QLabel*>("Panel3D5");
    EXPECT_EQ(printPanel->text().toStdString(), shell::GetMsgText(33));
    QTest::mouseClick(vemm->findChild<QLabel*>("Panel3D4"), Qt::LeftButton);
    EXPECT_EQ(printPanel->text().toStdString(), shell::GetMsgText(451));
    Arm("mPRG111");
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton);
    Touch({120, 100, 10}, {0, 0, -1});
    const auto& doc = AppReach::Reports(*application).Document();
    const auto& rec = doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[1])];
    ASSERT_FALSE(rec.DetailText.empty());
    EXPECT_EQ(AppReach::Cycle(*application).Model().PrintDoc, rec.DetailText + "\r\n");
    QTest::mouseClick(vemm->findChild<QLabel*>("Panel3D4"), Qt::LeftButton);
    EXPECT_EQ(printPanel->text().toStdString(), shell::GetMsgText(389));
    EXPECT_TRUE(AppReach::Cycle(*application).Model().PrintDoc.empty());
    if (!measuring::HasSystemPrinter()) {
        const auto pdf = platform::files::ProgramFolder() / "ResultLog.pdf";
        ASSERT_TRUE(std::filesystem::exists(pdf));
        const std::string firstLine = rec.DetailText.substr(0, rec.DetailText.find('\r'));
        const std::string number = firstLine.substr(firstLine.find_last_of(' ') + 1);
        EXPECT_NE(PdfText(pdf).find(number), std::string::npos) << number;
    }

    // Point input off: a touch takes no point; on again: it does.
    auto* pointPanel = vemm->findChild<QLabel*>("Panel3D17");
    EXPECT_EQ(pointPanel->text().toStdString(), shell::GetMsgText(451));
    QTest::mouseClick(vemm->findChild<QLabel*>("Panel3D16"), Qt::LeftButton);
    EXPECT_EQ(pointPanel->text().toStdString(), shell::GetMsgText(389));
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    Touch({130, 100, 10}, {0, 0, -1});
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before);
    QTest::mouseClick(vemm->findChild<QLabel*>("Panel3D16"), Qt::LeftButton);
    EXPECT_EQ(pointPanel->text().toStdString(), shell::GetMsgText(451));
    Touch({130, 100, 10}, {0, 0, -1});
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
}

// The circle with X, Y and D1 ticked and a count of 5: OK stores 141=5/XYD at
// once, the command takes five touches and reports those three items with the
// bore's true values; the next toolbar press puts the entry from before the
// panel back. "OK and save" keeps the new entry over the toolbar press.
TEST_F(OutputPanel, CountFiveXYDReportedRestoredByTheToolbarKeptBySave) {
    ASSERT_EQ(Stored("141"), "/XYDF");
    ArmCircleXYDCountFive();
    QTest::mouseClick(Panel()->Command35, Qt::LeftButton); // OK
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(Stored("141"), "5/XYD");
    EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, 5);

    auto operatorHand = AnswerWaitWindow({100, 80, -10});
    const int32_t before = AppReach::Cycle(*application).Get_MeasuNo();
    const double s = std::sqrt(0.5);
    const Vec3 dirs[] = {{1, 0, 0}, {s, s, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before) << "finished after " << i;
        Touch({100, 80, -10}, dirs[i]);
    }
    operatorHand->stop();
    ASSERT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), before + 1);
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    float wx = static_cast<float>(100 - zero.x), wy = static_cast<float>(80 - zero.y), wz = 0;
    kernel::MachToWorkPoint(AppReach::Kernel(*application), wx, wy, wz);
    const bool abs = MeasuringWindowOf(*application)->Settings().SetABS;
    const auto& doc = AppReach::Reports(*application).Document();
    const auto& rec = doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[1])];
    const std::vector<double> v = Values(rec.DetailText);
    ASSERT_EQ(v.size(), 3u) << rec.DetailText; // X, Y, D1 and nothing else
    EXPECT_NEAR(v[0], abs ? std::fabs(wx) : wx, 3e-3) << rec.DetailText;
    EXPECT_NEAR(v[1], abs ? std::fabs(wy) : wy, 3e-3) << rec.DetailText;
    EXPECT_NEAR(v[2], 20, 3e-3) << rec.DetailText;

    PressToolbar("Line");
    EXPECT_EQ(Stored("141"), "/XYDF");

    ArmCircleXYDCountFive();
    QTest::mouseClick(Panel()->Command1, Qt::LeftButton); // OK and save
    EXPECT_EQ(Stored("141"), "5/XYD");
    PressToolbar("Line");
    EXPECT_EQ(Stored("141"), "5/XYD");
    for (const auto& shown : ui.shown)
        ADD_FAILURE() << "box: " << shown.text;
}
