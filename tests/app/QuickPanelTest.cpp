// The quick panel as the program first shows it: every control it shows lies
// whole inside it at its full height with its caption whole, and the
// measuring window below leaves it uncovered. The machine settings' OK
// loads it again: the same panel, with the zoom they store.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <functional>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "AppReach.h"
#include "MenuClicks.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "motion/windows/frmMachineSetting.h"
#include "optics/frmSet.h"
#include "platform/profile/Profile.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/messages/Messages.h"

namespace {
struct QuickPanel : ProgramFixture {};
} // namespace

TEST_F(QuickPanel, FirstSizeShowsEveryControlWhole) {
    application->MainWindow()->show();
    QCoreApplication::processEvents();
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(quick->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->rect().contains(quick->geometry()));
    int shown = 0;
    for (QWidget* c : quick->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(quick)) continue;
        ++shown;
        const std::string name = c->objectName().toStdString();
        const QRect r(c->mapTo(quick, QPoint(0, 0)), c->size());
        EXPECT_TRUE(quick->rect().contains(r))
            << name << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
            << " in " << quick->width() << "x" << quick->height();
        // A control squeezed below its own height is cut off all the same.
        EXPECT_GE(r.height(), c->minimumSizeHint().height()) << name;
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QRect face = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), face.width()) << name;
        } else {
            EXPECT_GE(r.width(), c->minimumSizeHint().width()) << name;
        }
    }
    EXPECT_GE(shown, 19); // the open tool page's 14 buttons and the five mouse boxes
    // The measuring window stands below the panel, not over its last row.
    QWidget* vemm = MeasuringWindowOf(*application)->parentWidget();
    EXPECT_GT(vemm->geometry().top(), sub->geometry().bottom());
}

namespace {
struct QuickPanelReload : ProgramFixture {
    void BeforeStart() override {
        auto set = [](const char* section, const char* key, const char* value) {
            platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
        };
        for (auto [k, v] : {std::pair{"LinearCard", "O"},
                            {"GalilDMC", "1"},
                            {"MotorType", "1"},
                            {"MachineSetting", "1"},
                            {"AutoZoom", "2"}})
            set("SYSTEM", k, v);
        set("CNC", "DMC_SPEED", "400000");
        for (const char* k : {"GearRatioX", "GearRatioY", "GearRatioZ"})
            set("CNC", k, "1");
        for (auto [k, v] : {std::pair{"Zoom1", "100"}, {"Zoom2", "600"}, {"Zoom3", "1200"}})
            set("ZOOM", k, v);
        set("SCALE", "ScaleName1", "1X");
        set("Button", "Title1ItemName", "Parts");
        set("Button", "Title1Cmd2Text", "Go");
        set("Button", "Title1Cmd2ItemName", "Go on");
    }
    quickpanel::frmVEQUICK* Quick() {
        return application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    }
    // What the operator sees of the panel and the zoom state it keeps.
    std::string Looks() {
        quickpanel::frmVEQUICK* q = Quick();
        std::string s;
        for (int t = 0; t < q->SSTab1->count(); ++t)
            s += q->SSTab1->tabText(t).toStdString() + (q->SSTab1->isTabVisible(t) ? "+ " : "- ");
        s += "open " + std::to_string(q->SSTab1->currentIndex()) + "\n";
        for (int i = 0; i < 20; ++i)
            s += q->cmdRepeat(i)->text().toStdString() + "|" +
                 q->cmdRepeat(i)->toolTip().toStdString() + " ";
        s += "\nzoom " + std::to_string(q->AutoZoom) + " frames " +
             std::to_string(q->Frame1[0]->isVisibleTo(q->Frame1[0]->parentWidget())) +
             std::to_string(q->Frame1[1]->isVisibleTo(q->Frame1[1]->parentWidget())) +
             std::to_string(q->Command2->isVisibleTo(q->Frame1[1])) + " lenses";
        for (int i = 10; i < 15; ++i)
            s += " " + q->cmdZoom[static_cast<size_t>(i)]->text().toStdString();
        s += " at";
        for (const std::string& p : q->ZoomPos)
            s += " " + p;
        return s;
    }
    // The settings window behind the access code, `change` made in it, then OK.
    void SettingsOk(const std::function<void(motion::frmMachineSetting&)>& change) {
        ui.inputs.push_back("PLUX");
        ChooseMenuItem(*application->MainWindow(),
                       application->MainWindow()->MenuItem("mnuMachineSetting"));
        motion::frmMachineSetting* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<motion::frmMachineSetting*>(t); s && s->isVisible()) w = s;
        ASSERT_NE(w, nullptr);
        change(*w);
        QTest::mouseClick(w->cmdok, Qt::LeftButton);
        ASSERT_FALSE(w->isVisible());
    }
};
} // namespace

