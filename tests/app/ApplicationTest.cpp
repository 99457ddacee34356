/*
 * Starts the whole program in a temporary home and drives it through its main window, with a
 * recording prompt in place of real message boxes. Every test gets a freshly started application
 * from the fixture. A test queues the answers it needs, clicks or closes, and then compares the
 * windows, the status bar and the boxes shown. Texts are checked by message number, because the
 * fixture writes its own catalogue.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <fstream>

#include "AppReach.h"
#include "ImageWindowReach.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "app/Application.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"
#include "shell/messages/Messages.h"

namespace {

// The application is declared last and so destroyed first, while the prompt it was given and the
// temporary home still exist.
struct AppFixture : ::testing::Test {
    TempHome home;
    platform::RecordingPrompt ui;
    std::unique_ptr<app::Application> application;

    void SetUp() override {
        // First start: the shipped files, then a catalogue whose message N reads "text N".
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
        ASSERT_TRUE(errors.empty());
        // Written after the shipped files are copied, so that this text replaces a shipped
        // catalogue of the same name. Binary mode keeps each line end as exactly the two
        // characters written.
        std::ofstream src(platform::files::ProgramFolder() / "VEMOE.MSG", std::ios::binary);
        for (int n = 1; n <= 1500; ++n)
            src << "text " << n << "\r\n";
        // Closing flushes the stream; without it the catalogue step could read a file cut short.
        src.close();
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        application = std::make_unique<app::Application>(ui);
        StartMainWindow(*application);
    }

    std::vector<std::string> MdiWindows() {
        std::vector<std::string> names;
        // The list comes in order of creation, Qt's default, so the tests can compare order as
        // well as names. The name is taken from the inner widget, not from its frame.
        for (QMdiSubWindow* sub : application->MainWindow()->MdiArea()->subWindowList())
            names.push_back(sub->widget()->objectName().toStdString());
        return names;
    }
};

} // namespace

TEST_F(AppFixture, MainWindowHoldsTheChildWindowsInTheirOrder) {
    EXPECT_EQ(MdiWindows(), (std::vector<std::string>{"frmIMAGE", "frmVEQUICK", "frmVEMM",
                                                      "frmCounter", "frmEdit", "Dx7Canvas"}));
    // A start without trouble shows no box; each one that did appear is reported with its text.
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
    shell::MDIFormType* main = application->MainWindow();
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RUN_V"), "text 279");
    // The measuring window shows the program folder; there is no drive to strip.
    const std::string folder = platform::files::ProgramFolder().string();
    EXPECT_EQ(
        MeasuringWindowOf(*application)->findChild<QLabel*>("Panel3D29")->text().toStdString(),
        folder);
    EXPECT_EQ(
        MeasuringWindowOf(*application)->findChild<QLabel*>("Panel3D37")->text().toStdString(),
        folder);
    EXPECT_EQ(AppReach::Counters(*application).State().LinearCard, "B");
}

TEST_F(AppFixture, ToleranceSwitchShowsInTheStatusBar) {
    shell::MDIFormType* main = application->MainWindow();
    // The same panel switches both ways: the first click gives ON with result view 3, the second
    // OFF with view 1.
    main->StatusBar1_PanelClick("TOL");
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("TOL_V"), "ON");
    EXPECT_EQ(ResultDocumentOf(*application)->ResultViewType, 3);
    main->StatusBar1_PanelClick("TOL");
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("TOL_V"), "OFF");
    EXPECT_EQ(ResultDocumentOf(*application)->ResultViewType, 1);
}

TEST_F(AppFixture, ReticleSwitchReachesImageAndQuickPanel) {
    shell::MDIFormType* main = application->MainWindow();
    auto* quick = application->MainWindow()->findChild<QPushButton*>("cmdRepeat_37");
    // Stops the test here when the button is not found, since the lines below use the pointer.
    ASSERT_NE(quick, nullptr);
    main->StatusBar1_PanelClick("Select_P");
    EXPECT_FALSE(quick->isEnabled());
    EXPECT_EQ(static_cast<int16_t>(ImageWindowOf(*application)->shpMousePointer.Width), 20);
    EXPECT_EQ(ImageWindowReach::MeasureMode(*ImageWindowOf(*application)), 1011);
    // Two more clicks, three in all, bring the quick button back; the state between them is not
    // checked.
    main->StatusBar1_PanelClick("Select_P");
    main->StatusBar1_PanelClick("Select_P");
    EXPECT_TRUE(quick->isEnabled());
    EXPECT_EQ(ImageWindowOf(*application)->CrossPoint().toPoint(), QPoint(320, 240));
}

TEST_F(AppFixture, ExitCommandNoKeepsEverythingYesUnloadsAndEnds) {
    shell::MDIFormType* main = application->MainWindow();
    // The answer is queued before the click, because the question is asked and answered inside
    // OVER_Click.
    ui.answers.push_back(platform::vbNo);
    main->OVER_Click();
    EXPECT_FALSE(application->ProgramEnded());
    EXPECT_EQ(MdiWindows().size(), 6u);
    // Has to hold before shown[0] is read, so a missing box fails the test instead of reading past
    // the end.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "text 1380");

    // The same application goes on from the refused exit, so this also shows that a No leaves the
    // command usable.
    ui.answers.push_back(platform::vbYes);
    main->OVER_Click();
    EXPECT_TRUE(application->ProgramEnded());
    // The exit command leaves the counter window to the end of the program.
    EXPECT_EQ(MdiWindows(), (std::vector<std::string>{"frmCounter"}));
    EXPECT_EQ(MeasuringWindowOf(*application), nullptr);
}

TEST_F(AppFixture, CloseBoxWhileTeachingWarnsAndKeepsTheProgram) {
    shell::MDIFormType* main = application->MainWindow();
    AppReach::StatusBar(*application).SetRunMode(shell::RunMode::Teaching, "text 384");
    ui.answers.push_back(platform::vbYes);
    // close() returns false when the window refuses to close. Although Yes is queued, teaching
    // mode keeps the program and all six windows; the second box carries the warning.
    EXPECT_FALSE(main->close());
    EXPECT_FALSE(application->ProgramEnded());
    EXPECT_EQ(MdiWindows().size(), 6u);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "text 448");
}

TEST_F(AppFixture, PollingLoopShowsTheStageInTheCounterWindow) {
    counters::frmCounter* counter = application->CounterWindow();
    ASSERT_NE(counter, nullptr);
    platform::sim::SimMachine& machine = AppReach::Counters(*application).Machine();
    // Positions are set relative to this start, because the display counts from the zero taken at
    // load and not from the machine's own origin.
    const platform::sim::Vec3 start = machine.Position();
    // The axes were zeroed at load: a move of 12.5 mm in X reads 12.5.
    machine.SetPosition({start.x + 12.5, start.y, start.z - 2});
    // Runs one polling pass directly, so the test does not wait for a timer. Y did not move and
    // has to read 0.0000, and the Z move of -2 has to keep its sign.
    AppReach::PollOnce(*application);
    EXPECT_EQ(counter->DispX_Axis->text().trimmed().toStdString(), "12.5000");
    EXPECT_EQ(counter->DispY_Axis->text().trimmed().toStdString(), "0.0000");
    EXPECT_EQ(counter->DispZ_Axis->text().trimmed().toStdString(), "-2.0000");
}
