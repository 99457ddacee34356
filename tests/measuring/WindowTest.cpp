// The measuring window: captions drawn from the command cycle's model, the
// load's reset and texts, the buttons and keys that reach the commands.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "CycleParts.h"
#include "MeasuringControls.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "measuring/frmVEMM.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/profile/Profile.h"
#include "platform/sim/SimMachine.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace {

// CycleParts is a base class, so the bar, the cycle and the contexts it holds exist before the
// window member is built on them. Each test writes into the cycle's model or the shared state,
// lets the window draw, and reads the labels back by their object names.
struct WindowFixture : ::testing::Test, CycleParts<> {
    // The language goes in front of every text number, so "en557" tells both which text was asked
    // for and which language was in force when it was drawn.
    std::string language = "en";
    measuring::frmVEMM window{bar, "Tav25D.INI"};

    WindowFixture() {
        // The lambda reads language through the fixture at each call, so a test can change the
        // language later without setting msgText again.
        ctx.msgText = [this](int16_t n) { return language + std::to_string(n); };
        window.AttachCycle(cycle);
    }
    std::string Text(QLabel* l) { return l->text().toStdString(); }
};

} // namespace

TEST_F(WindowFixture, CaptionsFollowTheModelWhateverTheLanguage) {
    auto& m = cycle.Model();
    m.pnlPointCount = 3;
    // A Message command shows the text of its number: 557 becomes "en557". An Auto command shows
    // the fixed word "AUTO", whatever the language.
    m.Panel3D12 = {measuring::CommandName::Message, 557, {}};
    m.PointInputOn = false;
    m.cmd3dCalEnabled = true;
    // Writing a model field is a plain assignment; Changed() comes after the writes, and the
    // captions are compared only after it.
    cycle.Changed();
    EXPECT_EQ(Text(VemmPanel(&window, "pnlPointCount")), "3");
    EXPECT_EQ(Text(window.findChild<QLabel*>("Panel3D12")), "en557");
    // With PointInputOn false this panel shows text 389.
    EXPECT_EQ(Text(window.findChild<QLabel*>("Panel3D17")), "en389");
    EXPECT_TRUE(VemmButton(&window, "cmd3dCal")->isEnabled());
    // Another language changes the texts, not the state.
    language = "zh";
    m.Panel3D12 = {measuring::CommandName::Auto, 0, {}};
    cycle.Changed();
    EXPECT_EQ(Text(window.findChild<QLabel*>("Panel3D12")), "AUTO");
    EXPECT_TRUE(cycle.IsAutoCommand());
    EXPECT_FALSE(cycle.WaitingForPoints());
    // Nothing in the model changed for this panel, yet its text must now be the Chinese one:
    // Changed() also redraws captions whose model value stayed the same.
    EXPECT_EQ(Text(window.findChild<QLabel*>("Panel3D17")), "zh389");
}

// Every value is first set away from its expected result, so a reset that Form_Load leaves out
// fails here.
TEST_F(WindowFixture, LoadResetsTheMeasuringStateAndReadsItsSettings) {
    // The settings are stored before the load, under the same file name the window was constructed
    // with.
    platform::profile::WritePrivateProfileString("SYSTEM", "Decimals", "3", "Tav25D.INI");
    platform::profile::WritePrivateProfileString("SYSTEM", "ProbeDimeter", "2.5", "Tav25D.INI");
    platform::profile::WritePrivateProfileString("SYSTEM", "VEMOSIZE", "3", "Tav25D.INI");
    ks.WorkPlane = 3, ks.WcsOrgX = 5, ks.WcsXL = 0, ks.WcsXM = 1;
    cs.PosiOffsetY = 4;
    cs.ProbeTouched = true;
    cycle.Model().Text1 = "old";
    cycle.Model().PointInputOn = false;
    window.Form_Load();
    EXPECT_EQ(ks.WorkPlane, 1);
    EXPECT_EQ(ks.WcsOrgX, 0);
    EXPECT_EQ(ks.WcsXL, 1);
    EXPECT_EQ(cs.PosiOffsetY, 0);
    EXPECT_FALSE(cs.ProbeTouched);
    EXPECT_TRUE(cs.Sts_MCS);
    EXPECT_EQ(cycle.Model().Text1, "");
    EXPECT_EQ(Text(window.findChild<QLabel*>("Panel3D17")), "en451");
    EXPECT_FLOAT_EQ(cycle.State().ProbeDia, 2.5f);
    // The stored "2.5" comes out as "2.500" because Decimals is 3; the same setting gives the
    // three places in DecimalFmt.
    EXPECT_EQ(Text(window.findChild<QLabel*>("pnlProbeDimeter")), "2.500");
    EXPECT_EQ(cs.DecimalFmt, "   0.000    ");
    EXPECT_EQ(VemmButton(&window, "cmdQuit")->font().pointSize(), 6);
    EXPECT_EQ(VemmButton(&window, "cmdPointInput")->text().toStdString(), "en1282");
    EXPECT_EQ(Text(window.findChild<QLabel*>("Panel3D28")), "en552");
    EXPECT_EQ(cycle.Get_TOL(), 0);
    EXPECT_EQ(bar.Get_StatusBar("TOL_V"), "OFF");
    // The load must run through without putting a prompt to the operator.
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(WindowFixture, ButtonsPicturesAndSpaceBarReachTheCommands) {
    // All the callbacks write into one list, so the final comparison checks their order and number
    // as well as their arguments.
    std::vector<std::string> calls;
    window.StartCommand = [&](const std::string& code, int16_t hide) {
        calls.push_back(code + "/" + std::to_string(hide));
    };
    window.PointInput = [&] { calls.push_back("point"); };
    window.EndCommand = [&] { calls.push_back("end"); };
    VemmPicture(&window, 3)->click();
    QTest::mouseDClick(VemmPicture(&window, 2), Qt::LeftButton);
    VemmButton(&window, "cmdPointInput")->click();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // The key goes to a button that is not the point input button, and must still end in
    // PointInput, the second "point" in the list. sendEvent delivers at once and does not take
    // ownership, so the event may live on the stack.
    QCoreApplication::sendEvent(VemmButton(&window, "Command3D4"), &space);
    window.EraseImageTools = [&] { calls.push_back("erase"); };
    VemmButton(&window, "cmdQuit")->click();
    // Another window's end of the mode leaves the tools on the image.
    window.Pub_cmdQuit_Click();
    // The quit button gives "end" and then "erase"; Pub_cmdQuit_Click adds the last "end" alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"121/1", "111/0", "point", "point", "end", "erase",
                                               "end"}));
}
