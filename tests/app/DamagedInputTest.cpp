// The program starts and runs with damaged numbers in its files: a settings
// value that does not convert counts as the key's default, a compensation
// table that does not load is reported and the program runs without it. A
// typed line with numbers no count or length can be is refused.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <string>

#include "ProgramFixture.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "resultdoc/frmEdit.h"

namespace {

struct DamagedFile {
    const char* name;
    const char* file;
    std::string bytes;
    const char* report; // the error box expected at start, or "" for none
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
     "ERROR CODE IS 6\r\n\"Overflow\"\r\nCOMP.SET, line 1"},
    {"CompSetBeyondFloat", "COMP.SET", CompSet("     1.0E+39"),
     "ERROR CODE IS 6\r\n\"Overflow\"\r\nCOMP.SET, line 1"},
    {"KorrErrBeyondDouble", "KORR.ERR", KorrErr("0.001 1E999"), "ERROR CODE IS 6\r\n\"Overflow\""},
    {"CompGridBeyondDouble", "COMP2.SET", "1E999,0\r\n",
     "ERROR CODE IS 6\r\n\"Overflow\"\r\nCOMP2.SET, line 1"},
    {"SettingsBeyondRange", "Tav25D.INI",
     "[SYSTEM]\r\nLinearCard=B\r\nCounterZeroSet=1E999\r\nCounterPosiTop=1E999\r\n"
     "CounterPosiLeft=-1E300\r\nUnit=1E999\r\nEditPosiTop=1E999\r\nEditPosiLeft=-1E999\r\n"
     "EditPosiHeight=1E300\r\nEditPosiWidth=4E9\r\nCompSetCols=1E999\r\n"
     "[VEMOEditor/Color]\r\nhColor(1)=1E999\r\nhColor(2)=99999999999\r\n"
     "[VEMOEditor/Font/Print]\r\nftSize(1)=1E999\r\nftSize(2)=1E30\r\nftBold(1)=1E999\r\n",
     ""},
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
    if (*c.report)
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), c.report), 1)
            << ::testing::PrintToString(boxes);
    else
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

    // No table from a damaged file is in force: readings are the stage's own.
    const counters::CompTables& comp = application->Counters().Context().comp;
    for (const auto& row : comp.CompTable)
        for (float v : row)
            EXPECT_EQ(v, 0.0f);
    for (const auto& node : comp.KorrErrGrid) {
        EXPECT_EQ(node.DX, 0.0f);
        EXPECT_EQ(node.DY, 0.0f);
    }
    counters::frmCounter* counter = application->CounterWindow();
    Machine().SetPosition({zero.x + 12.5, zero.y, zero.z - 2});
    application->PollOnce();
    EXPECT_EQ(counter->DispX_Axis->text().trimmed().toStdString(), "12.5000");
    EXPECT_EQ(counter->DispZ_Axis->text().trimmed().toStdString(), "-2.0000");

    // Keys that did not convert hold their defaults.
    EXPECT_TRUE(counter->OptMM->isChecked());
    resultdoc::frmEdit* edit = application->ResultDocument();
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
    measuring::frmVEMM* vemm = application->MeasuringWindow();
    const std::string digits(400, '9');
    for (const std::string& line : {"#111." + digits, "#111/XP" + digits}) {
        ui.shown.clear();
        vemm->Text2->setText(QString::fromStdString(line));
        QTest::keyClick(vemm->Text2, Qt::Key_Return);
        ASSERT_EQ(ui.shown.size(), 1u) << line.substr(0, 12);
        EXPECT_EQ(ui.shown[0].text.substr(0, 14), "\"" + line.substr(0, 13)) << ui.shown[0].text;
        // The line stays in the box to be mended.
        EXPECT_EQ(vemm->Text2->text().toStdString(), line);
    }
    // A good line still runs afterwards.
    ui.shown.clear();
    vemm->Text2->setText("#111/XYZ");
    QTest::keyClick(vemm->Text2, Qt::Key_Return);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(vemm->Text2->text().isEmpty());
}
