// The element search on synthetic images whose edges are known exactly: the
// ring round the click and its crossings, the seed pair, the reference side,
// the tracing outcomes and the tools put up, with the quiet ends.
#include "ElementSearchReach.h"
#include "SearchRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace searchtest;

namespace {

constexpr double kP = 3.14159265358979;

double Uniform(double, double) {
    return 120;
}

} // namespace

TEST(ElementSearchRing, SizeFollowsTheRadiusUpToTheTableLimit) {
    SearchRig rig(Edge(320, 240, kP / 2));
    rig.Click(322, 240);
    EXPECT_EQ(ElementSearchReach::RingCount(rig.search), 56); // R 10
    // The ring runs clockwise from just below east back to east.
    EXPECT_EQ(ElementSearchReach::Ring(rig.search, 1).x, 332);
    EXPECT_EQ(ElementSearchReach::Ring(rig.search, 1).y, 241);
    EXPECT_EQ(ElementSearchReach::Ring(rig.search, 14).x, 322); // straight below
    EXPECT_EQ(ElementSearchReach::Ring(rig.search, 14).y, 250);
    EXPECT_EQ(ElementSearchReach::Ring(rig.search, 56).x, 332);
    EXPECT_EQ(ElementSearchReach::Ring(rig.search, 56).y, 240);

    rig.set.Text_minDis_max = 91.5f; // R 183: 1000 points, the search runs
    rig.Click(320, 240);
    EXPECT_EQ(ElementSearchReach::RingCount(rig.search), 1000);
    EXPECT_GE(ElementSearchReach::CrossingCount(rig.search), 2);
    rig.set.Text_minDis_max = 92; // R 184: 1004 points do not fit
    rig.host.calType = 7;
    rig.Click(320, 240);
    EXPECT_EQ(rig.search.Found, SearchFound::Nothing);
    EXPECT_EQ(rig.host.calType, 0); // the error ending clears the pending type
    EXPECT_EQ(rig.tools.BoxToolState, -1);
}

TEST(ElementSearchRing, QuietEndsNearTheBorderForSmallRadiiAndWithoutAnEdge) {
    struct Case {
        const char* name;
        std::function<double(double, double)> image;
        float x, y, minDis;
        int ring; // points laid, 0 none
        SearchWhy why;
    } cases[] = {
        {"9 px from the left border", Edge(40, 240, kP / 2), 9, 240, 5, 0, SearchWhy::NearBorder},
        {"9 px from the bottom", Edge(320, 240, 0), 320, 471, 5, 0, SearchWhy::NearBorder},
        {"R / 2 rounds to 2", Edge(320, 240, kP / 2), 322, 240, 2.5f, 0, SearchWhy::NoEdge},
        {"uniform gray", Uniform, 320, 240, 5, 56, SearchWhy::NoEdge},
        // every ring gradient above the threshold: the ring inside a wide ramp
        {"inside a ramp", [](double x, double) { return x * 3; }, 320, 240, 5, 56,
         SearchWhy::NoEdge},
    };
    for (const Case& c : cases) {
        SearchRig rig(c.image);
        rig.set.Text_minDis_max = c.minDis;
        rig.search.SearchCalType = 5;
        rig.Click(c.x, c.y);
        EXPECT_EQ(ElementSearchReach::RingCount(rig.search), c.ring) << c.name;
        EXPECT_LT(ElementSearchReach::CrossingCount(rig.search), 2) << c.name;
        EXPECT_EQ(rig.search.Found, SearchFound::Nothing) << c.name;
        EXPECT_EQ(rig.search.Why, c.why) << c.name;
        EXPECT_EQ(rig.search.SearchCalType, 0) << c.name;
        EXPECT_TRUE(rig.host.calls.empty()) << c.name;
        EXPECT_EQ(rig.f.FixedEdgeMode, 0) << c.name;
        EXPECT_EQ(rig.f.SearchState, 0) << c.name;
    }
    // 10 px from the border the search runs and finds the edge.
    SearchRig rig(Edge(14, 240, kP / 2), 17);
    rig.Click(10, 240);
    EXPECT_EQ(ElementSearchReach::RingCount(rig.search), 56);
    EXPECT_EQ(rig.search.Found, SearchFound::Line);
    EXPECT_EQ(rig.search.Why, SearchWhy::None);
}

