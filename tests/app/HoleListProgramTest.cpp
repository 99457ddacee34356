// A drilling hole list turned into a part program from the main window's
// transfer item and replayed on the motion controller's stage: each hole
// measured by the image circle tool on the part where the list says it is.
// Damaged lists are refused whole, with the input left as it was.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppReach.h"
#include "FileFaults.h"
#include "MotorisedStage.h"
#include "ReplayRun.h"
#include "RerunFile.h"
#include "SavedProgram.h"
#include "SimulatorHand.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "app/HoleListLink.h"
#include "app/ProgramLink.h"
#include "platform/files/Files.h"
#include "platform/sim/Part.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

namespace fs = std::filesystem;

// The shipped list's five holes: the 20 mm bore twice (tool 1), the 12 mm
// bore three times (tool 2).
struct Hole {
    double x, y, dia;
};
constexpr Hole kHoles[] = {
    {100, 80, 20}, {100, 80, 20}, {180, 70, 12}, {180, 70, 12}, {180, 70, 12}};

// Each replayed centre and diameter within 10 um of the truth: a twelfth of
// a pixel at 1X (8 px/mm with the shipped calibration), what the circle tool
// reaches on a bore with the camera's noise (as the two-bore replay shows).
constexpr double kTol = 0.010;

struct HoleListProgram : MotorisedStageFixture {
    std::unique_ptr<SimulatorHand> hand;

    void BeforeStart() override {
        CopyShippedSettings();
        QuickController();
        Set("SYSTEM", "TransferToRef", "1");
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        hand = ShowWithSimulatorHand(*application);
        ASSERT_NE(hand, nullptr);
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    void TearDown() override { filefaults::Clear(); }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    fs::path Folder() { return platform::files::ProgramFolder(); }
    std::string Bytes(const fs::path& f) {
        return platform::files::ReadWholeFile(f).value_or("<none>");
    }
    // The transfer item, then `name` chosen in its file dialog.
    void Convert(const std::string& name) {
        ChooseFileFromMenu(*Main(), "mnuTransferToRef", "CDg1", name);
    }
    // The default part's bore under the hole, or nullptr.
    const platform::sim::VCylinder* BoreAt(const Hole& h) {
        for (const auto& b : Machine().Workpiece().bores)
            if (std::hypot(b.cx - h.x, b.cy - h.y) < 1e-9) return &b;
        return nullptr;
    }
    QPushButton* QuickButton(int i) {
        return Main()->findChild<QPushButton*>(QStringLiteral("cmdRepeat_%1").arg(i));
    }
    void Tick() { Program().Timer1_Timer(); }
};

} // namespace

