// The main window's help, zero-set, result-node and device items and its
// recall and counter-box keys on the simulated machine, chosen from the menus
// and the toolbar as an operator does.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "AppReach.h"
#include "CounterCardsReach.h"
#include "MenuClicks.h"
#include "NodeMenuHand.h"
#include "PartTruth.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "SerialBoxSimReach.h"
#include "WindowHand.h"
#include "app/ImageLink.h"
#include "counters/CounterState.h"
#include "counters/frmCounter.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/simdevices/SerialBoxSim.h"
#include "resultdoc/EditDialogs.h"
#include "resultdoc/frmEdit.h"
#include "shell/ShellState.h"
#include "shell/frmAbout.h"
#include "shell/messages/Messages.h"

using counters::CounterRuntimeReach;
using platform::devices::SimCa220Reach;
using platform::devices::SimLsi3113Reach;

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
    // A point probed on the middle of the plate's top, from the element menu.
    void ProbePointOnThePlate() {
        const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
        const Vec3 top{(plate.min.x + plate.max.x) / 2, (plate.min.y + plate.max.y) / 2,
                       plate.max.z + 3};
        ProbeFromMenu("mPRG111", {{top, {0, 0, -1}}});
    }
    void MoveX(double x) {
        const Vec3 p = Machine().Position();
        Machine().SetPosition({x, p.y, p.z});
        AppReach::PollOnce(*application);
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
    auto& card = CounterRuntimeReach::SimLibs(AppReach::Counters(*application)).capciisa;
    const int64_t index = card.indexCount[0];
    MoveX(XAtCount(index, -2000));
    EXPECT_FALSE(Main().MenuItem("mnu_ZeroSetZ")->isVisible());
    ChooseMenuItem(Main(), Main().MenuItem("mnu_ZeroSetX"));
    EXPECT_TRUE(SimCa220Reach::ZeroPassArmed(card, 0));
    EXPECT_EQ(AppReach::Counters(*application).State().CA220ZeroPendingX, -1);

    MoveX(XAtCount(index, 51)); // past the mark: the counter now counts from it
    EXPECT_EQ(AppReach::Counters(*application).State().CA220Counts[0], 51);
    EXPECT_EQ(AppReach::Counters(*application).State().CA220ZeroPendingX, -1);
    EXPECT_TRUE(SimCa220Reach::ZeroPassArmed(card, 0));

    MoveX(XAtCount(index, 30));
    EXPECT_EQ(AppReach::Counters(*application).State().CA220Counts[0], 30);
    EXPECT_EQ(AppReach::Counters(*application).State().CA220ZeroPendingX, 0);
    EXPECT_FALSE(SimCa220Reach::ZeroPassArmed(card, 0));
    EXPECT_FALSE(SimCa220Reach::ZeroPassArmed(card, 1));
}

// The card stays open while the program runs; the close box's Yes closes
// it on the way out.
TEST_F(ZeroSetCa220, ShutDownClosesTheCard) {
    ShowFrame();
    auto& card = CounterRuntimeReach::SimLibs(AppReach::Counters(*application)).capciisa;
    ASSERT_TRUE(SimCa220Reach::Open(card));
    ui.answers.push_back(platform::vbYes);
    EXPECT_TRUE(Main().close());
    EXPECT_TRUE(application->ProgramEnded());
    EXPECT_FALSE(SimCa220Reach::Open(card));
}

struct ZeroSetLsi : MainMenus {
    ZeroSetLsi() { bCardType = "1"; }
};

TEST_F(ZeroSetLsi, ZeroSetXClearsTheCounterWhereTheStageIsAndShowsItInRed) {
    ShowFrame();
    MoveX(Machine().Position().x + 12.5);
    ChooseMenuItem(Main(), Main().MenuItem("mnu_ZeroSetX"));
    AppReach::PollOnce(*application);
    auto& card = CounterRuntimeReach::SimLibs(AppReach::Counters(*application)).lsi3113;
    EXPECT_EQ(SimLsi3113Reach::HardHoming(card, 0), 4);
    EXPECT_EQ(SimLsi3113Reach::HardHoming(card, 1), 0);
    int32_t count = -1;
    card.lsi3113_read_counter(0, 0, count);
    EXPECT_EQ(count, 0);
    QLabel* x = application->CounterWindow()->DispX_Axis;
    EXPECT_EQ(x->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(std::stod(x->text().toStdString()), 0.0) << x->text().toStdString();
}

} // namespace