TEST(ElementSearchRing, TwoParallelEdgesGiveFourCrossingsAndADiagonalSeed) {
    // A bright stripe between x = 315 and 325 about the click at 320.
    SearchRig rig([](double x, double) { return std::fabs(x - 320) < 5 ? 200.0 : 40.0; }, 17);
    rig.Click(320, 240);
    ASSERT_EQ(ElementSearchReach::CrossingCount(rig.search), 4);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(std::fabs(ElementSearchReach::Crossing(rig.search, i).x - 320), 5, 1) << i;
        EXPECT_NEAR(std::fabs(ElementSearchReach::Crossing(rig.search, i).y - 240), 8.7, 1) << i;
    }
    const PtF a = ElementSearchReach::SeedP1(rig.search),
              b = ElementSearchReach::SeedP2(rig.search);
    EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 19); // not one edge's 17.3
    EXPECT_NE(a.x < 320, b.x < 320);
    EXPECT_NE(a.y < 240, b.y < 240);
}

TEST(ElementSearchTrace, StraightEdgeIsTracedToBothBordersAsALine) {
    // A slanted edge across the whole window.
    for (int32_t kind : {17, 16}) {
        SearchRig rig(Edge(320, 240, 0.3), kind);
        rig.Click(321, 236);
        ASSERT_EQ(rig.search.Found, SearchFound::Line) << kind;
        EXPECT_EQ(ElementSearchReach::Outcome(rig.search).end, TraceEnd::LineLoop) << kind;
        const TraceTable& t = ElementSearchReach::Trace(rig.search);
        // Both ends reach the borders (less a scan line's reach).
        const float x1 = std::min(t[1].x, t[t.Count()].x), x2 = std::max(t[1].x, t[t.Count()].x);
        EXPECT_LT(x1, 25) << kind;
        EXPECT_GT(x2, 615) << kind;
        for (int i = 2; i <= t.Count(); ++i) {
            const double d =
                std::fabs(-(t[i].x - 320) * std::sin(0.3) + (t[i].y - 240) * std::cos(0.3));
            EXPECT_LT(d, 0.3) << kind << " row " << i;
        }
        // Points about the step apart.
        EXPECT_NEAR(std::hypot(t[5].x - t[4].x, t[5].y - t[4].y), 10, 1) << kind;
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{"line"}) << kind;
        EXPECT_EQ(rig.host.calType, kind == 18 ? 3 : 2);
        EXPECT_EQ(rig.search.MeasyType, 102);
        EXPECT_EQ(rig.tools.BoxToolState, 0);
        EXPECT_EQ(rig.tools.CurToolKind, 2);
        EXPECT_EQ(rig.tools.SelToolKind, 2);
        // The box runs along the edge, 1.4 R to each side (its corners lie 0.2 x 2R beyond R).
        const double w = std::hypot(rig.tools.BoxToolX2 - rig.tools.BoxToolX1,
                                    rig.tools.BoxToolY2 - rig.tools.BoxToolY1);
        EXPECT_NEAR(w, 2 * 14, 0.01);
        EXPECT_EQ(rig.f.FixedEdgeMode, 0);
        EXPECT_EQ(rig.f.FixedEdgeLevel, 0);
        EXPECT_EQ(rig.search.SearchState, 0);
    }
}

TEST(ElementSearchTrace, CircleAndArcSearchesGiveNothingOnAStraightEdge) {
    for (int32_t kind : {19, 20}) {
        SearchRig rig(Edge(320, 240, 0.3), kind);
        rig.host.calType = 9;
        rig.Click(321, 236);
        EXPECT_EQ(rig.search.Found, SearchFound::Nothing) << kind;
        EXPECT_EQ(ElementSearchReach::Outcome(rig.search).end, TraceEnd::GeneralLoop) << kind;
        EXPECT_EQ(ElementSearchReach::Outcome(rig.search).mode, 0) << kind;
        EXPECT_EQ(rig.search.Why, SearchWhy::NotFollowed) << kind;
        EXPECT_EQ(rig.host.calType, 0) << kind;
        EXPECT_TRUE(rig.host.calls.empty()) << kind;
    }
}