TEST_F(HoleListProgram, ShippedDrillFileConvertedAndReplayedMeasuresEveryHole) {
    const fs::path list = Folder() / "HOLES.TXT";
    const std::string input = Bytes(list);
    ASSERT_NE(input, "<none>") << "the drill file is shipped";
    EXPECT_EQ(Main()->MenuItem("mnuTransferToRef")->text().toStdString(), Message(1096));
    Convert("HOLES.TXT");
    EXPECT_EQ(TakeBoxes(ui), Message(1448) + "\n");
    EXPECT_EQ(Bytes(list), input);

    const auto program = SavedProgramLines(Folder() / "HOLES.rep");
    ASSERT_TRUE(program);
    ASSERT_EQ(program->size(), 16u);
    EXPECT_EQ(program->back(), "#999");
    const double pxPerMm = AppReach::AutoTools(*application).Calibration().ScaleLength;
    ASSERT_GT(pxPerMm, 1);
    for (size_t i = 0; i < 5; ++i) {
        const Hole& h = kHoles[i];
        SCOPED_TRACE(i);
        EXPECT_EQ((*program)[3 * i], "#141.0/XYDF");
        // The reference: the hole, radius + half the 20 px ring in mm.
        const std::string r01 = (*program)[3 * i + 1];
        ASSERT_EQ(r01.rfind("R01 X", 0), 0u) << r01;
        char want[80];
        std::snprintf(want, sizeof want, "R01 X%08.3f Y%08.3f R%08.3f", h.x, h.y,
                      (h.dia / 2 * pxPerMm + 10) / pxPerMm);
        EXPECT_EQ(r01, want);
        std::snprintf(want, sizeof want, "[CI 320.0000 240.0000 %.4f %.4f]",
                      h.dia / 2 * pxPerMm + 10, h.dia / 2 * pxPerMm - 10);
        EXPECT_EQ((*program)[3 * i + 2], want);
    }

    // Replayed from the run window on the part as it stands, the stage 50 mm
    // beside each hole when its step comes: the run holds on the tool until
    // the stage is brought there, and Calculate measures the bore.
    OpenFromRunButton(MeasuringWindowOf(*application), "holes.rep");
    ASSERT_TRUE(Replaying(*application));
    for (size_t i = 0; i < 5; ++i) {
        const Hole& h = kHoles[i];
        SCOPED_TRACE(i);
        const auto* bore = BoreAt(h);
        ASSERT_NE(bore, nullptr) << "every shipped hole lies on a bore of the part";
        ASSERT_EQ(bore->diameter, h.dia);
        Machine().SetPosition({h.x + 50, h.y, 30});
        ASSERT_TRUE(TickToCircleRecord(*application));
        EXPECT_FALSE(QuickButton(37)->isEnabled()) << "offered away from the hole";
        // Brought near the hole (the operator stops a little off its centre).
        Machine().SetPosition({h.x - 0.2, h.y + 0.15, 30});
        Tick();
        Tick();
        ASSERT_TRUE(QuickButton(37)->isEnabled());
        Click(QuickButton(37));
        const kernel::ElemRecord c = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(c.Type, "CI");
        EXPECT_NEAR(c.V1, bore->cx, kTol);
        EXPECT_NEAR(c.V2, bore->cy, kTol);
        EXPECT_NEAR(c.V7, bore->diameter, kTol);
    }
    ASSERT_TRUE(TickToEnd(*application, 30));
    EXPECT_EQ(TakeBoxes(ui), "");
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 6);
}

TEST_F(HoleListProgram, DamagedListsAreRefusedWholeAndTheInputKept) {
    const std::string head = "M48\r\nMETRIC\r\n;\r\nT01C6.0\r\n";
    const auto Repeated = [](const std::string& lines, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += lines;
        return s;
    };
    const struct {
        const char* what;
        std::string text;
        int message;
        const char* line; // the line named, "" for none
        size_t failAfter; // reads fail after these bytes; 0: no fault
    } cases[] = {
        {"no %", head + "T1\r\nX1Y1\r\nM30\r\n", 1644, "", 0},
        {"no M", head + "%\r\nT1\r\nX1Y1\r\n", 1645, "", 0},
        {"Y before X", head + "%\r\nT1\r\nY1X1\r\nM30\r\n", 1646, "7: Y1X1", 0},
        {"tool T1A", head + "T1AC3\r\n%\r\nT1\r\nX1Y1\r\nM30\r\n", 1647, "5: T1AC3", 0},
        {"101 groups", head + "%\r\n" + Repeated("T1\r\nX1Y1\r\n", 101) + "M30\r\n", 1648,
         "206: T1", 0},
        {"a read failing half way", head + "%\r\nT1\r\nX1Y1\r\nX2Y2\r\nM30\r\n", 1649, "", 20},
        // Three program lines a hole: more than the 32767 a program can have.
        {"11,000 holes", head + "%\r\nT1\r\n" + Repeated("X1Y1\r\n", 11000) + "M30\r\n", 1650, "",
         0},
    };
    const fs::path list = Folder() / "BAD.TXT", out = Folder() / "BAD.rep";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filefaults::Clear();
        ASSERT_TRUE(platform::files::ReplaceFile(list, c.text));
        if (c.failAfter) filefaults::FailReadsAfter(list, c.failAfter);
        Convert("BAD.TXT");
        ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
        const std::string box = ui.shown[0].text;
        EXPECT_EQ(box.rfind(Message(c.message), 0), 0u) << box;
        EXPECT_NE(box.find(Message(1652)), std::string::npos) << box;
        if (*c.line) {
            EXPECT_NE(box.find(Message(1651) + " " + c.line), std::string::npos) << box;
        }
        if (c.message == 1650) {
            EXPECT_NE(box.find(out.string() + "\nthe program has more than 32767 lines"),
                      std::string::npos)
                << box;
        }
        EXPECT_EQ(box.find(Message(1448)), std::string::npos);
        ui.shown.clear();
        filefaults::Clear();
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(Bytes(list), c.text);
    }
    // A list already converted keeps its program when the next try fails.
    ASSERT_TRUE(platform::files::ReplaceFile(list, head + "%\r\nT1\r\nX1Y1\r\nM30\r\n"));
    Convert("BAD.TXT");
    EXPECT_EQ(TakeBoxes(ui), Message(1448) + "\n");
    const std::string converted = Bytes(out);
    ASSERT_NE(converted, "<none>");
    ASSERT_TRUE(platform::files::ReplaceFile(list, head + "%\r\nT1\r\nX1\r\nM30\r\n"));
    Convert("BAD.TXT");
    EXPECT_EQ(TakeBoxes(ui).rfind(Message(1646), 0), 0u);
    EXPECT_EQ(Bytes(out), converted);
}

