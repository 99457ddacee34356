// The light controller from the toolbar's "Light" key on the simulated
// controller: the port dialog switches it on, the light window's sliders
// light the camera's frame, the levels come back after a restart and go
// off at the exit, and a part program's light step replays the levels.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "AppReach.h"
#include "ImageProgram.h"
#include "LightSimReach.h"
#include "MenuClicks.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "lights/LEDSerial.h"
#include "lights/LEDSet.h"
#include "platform/profile/Profile.h"
#include "shell/messages/Messages.h"

using platform::simdevices::LightSimReach;

namespace {

struct LightProgram : ProgramFixture {
    shell::MDIFormType* Main() { return application->MainWindow(); }
    QWidget* KeyButton(const std::string& key) {
        auto* bar = Main()->findChild<QToolBar*>("Toolbar1");
        return bar->widgetForAction(Main()->ToolbarButton(key));
    }
    platform::simdevices::LightSim& Sim() { return *AppReach::Sim(AppReach::Lights(*application)); }
    std::string Ini(const char* section, const char* key) {
        return platform::profile::GetPrivateProfileString(section, key, "", 32,
                                                          application->State().IniFileName);
    }
    double FrameMean() {
        const std::vector<uint8_t>& f = AppReach::Image(*application).Camera().Frame();
        double sum = 0;
        for (uint8_t v : f)
            sum += v;
        return sum / static_cast<double>(f.size());
    }
    // The light window from the toolbar key; `work` runs on it while it is
    // up, then its "Exit" closes it.
    void WithLightWindow(const std::function<void(lights::LEDSet&)>& work) {
        bool seen = false;
        auto hand = AnswerShown<lights::LEDSet>([&](lights::LEDSet& w) {
            if (seen) return;
            seen = true;
            work(w);
            QTest::mouseClick(w.cmdExit, Qt::LeftButton);
        });
        QTest::mouseClick(KeyButton("Light"), Qt::LeftButton);
        EXPECT_TRUE(seen);
    }
    // "Setting": port `index` (0 is COM1) chosen, "Enable", "OK".
    void EnableOnPort(lights::LEDSet& w, int index) {
        bool seen = false;
        auto hand = AnswerShown<lights::LEDSerial>([&](lights::LEDSerial& d) {
            if (seen) return;
            seen = true;
            d.Combo1->setFocus();
            d.Combo1->setCurrentIndex(0);
            for (int i = 0; i < index; ++i)
                QTest::keyClick(d.Combo1, Qt::Key_Down);
            QTest::mouseClick(d.Option1, Qt::LeftButton);
            QTest::mouseClick(d.Command2, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdset, Qt::LeftButton);
        EXPECT_TRUE(seen);
    }
    void Restart() {
        application.reset();
        // The exit's quit request would end the next modal loops at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        // The first run wrote its settings into a home without the shipped file.
        KeepBuiltInScale();
        application = std::make_unique<app::Application>(ui);
        StartMainWindow(*application);
        MeasuringWindowOf(*application)->SetPolling(false);
        ShowFrame();
    }
};

} // namespace

TEST_F(LightProgram, SwitchedOnInThePortDialogTheSlidersLightTheFrameAndComeBackAfterARestart) {
    ShowFrame();
    ASSERT_TRUE(Main()->ToolbarButton("Light")->isEnabled());
    double dim = 0, bright = 0;
    WithLightWindow([&](lights::LEDSet& w) {
        EnableOnPort(w, 2);
        EXPECT_EQ(w.statusPanel[0]->text(), "Enable");
        EXPECT_EQ(w.statusPanel[1]->text(), "PortNo : COM3");
        // Clicks on the slider's track right of its thumb: a page (10) each.
        QScrollBar* slider = w.HScroll[1];
        const QPoint track(slider->width() - 22, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, {}, track);
        EXPECT_EQ(slider->value(), 10);
        dim = FrameMean();
        for (int i = 0; i < 19; ++i)
            QTest::mouseClick(slider, Qt::LeftButton, {}, track);
        bright = FrameMean();
        EXPECT_EQ(slider->value(), 200);
        EXPECT_EQ(w.CH[1]->text(), "200");
        // A typed level beyond the range goes back to the slider's.
        w.CH[0]->selectAll();
        QTest::keyClicks(w.CH[0], "300");
        EXPECT_EQ(w.HScroll[0]->value(), 30);
        EXPECT_EQ(w.CH[0]->text(), "30");
    });
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    EXPECT_EQ(Ini("SYSTEM", "UseLightControl"), "1");
    EXPECT_EQ(Ini("LIGHT", "PortOpen"), "1");
    EXPECT_EQ(Ini("LIGHT", "PortNo"), "3");
    EXPECT_EQ(LightSimReach::Levels(Sim())[1], 200);
    EXPECT_EQ(LightSimReach::Levels(Sim())[0], 30);
    EXPECT_GT(bright, dim + 30) << dim << " " << bright;

    // The exit keeps the levels and switches the lights off.
    ui.answers.push_back(platform::vbYes);
    QTest::mouseClick(KeyButton("Exit"), Qt::LeftButton);
    ASSERT_TRUE(application->ProgramEnded());
    EXPECT_EQ(Ini("LIGHT", "CH1"), "30");
    EXPECT_EQ(Ini("LIGHT", "CH2"), "200");
    EXPECT_EQ(LightSimReach::Levels(Sim()), (std::array<int, 6>{}));
    ui.shown.clear();

    Restart();
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    EXPECT_EQ(LightSimReach::Levels(Sim())[0], 30);
    EXPECT_EQ(LightSimReach::Levels(Sim())[1], 200);
    EXPECT_EQ(MeasuringWindowOf(*application)->LightLevels()[1], 200);

    // A program's light step replays channel 3 and then channel 1.
    const size_t before = LightSimReach::Received(Sim()).size();
    OpenSaved(*application, {"R02 5 120 0 85 0 0 0", "#999"}, "LIGHTS.REP");
    TickToEnd(*application, 20);
    EXPECT_FALSE(Replaying(*application))
        << TakeBoxes(ui) << AppReach::Program(*application).RepeatLineNo();
    EXPECT_EQ(LightSimReach::Levels(Sim()), (std::array<int, 6>{120, 200, 85, 0, 0, 0}));
    // Highest channel first: 85 ("U") on 3, then 120 ("x") on 1.
    EXPECT_EQ(LightSimReach::Received(Sim()).substr(before, 6), "3U\r1x\r");
    WithLightWindow([&](lights::LEDSet& w) {
        EXPECT_EQ(w.HScroll[0]->value(), 120);
        EXPECT_EQ(w.HScroll[2]->value(), 85);
    });
}

namespace {

// The light window's "min" of rows 1 and 2, or the page clicks of slider 2,
// from the toolbar key.
struct TaughtLights : ImageProgramFixture {
    QWidget* KeyButton(const std::string& key) {
        shell::MDIFormType* main = application->MainWindow();
        return main->findChild<QToolBar*>("Toolbar1")->widgetForAction(main->ToolbarButton(key));
    }
    void OnLightWindow(const std::function<void(lights::LEDSet&)>& work) {
        bool seen = false;
        auto hand = AnswerShown<lights::LEDSet>([&](lights::LEDSet& w) {
            if (seen) return;
            seen = true;
            work(w);
            QTest::mouseClick(w.cmdExit, Qt::LeftButton);
        });
        QTest::mouseClick(KeyButton("Light"), Qt::LeftButton);
        ASSERT_TRUE(seen);
    }
    platform::simdevices::LightSim& Sim() { return *AppReach::Sim(AppReach::Lights(*application)); }
};

} // namespace

TEST_F(TaughtLights, LevelsChangedWhileTeachingAreReplayedBeforeTheTool) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\nUseLightControl=1\n[LIGHT]\nPortOpen=1\nCH1=100\n"
                    "CH2=60\n");
    ASSERT_EQ(LightSimReach::Levels(Sim())[0], 100);
    ASSERT_EQ(LightSimReach::Levels(Sim())[1], 60);
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    Machine().SetPosition({100.3, 79.8, 30});
    OnLightWindow([](lights::LEDSet& w) {
        QScrollBar* slider = w.HScroll[1];
        QTest::mouseClick(slider, Qt::LeftButton, {}, {slider->width() - 22, slider->height() / 2});
    });
    EXPECT_EQ(MeasuringWindowOf(*application)->Settings().UseLightControl, 2);
    QuickClick(22);
    DragOnImage({220, 240}, {420, 240});
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "CI");
    const std::vector<std::string> lines = AppReach::Program(*application).Program().Lines();
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    const auto step = std::find(lines.begin(), lines.end(), "R02 15 100 70 0 0 0 0");
    ASSERT_NE(step, lines.end()) << all;
    ASSERT_NE(step + 1, lines.end()) << all;
    EXPECT_EQ((step + 1)->rfind("G01 ", 0), 0u) << all;
    EXPECT_EQ(MeasuringWindowOf(*application)->Settings().UseLightControl, 1);
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
    ui.shown.clear();

    // Lights down, then the taught program brings them back.
    OnLightWindow([](lights::LEDSet& w) {
        QTest::mouseClick(w.minButton[0], Qt::LeftButton);
        QTest::mouseClick(w.minButton[1], Qt::LeftButton);
    });
    ASSERT_EQ(LightSimReach::Levels(Sim())[1], 0);
    OpenSaved(*application, lines, "LIT.REP");
    TickToEnd(*application, 200);
    EXPECT_EQ(LightSimReach::Levels(Sim())[0], 100);
    EXPECT_EQ(LightSimReach::Levels(Sim())[1], 70);
}