// A circle hardly wider than the search ring bends too sharply for straight
// steps of 10 px from seeds that lie far apart on it: it is followed with
// shorter steps, or from a smaller ring, and found all round from clicks a
// few pixels either side of its rim.
TEST(ElementSearchTrace, SmallCirclesAreFollowedFromClicksNearTheirRim) {
    for (double r : {12.0, 14.0, 20.0, 30.0}) {
        for (int a = 0; a < 16; ++a) {
            for (double d : {-4.0, -2.0, 2.0, 3.0, 4.0}) {
                const double angle = a * kP / 8;
                SearchRig rig(Disc(320.3, 240.2, r), 19);
                rig.Click(static_cast<float>(320.3 + (r + d) * std::cos(angle)),
                          static_cast<float>(240.2 + (r + d) * std::sin(angle)));
                const std::string what = "r " + std::to_string(r) + " at " + std::to_string(a) +
                                         " pi/8, " + std::to_string(d) + " px off the rim";
                ASSERT_EQ(rig.search.Found, SearchFound::Circle) << what;
                EXPECT_EQ(rig.search.Why, SearchWhy::None) << what;
                EXPECT_NEAR(rig.tools.CircleToolCX, 320.3, 0.5) << what;
                EXPECT_NEAR(rig.tools.CircleToolCY, 240.2, 0.5) << what;
                // Rings either side of the rim, the first on the click's side.
                const float r1 = rig.tools.CircleToolR1, r2 = rig.tools.CircleToolR2;
                EXPECT_NEAR((r1 + r2) / 2, r, 0.5) << what;
                EXPECT_EQ(r1 > r2, d > 0) << what;
            }
        }
    }
    // Clicked near its middle, a circle of 12 px shows no edge on the ring
    // and one of 7 px cannot be followed: each says so.
    SearchRig middle(Disc(320, 240, 12), 19);
    middle.Click(320, 240);
    EXPECT_EQ(middle.search.Found, SearchFound::Nothing);
    EXPECT_EQ(middle.search.Why, SearchWhy::NoEdge);
}

TEST(ElementSearchTrace, LineSearchOnACircleOrAnArcTracesOnlyAShortStraightPiece) {
    // The line loop grows each end while the next point stays within half R
    // of the line fitted so far: on a rim of radius 60 that is a short chord.
    struct Case {
        const char* name;
        std::function<double(double, double)> image;
        float x, y;
        double cx, cy, r;
    } cases[] = {
        {"circle", Disc(300.4, 250.7, 60), 300.4f + 62, 250, 300.4, 250.7, 60},
        {"arc at the border", Disc(320.3, -20.6, 80), 320, 55, 320.3, -20.6, 80},
    };
    for (const Case& c : cases) {
        SearchRig rig(c.image, 17);
        rig.Click(c.x, c.y);
        ASSERT_EQ(rig.search.Found, SearchFound::Line) << c.name;
        EXPECT_EQ(ElementSearchReach::Outcome(rig.search).end, TraceEnd::LineLoop) << c.name;
        const TraceTable& t = ElementSearchReach::Trace(rig.search);
        EXPECT_LE(t.Count(), 8) << c.name;
        for (int i = 1; i <= t.Count(); ++i)
            EXPECT_NEAR(std::hypot(t[i].x - c.cx, t[i].y - c.cy), c.r, 0.6) << c.name << " " << i;
        const double len = std::hypot(rig.tools.BoxToolX4 - rig.tools.BoxToolX1,
                                      rig.tools.BoxToolY4 - rig.tools.BoxToolY1);
        EXPECT_LT(len, 0.7 * c.r) << c.name;
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{"line"}) << c.name;
    }
}

TEST(ElementSearchTrace, ClosedCircleOfRadiusSixtyAndTheArcOfAFullTurn) {
    struct Case {
        int32_t kind;
        SearchFound found;
        int16_t mode, calType;
    } cases[] = {
        {19, SearchFound::Circle, 2, 4},
        {16, SearchFound::Circle, 2, 4},
        {20, SearchFound::Arc, 1, 5},
        {21, SearchFound::Arc, 1, 6},
    };
    for (const Case& c : cases) {
        SearchRig rig(Disc(300.4, 250.7, 60), c.kind);
        rig.Click(300.4f + 62, 250);
        ASSERT_EQ(rig.search.Found, c.found) << c.kind;
        EXPECT_EQ(ElementSearchReach::Outcome(rig.search).mode, c.mode) << c.kind;
        EXPECT_EQ(rig.host.calType, c.calType) << c.kind;
        EXPECT_NEAR(ElementSearchReach::Outcome(rig.search).cx, 300.4, 0.2) << c.kind;
        EXPECT_NEAR(ElementSearchReach::Outcome(rig.search).cy, 250.7, 0.2) << c.kind;
        EXPECT_NEAR(ElementSearchReach::Outcome(rig.search).r, 60, 0.2) << c.kind;
        if (c.found != SearchFound::Arc) continue;
        // The arc tool of the full turn leaves a gap of a few pixels of the
        // rim between its ends, never a sliver of a sweep.
        const double gap = std::fmod(rig.tools.ArcToolA1 - rig.tools.ArcToolA2 + 4 * kP, 2 * kP);
        EXPECT_GE(gap * 60, 3.99) << c.kind;
        EXPECT_LT(gap * 60, 4 + 10) << c.kind;
    }
    // Clicked at other places of the rim the ends meet elsewhere, some of
    // them a hair apart.
    for (int k = 0; k < 36; ++k) {
        const float dx = 62 * std::cos(k * kP / 18), dy = 62 * std::sin(k * kP / 18);
        SearchRig rig(Disc(300.4, 250.7, 60), 20);
        rig.Click(300.4f + dx, 250.7f + dy);
        ASSERT_EQ(rig.search.Found, SearchFound::Arc) << dx << "," << dy;
        const double gap = std::fmod(rig.tools.ArcToolA1 - rig.tools.ArcToolA2 + 4 * kP, 2 * kP);
        EXPECT_GE(gap * 60, 3.99) << dx << "," << dy;
        EXPECT_LT(gap * 60, 4 + 10) << dx << "," << dy;
    }
}

