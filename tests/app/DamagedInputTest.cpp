// The program starts and runs with damaged numbers in its files: a settings
// value that does not convert counts as the key's default, a compensation
// table that does not load is reported and the program runs without it. A
// typed line with numbers no count or length can be is refused.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>

#include "AppReach.h"
#include "FileFaults.h"
#include "MeasuringControls.h"
#include "ProgramFixture.h"
#include "TempHome.h"
#include "app/ProgramStart.h"
#include "counters/frmCounter.h"
#include "dialogs/frmVEMEASU.h"
#include "kernel/MeasuSetting.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "resultdoc/frmEdit.h"
#include "view3d/Dx7Canvas.h"

namespace {

struct DamagedFile {
    const char* name;
    const char* file;
    std::string bytes;
    // The error box expected at start, or "" for none: a table is not used
    // for `reason` (a grid line without two numbers: its own message), then
    // the file, the line and the field.
    const char* report;
    // The keys the one box at the end of the start lists as replaced.
    std::vector<std::string> replaced = {};
    // Values the box quotes whole, and keys it must not list.
    std::vector<std::string> quoted = {"\"1E999\""};
    std::vector<std::string> kept = {};
    int16_t reason = 1881; // a field that is no number a table holds
};

std::string CompSet(const std::string& firstLine) {
    std::string s = firstLine + "\r\n";
    for (int i = 2; i <= 99; ++i)
        s += "\r\n";
    return s;
}

std::string KorrErr(const std::string& firstNode) {
    std::string s;
    for (int i = 0; i < 6; ++i)
        s += "\r\n";
    s += firstNode + "\r\n";
    for (int i = 2; i <= 1225; ++i)
        s += "0 0\r\n";
    return s;
}

const DamagedFile kDamaged[] = {
    // Six fields of 12 characters: a good one, then one beyond a double.
    {"CompSetBeyondDouble", "COMP.SET", CompSet("     0.00100        1E999"),
     "COMP.SET, line 1, field 2: \"1E999\""},
    {"CompSetBeyondFloat", "COMP.SET", CompSet("     1.0E+39"),
     "COMP.SET, line 1, field 1: \"1.0E+39\""},
    // A number, but beyond the six whole digits of a field and the stage.
    {"CompSetBeyondReach", "COMP.SET", CompSet("        1E30,000000.00000"),
     "COMP.SET, line 1, field 1: \"1E30\""},
    {"KorrErrBeyondReach", "KORR.ERR", KorrErr("1E30 0"), "KORR.ERR, line 7, field 1: \"1E30\""},
    // The first node is line 7, after six header lines.
    {"KorrErrBeyondDouble", "KORR.ERR", KorrErr("0.001 1E999"),
     "KORR.ERR, line 7, field 2: \"1E999\""},
    {"KorrErrCutShort",
     "KORR.ERR",
     KorrErr("0 0").substr(0, 40),
     "KORR.ERR, line 13",
     {},
     {},
     {},
     1884},
    {"CompGridBeyondDouble", "COMP2.SET", "1E999,0\r\n", "COMP2.SET, line 1, field 1: \"1E999\""},
    {"SettingsBeyondRange",
     "Tav25D.INI",
     "[SYSTEM]\r\nLinearCard=B\r\nCounterZeroSet=1E999\r\nCounterPosiTop=1E999\r\n"
     "CounterPosiLeft=-1E300\r\nUnit=1E999\r\nEditPosiTop=1E999\r\nEditPosiLeft=-1E999\r\n"
     "EditPosiHeight=1E300\r\nEditPosiWidth=4E9\r\nCompSetCols=1E999\r\n"
     "[VEMOEditor/Color]\r\nhColor(1)=1E999\r\nhColor(2)=99999999999\r\n"
     "[VEMOEditor/Font/Print]\r\nftSize(1)=1E999\r\nftSize(2)=1E30\r\nftBold(1)=1E999\r\n",
     "",
     {"CounterZeroSet", "CounterPosiTop", "CounterPosiLeft", "Unit", "EditPosiTop", "EditPosiLeft",
      "CompSetCols"}},
    // Keys of the counters, the light controller and the motion box that
    // no 16-bit setting can be: the start goes on with their defaults.
    {"CounterKeysBeyondDouble",
     "Tav25D.INI",
     "[SYSTEM]\r\nLinearCard=B\r\nScaleTimes=1E999\r\nNumAxis=-1E999\r\nAddCheckSum=1E999\r\n"
     "B_Type_ADDRESS=1E999\r\nLC_ControlType=1E999\r\nN_Type_ADDRESS=1E999\r\n"
     "ReceiveOK=1E999\r\nWaitGoToOK=1E300\r\n",
     "",
     {"ScaleTimes", "NumAxis", "AddCheckSum", "B_Type_ADDRESS", "LC_ControlType", "N_Type_ADDRESS",
      "ReceiveOK", "WaitGoToOK"}},
    // A card address is hexadecimal digits: "-1E999" is no card at 0.
    {"CardAddressesNoHexDigits",
     "Tav25D.INI",
     "[SYSTEM]\r\nLinearCard=B\r\nB_Type_ADDRESS=-1E999\r\nN_Type_ADDRESS=-1E999\r\n",
     "",
     {"B_Type_ADDRESS", "N_Type_ADDRESS"},
     {"B_Type_ADDRESS = \"-1E999\""}},
    // Values longer than the reader's five characters: a cut through the
    // number is refused and quoted whole, a cut of words after it is not.
    {"CounterKeysLongerThanTheirBuffer",
     "Tav25D.INI",
     "[SYSTEM]\r\nLinearCard=B\r\nScaleTimes=200000\r\nWaitGoToOK=-1E999\r\n"
     "ReceiveOK=0    as shipped\r\n",
     "",
     {"ScaleTimes", "WaitGoToOK"},
     {"ScaleTimes = \"200000\"", "WaitGoToOK = \"-1E999\""},
     {"ReceiveOK"}},
};

struct DamagedStart : ProgramFixture, ::testing::WithParamInterface<DamagedFile> {
    void BeforeStart() override {
        ASSERT_TRUE(platform::files::ReplaceFile(home.file(GetParam().file), GetParam().bytes));
    }
};

} // namespace

