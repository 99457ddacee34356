// The measuring window's periphery as the operator reaches it: the switch
// panels, the unit panel, the log with its print button and the command entry.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "TempHome.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "measuring/frmVEMM.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/sim/SimMachine.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace {

struct Runner : measuring::RepeatLineRunner {
    std::vector<std::string> lines;
    int16_t no = 1;
    void RunRepeatLine(const std::string& l) override { lines.push_back(l), ++no; }
    int16_t RepeatLineNo() override { return no; }
    void SetRepeatLineNo(int16_t n) override { no = n; }
};

struct Periphery : ::testing::Test {
    TempHome home;
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine{clock};
    platform::devices::SimCounterLibs sim{machine};
    counters::CounterState cs;
    kernel::KernelState ks;
    counters::CompTables comp;
    platform::RecordingPrompt prompt;
    counters::CounterContext ctx{cs, ks, comp, sim.Libs(), prompt};
    shell::ShellState shellState;
    shell::StatusBarModel bar;
    measuring::MeasuringHost host;
    measuring::CommandCycle cycle{ctx, shellState, bar, host};
    measuring::frmVEMM window{bar, "Tav25D.INI"};
    Runner runner;

    Periphery() {
        ctx.msgText = [](int16_t n) { return "m" + std::to_string(n); };
        window.AttachCycle(cycle);
        window.LineRunner = &runner;
    }
    QLabel* Label(const char* name) { return window.findChild<QLabel*>(name); }
    std::string Text(QLabel* l) { return l->text().toStdString(); }
};

TEST_F(Periphery, PanelClicksToggleTheirSwitches) {
    QTest::mouseClick(Label("Panel3D16"), Qt::LeftButton);
    EXPECT_EQ(Text(window.Panel3D17), "m389");
    EXPECT_FALSE(cycle.Model().PointInputOn);
    QTest::mouseClick(Label("Panel3D16"), Qt::LeftButton);
    EXPECT_EQ(Text(window.Panel3D17), "m451");
    EXPECT_TRUE(cycle.Model().PointInputOn);

    int ended = 0;
    window.EndPrintDoc = [&] { ++ended; };
    window.Panel3D5->setText("m389");
    QTest::mouseClick(Label("Panel3D4"), Qt::LeftButton);
    EXPECT_EQ(Text(window.Panel3D5), "m451");
    QTest::mouseClick(Label("Panel3D4"), Qt::LeftButton);
    EXPECT_EQ(Text(window.Panel3D5), "m389");
    EXPECT_EQ(ended, 1);

    cycle.Model().Text1 = "No. 1\r\n";
    QTest::mouseClick(Label("Panel3D24"), Qt::LeftButton);
    EXPECT_EQ(Text(window.Panel3D35), "ON");
    EXPECT_EQ(cycle.Model().Text1.rfind("m391\r\n---", 0), 0u);
    QTest::mouseClick(Label("Panel3D24"), Qt::LeftButton);
    EXPECT_EQ(Text(window.Panel3D35), "OFF");

    measuring::RetryState retry{true, 0, 9, 4, 0, 3};
    window.Retry = [&] { return &retry; };
    QTest::mouseClick(window.Panel3D29, Qt::LeftButton);
    EXPECT_EQ(retry.RepeatLineNo, 4);
    EXPECT_EQ(retry.StepReady, -1);
}

TEST_F(Periphery, UnitPanelSwitchesAndBack) {
    cs.Xoffset = 0.5f;
    cycle.State().ProbeDia = 2;
    window.Redraw();
    EXPECT_EQ(Text(window.pnlProbeDimeter), "2.000");
    QTest::mouseClick(window.Unit, Qt::LeftButton);
    EXPECT_EQ(Text(window.Unit), "INCH");
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f / 25.4f);
    EXPECT_EQ(Text(window.pnlProbeDimeter), "0.0787");
    QTest::mouseClick(Label("Panel3D21"), Qt::LeftButton);
    EXPECT_EQ(Text(window.Unit), "mm");
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f);
    EXPECT_FLOAT_EQ(cycle.State().ProbeDia, 2);
}

TEST_F(Periphery, LogLimitPrintButtonAndPrintout) {
    EXPECT_FALSE(window.Command3D13->isEnabled());
    cycle.Model().Text1 = std::string(15001, 'x');
    window.Redraw();
    EXPECT_EQ(cycle.Model().Text1.size(), 10000u);
    EXPECT_TRUE(window.Command3D13->isEnabled());
    cycle.Model().Text1 = "No. 7 X 1.5\r\nlast";
    window.Redraw();
    ASSERT_TRUE(window.Command3D13_Click(home.file("log.pdf").string()));
    EXPECT_TRUE(std::filesystem::file_size(home.file("log.pdf")) > 0);
    cycle.Model().Text1.clear();
    window.Redraw();
    EXPECT_FALSE(window.Command3D13->isEnabled());
}

TEST_F(Periphery, CommandEntryRunsStepLinesAndRefusesOthers) {
    window.Text2->setText("#141.8");
    QTest::keyClick(window.Text2, Qt::Key_Return);
    EXPECT_EQ(runner.lines, std::vector<std::string>{"#141.8"});
    EXPECT_EQ(window.Text2->text(), "");
    EXPECT_EQ(runner.no, 1);
    window.Text2->setText("go home");
    QTest::keyClick(window.Text2, Qt::Key_Return);
    EXPECT_EQ(runner.lines.size(), 1u);
    EXPECT_EQ(window.Text2->text(), "go home");
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_NE(prompt.shown.back().text.find("go home"), std::string::npos);
}

} // namespace

namespace {

TEST_F(Periphery, RightClickOnTheLogChoosesColourThenFontAndCancelEndsIt) {
    int fontAsked = 0;
    window.ChooseColor = [](const QColor& start) -> std::optional<QColor> {
        EXPECT_EQ(start, QColor(0, 0, 128));
        return std::nullopt; // cancelled
    };
    window.ChooseFont = [&](const QFont& f) -> std::optional<QFont> {
        ++fontAsked;
        QFont g = f;
        g.setPointSize(21);
        return g;
    };
    const QColor before = window.Text1->palette().color(QPalette::Base);
    QTest::mouseClick(window.Text1->viewport(), Qt::RightButton);
    EXPECT_EQ(fontAsked, 0);
    EXPECT_EQ(window.Text1->palette().color(QPalette::Base), before);

    window.ChooseColor = [](const QColor&) -> std::optional<QColor> { return QColor(1, 2, 3); };
    QTest::mouseClick(window.Text1->viewport(), Qt::RightButton);
    EXPECT_EQ(fontAsked, 1);
    EXPECT_EQ(window.Text1->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_EQ(window.Text1->font().pointSize(), 21);
}

} // namespace