TEST(ElementSearchResult, CircleToolRingsLieOnTheReferenceSide) {
    // Radius 40, clicked inside near the rim: the reference (the click) is inside.
    SearchRig rig(Disc(320, 240, 40), 19);
    rig.Click(320 + 34, 240);
    ASSERT_EQ(rig.search.Found, SearchFound::Circle);
    EXPECT_EQ(rig.host.calls, std::vector<std::string>{"circle"});
    EXPECT_NEAR(rig.tools.CircleToolCX, 320, 0.2);
    EXPECT_NEAR(rig.tools.CircleToolCY, 240, 0.2);
    EXPECT_NEAR(rig.tools.CircleToolR1, 28, 0.2);
    EXPECT_NEAR(rig.tools.CircleToolR2, 52, 0.2);
    EXPECT_EQ(rig.host.calType, 4);
    EXPECT_EQ(rig.search.MeasyType, 103);
    EXPECT_EQ(rig.tools.CircleToolState, 0);
    EXPECT_EQ(rig.tools.SelToolKind, 3);
    // Clicked outside: the rings change places.
    SearchRig out(Disc(320, 240, 40), 19);
    out.Click(320 + 46, 240);
    ASSERT_EQ(out.search.Found, SearchFound::Circle);
    EXPECT_NEAR(out.tools.CircleToolR1, 52, 0.2);
    EXPECT_NEAR(out.tools.CircleToolR2, 28, 0.2);
}

TEST(ElementSearchResult, UnderTheRescalingCheckNoCommandStartsAndTheTypeIs22) {
    for (bool hover : {false, true}) {
        SearchRig rig(Disc(320, 240, 40), 19);
        rig.host.code = "117";
        rig.search.Hover = hover;
        rig.Click(320 + 34, 240);
        ASSERT_EQ(rig.search.Found, SearchFound::Circle) << hover;
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{"button 36"}) << hover;
        EXPECT_EQ(rig.host.calType, 22) << hover;
        EXPECT_EQ(rig.search.SearchCalType, 22) << hover;
    }
}

TEST(ElementSearchResult, HoverOffersTheTypeWithoutCommittingIt) {
    SearchRig rig(Disc(320, 240, 40), 19);
    rig.search.Hover = true;
    rig.Click(320 + 34, 240);
    ASSERT_EQ(rig.search.Found, SearchFound::Circle);
    EXPECT_EQ(rig.search.SearchCalType, 4);
    EXPECT_EQ(rig.host.calType, 0);
    // The next hover over nothing withdraws the offer and the tool.
    rig.src.f = Uniform;
    rig.Click(200, 200);
    EXPECT_EQ(rig.search.SearchCalType, 0);
    EXPECT_EQ(rig.tools.CircleToolState, -1);
}

