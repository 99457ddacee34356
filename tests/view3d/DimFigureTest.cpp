// Dimension figures over the 3-D picture: each figure is checked against the
// element values it dimensions, projected with the view as the canvas shows it.
#include <gtest/gtest.h>

#include <cmath>

#include "view3d/DimFigures.h"

namespace {

using view3d::CanvasLine;
using view3d::DimInput;
using view3d::RenderList;

kernel::ElemRecord Elem(const char* type, std::initializer_list<float> v) {
    kernel::ElemRecord e;
    e.Type = type;
    int i = 1;
    for (float x : v)
        e.V(i++) = x;
    return e;
}

struct DimFigures : ::testing::Test {
    view3d::ViewState view;
    DimInput in;
    RenderList out;

    void SetUp() override {
        view.SurfaceWidth = view.SurfaceHeight = 400;
        view.ViewDistance = 1000000;
        view.ViewHalfFov = static_cast<float>(std::atan(100.0 / 1000000.0));
        view.ApplyViewport(); // the X-Y plane, 200 mm across the canvas
        in.McsDisplay = true;
        in.ScaleLength = 100;
    }
    // Canvas pixel of a display point, as the figures place it.
    std::pair<float, float> Px(double x, double y) {
        float px = static_cast<float>(x), py = static_cast<float>(-y), pz = 0;
        view.ProjectPtToCanvas(px, py, pz);
        return {std::round(px), std::round(py)};
    }
    bool Run() { return view3d::DrawElementsWithDims(in, view, out); }
    // A drawn line between the two display points, either way round.
    bool HasLine(double x1, double y1, double x2, double y2) {
        const auto a = Px(x1, y1), b = Px(x2, y2);
        for (const CanvasLine& l : out.lines)
            if ((l.x1 == a.first && l.y1 == a.second && l.x2 == b.first && l.y2 == b.second) ||
                (l.x1 == b.first && l.y1 == b.second && l.x2 == a.first && l.y2 == a.second))
                return true;
        return false;
    }
    const view3d::CanvasText* Text(const std::string& text) {
        for (const auto& t : out.texts)
            if (t.text == text) return &t;
        return nullptr;
    }
};

TEST_F(DimFigures, CircleDiameterAndRadiusSpanTheCircle) {
    // A bore of diameter 20 at (30, -10): the diameter line runs across it
    // through the centre, the radius from the centre to the rim.
    in.A = Elem("CI", {30, -10, 0, 0, 0, 1, 20});
    in.Values.D1 = 20;
    in.Values.R = 10.25f;
    in.Flags.OutFlagD1 = in.Flags.OutFlagR = 1;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(HasLine(20, -10, 40, -10));
    EXPECT_TRUE(HasLine(30, -10, 40, -10));
    const auto* d = Text("20");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::make_pair(d->x, d->y), Px(25, -10));
    const auto* r = Text("   10.2500   ");
    ASSERT_NE(r, nullptr) << "a value with decimals takes the report's pattern";
    EXPECT_EQ(std::make_pair(r->x, r->y), Px(30, -10));
    for (const auto& l : out.lines)
        EXPECT_EQ(l.rgb, view3d::kDimRed);
}

TEST_F(DimFigures, EllipseShowsBothAxesWithOnlyD1Ticked) {
    in.A = Elem("EL", {0, 0, 0, 0, 0, 1, 0, 1, 0, 30, 10});
    in.Values.D1 = 30;
    in.Values.D2 = 10;
    in.Flags.OutFlagD1 = 1;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(HasLine(0, -15, 0, 15)) << "major axis along the element's direction";
    EXPECT_TRUE(HasLine(-5, 0, 5, 0)) << "minor axis across it";
    EXPECT_NE(Text("30"), nullptr);
    EXPECT_NE(Text("10"), nullptr);
}

TEST_F(DimFigures, DistancesAlongXAndYBetweenTheTwoElements) {
    in.B = Elem("PT", {-20, -30, 0});
    in.A = Elem("PT", {40, 10, 0});
    in.Values.XD = 60;
    in.Values.YD = 40;
    in.Flags.OutFlagXD = in.Flags.OutFlagYD = 1;
    ASSERT_TRUE(Run());
    // XD: extension at B up to A's height, dimension line at A's height.
    EXPECT_TRUE(HasLine(-20, -30, -20, 10));
    EXPECT_TRUE(HasLine(-20, 10, 40, 10));
    // YD: extension at B along to A's X, dimension line at A's X.
    EXPECT_TRUE(HasLine(-20, -30, 40, -30));
    EXPECT_TRUE(HasLine(40, -30, 40, 10));
    ASSERT_NE(Text("60"), nullptr);
    EXPECT_EQ(std::make_pair(Text("60")->x, Text("60")->y), Px(10, 10));
    EXPECT_EQ(std::make_pair(Text("40")->x, Text("40")->y), Px(40, -10));
}