// An inch list whose hole lies beyond the stage's reach once in millimetres
// is refused at reading, naming the reach, the line and the file; no program
// is written. Within the reach the same list converts.
TEST_F(HoleListProgram, InchHolesBeyondTheStagesReachAreRefused) {
    Set("SYSTEM", "TransferUnit", "1");
    const std::string head = "M48\r\nINCH\r\n;\r\nT01C0.5\r\n%\r\nT1\r\n";
    const fs::path list = Folder() / "INCH.TXT", out = Folder() / "INCH.rep";
    for (const char* hole : {"X999999Y1", "X1Y-39371", "X1E999Y1"}) {
        SCOPED_TRACE(hole);
        const std::string text = head + hole + "\r\nM30\r\n";
        ASSERT_TRUE(platform::files::ReplaceFile(list, text));
        Convert("INCH.TXT");
        ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
        const std::string box = ui.shown[0].text;
        ui.shown.clear();
        std::string reach = Message(1613);
        reach.replace(reach.find("%1"), 2, "999999");
        EXPECT_EQ(box.rfind(reach, 0), 0u) << box;
        EXPECT_NE(box.find(Message(1651) + " 7: " + hole), std::string::npos) << box;
        EXPECT_NE(box.find(list.string()), std::string::npos) << box;
        EXPECT_NE(box.find(Message(1652)), std::string::npos) << box;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(Bytes(list), text);
    }
    ASSERT_TRUE(platform::files::ReplaceFile(list, head + "X39370Y-1.5\r\nM30\r\n"));
    Convert("INCH.TXT");
    EXPECT_EQ(TakeBoxes(ui), Message(1448) + "\n");
    const auto program = SavedProgramLines(out);
    ASSERT_TRUE(program);
    ASSERT_EQ(program->size(), 4u);
    EXPECT_EQ((*program)[1].rfind("R01 X999998.000 Y", 0), 0u) << (*program)[1];
}

// Killed right after the new program was renamed into place, the folder
// holds the old program or the whole new one, never a part. (The conversion
// of the file the dialog chose: a dialog's threads do not survive the fork.)
TEST_F(HoleListProgram, AKillAfterTheRenameLeavesAWholeProgram) {
    const fs::path list = Folder() / "HOLES.TXT", out = Folder() / "HOLES.rep";
    const std::string old = "#141.0/XYDF\r\n#999\r\n";
    ASSERT_TRUE(platform::files::ReplaceFile(out, old));
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            filefaults::KillAfterRenameOnto(out);
            app::ConvertHoleListFile(application->Parts(), list);
            std::exit(0);
        },
        ::testing::KilledBySignal(9), "");
    const std::string now = Bytes(out);
    if (now != old) {
        const auto lines = partprogram::SplitLines(now);
        ASSERT_EQ(lines.size(), 16u) << now;
        EXPECT_EQ(lines.back(), "#999");
    }
}