TEST(ElementSearchResult, ArcAtTheBorderGivesTheArcToolOrTheCircleTool) {
    // A bore cut by the top border: only an arc is visible.
    struct Case {
        int32_t kind;
        bool circleName;
        SearchFound found;
        const char* call;
        int16_t calType;
    } cases[] = {
        {20, false, SearchFound::Arc, "arc 1", 5},     {20, true, SearchFound::Arc, "arc 10", 5},
        {21, false, SearchFound::Arc, "arc 1", 6},     {16, false, SearchFound::Arc, "arc 1", 5},
        {19, false, SearchFound::Circle, "circle", 4},
    };
    for (const Case& c : cases) {
        SearchRig rig(Disc(320.3, -20.6, 80), c.kind);
        rig.host.circleName = c.circleName;
        rig.Click(320, 55);
        ASSERT_EQ(rig.search.Found, c.found) << c.kind;
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{c.call}) << c.kind;
        EXPECT_EQ(rig.host.calType, c.calType) << c.kind;
        // The tracing's coarse fit of a third of a turn: the tool lies
        // around the arc; the arc tool measures it afresh.
        EXPECT_NEAR(ElementSearchReach::Outcome(rig.search).cx, 320.3, 0.6) << c.kind;
        EXPECT_NEAR(ElementSearchReach::Outcome(rig.search).cy, -20.6, 0.6) << c.kind;
        EXPECT_NEAR(ElementSearchReach::Outcome(rig.search).r, 80, 0.6) << c.kind;
        if (c.found != SearchFound::Arc) continue;
        EXPECT_EQ(rig.search.MeasyType, 104);
        EXPECT_EQ(rig.tools.CurToolKind, 4);
        // The visible arc lies below the centre: image angles about pi / 2.
        const float a1 = rig.tools.ArcToolA1, a2 = rig.tools.ArcToolA2;
        EXPECT_LT(a1, kP / 2) << c.kind;
        EXPECT_GT(a2, kP / 2) << c.kind;
        EXPECT_GT(a2 - a1, 2.0) << c.kind;
        // Reference (the click) inside the bore: R1 the inner radius.
        EXPECT_NEAR(rig.tools.ArcToolR1, 80 - 12, 0.6) << c.kind;
        EXPECT_NEAR(rig.tools.ArcToolR2, 80 + 12, 0.6) << c.kind;
    }
}

TEST(ElementSearchResult, ArcSmallerThanTheSearchRadiusEndsQuietly) {
    // A bore of radius 19.5 traced all round by the arc search in short
    // steps, against R 20.
    SearchRig rig(Disc(320.2, 240.4, 19.5), 20);
    rig.set.Text_minDis_max = 10;
    rig.set.Text_test_length = 2;
    rig.search.Hover = true;
    rig.search.SearchCalType = 5; // offered by an earlier hover
    rig.Click(339.7f, 240);
    EXPECT_EQ(ElementSearchReach::Outcome(rig.search).mode, 1);
    EXPECT_LT(ElementSearchReach::Outcome(rig.search).r, 20);
    EXPECT_EQ(rig.search.Found, SearchFound::Nothing);
    EXPECT_EQ(rig.search.SearchCalType, 0);
    EXPECT_TRUE(rig.host.calls.empty());
    EXPECT_EQ(rig.tools.ArcToolState, -1);
}

TEST(ElementSearchResult, WantedPolarityMovesTheReferenceToTheDarkSide) {
    // A vertical edge at x = 320, bright to the left; clicked on the bright side.
    for (int16_t gray : {0, 1, 2}) {
        SearchRig rig(Edge(320, 240, kP / 2), 17);
        rig.set.RT_Gray = gray;
        rig.Click(317, 240);
        ASSERT_EQ(rig.search.Found, SearchFound::Line) << gray;
        const bool darkSide = gray == 1;
        // Corners 1 and 4 lie on the reference side.
        EXPECT_EQ(rig.tools.BoxToolX1 > 320, darkSide) << gray;
        EXPECT_EQ(rig.tools.BoxToolX4 > 320, darkSide) << gray;
        EXPECT_EQ(rig.tools.BoxToolX2 < 320, darkSide) << gray;
        EXPECT_NEAR(rig.tools.BoxToolX1, darkSide ? 320 + 14 : 320 - 14, 0.1) << gray;
    }
}

TEST(ElementSearchPoint, SnapsTheClickOntoTheNearestEdge) {
    // A vertical edge at x = 330.25, clicked 4 px left of it.
    SearchRig rig(Edge(330.25, 240, kP / 2), 15);
    rig.f.FixedEdgeLevel = 99;
    rig.Click(326.3f, 243.6f, 15);
    ASSERT_EQ(rig.search.Found, SearchFound::Point);
    EXPECT_EQ(rig.search.SearchState, 15);
    EXPECT_EQ(rig.f.SearchState, 15);
    EXPECT_NEAR(rig.search.PerpFootX, 330.25, 0.1);
    EXPECT_NEAR(rig.search.PerpFootY, 240, 4); // at the foot on the chord, near the click's height
    EXPECT_EQ(rig.f.AutoToolCalType, 0);       // put back after the scan
    EXPECT_EQ(rig.tools.BoxToolState, -1);
    EXPECT_TRUE(rig.host.calls.empty());
    // Nothing to snap to: no point.
    SearchRig none(Uniform, 15);
    none.Click(320, 240, 15);
    EXPECT_EQ(none.search.SearchState, 0);
    EXPECT_EQ(none.search.Found, SearchFound::Nothing);
}
