// The position check H, values that must not outlive their report, the
// distance mark on the camera image and the arc-cosine failure of W and WA.
#include <cmath>

#include "ReportFixture.h"

namespace reporttest {
namespace {

namespace item = kernel::item;

TEST_F(ReportTest, PositionCheckCancelledKeepsValuesWithoutLines) {
    Push("CI", {12.34f, -4.56f, 0, 0, 0, 1, 5});
    Tick({item::H});
    host.onNominal = [](report::NominalPosDialog& d) {
        d.UpperTol = "0.2";
        d.txtResult = "OK";
    };
    EXPECT_EQ(Report(), "");
    EXPECT_EQ(host.nominalShown, 1);
    const report::ReportValues& v = Values();
    EXPECT_FLOAT_EQ(v.RptValHMeasI, 12.34f);
    EXPECT_FLOAT_EQ(v.RptValHMeasJ, -4.56f);
    EXPECT_FLOAT_EQ(v.RptValHNomI, 12.3f);
    EXPECT_FLOAT_EQ(v.RptValHNomJ, -4.6f);
    // Twice the distance to the position rounded to one decimal.
    EXPECT_FLOAT_EQ(v.RptValHDev, 0.1131f);
    EXPECT_FLOAT_EQ(v.RptValHTol, 0.2f);
    EXPECT_EQ(v.RptValHJudge, "OK");
    EXPECT_EQ(st.NewMeasu.txtNominali, " 12.3");

    // A later report without H leaves them in place.
    Untick();
    Tick({item::X});
    Report();
    EXPECT_FLOAT_EQ(Values().RptValHDev, 0.1131f);
}

TEST_F(ReportTest, PositionCheckLinesAfterOk) {
    ks.WorkPlane = 2; // Y-Z: first coordinate Y, second Z
    Push("CI", {0, 10, -2, 1, 0, 0, 5});
    Tick({item::H});
    host.repeat = true; // the dialog opens while a part program runs too
    host.onNominal = [](report::NominalPosDialog& d) {
        d.txtNominali = "10.03";
        d.txtNominalj = "-2.04";
        d.UpperTol = "0.05";
        d.txtResult = "NG";
        d.NewMeasuOK = -1;
    };
    const std::string text = Report();
    EXPECT_EQ(host.nominalShown, 1);
    EXPECT_EQ(text, M(893) + " =" + Pad(10) + "\r\n" +        //
                        M(896) + " =" + Pad(10.03) + "\r\n" + //
                        M(894) + " =" + Pad(-2) + "\r\n" +    //
                        M(897) + " =" + Pad(-2.04) + "\r\n" + //
                        M(895) + "   =" + Pad(0.1) + "\r\n" + //
                        M(898) + "   =" + Pad(0.05) + "\r\n" + M(899) + "     =    NG\r\n");
    EXPECT_FLOAT_EQ(Values().RptValHDev, 0.1f);

    host.settings.SetABS = true;
    host.onNominal = [](report::NominalPosDialog& d) {
        d.NewMeasuOK = -1; // nominal as the dialog filled it: the measured position
        d.txtNominali = d.txtMeasuValuei;
        d.txtNominalj = d.txtMeasuValuej;
    };
    const std::string same = Report();
    EXPECT_NE(same.find(M(894) + " =" + Pad(2) + "\r\n"), std::string::npos);
    EXPECT_NE(same.find(M(895) + "   =" + Pad(0) + "\r\n"), std::string::npos);
    EXPECT_EQ(Values().RptValHDev, 0);
}

TEST_F(ReportTest, RelationValuesDoNotOutliveTheirReport) {
    Push("PT", {3, 4, 0});
    Push("PT", {0, 0, 12});
    Tick({item::SD});
    EXPECT_EQ(Report(), M(532) + Pad(7) + "\r\n");
    EXPECT_FLOAT_EQ(Values().RptValSD, 7);
    Untick();
    Report();
    EXPECT_EQ(Values().RptValSD, 0);
}

TEST_F(ReportTest, DistanceMarkBetweenCentreAndFootOnTheLine) {
    ks.WcsOrgX = 100; // work system shifted: the mark is in machine coordinates
    Push("CI", {103, 8, 0, 0, 0, 1, 4});
    Push("LI", {95, 0, 0, 1, 0, 0, 10});
    Tick({item::LC});
    Report();
    ASSERT_EQ(host.marks.size(), 1u);
    const auto& m = host.marks[0];
    EXPECT_FLOAT_EQ(m.p[0], 103); // foot of the centre on the line
    EXPECT_FLOAT_EQ(m.p[1], 0);
    EXPECT_FLOAT_EQ(m.q[0], 103);
    EXPECT_FLOAT_EQ(m.q[1], 8);
    EXPECT_FLOAT_EQ(m.d, 8);

    // The other order: the foot on the older line comes first as well.
    Push("CI", {103, 8, 0, 0, 0, 1, 4});
    Report();
    ASSERT_EQ(host.marks.size(), 2u);
    EXPECT_FLOAT_EQ(host.marks[1].p[0], 103);
    EXPECT_FLOAT_EQ(host.marks[1].p[1], 0);
    EXPECT_FLOAT_EQ(host.marks[1].q[1], 8);

    // Two lines, or a line normal to the working plane: no end points.
    Push("LI", {0, 5, 0, 1, 0, 0, 10});
    Push("LI", {0, 2, 0, 1, 0, 0, 10});
    host.panel.OptPL = true;
    Report();
    Push("CI", {1, 1, 0, 0, 0, 1, 2});
    Push("LI", {0, 0, 0, 0, 0, 1, 10});
    Report();
    EXPECT_EQ(host.marks.size(), 2u);
    Untick();
    Report();
    EXPECT_EQ(host.marks.size(), 2u);
}

TEST_F(ReportTest, ArcCosineBeyondOneShowsTheErrorBoxAndGoesOn) {
    Push("LI", {0, 0, 0, 0, 0, 1.5f, 10});
    Tick({item::W, item::X});
    const std::string text = Report();
    ASSERT_EQ(host.errReports.size(), 1u);
    EXPECT_EQ(text, M(580) + Pad(0) + "\r\n");
    EXPECT_EQ(host.excel.size(), 1u);

    // A unit direction a few units of the last place beyond 1 is simply normal.
    host.errReports.clear();
    Push("LI", {0, 0, 0, 0, 0, 1.0000001f, 10});
    Push("LI", {0, 0, 0, 0, 0, 1.0000001f, 10});
    Tick({item::WA});
    Report();
    EXPECT_TRUE(host.errReports.empty());
    EXPECT_EQ(Values().RptValW, 0);
    EXPECT_EQ(Values().RptValWA, 0);
}

} // namespace
} // namespace reporttest
