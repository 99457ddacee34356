// A new user's first measurements, as the program ships: the windows as they
// start, the polling loop on its own timer, every action a mouse or key event
// on the real controls (the element menu, the toolbar, the measuring window,
// the simulator window), and each result read back from the outline of
// "Result and Edit" and compared with the simulated part's true geometry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "SimulatorHand.h"
#include "app/View3DLink.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"

namespace {

const platform::sim::Vec3 kBore{100, 80, -5}; // bore1's middle, 5 mm down: D 20
constexpr double kBoreDia = 20;

struct NewUserWalk : ProgramFixture {
    std::unique_ptr<SimulatorHand> hand;

    void SetUp() override {
        // The settings a new machine starts with, as the program's first start
        // copies them into the system folder.
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
        ProgramFixture::SetUp();
        MeasuringWindowOf(*application)->SetPolling(true);
        application->MainWindow()->show();
        // The live video costs much in a debug build; the operator keeps the
        // image window minimised.
        if (QWidget* image = ImageWindowOf(*application))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget()))
                sub->showMinimized();
        application->ShowSimulatorWindow();
        counters::frmSimulator* window = SimulatorHand::Find();
        ASSERT_NE(window, nullptr);
        hand = std::make_unique<SimulatorHand>(*window, Machine());
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    int PointsLeft() { return VemmPanel(Vemm(), "pnlPointCount")->text().toInt(); }
    int PointsTaken() { return VemmPanel(Vemm(), "pnlNonLimitPointCount")->text().toInt(); }
    // Touches in an open count, each once the polling loop took the one before.
    void TouchEach(const std::vector<std::pair<Vec3, std::string>>& touches) {
        OperatorSteps steps;
        for (size_t i = 0; i < touches.size(); ++i)
            steps.Then(
                "touch " + std::to_string(i + 1),
                [&, i] { return PointsTaken() == static_cast<int>(i); },
                [&, i] { hand->TouchFrom(touches[i].first, touches[i].second); });
        ASSERT_TRUE(steps.Run([&] { return PointsTaken() == static_cast<int>(touches.size()); }))
            << "waiting for " << steps.Waiting();
    }
    QWidget* WaitWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmVEDUMMY" && w->isVisible()) return w;
        return nullptr;
    }
    void PressKey(const std::string& key) {
        auto* bar = Main()->findChild<QToolBar*>("Toolbar1");
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(Main()->ToolbarButton(key));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The outline node of the newest measurement: its caption and its result
    // lines by their item letters ("X", "Y", "D", ...), as the window shows them.
    struct Shown {
        std::string caption;
        std::map<std::string, double> items;
    };
    Shown NewestNode() {
        Shown s;
        resultdoc::frmEdit* edit = ResultDocumentOf(*application);
        if (!edit || edit->tvOutLine->topLevelItemCount() == 0) return s;
        QTreeWidgetItem* node =
            edit->tvOutLine->topLevelItem(edit->tvOutLine->topLevelItemCount() - 1);
        s.caption = node->text(0).toStdString();
        static const QRegularExpression line(R"(^\s*([A-Z][A-Z0-9]*)\s*[:=]?\s*([-+]?\d+\.\d+))");
        for (int i = 0; i < node->childCount(); ++i) {
            const auto m = line.match(node->child(i)->text(0));
            if (m.hasMatch()) s.items[m.captured(1).toStdString()] = m.captured(2).toDouble();
        }
        return s;
    }
    static std::string Dump(const Shown& s) {
        std::string out = s.caption;
        for (const auto& [k, v] : s.items)
            out += " | " + k + "=" + std::to_string(v);
        return out;
    }
    // The shipped settings show work coordinates with their sign, in the
    // frame the counters count in.
    static void ExpectShown(const Shown& s, const std::string& item, double truth) {
        ASSERT_TRUE(s.items.count(item)) << item << " not shown";
        EXPECT_NEAR(s.items.at(item), truth, 3e-3) << item;
    }
    void ExpectBore(const Shown& s) {
        ExpectShown(s, "X", kBore.x - zero.x);
        ExpectShown(s, "Y", kBore.y - zero.y);
        ExpectShown(s, "D", kBoreDia);
    }
    // Picks a kind in the measuring window's element list, with the mouse to
    // open it and the keys to go down to the kind and take it (the list takes
    // no click released this soon after it opened).
    void PickKind(const QString& kind) {
        QComboBox* kinds = Vemm()->findChild<QComboBox*>("cboEleType");
        const int row = kinds->findText(kind);
        ASSERT_GE(row, 0) << kind.toStdString();
        ASSERT_TRUE(kinds->isEnabled());
        QTest::mouseClick(kinds, Qt::LeftButton);
        QAbstractItemView* list = kinds->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 60000));
        if (list->currentIndex().row() > row) QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < kinds->count() && list->currentIndex().row() != row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex().row(), row);
        QTest::keyClick(list, Qt::Key_Return);
    }
    void ExpectNoBox() {
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
    }
};

} // namespace