TEST_F(DimFigures, AngleFromTheXAxisAndElementAtTheOrigin) {
    in.A = Elem("PT", {0, 50, 0});
    in.Values.A = 90;
    in.Flags.OutFlagA = 1;
    ASSERT_TRUE(Run());
    // 40 chords from 0 to 90 degrees on radius 50, then the two radii.
    ASSERT_EQ(out.lines.size(), 42u + 2u);
    const double chord = 3.14159265358979 / 2 / 40;
    EXPECT_TRUE(HasLine(50, 0, 50 * std::cos(chord), 50 * std::sin(chord)));
    EXPECT_TRUE(HasLine(0, 0, 50, 0));
    EXPECT_TRUE(HasLine(0, 0, 0, 50));

    // At the origin the arc has radius W/4 and no sweep; text at the origin.
    out = {};
    in.A = Elem("PT", {0, 0, 0});
    ASSERT_TRUE(Run());
    EXPECT_TRUE(HasLine(0, 0, 100, 0));
    ASSERT_EQ(out.texts.size(), 1u);
    EXPECT_EQ(std::make_pair(out.texts[0].x, out.texts[0].y), Px(0, 0));
}

TEST_F(DimFigures, LcOfTwoLinesEndsTheDrawing) {
    // Two parallel lines 5 apart; the distance is taken at B's start.
    in.B = Elem("LI", {0, 0, 0, 1, 0, 0, 40});
    in.A = Elem("LI", {0, 5, 0, 1, 0, 0, 40});
    in.Values.LC = 5;
    in.Values.LD = 5;
    in.Flags.OutFlagLC = in.Flags.OutFlagLD = in.Flags.OutFlagCA = 1;
    for (int16_t kind : {1, 2, 3}) {
        out = {};
        in.LinePairDistKind = kind;
        EXPECT_FALSE(Run());
        const double sx = kind == 1 ? 0 : kind == 2 ? 40 : 20;
        EXPECT_TRUE(HasLine(sx, 5, sx, 0)) << kind;
        EXPECT_EQ(out.texts.size(), 1u) << "no LD or CA figure after LC";
        EXPECT_EQ(out.texts[0].text, "5");
    }
    out = {};
    in.LinePairDistKind = 0; // crossing lines: not even the LC figure
    EXPECT_FALSE(Run());
    EXPECT_TRUE(out.lines.empty());
}

TEST_F(DimFigures, ShortestAndLongestDistanceOfTwoCircles) {
    in.B = Elem("CI", {-30, 0, 0, 0, 0, 1, 10});
    in.A = Elem("CI", {30, 0, 0, 0, 0, 1, 20});
    in.Values.LS = 45;
    in.Values.LL = 75;
    in.Flags.OutFlagLS = in.Flags.OutFlagLL = 1;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(HasLine(-25, 0, 20, 0)) << "rim to rim, the near sides";
    EXPECT_TRUE(HasLine(-35, 0, 40, 0)) << "rim to rim, the far sides";
    EXPECT_NE(Text("45"), nullptr);
    EXPECT_NE(Text("75"), nullptr);

    out = {};
    in.Values.LS = 0; // touching circles: neither figure
    ASSERT_TRUE(Run());
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(out.texts.empty());
}

TEST_F(DimFigures, PointToLineFootLiesOnTheLine) {
    // The point above and below a line along X: the foot is on the line.
    for (float y : {12.0f, -12.0f}) {
        out = {};
        in.B = Elem("LI", {-50, 0, 0, 1, 0, 0, 100});
        in.A = Elem("PT", {7, y, 0});
        in.Values.LS = 12;
        in.Flags = {};
        in.Flags.OutFlagLS = 1;
        ASSERT_TRUE(Run());
        EXPECT_TRUE(HasLine(7, 0, 7, y)) << y;
    }
}

TEST_F(DimFigures, PointToLineDistanceDrawsItsFootLineAgainDashDotted) {
    in.B = Elem("LI", {-50, 0, 0, 1, 0, 0, 100});
    in.A = Elem("PT", {7, 12, 0});
    in.Values.LC = 12;
    in.Flags.OutFlagLC = 1;
    ASSERT_TRUE(Run());
    const auto foot = Px(7, 0), point = Px(7, 12);
    std::vector<int16_t> styles;
    for (const CanvasLine& l : out.lines)
        if (l.x1 == foot.first && l.y1 == foot.second && l.x2 == point.first &&
            l.y2 == point.second)
            styles.push_back(l.style);
    EXPECT_EQ(styles, (std::vector<int16_t>{view3d::kSolid, view3d::kDashDot}));
}