TEST_P(DamagedStart, ProgramStartsAndRuns) {
    const DamagedFile& c = GetParam();
    ASSERT_NE(application->MainWindow(), nullptr);
    // Whatever failed to load was said once, as a load failure.
    std::vector<std::string> boxes;
    for (const auto& s : ui.shown)
        boxes.push_back(s.text);
    if (*c.report) {
        // The system's error box names the file with its folder.
        const std::string report =
            shell::GetMsgText(1879) + " " + shell::GetMsgText(c.reason) + "\r\n" +
            platform::basic::Replace(c.report, std::string(c.file), home.file(c.file).string());
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), report), 1)
            << ::testing::PrintToString(boxes);
    } else if (c.replaced.empty()) {
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    }
    if (!c.replaced.empty()) {
        // One box at the end of the start names the file and each key
        // replaced, with the value found.
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        const std::string& box = boxes[0];
        EXPECT_EQ(box.rfind(shell::GetMsgText(1956), 0), 0u) << box;
        EXPECT_NE(box.find(home.file("Tav25D.INI").string() + " [SYSTEM] "), std::string::npos)
            << box;
        for (const std::string& key : c.replaced)
            EXPECT_NE(box.find("] " + key + " = \""), std::string::npos) << key << "\n" << box;
        for (const std::string& value : c.quoted)
            EXPECT_NE(box.find(value), std::string::npos) << value << "\n" << box;
        for (const std::string& key : c.kept)
            EXPECT_EQ(box.find("] " + key + " = "), std::string::npos) << key << "\n" << box;
    }

    // No table from a damaged file is in force: readings are the stage's own.
    const counters::CompTables& comp = AppReach::Counters(*application).Context().comp;
    for (const auto& row : comp.CompTable)
        for (float v : row)
            EXPECT_EQ(v, 0.0f);
    for (const auto& node : comp.KorrErrGrid) {
        EXPECT_EQ(node.DX, 0.0f);
        EXPECT_EQ(node.DY, 0.0f);
    }
    counters::frmCounter* counter = application->CounterWindow();
    Machine().SetPosition({zero.x + 12.5, zero.y, zero.z - 2});
    AppReach::PollOnce(*application);
    EXPECT_EQ(counter->DispX_Axis->text().trimmed().toStdString(), "12.5000");
    EXPECT_EQ(counter->DispZ_Axis->text().trimmed().toStdString(), "-2.0000");

    // Keys that did not convert hold their defaults: the counters read the
    // card at the address the CONFIG window shows.
    EXPECT_TRUE(counter->OptMM->isChecked());
    EXPECT_EQ(AppReach::Counters(*application).Context().cs.B_Type_ADDRESS, 0x287);
    resultdoc::frmEdit* edit = ResultDocumentOf(*application);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->hColor[1], 16777215u);
    EXPECT_EQ(edit->hColor[2], 4227072u);
    EXPECT_EQ(edit->ftSize[1], 10.0f);
    EXPECT_EQ(edit->ftSize[2], 10.0f);
    EXPECT_EQ(edit->ftBold[1], 0);
}

INSTANTIATE_TEST_SUITE_P(RunningProgram, DamagedStart, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
struct CommandEntry : ProgramFixture {};
} // namespace

