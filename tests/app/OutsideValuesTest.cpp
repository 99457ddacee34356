// The program starts with numbers in its settings and databases that no
// position, scale or element can have, and goes on: a setting reads its
// default, a database row is refused, and no position, offset or element is
// infinite or beyond 999999. A settings write that fails is told, naming the
// file and the reason, and the window shows what is stored. An unusable
// program folder is told with the system's reason.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppReach.h"
#include "DbDamage.h"
#include "FileFaults.h"
#include "LensDialogHand.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "app/ProgramStart.h"
#include "config/frmVESYSST.h"
#include "coordsys/TipTable.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "imagetools/EdgeSettings.h"
#include "kernel/ElementMemory.h"
#include "measuring/frmVEMM.h"
#include "motion/controller/Channel.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/db/Database.h"
#include "platform/profile/Profile.h"
#include "platform/profile/ReadWatch.h"
#include "shell/messages/Messages.h"
#include "view3d/Dx7Canvas.h"

namespace {

namespace b = platform::basic;

bool WithinReach(double v) {
    return std::isfinite(v) && std::abs(v) <= 999999;
}

struct Damage {
    const char* name;
    // Puts the damage into the shipped files before the start.
    void (*put)(const TempHome& home);
    // What the running program holds afterwards.
    void (*check)(app::Application& a, const TempHome& home, platform::RecordingPrompt& ui);
};

void Setting(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI"));
}

void ExpectEdgeOffsetsAtDefault(app::Application&, const TempHome&, platform::RecordingPrompt&) {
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
     [](app::Application& a, const TempHome&, platform::RecordingPrompt& ui) {
         // Each key reads as its default: the view's default size, beside the
         // measuring window.
         const QRect r = AppReach::View3D(a).Window().parentWidget()->geometry();
         EXPECT_TRUE(std::abs(r.left()) < 10000 && std::abs(r.top()) < 10000) << r.left();
         EXPECT_TRUE(r.width() < 1000 && r.height() < 1000) << r.width() << "x" << r.height();
         // ... and is listed among the replaced settings, as any other.
         std::string boxes;
         for (const auto& box : ui.shown)
             boxes += box.text + "\n";
         for (const char* key : {"GraphPosiTop = \"1E999\"", "GraphPosiLeft = \"-1E300\"",
                                 "GraphHeight = \"1E300\"", "GraphWidth = \"1E999\""})
             EXPECT_NE(boxes.find(std::string("[SYSTEM] ") + key), std::string::npos) << boxes;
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
     [](app::Application& a, const TempHome&, platform::RecordingPrompt&) {
         // A scale no lens can have leaves the lens uncalibrated, naming the
         // first setting that could not be used: the camera measures nothing
         // with a made-up scale.
         const image::ImageSettings& s = ImageWindowOf(a)->Settings;
         EXPECT_EQ(s.SaveROx, 0);
         EXPECT_EQ(s.ScaleLengthX, 0);
         EXPECT_EQ(s.ScaleLengthY, 0);
         EXPECT_EQ(s.FocusX1, 270);
         const auto& lens = a.Parts().optics.Lens;
         EXPECT_EQ(lens.ScaleLength, 0);
         EXPECT_EQ(lens.ScaleLengthX, 0);
         EXPECT_EQ(lens.ScaleLengthY, 0);
         EXPECT_NE(lens.Unusable.find("[SCALE] ScaleLengthX1 = \"1E-300\""), std::string::npos)
             << lens.Unusable;
         EXPECT_TRUE(WithinReach(lens.SaveROx));
     }},
    {"ProbeTipRowBeyondReach",
     [](const TempHome& home) {
         coordsys::TipTable(home.file("TIPDATA.db"), 2);
         auto db = platform::db::Database::Open(home.file("TIPDATA.db"));
         db.Prepare("UPDATE TipData SET X = 1e300 WHERE TipNo = 1").Run();
     },
     [](app::Application& a, const TempHome& home, platform::RecordingPrompt&) {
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
     [](app::Application& a, const TempHome&, platform::RecordingPrompt&) {
         kernel::ElementMemory* memo = AppReach::Program(a).Memory();
         ASSERT_NE(memo, nullptr);
         EXPECT_EQ(memo->Read(1), std::nullopt);
         EXPECT_EQ(memo->Read(2), std::nullopt);
         EXPECT_NE(memo->Read(3), std::nullopt);
     }},
    {"ElementMemoryDamaged",
     [](const TempHome& home) {
         { kernel::ElementMemory made(home.file("Elemmemo.db")); }
         ASSERT_TRUE(dbdamage::MisfileIndexEntry(home.file("Elemmemo.db"), 17, 17));
     },
     [](app::Application& a, const TempHome& home, platform::RecordingPrompt& ui) {
         const auto file = home.file("Elemmemo.db");
         // Set aside as it is, told once naming the file, and a new memory serves.
         ASSERT_NE(AppReach::Program(a).Memory(), nullptr);
         EXPECT_NE(AppReach::Program(a).Memory()->Read(17), std::nullopt);
         ASSERT_EQ(ui.shown.size(), 1u);
         EXPECT_NE(ui.shown[0].text.find(file.string() + " (the element memory): it is damaged ("),
                   std::string::npos)
             << ui.shown[0].text;
         EXPECT_TRUE(std::filesystem::exists(home.file("Elemmemo (damaged).db")));
     }},
};

struct OutsideValues : ProgramFixture, ::testing::WithParamInterface<Damage> {
    void BeforeStart() override {
        CopyShippedSettings();
        GetParam().put(home);
    }
};

} // namespace

// The stage moved; the positions, offsets and the counts shown stay within
// the stage's reach.
void ExpectPositionsWithinReach(ProgramFixture& f) {
    f.Machine().SetPosition({f.zero.x + 12.5, f.zero.y, f.zero.z});
    AppReach::PollOnce(*f.application);
    const auto& cs = AppReach::Counters(*f.application).State();
    for (double v :
         {cs.CurPosiX, cs.CurPosiY, cs.CurPosiZ, cs.PosiOffsetX, cs.PosiOffsetY, cs.PosiOffsetZ})
        EXPECT_TRUE(WithinReach(v)) << v;
    counters::frmCounter* counter = f.application->CounterWindow();
    for (QLabel* axis : {counter->DispX_Axis, counter->DispY_Axis, counter->DispZ_Axis}) {
        bool ok = false;
        const double v = axis->text().trimmed().toDouble(&ok);
        EXPECT_TRUE(ok && WithinReach(v)) << axis->text().toStdString();
    }
}

TEST_P(OutsideValues, ProgramRunsOnDefaultsAndRefusedRows) {
    ASSERT_NE(application->MainWindow(), nullptr);
    GetParam().check(*application, home, ui);
    ExpectPositionsWithinReach(*this);
}

INSTANTIATE_TEST_SUITE_P(RunningProgram, OutsideValues, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The keys that choose the machine: the motorised stage with its controller,
// or (none) the hand-moved stage of the shipped settings.
const std::vector<std::pair<std::string, std::string>> kMotorised{
    {"LinearCard", "O"}, {"GalilDMC", "1"}, {"MotorType", "1"}};

void PutMachine(bool motorised) {
    if (motorised)
        for (const auto& [key, value] : kMotorised)
            Setting("SYSTEM", key.c_str(), value.c_str());
}

// The camera card's levels from the settings file instead of its demo file,
// so that the start reads them too.
void PutLiveVideo() {
    Setting("SYSTEM", "GrabCard", "1");
    Setting("SYSTEM", "readdemo", "0");
}

using KeySet = std::set<std::pair<std::string, std::string>>;

// Every key of the settings file that a start on the shipped settings reads
// (with the machine chosen), learnt once from such a start.
const KeySet& KeysTheStartReads(bool motorised) {
    static std::map<bool, KeySet> learnt;
    if (learnt.count(motorised)) return learnt[motorised];
    learnt[motorised] = [] {
        KeySet seen;
        platform::profile::SettingsReadWatch() =
            [&seen](std::string_view section, std::string_view key, std::string_view file) {
                const std::string name = std::filesystem::path(std::string(file)).filename();
                if (platform::basic::UCase(name) == "TAV25D.INI")
                    seen.insert({std::string(section), std::string(key)});
            };
        PutLiveVideo();
        {
            platform::RecordingPrompt prompt;
            app::Application first(prompt);
            StartMainWindow(first);
            MeasuringWindowOf(first)->SetPolling(false);
            AppReach::PollOnce(first);
        }
        QCoreApplication::processEvents();
        platform::profile::SettingsReadWatch() = {};
        return seen;
    }();
    return learnt[motorised];
}

struct EveryKey {
    const char* name;
    std::string value;
    bool motorised = false;
    // The camera card's levels read from the settings file.
    bool liveVideo = false;
    // The value lies beyond every key's place: each reads as its default.
    bool beyond = false;
};

const EveryKey kEveryKey[] = {
    {"BeyondDouble", "1E999", false, false, true},
    {"HundredsOfDigits", std::string(400, '9'), false, false, true},
    {"BeyondFloatAndInteger", "-1E300", false, false, true},
    {"JustBeyondFloat", "3.5E38", false, false, true},
    {"NearlyNothing", "1E-300"},
    {"NotANumber", "nan"},
    {"MotorisedBeyondDouble", "1E999", true, false, true},
    {"MotorisedHundredsOfDigits", std::string(400, '9'), true, false, true},
    {"MotorisedBeyondFloatAndInteger", "-1E300", true, false, true},
    {"MotorisedNearlyNothing", "1E-300", true},
    {"LiveVideoBeyondDouble", "1E999", false, true, true},
    {"LiveVideoNotANumber", "nan", false, true},
};

struct EveryStartKey : ProgramFixture, ::testing::WithParamInterface<EveryKey> {
    void BeforeStart() override {
        const bool motorised = GetParam().motorised;
        CopyShippedSettings();
        PutMachine(motorised);
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        const KeySet& keys = KeysTheStartReads(motorised);
        ASSERT_GT(keys.size(), 100u);
        CopyShippedSettings();
        for (const auto& [section, key] : keys)
            Setting(section.c_str(), key.c_str(), GetParam().value.c_str());
        PutMachine(motorised);
        if (GetParam().liveVideo) PutLiveVideo();
    }
};

} // namespace

// Each key the start reads holds a value that no setting can be: the program
// starts and runs, and no position, offset, scale or placement is infinite or
// beyond the stage's reach.
TEST_P(EveryStartKey, ProgramStartsOnDefaults) {
    ASSERT_NE(application->MainWindow(), nullptr);
    // What the start replaced is told in its one message at the end; no key
    // stops it with an overflow. (A port number cut to "1E" is port 1, which
    // the simulated machine lacks: that port is told as a device fault.)
    std::string boxes;
    int replaced = 0;
    for (const auto& b : ui.shown) {
        boxes += "[" + b.text.substr(0, 400) + "]\n";
        replaced += b.text.rfind(shell::GetMsgText(1956), 0) == 0;
    }
    EXPECT_LE(replaced, 1) << boxes;
    EXPECT_EQ(boxes.find("Overflow"), std::string::npos) << boxes;
    EXPECT_LE(ui.shown.size(), 2u) << boxes;
    ExpectPositionsWithinReach(*this);

    const QRect view = AppReach::View3D(*application).Window().parentWidget()->geometry();
    for (int v : {view.left(), view.top(), view.width(), view.height()})
        EXPECT_LT(std::abs(v), 10000);
    const image::ImageSettings& s = ImageWindowOf(*application)->Settings;
    EXPECT_TRUE(WithinReach(s.SaveROx) && WithinReach(s.SaveROy));
    const auto& lens = application->Parts().optics.Lens;
    // A scale is one a lens can have, or 0 with the setting named.
    for (double scale : {s.ScaleLengthX, s.ScaleLengthY, lens.ScaleLengthX, lens.ScaleLengthY})
        EXPECT_TRUE((scale == 0 && !lens.Unusable.empty()) ||
                    (std::isfinite(scale) && std::abs(scale) >= platform::basic::kMinScaleLength &&
                     std::abs(scale) <= platform::basic::kMaxScaleLength))
            << scale;
    const auto& ms = AppReach::Motion(*application).State();
    EXPECT_TRUE(WithinReach(ms.ReturnDist));
    for (float m : {ms.XMagEC, ms.YMagEC, ms.ZMagEC})
        EXPECT_TRUE(std::isfinite(m) && std::abs(m) >= 1e-3f) << m;

    // The measuring window's settings and the camera card's levels.
    const measuring::MeasuringSettings& m = MeasuringWindowOf(*application)->Settings();
    for (float v : {m.LatchWaitTime, m.ReceiveTime, m.Xoffset, m.Yoffset, m.Zoffset,
                    m.OrgProbeDimeter, m.ProbeDimeter, m.CroseLineXPosi, m.CroseLineYPosi,
                    m.Dev_dist, m.VEMOPosiTop, m.VEMOPosiLeft})
        EXPECT_TRUE(std::isfinite(v)) << v;
    const image::Iv4VideoSettings& video = ImageWindowOf(*application)->Video;
    EXPECT_LE(video.VideoContrast, 127);
    EXPECT_LE(video.VideoSaturation, 127);
    EXPECT_TRUE(video.VideoHue >= 0 && video.VideoHue <= 255) << video.VideoHue;
    EXPECT_TRUE(video.VideoChannel >= 0 && video.VideoChannel <= 3) << video.VideoChannel;
    if (GetParam().beyond) {
        EXPECT_EQ(m.Xoffset, 1);
        EXPECT_EQ(m.CroseLineXPosi, 320);
        EXPECT_EQ(m.VEMOPosiTop, 6090);
        EXPECT_EQ(m.LC_ControlType, 1);
        EXPECT_EQ(ImageWindowOf(*application)->Settings.ImgHeight, 7200);
    }
    if (GetParam().liveVideo) {
        // The levels came from the settings file: each value read as its
        // default, or 0 for a text without a number.
        EXPECT_EQ(ImageWindowOf(*application)->ReadDemo, 0);
        const int brightness = GetParam().beyond ? 128 : 0;
        EXPECT_EQ(video.VideoBrightness, brightness);
        EXPECT_EQ(video.VideoContrast, GetParam().beyond ? 63 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(RunningProgram, EveryStartKey, ::testing::ValuesIn(kEveryKey),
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
    EXPECT_EQ(AppReach::Counters(*application).State().CoordType, '1');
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

namespace {
// A home whose settings file cannot be read or written: a folder stands where
// the file should be.
struct SettingsFileIsAFolder : ProgramFixture {
    void BeforeStart() override {
        ASSERT_TRUE(std::filesystem::create_directory(home.file("Tav25D.INI")));
    }
};
} // namespace

// The program starts on the defaults. Switching the counter window to RAZ
// tells the operator in a box naming the settings file and why it cannot be
// written; the window stays on XYZ, and nothing is written: the folder is
// untouched and no temporary file is left beside it.
TEST_F(SettingsFileIsAFolder, ChangeIsToldAndNothingIsHalfWritten) {
    namespace fs = std::filesystem;
    const fs::path ini = home.file("Tav25D.INI");
    std::set<fs::path> before;
    for (const auto& entry : fs::directory_iterator(ini.parent_path()))
        before.insert(entry.path());
    counters::frmCounter* counter = application->CounterWindow();
    ASSERT_TRUE(counter->OptCoordXYZ->isChecked());
    ui.shown.clear();
    counter->OptCoordRAZ->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    const std::string prefix =
        shell::GetMsgText(1600) + "\n" + ini.string() + "\n" + shell::GetMsgText(1601);
    EXPECT_EQ(box.rfind(prefix, 0), 0u) << box;
    EXPECT_NE(box.find("not a file"), std::string::npos) << box;
    EXPECT_TRUE(counter->OptCoordXYZ->isChecked());
    EXPECT_EQ(AppReach::Counters(*application).State().CoordType, '1');
    EXPECT_TRUE(fs::is_directory(ini));
    EXPECT_TRUE(fs::is_empty(ini));
    std::set<fs::path> after;
    for (const auto& entry : fs::directory_iterator(ini.parent_path()))
        after.insert(entry.path());
    EXPECT_EQ(after, before);
}

namespace {

// The one box of a failed settings write: the file and the system's reason.
void ExpectOneFailureNamingTheSettings(FullHome& f) {
    ASSERT_EQ(f.ui.shown.size(), 1u);
    const std::string& box = f.ui.shown[0].text;
    EXPECT_EQ(box.rfind(shell::GetMsgText(1600) + "\n" + f.home.file("Tav25D.INI").string(), 0), 0u)
        << box;
    EXPECT_NE(box.find("No space left on device"), std::string::npos) << box;
}

using Hook = const std::function<void()>&;

struct UnstoredChange {
    const char* name;
    // Opens the window, makes the change with the home folder full (between
    // `full` and `room`) and checks that the window shows what is stored.
    void (*run)(FullHome& f, Hook full, Hook room);
};

const UnstoredChange kUnstored[] = {
    {"SystemSettingsStayOpen",
     [](FullHome& f, Hook full, Hook room) {
         f.ShowFrame();
         shell::MDIFormType& main = *f.application->MainWindow();
         ChooseMenuItem(main, main.MenuItem("SYS_SET"));
         auto* s = main.findChild<config::frmVESYSST*>();
         ASSERT_NE(s, nullptr);
         ASSERT_TRUE(s->isVisible());
         QTest::mouseClick(s->Option4, Qt::LeftButton);
         f.ui.shown.clear();
         full();
         QTest::mouseClick(s->Command4, Qt::LeftButton);
         room();
         ExpectOneFailureNamingTheSettings(f);
         EXPECT_TRUE(s->isVisible());
         // With room again the same OK stores and closes.
         f.ui.shown.clear();
         QTest::mouseClick(s->Command4, Qt::LeftButton);
         EXPECT_TRUE(f.ui.shown.empty());
         EXPECT_FALSE(s->isVisible());
         EXPECT_EQ(b::Trim(platform::profile::GetPrivateProfileString("SYSTEM", "Decimals", "", 10,
                                                                      "Tav25D.INI")),
                   "4");
     }},
    {"LensListKeepsTheLensInUse",
     [](FullHome& f, Hook full, Hook room) {
         shell::MDIFormType& main = *f.application->MainWindow();
         ASSERT_EQ(AppReach::StatusBar(*f.application).Get_StatusBar("Mag_V"), "1X");
         OperatorSteps pick;
         pick.Then(
             "magnification panel", [] { return true; },
             [&] { main.StatusBar1_PanelClick("Mag"); });
         pick.Then(
             "lens list", [] { return ShownLensDialog() != nullptr; },
             [&] {
                 optics::frmConfigScale* d = ShownLensDialog();
                 d->lstMag->setCurrentRow(1);
                 f.ui.shown.clear();
                 full();
                 QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                 room();
                 ExpectOneFailureNamingTheSettings(f);
                 // The list stays open on what is stored; the lens in use stays.
                 EXPECT_EQ(ShownLensDialog(), d);
                 EXPECT_EQ(f.application->Parts().optics.Lens.ScaleNo, 1);
                 EXPECT_EQ(AppReach::StatusBar(*f.application).Get_StatusBar("Mag_V"), "1X");
                 QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
             });
         ASSERT_TRUE(pick.Run([] { return ShownLensDialog() == nullptr; })) << pick.Waiting();
         EXPECT_EQ(
             platform::profile::GetPrivateProfileString("SCALE", "ScaleNo", "", 10, "Tav25D.INI"),
             "1");
     }},
};

struct UnstoredChanges : FullHome, ::testing::WithParamInterface<UnstoredChange> {};

} // namespace

// A settings write that fails on a full home folder is told once, naming the
// settings file and the reason, and the window shows what the file holds.
TEST_P(UnstoredChanges, AreToldAndNotShownAsStored) {
    const std::filesystem::path folder = home.file("Tav25D.INI").parent_path();
    GetParam().run(
        *this, [&] { filefaults::FailWritesUnder(folder); }, [] { filefaults::Clear(); });
}

INSTANTIATE_TEST_SUITE_P(RunningProgram, UnstoredChanges, ::testing::ValuesIn(kUnstored),
                         [](const auto& info) { return std::string(info.param.name); });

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
