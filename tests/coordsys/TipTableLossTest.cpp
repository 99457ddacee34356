// A probe-tip table that could not be read, as the program finds it at its
// open: missing from a folder that has had one, a link to a disk not
// mounted, or left by a stop between the set-aside of a damaged table and
// the rename of the new one. The table laid out in its place holds no
// calibration, is told once, and a link is kept; a first table holds only
// the master tip's, and says nothing.
#include "CycleParts.h"
#include "DbDamage.h"
#include "FileFaults.h"
#include "TempHome.h"
#include "coordsys/CoordSystem.h"
#include "coordsys/TipTable.h"
#include "measuring/MeasuringSettings.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace coordsys {
namespace {

namespace fs = std::filesystem;
using platform::db::SetAsideFile;

struct Host : measuring::MeasuringHost {};

// How the folder stands when the program opens the table.
enum class Found {
    Nothing,            // a new machine
    Missing,            // deleted or moved away from a folder that had one
    LinkToNothing,      // a link to a disk not mounted
    KilledAfterAside,   // a stop right after the damaged table went aside
    KilledAfterJournal, // ... and its journal went along, before the rename
    KilledAfterRename,  // ... and the new table went in, before the telling
};

struct Case {
    const char* name;
    Found found;
    bool told;     // the open tells what happened
    bool tip1Kept; // tip 1 (the master, offsets 0) counts as calibrated
};

const Case kCases[] = {
    {"FirstStart", Found::Nothing, false, true},
    {"MissingInAUsedFolder", Found::Missing, true, false},
    {"LinkToNothing", Found::LinkToNothing, true, false},
    {"StopAfterTheSetAside", Found::KilledAfterAside, true, false},
    {"StopAfterTheJournalWentAlong", Found::KilledAfterJournal, true, false},
    // The new table stands: its rows say what they hold, the box was lost.
    {"StopAfterTheRename", Found::KilledAfterRename, false, false},
};

struct TipTableLoss : ::testing::TestWithParam<Case>, CycleParts<Host> {
    TempHome home;
    std::vector<SetAsideFile> told;
    platform::db::SetAsideReporter before;
    TipTableLoss() {
        ctx.msgText = [](int16_t n) { return "M" + std::to_string(n); };
    }
    ~TipTableLoss() override { platform::db::SetSetAsideReporter(before); }
    fs::path File() const { return home.file("TIPDATA.db"); }
    fs::path Aside() const { return home.file("TIPDATA (damaged).db"); }
    fs::path Unmounted() const { return home.file("disk") / "TIPDATA.db"; }
    // The table as the program opens it.
    std::unique_ptr<TipTable> Open() {
        return std::make_unique<TipTable>(File(), 2.0, measuring::kTipsToCalibrateText);
    }
    // The table of a machine in use: tips 1 and 2 calibrated.
    void Used() {
        auto tips = Open();
        ASSERT_TRUE(tips->Put(1, {1, 2, 3, 2}));
        ASSERT_TRUE(tips->Put(2, {5, 0, -10, 1.5}));
    }
    // The open of a damaged table stopped by a kill right after `path` was
    // renamed onto.
    void KilledAfterRenameOnto(const fs::path& path) {
        Used();
        ASSERT_TRUE(dbdamage::KilledDuringFirstMaking(File()));
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                filefaults::KillAfterRenameOnto(path);
                Open();
            },
            ::testing::KilledBySignal(SIGKILL), "");
    }
    void Prepare(Found found) {
        switch (found) {
        case Found::Nothing:
            break;
        case Found::Missing:
            Used();
            fs::remove(File());
            break;
        case Found::LinkToNothing:
            Used();
            fs::remove(File());
            fs::create_symlink(Unmounted(), File());
            break;
        case Found::KilledAfterAside:
            KilledAfterRenameOnto(Aside());
            ASSERT_TRUE(fs::exists(File().string() + "-journal"));
            break;
        case Found::KilledAfterJournal:
            KilledAfterRenameOnto(Aside().string() + "-journal");
            ASSERT_FALSE(fs::exists(File().string() + "-journal"));
            break;
        case Found::KilledAfterRename:
            KilledAfterRenameOnto(File());
            ASSERT_TRUE(fs::is_regular_file(File()));
            break;
        }
        if (found == Found::KilledAfterAside || found == Found::KilledAfterJournal)
            ASSERT_FALSE(fs::exists(File()));
        // The next start: the temporary files of cut saves go first.
        platform::files::RemoveStaleTemporaries(home.path());
        platform::db::TakeSetAsideFiles();
        before =
            platform::db::SetSetAsideReporter([this](const SetAsideFile& f) { told.push_back(f); });
    }
};

