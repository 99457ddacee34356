// The main window's help and zero-set items on the simulated machine, chosen
// from the menus as an operator does.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>

#include "MenuClicks.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "counters/frmCounter.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "resultdoc/frmEdit.h"
#include "shell/ShellState.h"
#include "shell/frmAbout.h"
#include "shell/messages/Messages.h"

namespace {

std::string Catalogue(int16_t n) {
    return shell::GetMsgText(n);
}

struct MainMenus : ProgramFixture {
    const char* bCardType = "0";
    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "LinearCard", "B", "Tav25D.INI");
        platform::profile::WritePrivateProfileString("SYSTEM", "BCardType", bCardType,
                                                     "Tav25D.INI");
    }
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    // The stage's X where the X counter reads `count` counts from a raw count.
    double XAtCount(int64_t raw, int64_t count) {
        const double perMm =
            static_cast<double>(Machine().CountsAt(0, 101) - Machine().CountsAt(0, 100));
        const double mm0 = 100 + static_cast<double>(raw - Machine().CountsAt(0, 100)) / perMm;
        return mm0 + static_cast<double>(count) / perMm;
    }
    void MoveX(double x) {
        const Vec3 p = Machine().Position();
        Machine().SetPosition({x, p.y, p.z});
        application->PollOnce();
    }
};

TEST_F(MainMenus, AboutNamesTheVersionAndSystemInfoIsUnavailable) {
    ShowFrame();
    std::string version, ok;
    WhenModal("frmAbout", [&](QWidget& w) {
        auto& about = static_cast<shell::frmAbout&>(w);
        version = about.lblVersion->text().toStdString();
        ok = about.cmdOK->text().toStdString();
        Click(about.cmdSysInfo);
        Click(about.cmdOK);
    });
    ChooseMenuItem(Main(), Main().MenuItem("ABOUT_VEMO1"));
    EXPECT_EQ(version, "Ver " + application->State().VersionText);
    EXPECT_EQ(version.rfind("Ver ", 0), 0u);
    EXPECT_GT(version.size(), 4u);
    EXPECT_EQ(ok, Catalogue(10));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Catalogue(1604));
    EXPECT_EQ(Shown("frmAbout"), nullptr);
}

struct ZeroSetCa220 : MainMenus {
    ZeroSetCa220() { bCardType = "2"; }
};

// The X counter clears as it passes its index mark; the pending zero set
// ends, and the clearing is switched off, once the count lies within 50.
TEST_F(ZeroSetCa220, ZeroSetXClearsAtTheIndexMarkAndEndsWithinFiftyCounts) {
    ShowFrame();
    auto& card = application->Counters().SimLibs().capciisa;
    const int64_t index = card.indexCount[0];
    MoveX(XAtCount(index, -2000));
    EXPECT_FALSE(Main().MenuItem("mnu_ZeroSetZ")->isVisible());
    ChooseMenuItem(Main(), Main().MenuItem("mnu_ZeroSetX"));
    EXPECT_TRUE(card.ZeroPassArmed(0));
    EXPECT_EQ(application->Counters().State().CA220ZeroPendingX, -1);

    MoveX(XAtCount(index, 51)); // past the mark: the counter now counts from it
    EXPECT_EQ(application->Counters().State().CA220Counts[0], 51);
    EXPECT_EQ(application->Counters().State().CA220ZeroPendingX, -1);
    EXPECT_TRUE(card.ZeroPassArmed(0));

    MoveX(XAtCount(index, 30));
    EXPECT_EQ(application->Counters().State().CA220Counts[0], 30);
    EXPECT_EQ(application->Counters().State().CA220ZeroPendingX, 0);
    EXPECT_FALSE(card.ZeroPassArmed(0));
    EXPECT_FALSE(card.ZeroPassArmed(1));
}

struct ZeroSetLsi : MainMenus {
    ZeroSetLsi() { bCardType = "1"; }
};

TEST_F(ZeroSetLsi, ZeroSetXClearsTheCounterWhereTheStageIsAndShowsItInRed) {
    ShowFrame();
    MoveX(Machine().Position().x + 12.5);
    ChooseMenuItem(Main(), Main().MenuItem("mnu_ZeroSetX"));
    application->PollOnce();
    auto& card = application->Counters().SimLibs().lsi3113;
    EXPECT_EQ(card.HardHoming(0), 4);
    EXPECT_EQ(card.HardHoming(1), 0);
    int32_t count = -1;
    card.lsi3113_read_counter(0, 0, count);
    EXPECT_EQ(count, 0);
    QLabel* x = application->CounterWindow()->DispX_Axis;
    EXPECT_EQ(x->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(std::stod(x->text().toStdString()), 0.0) << x->text().toStdString();
}

} // namespace

