#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <fstream>

#include "TempHome.h"
#include "app/Application.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct AppFixture : ::testing::Test {
    TempHome home;
    platform::RecordingPrompt ui;
    std::unique_ptr<app::Application> application;

    void SetUp() override {
        // A catalogue whose message N reads "text N".
        std::ofstream src(platform::files::ProgramFolder() / "VEMOE.MSG", std::ios::binary);
        for (int n = 1; n <= 1500; ++n) src << "text " << n << "\r\n";
        src.close();
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        application = std::make_unique<app::Application>(ui);
        application->CreateMainWindow(1, 0);
    }

    std::vector<std::string> MdiWindows() {
        std::vector<std::string> names;
        for (QMdiSubWindow* sub : application->MainWindow()->MdiArea()->subWindowList())
            names.push_back(sub->widget()->objectName().toStdString());
        return names;
    }
};

} // namespace

TEST_F(AppFixture, MainWindowHoldsTheChildWindowsInTheirOrder) {
    EXPECT_EQ(MdiWindows(),
              (std::vector<std::string>{"frmIMAGE", "frmVEQUICK", "frmVEMM", "frmEdit", "Dx7Canvas"}));
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    shell::MDIFormType* main = application->MainWindow();
    EXPECT_EQ(main->Get_StatusBar("RUN_V"), "text 279");
    // The measuring window shows the program folder; there is no drive to strip.
    const std::string folder = platform::files::ProgramFolder().string();
    EXPECT_EQ(application->MeasuringWindow()->Panel3D29->text().toStdString(), folder);
    EXPECT_EQ(application->MeasuringWindow()->Panel3D37->text().toStdString(), folder);
    EXPECT_EQ(application->MeasuringWindow()->Interface().LinearCard, "B");
}

TEST_F(AppFixture, ToleranceSwitchShowsInTheStatusBar) {
    shell::MDIFormType* main = application->MainWindow();
    main->StatusBar1_PanelClick("TOL");
    EXPECT_EQ(main->Get_StatusBar("TOL_V"), "ON");
    EXPECT_EQ(application->ResultDocument()->ResultViewType, 3);
    main->StatusBar1_PanelClick("TOL");
    EXPECT_EQ(main->Get_StatusBar("TOL_V"), "OFF");
    EXPECT_EQ(application->ResultDocument()->ResultViewType, 1);
}

TEST_F(AppFixture, ReticleSwitchReachesImageAndQuickPanel) {
    shell::MDIFormType* main = application->MainWindow();
    auto* quick = application->MainWindow()->findChild<QPushButton*>("cmdRepeat_37");
    ASSERT_NE(quick, nullptr);
    main->StatusBar1_PanelClick("Select_P");
    EXPECT_FALSE(quick->isEnabled());
    EXPECT_EQ(application->ImageWindow()->CircleDiameter(), 20);
    EXPECT_EQ(application->ImageWindow()->MeasyType, 1011);
    main->StatusBar1_PanelClick("Select_P");
    main->StatusBar1_PanelClick("Select_P");
    EXPECT_TRUE(quick->isEnabled());
    EXPECT_EQ(application->ImageWindow()->CrossCentre(), QPoint(320, 240));
}

TEST_F(AppFixture, ExitCommandNoKeepsEverythingYesUnloadsAndEnds) {
    shell::MDIFormType* main = application->MainWindow();
    ui.answers.push_back(platform::vbNo);
    main->OVER_Click();
    EXPECT_FALSE(application->ProgramEnded());
    EXPECT_EQ(MdiWindows().size(), 5u);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "text 1380");

    ui.answers.push_back(platform::vbYes);
    main->OVER_Click();
    EXPECT_TRUE(application->ProgramEnded());
    EXPECT_TRUE(MdiWindows().empty());
    EXPECT_EQ(application->MeasuringWindow(), nullptr);
}

TEST_F(AppFixture, CloseBoxWhileTeachingWarnsAndKeepsTheProgram) {
    shell::MDIFormType* main = application->MainWindow();
    main->Set_StatusBar("RUN_V", "text 384");
    ui.answers.push_back(platform::vbYes);
    EXPECT_FALSE(main->close());
    EXPECT_FALSE(application->ProgramEnded());
    EXPECT_EQ(MdiWindows().size(), 5u);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "text 448");
}
