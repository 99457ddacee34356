// A part program that stores or recalls a work system while the
// coordinate-system table cannot be opened (a damaged table on a full disk,
// where no new one can be laid out) is refused before its run, naming the
// file, the line and why, where the run would stop at that step: no run
// starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "AppReach.h"
#include "FileFaults.h"
#include "MeasuringControls.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "RunButtonFile.h"
#include "coordsys/CoordTable.h"
#include "platform/files/Files.h"
#include "programlines/ProgramFile.h"

namespace {

struct UnreadCoordTable : ProgramFixture {
    void BeforeStart() override {
        CopyShippedSettings();
        // The table's last page overwritten, as a failing disk leaves it.
        const auto file = platform::files::ProgramFolder() / "Coord.db";
        coordsys::CoordTable{file};
        std::string bytes = platform::files::ReadWholeFile(file).value();
        const size_t page =
            (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
        ASSERT_GE(bytes.size(), 2 * page);
        for (size_t i = 0; i < 16; ++i)
            bytes[bytes.size() - page + i] = static_cast<char>(0xA5 ^ i);
        ASSERT_TRUE(platform::files::ReplaceFile(file, bytes));
    }
};

} // namespace

TEST_F(UnreadCoordTable, AProgramStoringOrRecallingASystemIsRefusedBeforeItsRun) {
    const auto folder = platform::files::ProgramFolder();
    for (const char* step : {"#562/", "#561/"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(partprogram::SaveProgram(folder / "STORE.REP", {step, " 3", "#999"}));
        ui.shown.clear();
        filefaults::FailWritesUnder(folder);
        OpenFromRunButton(MeasuringWindowOf(*application), "store.rep");
        filefaults::Clear();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(Replaying(*application));
        const auto box = std::find_if(ui.shown.begin(), ui.shown.end(), [](const auto& b) {
            return b.text.find("STORE.REP") != std::string::npos;
        });
        ASSERT_NE(box, ui.shown.end()) << TakeBoxes(ui);
        EXPECT_NE(box->text.find("line 2: \" 3\""), std::string::npos) << box->text;
        EXPECT_NE(box->text.find("Coordinate-system table cannot be opened"), std::string::npos)
            << box->text;
    }
}