TEST_F(TaughtLights, ASilentControllerCostsTimeButNoMessageAndAShortStepIsRefused) {
    StartCalibrated("[SYSTEM]\nUseLightControl=1\n[LIGHT]\nPortOpen=1\n");
    Sim().silent = true;
    OnLightWindow([](lights::LEDSet& w) {
        QTest::mouseClick(w.maxButton[2], Qt::LeftButton);
        EXPECT_EQ(w.CH[2]->text(), "254");
    });
    EXPECT_EQ(LightSimReach::Levels(Sim())[2], 254);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    Sim().silent = false;
    // A step without the level its mask names fails before any channel.
    OpenSaved(*application, {"R02 6 1 2", "#999"}, "SHORT.REP");
    TickToEnd(*application, 20);
    EXPECT_EQ(LightSimReach::Levels(Sim())[2], 254);
    const std::string boxes = TakeBoxes(ui);
    EXPECT_NE(boxes.find("R02 6 1 2"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("field 4"), std::string::npos) << boxes;
}

// A step with a level no light takes is refused whole, naming the line and
// the field: the controller gets no frame, the stored levels and the
// controller's switch stay, and the run goes no further.
TEST_F(TaughtLights, AStepWithALevelNoLightTakesIsRefused) {
    StartCalibrated("[SYSTEM]\nUseLightControl=1\n[LIGHT]\nPortOpen=1\nCH1=100\n");
    ASSERT_EQ(LightSimReach::Levels(Sim())[0], 100);
    // A number beyond a float is refused with the file, before the run.
    const struct {
        const char* line;
        const char* field;
        bool beforeTheRun;
    } cases[] = {{"R02 1 999 0 0 0 0 0", "2 \"999\"", false},
                 {"R02 1 1E999 0 0 0 0 0", "2 \"1E999\"", true},
                 {"R02 5 120 0 -1 0 0 0", "4 \"-1\"", false},
                 {"R02 1E999 1 1 1 1 1 1", "1 \"1E999\"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ui.shown.clear();
        const size_t sent = LightSimReach::Received(Sim()).size();
        if (c.beforeTheRun) {
            ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "LEVEL.REP",
                                                 {c.line, "#999"}));
            OpenFromRunButton(MeasuringWindowOf(*application), "level.rep");
        } else {
            OpenSaved(*application, {c.line, "#999"}, "LEVEL.REP");
            TickToEnd(*application, 20);
        }
        EXPECT_FALSE(Replaying(*application));
        ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
        const std::string& box = ui.shown[0].text;
        EXPECT_NE(box.find(std::string("\"") + c.line + "\""), std::string::npos) << box;
        if (!c.beforeTheRun) {
            EXPECT_NE(box.find(shell::GetMsgText(1765) + " " + c.field), std::string::npos) << box;
        }
        EXPECT_EQ(LightSimReach::Received(Sim()).size(), sent);
        EXPECT_EQ(LightSimReach::Levels(Sim())[0], 100);
        EXPECT_EQ(MeasuringWindowOf(*application)->LightLevels()[0], 100);
        EXPECT_EQ(MeasuringWindowOf(*application)->Settings().UseLightControl, 1);
    }
    // A good step still replays afterwards.
    ui.shown.clear();
    OpenSaved(*application, {"R02 1 200 0 0 0 0 0", "#999"}, "LEVEL.REP");
    TickToEnd(*application, 20);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    EXPECT_EQ(LightSimReach::Levels(Sim())[0], 200);
}