// Circle from the element menu on the shipped settings: the points touched
// on the bore's wall, the approach point taken by backing off into the bore
// while the wait window is open.
TEST_F(NewUserWalk, CircleFromTheElementMenuOnTheBore) {
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    const int points = PointsLeft();
    ASSERT_GE(points, 3);
    ASSERT_LE(points, 4);
    const char* towards[] = {"+X", "+Y", "-X", "-Y"};
    OperatorSteps steps;
    for (int i = 0; i < points; ++i)
        steps.Then(
            "touch " + std::to_string(i + 1), [&, i] { return PointsLeft() == points - i; },
            [&, i] { hand->TouchFrom(kBore, towards[i]); });
    steps.Then(
        "the wait window", [&] { return WaitWindow() != nullptr; },
        [&] { hand->SetPosition(kBore); });
    ASSERT_TRUE(steps.Run([&] { return !WaitWindow() && !NewestNode().caption.empty(); }))
        << "waiting for " << steps.Waiting();

    const Shown shown = NewestNode();
    SCOPED_TRACE(Dump(shown));
    EXPECT_EQ(shown.caption.rfind("No. 1", 0), 0u);
    ExpectBore(shown);
    // The scales were zeroed right of and behind the bore: it lies at
    // negative X and Y, and the result says so as the counters do with the
    // probe standing in its middle.
    EXPECT_NEAR(kBore.x - zero.x, -50, 1e-9);
    EXPECT_NEAR(kBore.y - zero.y, -20, 1e-9);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::fabs(application->CounterWindow()->DispX_Axis->text().toDouble() -
                             (kBore.x - zero.x)) < 1e-3;
        },
        60000));
    ExpectShown(shown, "X", application->CounterWindow()->DispX_Axis->text().toDouble());
    ExpectShown(shown, "Y", application->CounterWindow()->DispY_Axis->text().toDouble());
    ExpectNoBox();

    // The shipped settings draw the 3-D view on white, each element kind in
    // a colour of its own that shows on it.
    const auto& colour = AppReach::View3D(*application).Window().Scene().view.GraphColor;
    EXPECT_EQ(colour[21], 0xFFFFFFu);
    std::set<uint32_t> kinds;
    for (int kind = 1; kind <= 10; ++kind) {
        EXPECT_NE(colour[static_cast<size_t>(kind)], colour[21]) << kind;
        kinds.insert(colour[static_cast<size_t>(kind)]);
    }
    EXPECT_EQ(kinds.size(), 10u);
}