TEST_F(DimFigures, SmallLineAngleIsCentredOnTheOlderLine) {
    // Two lines 3 degrees apart: the arc is centred on B's start point.
    in.B = Elem("LI", {10, 10, 0, 1, 0, 0, 30});
    const double t = 3 * 3.14159265358979 / 180;
    in.A = Elem(
        "LI", {50, 20, 0, static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)), 0, 40});
    in.Values.CA = 3;
    in.Flags.OutFlagCA = 1;
    ASSERT_TRUE(Run());
    ASSERT_FALSE(out.texts.empty());
    EXPECT_EQ(std::make_pair(out.texts[0].x, out.texts[0].y), Px(10, 10));

    // Parallel lines have no intersection: the drawing ends without a figure.
    out = {};
    in.A = Elem("LI", {50, 20, 0, 1, 0, 0, 40});
    EXPECT_FALSE(Run());
    EXPECT_TRUE(out.lines.empty());
}

TEST_F(DimFigures, XYTextOnlyInsideTheCanvasEdgesIncluded) {
    in.A = Elem("PT", {0, 0, 0});
    in.Values.X = 12.345f;
    in.Values.Y = -3;
    in.Flags.OutFlagX = in.Flags.OutFlagY = 1;
    ASSERT_TRUE(Run());
    ASSERT_EQ(out.texts.size(), 1u);
    EXPECT_EQ(out.texts[0].text, "12.35,-3");
    out = {};
    in.Values.X = 50, in.Values.Y = 20;
    ASSERT_TRUE(Run());
    EXPECT_EQ(out.texts.at(0).text, "50,20");

    // Y alone for a line draws nothing.
    out = {};
    in.A = Elem("LI", {0, 0, 0, 1, 0, 0, 10});
    in.Flags.OutFlagX = 0;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(out.texts.empty());

    // The right edge is inside, one pixel beyond is not (0.5 mm a pixel).
    for (auto [x, drawn] : {std::pair{100.0f, true}, std::pair{100.5f, false}}) {
        out = {};
        in.A = Elem("PT", {x, 0, 0});
        in.Flags.OutFlagX = 1;
        ASSERT_TRUE(Run());
        EXPECT_EQ(out.texts.size(), drawn ? 1u : 0u) << x;
    }
}

TEST_F(DimFigures, InchDrawsElementValuesTimes25_4) {
    in.Inch = true;
    in.A = Elem("CI", {1, 0, 0, 0, 0, 1, 2});
    in.Values.D1 = 2;
    in.Flags.OutFlagD1 = 1;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(HasLine(0, 0, 50.8, 0));
}

TEST_F(DimFigures, WorkCoordinatesShiftTheFigures) {
    in.McsDisplay = false;
    in.Wcs.OrgX = 100;
    in.Wcs.OrgY = 50;
    in.A = Elem("CI", {110, 50, 0, 0, 0, 1, 4});
    in.Flags.OutFlagR = 1;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(HasLine(10, 0, 12, 0));
}

TEST_F(DimFigures, UncalibratedLensEndsTheDrawingAtTheFirstArrow) {
    in.ScaleLength = 0;
    in.A = Elem("CI", {0, 0, 0, 0, 0, 1, 10});
    in.Flags.OutFlagD1 = in.Flags.OutFlagR = 1;
    EXPECT_FALSE(Run());
    EXPECT_EQ(out.lines.size(), 1u) << "the diameter line, then nothing";
}

TEST_F(DimFigures, NothingBeforeTheFirstReport) {
    in.Flags.OutFlagXD = in.Flags.OutFlagL = 1;
    EXPECT_TRUE(Run());
    EXPECT_TRUE(out.lines.empty());
}

TEST(DimText, FormatsByDecimalPoint) {
    const std::string fmt = "   0.0000   ";
    EXPECT_EQ(view3d::DimText(" 12", fmt), "12");
    EXPECT_EQ(view3d::DimText(" 0", fmt), "");
    EXPECT_EQ(view3d::DimText("-4", fmt), "-4");
    EXPECT_EQ(view3d::DimText(" 12.5", fmt), "   12.5000   ");
    EXPECT_EQ(view3d::DimText(" 45:30:00   ", fmt), "45:30:00");
}

} // namespace