// Type 2's boxes with a stored level that is none of their steps: the
// start lists the key with the level it uses, the box gets that level and
// the light window shows it; opening the window sends no other level (nor
// does it with a good stored level).
TEST_F(TaughtLights, TypeTwoListsShowsAndSendsTheOneLevelItUses) {
    const struct {
        std::string stored;
        int used;
        bool listed;
    } cases[] = {{"2000", 1, true}, {"0", 1, true}, {"40", 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        application.reset();
        ui.shown.clear();
        Start("[SYSTEM]\nUseLightControl=1\nLC_ControlType=2\n[LIGHT]\nCH1=" + c.stored +
              "\nCH2=30\n");
        const std::string boxes = TakeBoxes(ui);
        const std::string line = "[LIGHT] CH1 = \"" + c.stored + "\" " +
                                 shell::GetMsgText(1957, &ui) + " " + std::to_string(c.used);
        EXPECT_EQ(boxes.find(line) != std::string::npos, c.listed) << boxes;
        EXPECT_EQ(boxes.find("CH2"), std::string::npos) << boxes;
        Sim().Service();
        ASSERT_TRUE(LightSimReach::BoxOn(Sim(), 1));
        EXPECT_EQ(LightSimReach::Levels(Sim())[0], c.used);
        EXPECT_EQ(LightSimReach::Levels(Sim())[1], 30);
        EXPECT_EQ(MeasuringWindowOf(*application)->LightLevels()[0], c.used);
        const std::string sent = LightSimReach::Received(Sim()),
                          sent2 = LightSimReach::Received2(Sim());
        EXPECT_EQ(sent.substr(0, 2), std::string("P") + static_cast<char>(c.used));
        OnLightWindow([&](lights::LEDSet& w) {
            EXPECT_EQ(w.HScroll[0]->value(), c.used);
            EXPECT_EQ(w.CH[0]->text(), QString::number(c.used));
            EXPECT_EQ(w.HScroll[1]->value(), 30);
            EXPECT_EQ(w.CH[1]->text(), "30");
        });
        Sim().Service();
        EXPECT_EQ(LightSimReach::Received(Sim()), sent);
        EXPECT_EQ(LightSimReach::Received2(Sim()), sent2);
        EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
        // A level chosen in the window still goes out.
        OnLightWindow([](lights::LEDSet& w) { QTest::mouseClick(w.maxButton[0], Qt::LeftButton); });
        EXPECT_EQ(LightSimReach::Levels(Sim())[0], 63);
    }
}

// Type 4: the key starts the outside light program from its place below the
// program folder; without it the operator is told where it was looked for.
TEST_F(TaughtLights, TypeFourStartsTheOutsideProgramOrSaysItIsMissing) {
    Start("[SYSTEM]\nLC_ControlType=4\n");
    QTest::mouseClick(KeyButton("Light"), Qt::LeftButton);
    const std::string exe = (platform::files::ProgramFolder() / "zkm" / "CTROL.EXE").string();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1754, &ui) + exe);
}
