// The program starts with numbers in its settings and databases that no
// position, scale or element can have, and goes on: a setting reads its
// default, a database row is refused, and no position, offset or element is
// infinite or beyond 999999. A settings write that fails is told, naming the
// file and the reason, and the window shows what is stored. An unusable
// program folder is told with the system's reason.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "FileFaults.h"
#include "ProgramFixture.h"
#include "app/ProgramStart.h"
#include "coordsys/TipTable.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "imagetools/EdgeSettings.h"
#include "kernel/ElementMemory.h"
#include "platform/db/Database.h"
#include "platform/profile/Profile.h"
#include "view3d/Dx7Canvas.h"

namespace {

bool WithinReach(double v) {
    return std::isfinite(v) && std::abs(v) <= 999999;
}

struct Damage {
    const char* name;
    // Puts the damage into the shipped files before the start.
    void (*put)(const TempHome& home);
    // What the running program holds afterwards.
    void (*check)(app::Application& a, const TempHome& home);
};

void Setting(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI"));
}

void ExpectEdgeOffsetsAtDefault(app::Application&, const TempHome&) {
    imagetools::EdgeSettings settings("Tav25D.INI");
    const imagetools::EdgeSettingValues& v = settings.For(1);
    EXPECT_EQ(v.LIOffsetPixelX_BtoW, 0);
    EXPECT_EQ(v.LIOffsetPixelY_WtoB, 0);
    EXPECT_EQ(v.GaugeConcircleOffsetX, 0);
}

const Damage kDamage[] = {
    {"GraphPlacementBeyondRange",
     [](const TempHome&) {
         Setting("SYSTEM", "GraphPosiTop", "1E999");
         Setting("SYSTEM", "GraphPosiLeft", "-1E300");
         Setting("SYSTEM", "GraphHeight", "1E300");
         Setting("SYSTEM", "GraphWidth", "1E999");
     },
     [](app::Application& a, const TempHome&) {
         // Each key reads as its default: the view's default size, beside the
         // measuring window.
         const QRect r = a.View3D().Window().parentWidget()->geometry();
         EXPECT_TRUE(std::abs(r.left()) < 10000 && std::abs(r.top()) < 10000) << r.left();
         EXPECT_TRUE(r.width() < 1000 && r.height() < 1000) << r.width() << "x" << r.height();
     }},
    {"EdgeOffsetsBeyondDouble",
     [](const TempHome&) {
         Setting("SCALE", "LIOffsetPixelX_BtoW1", "1E999");
         Setting("SCALE", "LIOffsetPixelY_WtoB1", "1E39");
         Setting("SCALE", "GaugeConcircleOffsetX1", "1E999");
     },
     ExpectEdgeOffsetsAtDefault},
    {"LensScalesNoLensHas",
     [](const TempHome&) {
         Setting("SCALE", "SaveROx", "1E39");
         Setting("SCALE", "ScaleLengthX1", "1E-300");
         Setting("SCALE", "ScaleLengthY1", "1E999");
         Setting("SYSTEM", "FocusX1", "1E39");
     },
     [](app::Application& a, const TempHome&) {
         const image::ImageSettings& s = a.ImageWindow()->Settings;
         EXPECT_EQ(s.SaveROx, 0);
         EXPECT_EQ(s.ScaleLengthX, 1);
         EXPECT_EQ(s.ScaleLengthY, 1);
         EXPECT_EQ(s.FocusX1, 270);
         const auto& lens = a.Optics().State().Lens;
         EXPECT_EQ(lens.ScaleLengthX, 1);
         EXPECT_EQ(lens.ScaleLengthY, 1);
         EXPECT_TRUE(WithinReach(lens.SaveROx));
     }},
    {"ProbeTipRowBeyondReach",
     [](const TempHome& home) {
         coordsys::TipTable(home.file("TIPDATA.db"), 2);
         auto db = platform::db::Database::Open(home.file("TIPDATA.db"));
         db.Prepare("UPDATE TipData SET X = 1e300 WHERE TipNo = 1").Run();
     },
     [](app::Application& a, const TempHome& home) {
         coordsys::TipTable tips(home.file("TIPDATA.db"), 2);
         EXPECT_EQ(tips.Row(1), std::nullopt);
         EXPECT_NE(tips.Row(2), std::nullopt);
         (void)a;
     }},
    {"StoredElementBeyondReach",
     [](const TempHome& home) {
         kernel::ElementMemory memo(home.file("Elemmemo.db"));
         memo.db()
             .Prepare("UPDATE ELEMMEMO SET Symbol = 'CI', D1 = 1e300 WHERE ADDRESSNO = 1")
             .Run();
         memo.db()
             .Prepare("UPDATE ELEMMEMO SET Symbol = 'CI', D1 = 3e38 WHERE ADDRESSNO = 2")
             .Run();
     },
     [](app::Application& a, const TempHome&) {
         kernel::ElementMemory* memo = a.Measuring().Memory();
         ASSERT_NE(memo, nullptr);
         EXPECT_EQ(memo->Read(1), std::nullopt);
         EXPECT_EQ(memo->Read(2), std::nullopt);
         EXPECT_NE(memo->Read(3), std::nullopt);
     }},
};

struct OutsideValues : ProgramFixture, ::testing::WithParamInterface<Damage> {
    void BeforeStart() override {
        CopyShippedSettings();
        GetParam().put(home);
    }
};

} // namespace

