// The correction grid in force while the operator moves the stage over its
// whole travel: inside the grid the counters read the stage corrected by
// the grid, outside it the stage's own reading, with no box at any reading
// and one line in the result log; a grid file refused at the start corrects
// nothing and shows nothing after its one refusal.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextEdit>
#include <string>
#include <vector>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "ProgramFixture.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"

namespace {

// Every node corrects X by +0.05 mm and Y by -0.03 mm; `node3` is the text
// of node 3's line.
std::string KorrErr(const std::string& node3 = "0.05 -0.03") {
    std::string text;
    for (int h = 0; h < 6; ++h)
        text += "grid\r\n";
    for (int k = 1; k <= 1225; ++k)
        text += (k == 3 ? node3 : std::string("0.05 -0.03")) + "\r\n";
    return text;
}

struct CorrectionGrid : ProgramFixture {
    std::string korrErr = KorrErr();
    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "CompType", "4", "Tav25D.INI");
        ASSERT_TRUE(platform::files::ReplaceFile(home.file("KORR.ERR"), korrErr));
    }
    // Readings within the grid's -10..330 mm on both axes.
    static bool InsideGrid(double x, double y) {
        return x >= -10 && x <= 330 && y >= -10 && y <= 330;
    }
    // The stage over its whole travel, 10 mm apart on each axis and a step
    // beyond each of the grid's edges, each position read by a polling tick
    // as the counter window shows it. `correct` says whether a reading
    // inside the grid is corrected.
    void SweepTheStage(bool correct) {
        counters::frmCounter* counter = application->CounterWindow();
        ASSERT_NE(counter, nullptr);
        auto travel = [this](int axis) {
            const auto& a = Machine().Axis(axis);
            std::vector<double> at;
            for (double v = a.travelMin; v <= a.travelMax; v += 10)
                at.push_back(v);
            const double z = axis == 0 ? zero.x : zero.y;
            for (double edge : {-10.0, 330.0})
                for (double d : {-0.5, 0.0, 0.5})
                    if (z + edge + d >= a.travelMin && z + edge + d <= a.travelMax)
                        at.push_back(z + edge + d);
            return at;
        };
        const std::vector<double> xs = travel(0), ys = travel(1);
        for (double x : xs)
            for (double y : ys) {
                Machine().SetPosition({x, y, zero.z});
                AppReach::PollOnce(*application);
                const double rx = x - zero.x, ry = y - zero.y;
                const bool corrected = correct && InsideGrid(rx, ry);
                const double shownX = std::stod(counter->DispX_Axis->text().toStdString());
                const double shownY = std::stod(counter->DispY_Axis->text().toStdString());
                ASSERT_NEAR(shownX, rx + (corrected ? 0.05 : 0), 1.5e-4) << rx << ", " << ry;
                ASSERT_NEAR(shownY, ry - (corrected ? 0.03 : 0), 1.5e-4) << rx << ", " << ry;
                ASSERT_TRUE(ui.shown.empty()) << rx << ", " << ry << ": " << ui.shown[0].text;
            }
        // The sweep went outside the grid as well as through it.
        EXPECT_LT(xs.front() - zero.x, -10);
    }
    // How often the result log tells a reading outside the grid.
    int OutsideLines() {
        const std::string log =
            VemmLog(MeasuringWindowOf(*application))->toPlainText().toStdString();
        const std::string told = shell::GetMsgText(1885);
        int n = 0;
        for (size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1))
            ++n;
        return n;
    }
};

struct RefusedCorrectionGrid : CorrectionGrid {
    RefusedCorrectionGrid() { korrErr = KorrErr("nan -0.03"); }
};

} // namespace

TEST_F(CorrectionGrid, WholeTravelReadsWithoutABoxAndTellsTheGridsEdgeOnce) {
    ASSERT_TRUE(ui.shown.empty()) << ui.shown[0].text;
    ASSERT_TRUE(AppReach::Counters(*application).Context().comp.GridInForce);
    SweepTheStage(true);
    EXPECT_EQ(OutsideLines(), 1);
    // The line names where the stage left the grid.
    const std::string log = VemmLog(MeasuringWindowOf(*application))->toPlainText().toStdString();
    EXPECT_NE(log.find(shell::GetMsgText(1885) + " X "), std::string::npos) << log;
}

TEST_F(RefusedCorrectionGrid, RefusedGridCorrectsNothingAndShowsNothingMore) {
    // The refusal, once at the start, names the file, the line and the field.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1472) + "\r\n" + home.file("KORR.ERR").string() +
                                    ", line 9, field 1: \"nan\"");
    ui.shown.clear();
    EXPECT_FALSE(AppReach::Counters(*application).Context().comp.GridInForce);
    SweepTheStage(false);
    EXPECT_EQ(OutsideLines(), 0);
}