TEST_F(CommandEntry, LinesWithHundredsOfDigitsAreRefused) {
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);
    const std::string digits(400, '9');
    for (const std::string& line : {"#111." + digits, "#111/XP" + digits}) {
        ui.shown.clear();
        VemmEntry(vemm)->setText(QString::fromStdString(line));
        QTest::keyClick(VemmEntry(vemm), Qt::Key_Return);
        ASSERT_EQ(ui.shown.size(), 1u) << line.substr(0, 12);
        EXPECT_EQ(ui.shown[0].text.substr(0, 14), "\"" + line.substr(0, 13)) << ui.shown[0].text;
        // The line stays in the box to be mended.
        EXPECT_EQ(VemmEntry(vemm)->text().toStdString(), line);
    }
    // A good line still runs afterwards.
    ui.shown.clear();
    VemmEntry(vemm)->setText("#111/XYZ");
    QTest::keyClick(VemmEntry(vemm), Qt::Key_Return);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(VemmEntry(vemm)->text().isEmpty());
}

namespace {
namespace it = kernel::item;

// The shipped settings file cut short just before the circle's output items.
struct CutShortSettings : ProgramFixture {
    void BeforeStart() override {
        CopyShippedSettings();
        const auto file = home.file("Tav25D.INI");
        std::string bytes = platform::files::ReadWholeFile(file).value();
        const size_t at = bytes.find("141=");
        ASSERT_NE(at, std::string::npos);
        ASSERT_TRUE(platform::files::ReplaceFile(file, bytes.substr(0, at + 2)));
    }
};
} // namespace

// The circle armed from its menu item ticks the output items the program
// ships with (X, Y, D1 and the roundness), not none at all.
TEST_F(CutShortSettings, CircleArmsWithTheShippedOutputItems) {
    application->MainWindow()->MenuItem("mPRG141")->trigger();
    QCoreApplication::processEvents();
    dialogs::frmVEMEASU* panel = MeasuPanelOf(*application);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    for (int box = 1; box <= 49; ++box)
        EXPECT_EQ(panel->Check3D(box)->isChecked(),
                  box == it::X || box == it::Y || box == it::D1 || box == it::F)
            << panel->Check3D(box)->text().toStdString();
    // A key the operator stored empty stays empty.
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("SETMEASU", "141", "/", "Tav25D.INI"));
    application->MainWindow()->MenuItem("mPRG141")->trigger();
    QCoreApplication::processEvents();
    for (int box = 1; box <= 49; ++box)
        EXPECT_FALSE(panel->Check3D(box)->isChecked()) << box;
}

// The same file has lost its [COLOR] section: the 3-D view is white with
// the elements in the shipped colours, not black on black, and a lost key
// is no damaged one: the start says nothing.
TEST_F(CutShortSettings, ViewTakesTheShippedColours) {
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    view3d::Dx7Canvas& view = AppReach::View3D(*application).Window();
    EXPECT_EQ(view.ClearColor, 0xFFFFFFu);
    const auto& colour = view.Scene().view.GraphColor;
    EXPECT_EQ(colour[4], 16711935u);  // circles
    EXPECT_EQ(colour[2], 16711680u);  // lines
    EXPECT_EQ(colour[21], 16777215u); // background
}

// A first start on a full disk: the shipped files cannot be copied and the
// catalogue cannot be built. One box, in the texts the program carries,
// names the folder and the reason, and the start ends there instead of
// showing a box for every text it cannot read.
TEST(FirstStart, FullDiskIsToldOnceWithTheFolder) {
    TempHome home;
    platform::RecordingPrompt ui;
    filefaults::FailWritesUnder(home.path());
    const bool goOn = app::PutShippedFiles(ui, TAV_DATA_DIR, TAV_SETTINGS_DIR,
                                           QString(TAV_DATA_DIR) + "/VEMOE.MSG");
    filefaults::Clear();
    EXPECT_FALSE(goOn);
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    const std::string shipped =
        platform::files::ReadWholeFile(std::filesystem::path(TAV_DATA_DIR) / "VEMOE.MSG").value();
    auto line = [&shipped](int n) {
        size_t at = 0;
        for (int i = 1; i < n; ++i)
            at = shipped.find('\n', at) + 1;
        return shipped.substr(at, shipped.find('\r', at) - at);
    };
    EXPECT_EQ(box.rfind(line(1958) + "\n" + platform::files::ProgramFolder().string() + "\n", 0),
              0u)
        << box;
    EXPECT_NE(box.find("No space left on device"), std::string::npos) << box;
    // The texts the program carries answer every message meanwhile.
    EXPECT_EQ(shell::GetMsgText(1361, &ui), line(1361));
    EXPECT_EQ(ui.shown.size(), 1u);
    shell::UseBuiltInTexts({});
}