TEST_F(QuickPanelReload, MachineSettingsOkLoadsThePanelAgain) {
    application->MainWindow()->show();
    quickpanel::frmVEQUICK* q = Quick();
    const std::string first = Looks();
    EXPECT_EQ(first.rfind("Parts+ P2+ Tool1+ Tool2+ Move- JY- Zoom- open 3\n| Go|Go on |", 0), 0u)
        << first;
    ASSERT_NE(first.find("zoom 2 frames 011 lenses 1X 1x 1x 1x 1x at 100 600 1200 0 0"),
              std::string::npos)
        << first;
    q->SSTab1->setCurrentIndex(0); // the operator on another tab

    // OK with the zoom left: the same buttons and tabs, back on the second
    // tool tab.
    SettingsOk([](motion::frmMachineSetting&) {});
    const std::string again = Looks();
    EXPECT_EQ(again.substr(0, again.find("zoom")), first.substr(0, first.find("zoom")));

    // A new position for lens 3 and the lens changer chosen: the panel
    // takes both, the home button goes and the captions stay.
    SettingsOk([](motion::frmMachineSetting& w) {
        Type(w.txtZoomPosition[2], "900");
        w.CmbAutoZoomModel->setFocus();
        QTest::keyClick(w.CmbAutoZoomModel, Qt::Key_End);
    });
    const std::string changed = Looks();
    EXPECT_EQ(changed.substr(0, changed.find("zoom")), first.substr(0, first.find("zoom")));
    EXPECT_NE(changed.find("zoom 10 frames 010 lenses 1X 1x 1x 1x 1x at 100 600 900 0 0"),
              std::string::npos)
        << changed;
    // No zoom: the lens buttons their own captions again.
    SettingsOk([](motion::frmMachineSetting& w) {
        w.CmbAutoZoomModel->setFocus();
        QTest::keyClick(w.CmbAutoZoomModel, Qt::Key_Home);
    });
    EXPECT_NE(Looks().find("zoom 0 frames 111 lenses 1 2 3 4 5"), std::string::npos) << Looks();
}

// The machine settings opened and left with OK, the zoom list untouched:
// the kind of zoom the settings hold stays, whichever it is, and the panel
// loaded again shows the same. A kind the list does not name (1) shows no
// entry.
namespace {
struct StoredZoomKind : QuickPanelReload, ::testing::WithParamInterface<int> {
    void BeforeStart() override {
        QuickPanelReload::BeforeStart();
        platform::profile::WritePrivateProfileString("SYSTEM", "AutoZoom",
                                                     std::to_string(GetParam()), "Tav25D.INI");
    }
    std::string Stored() {
        return platform::profile::GetPrivateProfileString("SYSTEM", "AutoZoom", "", 256,
                                                          application->State().IniFileName);
    }
};
} // namespace