// The "auto" key: the program tells a circle from a line by the points, and
// picking another element kind in the measuring window refits the last one.
TEST_F(NewUserWalk, AutomaticModeRecognisesACircleAndALineAndRefits) {
    // Four touches on the bore's wall, then "Cal".
    PressKey("auto");
    TouchEach({{kBore, "+X"}, {kBore, "+Y"}, {kBore, "-X"}, {kBore, "-Y"}});
    // Back in the bore's middle: the calculate button takes this as the
    // approach point, so no wait window opens.
    hand->SetPosition(kBore);
    QTest::mouseClick(VemmButton(Vemm(), "cmd3dCal"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !NewestNode().caption.empty(); }, 60000));
    EXPECT_EQ(WaitWindow(), nullptr);
    {
        const Shown shown = NewestNode();
        SCOPED_TRACE(Dump(shown));
        EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
        EXPECT_EQ(shown.caption.rfind("No. 1", 0), 0u);
        ExpectBore(shown);
    }
    // Measured again as a circle from the element list: the same points, the
    // probe still on the same side.
    PickKind("Circle");
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    EXPECT_NEAR(AppReach::Kernel(*application).ElemStack[1].V7, kBoreDia, 3e-3);
    EXPECT_EQ(WaitWindow(), nullptr);

    // Four touches along the plate's front face (Y = 40), then "Cal" (with
    // three, the circle trial would say that no circle passes through them).
    PressKey("auto");
    TouchEach({{{80, 30, -10}, "+Y"},
               {{120, 30, -10}, "+Y"},
               {{160, 30, -10}, "+Y"},
               {{200, 30, -10}, "+Y"}});
    hand->SetPosition({200, 30, -10});
    QTest::mouseClick(VemmButton(Vemm(), "cmd3dCal"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewestNode().caption.rfind("No. 2", 0) == 0; }, 60000))
        << Dump(NewestNode());
    const auto& stack = AppReach::Kernel(*application).ElemStack;
    EXPECT_EQ(stack[1].Type, "LI");
    {
        // The front face, probe-compensated by the side the stage came from.
        const Shown shown = NewestNode();
        SCOPED_TRACE(Dump(shown));
        ExpectShown(shown, "Y", 40 - zero.y);
    }

    // The operator picks "Point" in the element list: the same touches as
    // one point, their mean (X 140), under the same measure number.
    PickKind("Point");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack[1].Type == "PT"; }, 60000));
    EXPECT_EQ(stack[2].Type, "LI");
    EXPECT_NEAR(stack[1].V1, 140 - zero.x, 3e-3);
    ExpectNoBox();
}

// "Cal" pressed while the stage still stands at the last touch tells the
// program nothing about the probe's side: it waits for the probe to back off
// before it compensates, and the boss comes out its true size (taking the
// touch itself as the approach point made it a tip diameter too large).
TEST_F(NewUserWalk, CalculateAtTheLastTouchWaitsForTheProbeToBackOff) {
    const Vec3 boss{150, 130, 5}; // boss1, D 16, 10 high
    const double r = 8;
    PressKey("auto");
    TouchEach({{{boss.x - r - 3, boss.y, boss.z}, "+X"},
               {{boss.x, boss.y - r - 3, boss.z}, "+Y"},
               {{boss.x + r + 3, boss.y, boss.z}, "-X"},
               {{boss.x, boss.y + r + 3, boss.z}, "-Y"}});
    OperatorSteps steps;
    steps.Then(
        "calculate", [] { return true; },
        [&] { QTest::mouseClick(VemmButton(Vemm(), "cmd3dCal"), Qt::LeftButton); });
    // Beside the wait window, the simulator's strip says what
    // the program waits for.
    auto* hint = SimulatorHand::Find()->findChild<QLabel*>("Hint");
    ASSERT_NE(hint, nullptr);
    // The hint moves none of the strip's buttons from under the hand.
    auto* touchButton = SimulatorHand::Find()->findChild<QWidget*>("Touch+X");
    ASSERT_NE(touchButton, nullptr);
    const QPoint buttonAt = touchButton->mapTo(SimulatorHand::Find(), QPoint(0, 0));
    steps.Then(
        "the wait window", [&] { return WaitWindow() != nullptr && hint->isVisible(); },
        [&] {
            EXPECT_TRUE(hint->text().contains("approach point")) << hint->text().toStdString();
            EXPECT_EQ(touchButton->mapTo(SimulatorHand::Find(), QPoint(0, 0)), buttonAt);
            hand->SetPosition({boss.x, boss.y + r + 5, boss.z});
        });
    ASSERT_TRUE(steps.Run([&] { return !WaitWindow() && !NewestNode().caption.empty(); }))
        << "waiting for " << steps.Waiting();
    const Shown shown = NewestNode();
    SCOPED_TRACE(Dump(shown));
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    ExpectShown(shown, "X", boss.x - zero.x);
    ExpectShown(shown, "Y", boss.y - zero.y);
    ExpectShown(shown, "D", 2 * r);
    EXPECT_FALSE(hint->isVisible());
    ExpectNoBox();
}
