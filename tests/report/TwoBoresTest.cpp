// The whole road of two measurements on the simulated part: probe points on
// its two bores, fitted as the circle finish does, pushed on the stack and
// reported in a shifted work system, in millimetres and in inches.
#include <cmath>

#include "PartTruth.h"
#include "ReportFixture.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "platform/sim/Part.h"

namespace reporttest {
namespace {

namespace item = kernel::item;
using platform::sim::VCylinder;

class TwoBores : public ReportTest {
protected:
    platform::sim::Part part = platform::sim::Part::Default();

    // Eight probe contacts on the bore wall 5 below the top face, fitted in
    // the working plane, the circle pushed as the finish stores it.
    void MeasureBore(const VCylinder& bore) {
        ks.MeasuPtCount = 8;
        const double r = bore.diameter / 2;
        for (int i = 1; i <= 9; ++i) {
            const double a = (i - 1) * 2 * 3.14159265358979 / 8 + 0.3;
            kernel::ElemRecord& p = ks.PointBuf[i];
            p.V1 = static_cast<float>(bore.cx + r * std::cos(a));
            p.V2 = static_cast<float>(bore.cy + r * std::sin(a));
            p.V3 = -5;
        }
        // Fitted about the first point, as the finish does, for 32-bit sums.
        const float ox = ks.WcsOrgX, oy = ks.WcsOrgY, oz = ks.WcsOrgZ;
        ks.WcsOrgX = ks.PointBuf[1].V1, ks.WcsOrgY = ks.PointBuf[1].V2, ks.WcsOrgZ = 0;
        float x = 0, y = 0, z = 0;
        int16_t flag = 0;
        kernel::FitCircle(ks, x, y, z, flag);
        ASSERT_EQ(flag, 0);
        const float f = ks.WorkMatrix[3][4];
        const float d = 2 * std::sqrt(x * x + y * y - f);
        const float cx = x + ks.WcsOrgX, cy = y + ks.WcsOrgY;
        ks.WcsOrgX = ox, ks.WcsOrgY = oy, ks.WcsOrgZ = oz;
        Push("CI", {cx, cy, -5, 0, 0, 1, d, 0});
    }
    void ExpectNumber(const std::string& line, double v) {
        EXPECT_NE(line.find(Pad(v)), std::string::npos) << line;
    }
};

TEST_F(TwoBores, CircleJudgedThenRelatedToTheNext) {
    const VCylinder& b1 = *truth::Bore(part, "bore1");
    const VCylinder& b2 = *truth::Bore(part, "bore2");
    ks.WcsOrgX = 50, ks.WcsOrgY = 40; // work origin on the plate
    host.tol = 1;
    host.caption = "Circle";
    host.nominals[M(489)] = {"50", "0.01", "-0.01"};
    host.nominals[M(490)] = {"40", "0.01", "-0.01"};
    host.nominals[M(454)] = {"19.9", "0.05", "-0.05"}; // the bore is 20: NG
    Tick({item::X, item::Y, item::D1});

    MeasureBore(b1);
    report::ReportMeasuResult(cx);
    const report::ResultRecordFields& first = doc.Record(1);
    EXPECT_EQ(first.Name, "No. 1    Circle");
    EXPECT_EQ(first.DetailKind, 2);
    ASSERT_EQ(host.tolCaptions, (std::vector<std::string>{M(489), M(490), M(454)}));
    const std::string& t = first.DetailText;
    const size_t xEnd = t.find("\r\n"), yEnd = t.find("\r\n", xEnd + 2);
    const std::string xLine = t.substr(0, xEnd), yLine = t.substr(xEnd + 2, yEnd - xEnd - 2);
    const std::string dLine = t.substr(yEnd + 2);
    EXPECT_EQ(xLine.rfind(M(580), 0), 0u);
    EXPECT_NE(xLine.find("\tOK"), std::string::npos) << xLine;
    EXPECT_EQ(yLine.rfind(M(581), 0), 0u);
    EXPECT_NE(yLine.find("\tOK"), std::string::npos) << yLine;
    EXPECT_EQ(dLine.rfind(M(458), 0), 0u);
    EXPECT_NE(dLine.find("\tNG\r\n"), std::string::npos) << dLine;
    EXPECT_NEAR(Values().RptValX, b1.cx - 50, 1e-3);
    EXPECT_NEAR(Values().RptValY, b1.cy - 40, 1e-3);
    EXPECT_NEAR(Values().RptValD1, b1.diameter, 1e-3);
    EXPECT_EQ(host.measuNo, 2);

    // Second bore, plain lines: its place relative to the first.
    host.tol = 0;
    Untick();
    Tick({item::XD, item::YD, item::LC, item::LS, item::LL, item::AD, item::CA});
    host.settings.DecimalDegrees = true;
    doc.SetCurResultTextNo(2);
    MeasureBore(b2);
    report::ReportMeasuResult(cx);
    EXPECT_EQ(doc.Record(2).Name, "No. 2    Circle");
    const double dx = b2.cx - b1.cx, dy = b2.cy - b1.cy;
    const double lc = std::hypot(dx, dy);
    const double rr = (b1.diameter + b2.diameter) / 2;
    const double a1 = std::atan2(b1.cy - 40, b1.cx - 50), a2 = std::atan2(b2.cy - 40, b2.cx - 50);
    const double ad = (a2 - a1) * 180 / 3.14159265358979 + 360;
    const report::ReportValues& v = Values();
    EXPECT_NEAR(v.RptValXD, dx, 1e-3);
    EXPECT_NEAR(v.RptValYD, dy, 1e-3);
    EXPECT_NEAR(v.RptValLC, lc, 1e-3);
    EXPECT_NEAR(v.RptValLS, lc - rr, 1e-3);
    EXPECT_NEAR(v.RptValLL, lc + rr, 1e-3);
    EXPECT_NEAR(v.RptValAD, ad, 1e-3);
    EXPECT_EQ(v.RptValCA, 0);
    const std::string& t2 = doc.Record(2).DetailText;
    EXPECT_EQ(t2, M(518) + Pad(v.RptValXD) + "\r\n" + M(520) + Pad(v.RptValYD) + "\r\n" + M(524) +
                      Pad(v.RptValAD) + "\r\n" + M(534) + Pad(v.RptValLC) + "\r\n" + M(536) +
                      Pad(v.RptValLS) + "\r\n" + M(538) + Pad(v.RptValLL) + "\r\n" + M(546) +
                      Pad(0) + "\r\n");
    ExpectNumber(t2, 80);
    ExpectNumber(t2, 80.6226);
}

TEST_F(TwoBores, InchDisplayReportsInches) {
    const VCylinder& b1 = *truth::Bore(part, "bore1");
    const VCylinder& b2 = *truth::Bore(part, "bore2");
    ks.Unit = "INCH";
    ks.LinearCard = "O"; // the motorised stage keeps millimetres in the stack
    MeasureBore(b1);
    MeasureBore(b2);
    const kernel::ElemRecord kept = ks.ElemStack[1];
    Tick({item::X, item::D1, item::LC});
    const std::string text = Report();
    EXPECT_EQ(text, M(580) + Pad(b2.cx / 25.4) + "\r\n" + M(458) + Pad(b2.diameter / 25.4) +
                        "\r\n" + M(534) + Pad(std::hypot(80.0, 10.0) / 25.4) + "\r\n");
    EXPECT_NEAR(Values().RptValLC, std::hypot(80.0, 10.0) / 25.4, 1e-4);
    EXPECT_EQ(ks.ElemStack[1], kept);
}

} // namespace
} // namespace reporttest