TEST_P(StoredZoomKind, UneditedMachineSettingsOkKeepsIt) {
    application->MainWindow()->show();
    const std::string kind = std::to_string(GetParam());
    ASSERT_EQ(Quick()->AutoZoom, GetParam());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SettingsOk([&](motion::frmMachineSetting& w) {
            const char* shown[] = {"None", "Navitar DC Servo motor", "Nikon Nose Lens"};
            const int at = GetParam() == 0 ? 0 : GetParam() == 2 ? 1 : GetParam() == 10 ? 2 : -1;
            EXPECT_EQ(w.CmbAutoZoomModel->currentIndex(), at);
            if (at >= 0) {
                EXPECT_EQ(w.CmbAutoZoomModel->currentText().toStdString(), shown[at]);
            }
            EXPECT_EQ(Stored(), kind); // opening the window changed nothing
        });
        EXPECT_EQ(Stored(), kind);
        EXPECT_EQ(Quick()->AutoZoom, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoredZoomKind, ::testing::Values(0, 1, 2, 10));

namespace {
struct QuickToolEditor : ProgramFixture {};
} // namespace

// The right button released over a tool button asks the code; the entry,
// in either case, decides between the compact settings (no element-search
// frame), the full ones, a refusal (message 361) and nothing.
TEST_F(QuickToolEditor, CodesOpenTheCompactOrFullSettingsOfTheButtonsTool) {
    application->MainWindow()->show();
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    enum Outcome { Nothing, Refused, Compact, Full };
    struct Case {
        int button;
        const char* entry;
        Outcome outcome;
    } cases[] = {
        {20, "", Compact},     {20, "zebo", Full}, {20, "plux", Refused},  {30, "", Nothing},
        {30, "plux", Compact}, {30, "ZeBo", Full}, {30, "PLUXX", Refused}, {31, "", Compact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " \"" + c.entry + "\"");
        QPushButton* b = quick->cmdRepeat(c.button);
        quick->SSTab1->setCurrentIndex(c.button < 30 ? 2 : 3);
        ui.shown.clear();
        ui.inputs.push_back(c.entry);
        int opened = 0;
        bool full = false;
        auto hand = AnswerShown<optics::frmSet>([&](optics::frmSet& w) {
            if (opened++) return;
            full = w.Frame1->isVisible();
            QTest::mouseClick(w.Command2, Qt::LeftButton);
        });
        QTest::mouseClick(b, Qt::RightButton);
        hand.reset();
        ASSERT_FALSE(ui.shown.empty()); // the code asked
        EXPECT_EQ(ui.shown[0].text, "Password");
        EXPECT_EQ(opened, c.outcome == Compact || c.outcome == Full ? 1 : 0);
        if (opened) {
            EXPECT_EQ(full, c.outcome == Full);
        }
        const bool refused = ui.shown.size() == 2 && ui.shown[1].text == shell::GetMsgText(361);
        EXPECT_EQ(refused, c.outcome == Refused);
    }
}

// OK in the box tool's settings hands the edited values to the image
// window, which measures with them from then on.
TEST_F(QuickToolEditor, OkedSettingsReachTheImageWindow) {
    application->MainWindow()->show();
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    image::frmIMAGE* image = ImageWindowOf(*application);
    ASSERT_NE(image, nullptr);
    const double before = image->Settings.RT_para_mod_ave;
    quick->SSTab1->setCurrentIndex(2);
    ui.inputs.push_back("");
    int opened = 0;
    auto hand = AnswerShown<optics::frmSet>([&](optics::frmSet& w) {
        if (opened++) return;
        w.HDefScr->triggerAction(QAbstractSlider::SliderSingleStepAdd); // one step: 0.01
        QTest::mouseClick(w.Command1, Qt::LeftButton);
    });
    QTest::mouseClick(quick->cmdRepeat(20), Qt::RightButton);
    hand.reset();
    ASSERT_EQ(opened, 1);
    EXPECT_NEAR(image->Settings.RT_para_mod_ave, before + 0.01, 1e-6);
}

// Image > Screen Calibration holds the run and calculate keys while it waits
// for its circles. Left without its calculation, by Quit, by another command
// or after a second start, it gives both keys back.
TEST_F(QuickPanel, ScreenCalibrationLeftGivesTheRunAndCalculateKeysBack) {
    shell::MDIFormType& main = *application->MainWindow();
    auto* quick = main.findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    QPushButton* run = quick->cmdRepeat(36);
    QPushButton* calculate = quick->cmdRepeat(37);
    auto quit = [this] {
        QTest::mouseClick(MeasuringWindowOf(*application)->findChild<QPushButton*>("cmdQuit"),
                          Qt::LeftButton);
    };
    auto calibrate = [&main] { main.MenuItem("mnuImageScreenCalibration")->trigger(); };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Quit", quit},
        {"another command", [&main] { main.MenuItem("mPRG111")->trigger(); }},
        {"started twice, then Quit", [&] { calibrate(), quit(); }},
    };
    for (const auto& [way, leave] : ways) {
        ASSERT_TRUE(run->isEnabled() && calculate->isEnabled()) << way;
        calibrate();
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "117") << way;
        EXPECT_FALSE(run->isEnabled()) << way;
        EXPECT_FALSE(calculate->isEnabled()) << way;
        leave();
        EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "117") << way;
        EXPECT_TRUE(run->isEnabled()) << way;
        EXPECT_TRUE(calculate->isEnabled()) << way;
    }
    EXPECT_TRUE(ui.shown.empty());
}

// Each tool key switches the run key of its own page as the tool needs it:
// the tools of several passes offer it, the others take it away.
TEST_F(QuickPanel, ToolKeysSwitchTheRunKeyOfTheirOwnPage) {
    application->MainWindow()->show();
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    QTabWidget* tabs = quick->SSTab1;
    struct Step {
        int key;
        bool run1, run2; // Tool1's and Tool2's run keys afterwards
    } steps[] = {
        {20, false, true}, // Box
        {21, true, true},  // Box+
        {27, true, false}, // ArcC
        {32, true, true},  // Find Box+
        {22, false, true}, // Circle
        {35, false, true}, // Find Arc+
        {24, true, true},  // Arc+
        {25, false, false} // Count
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        tabs->setCurrentIndex(s.key < 30 ? 2 : 3);
        QPushButton* key = quick->cmdRepeat(s.key);
        ASSERT_TRUE(key && key->isEnabled());
        QTest::mouseClick(key, Qt::LeftButton);
        EXPECT_EQ(quick->cmdRepeat(28)->isEnabled(), s.run1);
        EXPECT_EQ(quick->cmdRepeat(36)->isEnabled(), s.run2);
        EXPECT_TRUE(quick->cmdRepeat(29)->isEnabled());
    }
}