namespace {

// The result outline's node menu, popped up by a right click on the outline
// and its item clicked, as the operator does.
void ChooseNodeItem(app::Application& a, const char* name) {
    resultdoc::frmEdit* edit = a.ResultDocument();
    ASSERT_NE(edit, nullptr);
    QWidget* outline = edit->tvOutLine->viewport();
    QTest::mouseClick(outline, Qt::RightButton, {}, QPoint(10, 10));
    // A right click on a tree sends its context menu request on the press.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                              outline->mapToGlobal(QPoint(10, 10)));
    if (!a.MainWindow()->NodeMenu()->isVisible()) QApplication::sendEvent(outline, &request);
    QMenu* menu = a.MainWindow()->NodeMenu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 20000));
    QAction* item = a.MainWindow()->MenuItem(name);
    ASSERT_TRUE(item && item->isEnabled()) << name;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

TEST_F(MainMenus, NodeMenuAsksBeforeNewAndRemoveAndPrintStopsWithoutItsPicture) {
    ShowFrame();
    application->ResultDocument()->showNormal();
    const auto& plate = *Machine().Workpiece().BlockNamed("plate");
    const Vec3 top{(plate.min.x + plate.max.x) / 2, (plate.min.y + plate.max.y) / 2,
                   plate.max.z + 3};
    ProbeFromMenu("mPRG111", {{top, {0, 0, -1}}});
    ASSERT_EQ(application->Kernel().ElemStack[1].Type, "PT");
    QTreeWidget* outline = application->ResultDocument()->tvOutLine;
    const int nodes = outline->topLevelItemCount();
    ASSERT_GT(nodes, 0);
    outline->setCurrentItem(outline->topLevelItem(nodes - 1));
    ui.shown.clear();

    // Cancel to either question leaves the document as it is.
    const struct {
        const char* item;
        int16_t question;
    } asks[] = {{"cmdNewNode", 1432}, {"cmdRmvNodeNode", 1433}};
    for (const auto& a : asks) {
        SCOPED_TRACE(a.item);
        ui.answers.push_back(platform::vbCancel);
        ChooseNodeItem(*application, a.item);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.shown.empty(); }, 20000));
        EXPECT_EQ(ui.shown.back().text, Catalogue(a.question));
        EXPECT_EQ(outline->topLevelItemCount(), nodes);
        ui.shown.clear();
    }

    // The picture of the 3-D view cannot be written: the operator is told
    // why, under the program folder's name, and nothing is printed.
    const auto folder = platform::files::ProgramFolder();
    std::filesystem::remove(folder / "corva.bmp");
    std::filesystem::create_directory(folder / "corva.bmp");
    ChooseNodeItem(*application, "cmdPrintText");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.shown.empty(); }, 20000));
    EXPECT_EQ(ui.shown.back().title, folder.string());
    EXPECT_FALSE(ui.shown.back().text.empty());
    EXPECT_EQ(Shown("frmPrint"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / "ResultPrint.pdf"));
}

} // namespace

namespace {

// Two points probed on the plate's top, the distance key, then the recall
// key: the distance takes the two newest elements and is the true one.
TEST_F(MainMenus, RecallKeyGivesTheArmedDistanceTheNewestElements) {
    ShowFrame();
    const auto& plate = *Machine().Workpiece().BlockNamed("plate");
    const double y = (plate.min.y + plate.max.y) / 2, z = plate.max.z + 3;
    const Vec3 a{plate.min.x + 10, y, z}, b{plate.min.x + 47.5, y + 20, z};
    for (const Vec3& at : {a, b}) {
        ProbeFromMenu("mPRG111", {{at, {0, 0, -1}}});
        ASSERT_EQ(application->Kernel().ElemStack[1].Type, "PT");
    }
    auto* bar = Main().findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(Main().ToolbarButton("Dist")), Qt::LeftButton);
    ASSERT_EQ(application->Cycle().State().CurMeasuCode, "215");
    QAction* ra = Main().ToolbarButton("RA");
    ASSERT_TRUE(ra->isEnabled());
    QTest::mouseClick(bar->widgetForAction(ra), Qt::LeftButton);
    EXPECT_NEAR(application->Reports().State().Values.RptValLC, std::hypot(b.x - a.x, b.y - a.y),
                2e-3);
}

} // namespace