namespace {

TEST_F(MainMenus, NodeMenuAsksBeforeNewAndRemoveAndPrintStopsWithoutItsPicture) {
    ShowFrame();
    ResultDocumentOf(*application)->showNormal();
    ProbePointOnThePlate();
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    QTreeWidget* outline = ResultDocumentOf(*application)->tvOutLine;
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
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.shown.empty(); }, 60000));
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
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.shown.empty(); }, 60000));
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
    const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
    const double y = (plate.min.y + plate.max.y) / 2, z = plate.max.z + 3;
    const Vec3 a{plate.min.x + 10, y, z}, b{plate.min.x + 47.5, y + 20, z};
    for (const Vec3& at : {a, b}) {
        ProbeFromMenu("mPRG111", {{at, {0, 0, -1}}});
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    }
    auto* bar = Main().findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(Main().ToolbarButton("Dist")), Qt::LeftButton);
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "215");
    QAction* ra = Main().ToolbarButton("RA");
    ASSERT_TRUE(ra->isEnabled());
    QTest::mouseClick(bar->widgetForAction(ra), Qt::LeftButton);
    EXPECT_NEAR(AppReach::Reports(*application).State().Values.RptValLC,
                std::hypot(b.x - a.x, b.y - a.y), 2e-3);
}

} // namespace