TEST_P(OutsideValues, ProgramRunsOnDefaultsAndRefusedRows) {
    ASSERT_NE(application->MainWindow(), nullptr);
    GetParam().check(*application, home);
    // Positions and offsets stay within the stage's reach.
    Machine().SetPosition({zero.x + 12.5, zero.y, zero.z});
    application->PollOnce();
    const auto& cs = application->Counters().State();
    EXPECT_TRUE(WithinReach(cs.PosiOffsetX) && WithinReach(cs.PosiOffsetY) &&
                WithinReach(cs.PosiOffsetZ));
    counters::frmCounter* counter = application->CounterWindow();
    for (QLabel* axis : {counter->DispX_Axis, counter->DispY_Axis, counter->DispZ_Axis}) {
        bool ok = false;
        const double v = axis->text().trimmed().toDouble(&ok);
        EXPECT_TRUE(ok && WithinReach(v)) << axis->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RunningProgram, OutsideValues, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
struct FullHome : ProgramFixture {
    void BeforeStart() override { CopyShippedSettings(); }
    void TearDown() override { filefaults::Clear(); }
};
} // namespace

// With no room left in the home folder, switching the counter window to RAZ
// tells the failure naming the settings file and its reason, once, and the
// window stays on XYZ, which is what the file holds.
TEST_F(FullHome, CounterFormFollowsWhatWasStored) {
    counters::frmCounter* counter = application->CounterWindow();
    ASSERT_TRUE(counter->OptCoordXYZ->isChecked());
    ui.shown.clear();
    filefaults::FailWritesUnder(home.file("Tav25D.INI").parent_path());
    counter->OptCoordRAZ->click();
    filefaults::Clear();
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    const std::string prefix = shell::GetMsgText(1600) + "\n" + home.file("Tav25D.INI").string() +
                               "\n" + shell::GetMsgText(1601);
    EXPECT_EQ(box.rfind(prefix, 0), 0u) << box;
    EXPECT_NE(box.find("No space left on device"), std::string::npos) << box;
    EXPECT_TRUE(counter->OptCoordXYZ->isChecked());
    EXPECT_FALSE(counter->OptCoordRAZ->isChecked());
    EXPECT_EQ(application->Counters().State().CoordType, '1');
    EXPECT_NE(
        platform::profile::GetPrivateProfileString("SYSTEM", "CoordType", "", 10, "Tav25D.INI"),
        "2");

    // With room again the same click switches and is stored.
    ui.shown.clear();
    counter->OptCoordRAZ->click();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(counter->OptCoordRAZ->isChecked());
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SYSTEM", "CoordType", "", 10, "Tav25D.INI"),
        "2");
}

// A home folder that cannot be made (a file stands where its parent folder
// should be) is told with the folder and the system's reason.
TEST(StartFolders, UnusableFolderIsToldWithTheReason) {
    TempHome home;
    ASSERT_TRUE(platform::files::ReplaceFile(home.file("blocker"), "x"));
    const std::string bad = home.file("blocker").string() + "/Tav25D";
    const std::string before = std::getenv("TAV25D_HOME");
    setenv("TAV25D_HOME", bad.c_str(), 1);
    platform::RecordingPrompt prompt;
    const bool usable = app::FoldersUsable(prompt);
    setenv("TAV25D_HOME", before.c_str(), 1);
    EXPECT_FALSE(usable);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].text.find(bad + "\nNot a directory"), std::string::npos)
        << prompt.shown[0].text;
    EXPECT_EQ(prompt.shown[0].style, platform::vbCritical);

    platform::RecordingPrompt fine;
    EXPECT_TRUE(app::FoldersUsable(fine));
    EXPECT_TRUE(fine.shown.empty());
}