TEST_P(TipTableLoss, TipsWithoutACalibrationMeasureNothingAndTheLossIsToldOnce) {
    const Case& c = GetParam();
    Prepare(c.found);
    if (HasFatalFailure()) return;
    auto tips = Open();

    // Told once, naming the file, what went with it and where the old one is.
    ASSERT_EQ(told.size(), c.told ? 1u : 0u);
    if (c.told) {
        EXPECT_EQ(told[0].file, File());
        EXPECT_EQ(told[0].what, "the probe-tip table");
        EXPECT_EQ(told[0].lost, measuring::kTipsToCalibrateText);
        // Only the link is set aside by this open; the damaged table a stop
        // left aside stays where it went.
        const bool setAside = c.found == Found::LinkToNothing;
        EXPECT_EQ(told[0].aside, setAside ? Aside() : fs::path()) << told[0].reason;
    }
    if (c.found == Found::KilledAfterAside || c.found == Found::KilledAfterJournal)
        EXPECT_EQ(fs::file_size(Aside()), 0u); // the damaged table, kept
    // A link is set aside as it was, pointing where it pointed.
    if (c.found == Found::LinkToNothing) {
        ASSERT_TRUE(fs::is_symlink(Aside()));
        EXPECT_EQ(fs::read_symlink(Aside()), Unmounted());
        EXPECT_NE(told[0].reason.find(Unmounted().string()), std::string::npos) << told[0].reason;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    }
    // Nothing the lost table held is claimed: every tip waits for its
    // calibration, tip 1 on a first table excepted.
    EXPECT_EQ(tips->Calibrated(1), c.tip1Kept);
    for (int tip : {2, 29, 30})
        EXPECT_FALSE(tips->Calibrated(tip)) << tip;

    // Tip 2 chosen: current, so that it can be calibrated, said to hold no
    // calibration, and its measurements refused (the cycle names it). The
    // stop after the rename came before the tips got their diameter: the
    // row is refused as a tip of no size.
    prompt.shown.clear();
    CoordState s;
    const bool sized = c.found != Found::KilledAfterRename;
    EXPECT_EQ(LoadProbeTipData(cycle, s, *tips, "2"), sized);
    ASSERT_EQ(prompt.shown.size(), 1u);
    if (sized) {
        EXPECT_EQ(prompt.shown[0].text, std::string(measuring::kTipHoldsNoCalibrationText) + " 2");
        EXPECT_EQ(cycle.State().UncalibratedTip, "2");
    } else {
        EXPECT_NE(prompt.shown[0].text.find(", tip 2: D = 0"), std::string::npos)
            << prompt.shown[0].text;
    }

    // Opened again: nothing more is told, and still nothing is calibrated
    // until a calibration writes the row.
    tips.reset();
    told.clear();
    tips = Open();
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(tips->Calibrated(2));
    ASSERT_TRUE(tips->Put(2, {5, 0, -10, 1.5}));
    EXPECT_TRUE(Open()->Calibrated(2));
    if (c.found == Found::LinkToNothing) EXPECT_TRUE(fs::is_symlink(Aside()));
}

INSTANTIATE_TEST_SUITE_P(Found, TipTableLoss, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace coordsys