namespace {

// Items of devices the settings may lack: each shows only where the
// settings make it usable and then does its work; the image-scale reset
// has no command and never shows.
struct DeviceItemsRow {
    const char* name;
    std::vector<std::array<const char*, 3>> settings; // section, key, value
    bool head, console, scanner;
};

struct DeviceItems : ProgramFixture, ::testing::WithParamInterface<DeviceItemsRow> {
    void BeforeStart() override {
        CopyShippedSettings();
        for (const auto& [section, key, value] : GetParam().settings)
            ASSERT_TRUE(
                platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI"));
    }
    shell::MDIFormType& Main() { return *application->MainWindow(); }
};

TEST_P(DeviceItems, ShowWhereTheSettingsMakeThemUsable) {
    const DeviceItemsRow& row = GetParam();
    ShowFrame();
    QAction* head = Main().MenuItem("mnuProbeHead");
    QAction* console = Main().MenuItem("mnuCNCConsole");
    QAction* scanner = Main().ToolbarButton("FREEZ");
    EXPECT_FALSE(Main().MenuItem("mnuImageScaleInit")->isVisible());
    EXPECT_EQ(head->isVisible(), row.head);
    EXPECT_EQ(console->isVisible(), row.console);
    EXPECT_EQ(scanner->isVisible(), row.scanner);
    auto* bar = Main().findChild<QToolBar*>("Toolbar1");
    EXPECT_EQ(bar->widgetForAction(scanner)->isVisible(), row.scanner);

    if (row.head) {
        bool opened = false;
        WhenModal("frmPHD10", [&](QWidget& w) {
            opened = true;
            static_cast<QDialog&>(w).reject();
        });
        ChooseMenuItem(Main(), head);
        EXPECT_TRUE(opened);
    }
    if (row.console) {
        ChooseMenuItem(Main(), console);
        QWidget* shown = Shown("frmCNC");
        ASSERT_NE(shown, nullptr);
        shown->close();
    }
    if (row.scanner) {
        ASSERT_TRUE(scanner->isEnabled());
        const int scans = AppReach::Scanner(AppReach::Image(*application)).scans;
        QTest::mouseClick(bar->widgetForAction(scanner), Qt::LeftButton);
        EXPECT_EQ(AppReach::Scanner(AppReach::Image(*application)).scans, scans + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, DeviceItems,
                         ::testing::Values(DeviceItemsRow{"Shipped", {}, false, false, false},
                                           DeviceItemsRow{"StillPictureWithoutScannerIcon",
                                                          {{{"SYSTEM", "GrabCard", "-1"}}},
                                                          false,
                                                          false,
                                                          false},
                                           DeviceItemsRow{"HeadCncBoxAndScanner",
                                                          {{{"Probe", "ProbeType", "1"},
                                                            {"SYSTEM", "LinearCard", "W"},
                                                            {"SYSTEM", "GrabCard", "-1"},
                                                            {"SYSTEM", "TwainIcon", "1"}}},
                                                          true,
                                                          true,
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// "Print" of the node menu with the 3-D view's picture: the view is grabbed
// into the picture file and the page (a PDF without a printer) carries the
// picture and the result text.
TEST_F(MainMenus, NodeMenuPrintPutsTheViewAndTheResultsOnThePage) {
    ShowFrame();
    ResultDocumentOf(*application)->showNormal();
    ProbePointOnThePlate();
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    const auto folder = platform::files::ProgramFolder();
    std::filesystem::remove(folder / "corva.bmp");
    std::filesystem::remove(folder / "ResultPrint.pdf");
    ui.shown.clear();

    ChooseNodeItem(*application, "cmdPrintText");
    ASSERT_TRUE(QTest::qWaitFor([] { return Shown("frmPrint") != nullptr; }, 60000));
    const QImage picture(QString::fromStdString((folder / "corva.bmp").string()));
    ASSERT_FALSE(picture.isNull()) << "the view's picture was not written";
    EXPECT_GT(picture.width(), 50);
    Click(ResultDocumentOf(*application)->PrintSetup->cmdOk);
    // Without a printer the operator is told where the page went, and only that.
    const auto pdf = folder / "ResultPrint.pdf";
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(pdf.string()), std::string::npos) << ui.shown[0].text;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(platform::basic::Trim(Catalogue(1106))), std::string::npos) << text;
    QProcess images;
    images.start("pdfimages", {"-list", QString::fromStdString(pdf.string())});
    ASSERT_TRUE(images.waitForFinished(60000));
    // A heading of two lines, then one line per picture.
    EXPECT_GE(images.readAllStandardOutput().count('\n'), 3) << "no picture on the page";
}

// The counter box "F"'s set-up key: "CS" and "SXY" on the first line, and
// with three axes "CS" and "SZ" on the second (the Z scale's) as well.
struct FBoxKey : ProgramFixture, ::testing::WithParamInterface<int> {
    void BeforeStart() override {
        using platform::profile::WritePrivateProfileString;
        WritePrivateProfileString("SYSTEM", "LinearCard", "F", "Tav25D.INI");
        WritePrivateProfileString("SYSTEM", "NumAxis", std::to_string(GetParam()), "Tav25D.INI");
    }
};

TEST_P(FBoxKey, SendsTheSetUpToTheLinesOfItsAxes) {
    ShowFrame();
    shell::MDIFormType& main = *application->MainWindow();
    QAction* key = main.ToolbarButton("cmd3dSC112");
    ASSERT_TRUE(key->isVisible());
    ASSERT_TRUE(key->isEnabled());
    platform::simdevices::SerialBoxSim* box =
        counters::CounterRuntimeReach::Box(AppReach::Counters(*application));
    ASSERT_NE(box, nullptr);
    counters::CounterState& cs = AppReach::Counters(*application).State();
    const std::vector<std::string> secondBefore = cs.Comm2.Sent;
    QTest::mouseClick(main.findChild<QToolBar*>("Toolbar1")->widgetForAction(key), Qt::LeftButton);
    const std::string setUp = "CS\r\nSXY\r\n";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            box->Service();
            const std::string& got = platform::simdevices::SerialBoxSimReach::Received(*box);
            return got.size() >= setUp.size() &&
                   got.compare(got.size() - setUp.size(), setUp.size(), setUp) == 0;
        },
        60000))
        << platform::simdevices::SerialBoxSimReach::Received(*box);
    std::vector<std::string> second(cs.Comm2.Sent.begin() +
                                        static_cast<std::ptrdiff_t>(secondBefore.size()),
                                    cs.Comm2.Sent.end());
    if (GetParam() == 3)
        EXPECT_EQ(second, (std::vector<std::string>{"CS\r\n", "SZ\r\n"}));
    else
        EXPECT_TRUE(second.empty());
}

INSTANTIATE_TEST_SUITE_P(Axes, FBoxKey, ::testing::Values(2, 3));

} // namespace
