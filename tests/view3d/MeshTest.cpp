// Graph store, mesh builders and their dispatch.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/basic/Pi.h"
#include "view3d/GraphScene.h"

using namespace view3d;

namespace {
using platform::basic::kPi;

struct Scene : ::testing::Test {
    GraphScene g;
    GraphStore& s = g.store;
    MeshBuilder& b = g.builder;
    void Values(std::initializer_list<float> d) {
        s.DrawD.fill(0);
        int i = 0;
        for (float v : d)
            s.DrawD[i++] = v;
    }
    // Machine position of local vertex k (1-based) of element n.
    std::array<float, 3> Vtx(int n, int k) {
        const GraphVertex& v = s.VertsMC[s.Rec(n)->FirstVertex + k - 1];
        return {v.X, -v.Y, v.Z};
    }
};
} // namespace

TEST_F(Scene, SlotsAreReusedAndAnEmptyStoreStartsAtOne) {
    Values({1, 2, 3});
    b.DrawElemByKind("PT", 1);
    EXPECT_EQ(s.IdxOfElem[1], 1);
    EXPECT_EQ(s.Elems.size(), 2u);
    b.DrawElemByKind("PT", 2);
    b.DrawElemByKind("PT", 3);
    s.SelGraphIdx = 2;
    s.DelSelGraphElem([](int n) { return n; });
    EXPECT_FALSE(s.IsGraphed(2));
    EXPECT_EQ(s.Elems[2].Deleted, -1);
    EXPECT_EQ(s.Elems[2].SegCount, 0); // no count without its list
    b.DrawElemByKind("LI", 4);
    EXPECT_EQ(s.IdxOfElem[4], 2);
    EXPECT_EQ(s.Elems[2].Deleted, 0);
}

TEST_F(Scene, DeletingTheOlderOfTwoTakesBothAndTheNewestOnlyItself) {
    Values({1, 2, 3});
    b.DrawElemByKind("PT", 1);
    b.DrawElemByKind("PT", 2);
    s.SelGraphIdx = 1;
    EXPECT_TRUE(s.DelSelGraphElem([](int n) { return n; }));
    EXPECT_EQ(s.GraphedCount(), 0);

    b.DrawElemByKind("PT", 1);
    b.DrawElemByKind("PT", 2);
    b.DrawElemByKind("PT", 3);
    s.SelGraphIdx = 1;
    EXPECT_FALSE(s.DelSelGraphElem([](int n) { return n; }));
    EXPECT_EQ(s.GraphedCount(), 2);
    s.SelGraphIdx = 3;
    EXPECT_TRUE(s.DelSelGraphElem([](int n) { return n; }));
    EXPECT_EQ(s.GraphedCount(), 1);
    EXPECT_TRUE(s.IsGraphed(2));
}

TEST_F(Scene, TheVertexRingWrapsPastTheMeshesStillShown) {
    Values({10, 20, 0, 0, 0, 1, 8});
    b.DrawElemByKind("CI", 1); // vertices 1..41
    s.VertexCount = 119998;
    s.GrowVertices(s.VertexCount);
    Values({5, 5, 5});
    b.DrawElemByKind("PT", 2);
    // The point goes past the circle, which keeps its vertices and values.
    EXPECT_EQ(s.Rec(2)->FirstVertex, 42);
    EXPECT_EQ(s.VertexWrapNo, 47);
    EXPECT_EQ(s.VertexCount, 119998);
    const GraphElemRecord& ci = *s.Rec(1);
    EXPECT_EQ(ci.FirstVertex, 1);
    for (int k = 1; k <= 40; ++k) {
        const auto p = Vtx(1, k);
        EXPECT_NEAR(std::hypot(p[0] - 10, p[1] - 20), 4, 1e-4);
    }
    // A mesh drawn again gives up its range: the next one may take it.
    Values({10, 20, 0, 0, 0, 1, 8});
    b.DrawElemByKind("CI", 3);
    EXPECT_EQ(s.Rec(3)->FirstVertex, 48);
    EXPECT_EQ(s.SelGraphIdx, 3);
    EXPECT_EQ(s.LastGraphIdx, 3);
}

// Live meshes that hold more vertices than the space: every one stays
// shown with its own vertices, the space grows past its end.
TEST_F(Scene, MoreLiveMeshesThanTheSpaceHoldsAllStayShown) {
    const int count = 1900;
    for (int n = 1; n <= count; ++n) {
        Values({static_cast<float>(n), 0, 10, 0, 0, 1, 8, 0, 10});
        b.DrawElemByKind(n % 2 ? "CY" : "CI", n);
    }
    ASSERT_EQ(s.GraphedCount(), count);
    EXPECT_GT(s.VertexCount, kVertexSpace);
    for (int n = 1; n <= count; ++n) {
        const GraphElemRecord& r = *s.Rec(n);
        // Vertex 1 of either mesh lies on the circle about the element's centre.
        const auto p = Vtx(n, 1);
        EXPECT_NEAR(std::hypot(p[0] - n, p[1]), 4, 1e-3) << n;
        for (int m = n + 1; m <= std::min(count, n + 40); ++m) {
            const GraphElemRecord& o = *s.Rec(m);
            EXPECT_TRUE(o.FirstVertex > r.FirstVertex + r.VertexNum - 1 ||
                        r.FirstVertex > o.FirstVertex + o.VertexNum - 1)
                << n << " and " << m << " share vertices";
        }
    }
    // Drawn again, the oldest meshes take places the space already has.
    const int32_t top = s.VertexCount;
    for (int n = 1; n <= 200; ++n) {
        Values({static_cast<float>(n), 0, 10, 0, 0, 1, 8, 0, 10});
        b.DrawElemByKind(n % 2 ? "CY" : "CI", n);
    }
    EXPECT_LE(s.VertexCount, top + 200 * 86);
    EXPECT_NEAR(std::hypot(Vtx(count, 1)[0] - count, Vtx(count, 1)[1]), 4, 1e-3);
}

TEST(MeshHelpers, ArcCosineAndPolarAngle) {
    struct Case {
        double x, result, after;
    } cases[] = {{0.9999996, 0, 1}, {1.00000001, 0, 1.00000001}, {0.5, 1.0472013, 0.5},
                 {0, 1.5708, 0},    {-1, 3.1415927, -1},         {1.5, 0.640526, 1.5}};
    for (const Case& c : cases) {
        double x = c.x;
        int16_t flag = 5;
        EXPECT_NEAR(CalArcCos(x, flag), c.result, 2e-6) << c.x;
        EXPECT_NEAR(x, c.after, 1e-12) << c.x;
        EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(CalPolarAngleV(0, 0), 0);
    EXPECT_NEAR(CalPolarAngleV(1, -1), 7 * kPi / 4, 1e-12);
    float x, y, z;
    RotatePtYZ(1, 0, 0, x, y, z, static_cast<float>(kPi / 2), 0);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
}

TEST_F(Scene, FlatMeshes) {
    // A circle with its normal down lies like one with its normal up.
    Values({1, 2, 3, 0, 0, -1, 10});
    b.DrawElemByKind("CI", 1);
    Values({1, 2, 3, 0, 0, 1, 10});
    b.DrawElemByKind("CI", 2);
    for (int k = 1; k <= 41; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Vtx(1, k)[i], Vtx(2, k)[i], 1e-5);
    EXPECT_NEAR(Vtx(1, 40)[0], 6, 1e-5); // vertex 40 on the local X axis
    EXPECT_EQ(s.Rec(1)->TriCount, 40);
    EXPECT_EQ(s.Rec(1)->Tris[40].V1, s.Rec(1)->FirstVertex + 40);
    // A zero normal stands the circle upright, parallel to Y-Z.
    Values({0, 0, 0, 0, 0, 0, 10});
    b.DrawElemByKind("CI", 3);
    for (int k = 1; k <= 40; ++k)
        EXPECT_NEAR(Vtx(3, k)[0], 0, 1e-3);
    // A line without a direction sits at its start point.
    Values({4, 5, 6, 0, 0, 0, 10});
    b.DrawElemByKind("LI", 4);
    EXPECT_EQ(Vtx(4, 2), (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(s.Rec(4)->LabelX, 4);
    // The plane's rectangle and its box (Y mirrored).
    Values({0, 0, 0, 0, 0, 1, 1, 0, 0, 3, 2});
    b.DrawElemByKind("PL", 5);
    EXPECT_EQ(Vtx(5, 1), (std::array<float, 3>{-3, -2, 0}));
    EXPECT_EQ(Vtx(5, 3), (std::array<float, 3>{3, 2, 0}));
    EXPECT_FLOAT_EQ(s.Rec(5)->MaxY, 2);
    EXPECT_FLOAT_EQ(s.Rec(5)->MinY, -2);
}

TEST_F(Scene, ArcSweepsFold) {
    struct Case {
        float sweep;
        double drawn;
    } cases[] = {{7, 7 - 2 * kPi}, {-0.5f, 2 * kPi - 0.5}, {6.2831855f, 1.748e-7}, {1, 1}};
    int n = 1;
    for (const Case& c : cases) {
        Values({0, 0, 0, 0, 0, 1, 1, 0, 0, 20, c.sweep});
        b.DrawElemByKind("AR", n);
        const auto p = Vtx(n, 41);
        double end = std::atan2(p[1], p[0]);
        if (end < 0) end += 2 * kPi;
        if (c.drawn < 1e-3)
            EXPECT_NEAR(std::hypot(p[0] - 10, p[1]), 0, 1e-5);
        else
            EXPECT_NEAR(end, c.drawn, 1e-5) << c.sweep;
        EXPECT_EQ(s.Rec(n)->Kind, kAR);
        ++n;
    }
    b.ArcAsCircle = true;
    Values({0, 0, 0, 0, 0, 1, 1, 0, 0, 20, 1});
    b.DrawElemByKind("AR", 9);
    EXPECT_EQ(s.Rec(9)->Kind, kCI);
    EXPECT_EQ(s.Rec(9)->TriCount, 0);
    EXPECT_EQ(s.Rec(9)->SegCount, 40);
}

TEST_F(Scene, DispatchTrimsButKeepsTheCase) {
    Values({0, 0, 0, 0, 0, 1, 10});
    EXPECT_TRUE(b.DrawElemByKind(" CI ", 1));
    EXPECT_FALSE(b.DrawElemByKind("ci", 2));
    EXPECT_FALSE(b.DrawElemByKind("CS", 3));
    EXPECT_EQ(s.GraphedCount(), 1);
    // A line redrawn takes a new range, a circle is rebuilt in place.
    Values({0, 0, 0, 1, 0, 0, 5});
    b.DrawElemByKind("LI", 4);
    const int32_t li = s.Rec(4)->FirstVertex;
    b.ReDrawElemByKind("LI", 4);
    EXPECT_NE(s.Rec(4)->FirstVertex, li);
    const int32_t ci = s.Rec(1)->FirstVertex;
    s.Rec(1)->D[6] = 20;
    b.ReDrawElemByKind("CI", 1);
    EXPECT_EQ(s.Rec(1)->FirstVertex, ci);
    EXPECT_NEAR(Vtx(1, 40)[0], 10, 1e-5);
}

TEST_F(Scene, CylinderAndConeMeshes) {
    Values({0, 0, 10, 0, 0, 1, 8, 0, 10});
    b.DrawElemByKind("CY", 1);
    const GraphElemRecord& cy = *s.Rec(1);
    EXPECT_EQ(cy.VertexNum, 86);
    EXPECT_EQ(cy.SegCount, 83);
    EXPECT_EQ(cy.TriCount, 80);
    EXPECT_NEAR(Vtx(1, 82)[2], 0, 1e-6); // EndB = EndA - length * axis
    EXPECT_NEAR(Vtx(1, 40)[0], 4, 1e-5);
    // The side lines lie across the view direction: seen along Z the axis
    // is the view direction, so they still stand perpendicular to it.
    const auto s1 = Vtx(1, 83);
    EXPECT_NEAR(std::hypot(s1[0], s1[1]), 4, 1e-5);
    EXPECT_NEAR(s1[2], 10, 1e-5);

    // A cone past its apex takes the absolute diameter.
    Values({0, 0, 0, 1, 0, 0, 2, static_cast<float>(2 * std::atan(0.5)), 4});
    b.DrawElemByKind("CO", 2);
    EXPECT_NEAR(s.Rec(2)->DiaB, 2, 1e-5); // |2 - 2 * 4 * 0.5|
    // Zero angle: a cylinder of that diameter.
    Values({0, 0, 0, 1, 0, 0, 6, 0, 4});
    b.DrawElemByKind("CO", 3);
    EXPECT_FLOAT_EQ(s.Rec(3)->DiaB, 6);
    // An axis of no length: the lists still hold what the counts say.
    Values({0, 0, 0, 0, 0, 0, 6, 0, 4});
    b.DrawElemByKind("CY", 4);
    EXPECT_EQ(static_cast<int>(s.Rec(4)->Segs.size()) - 1, s.Rec(4)->SegCount);
    EXPECT_EQ(static_cast<int>(s.Rec(4)->Tris.size()) - 1, s.Rec(4)->TriCount);
}

TEST_F(Scene, CurveCountsByMode) {
    struct Case {
        int16_t mode;
        int points;
        int vertices, segments;
    } cases[] = {{0, 1, 1, 0},   {0, 2, 2, 1},      {0, 5, 5, 4},   {1, 2, 2, 1}, {1, 3, 11, 10},
                 {1, 4, 11, 10}, {1, 5, 21, 20},    {1, 6, 21, 20}, {2, 2, 2, 1}, {2, 3, 11, 10},
                 {2, 4, 31, 30}, {2, 30, 291, 290}, {7, 5, 1, 0}};
    int n = 1;
    for (const Case& c : cases) {
        b.CurveType = c.mode;
        s.AllocGraphRec(n);
        std::vector<GraphCurvePt> pts;
        for (int k = 0; k < c.points; ++k)
            pts.push_back({static_cast<float>(k), static_cast<float>(k * k % 7), 0});
        s.SetCurvePoints(n, pts);
        const int32_t before = s.VertexCount;
        b.DrawElemByKind("CU", n);
        const GraphElemRecord& r = *s.Rec(n);
        EXPECT_EQ(s.VertexCount - before, c.vertices) << c.mode << "/" << c.points;
        EXPECT_EQ(r.SegCount, c.segments) << c.mode << "/" << c.points;
        EXPECT_EQ(r.Kind, kCU);
        // The chain starts at point 1 and ends at the last point (spline
        // modes pass through it).
        const GraphVertex& last =
            s.VertsMC[r.Segs.size() > 1 ? r.Segs[r.SegCount].V2 : r.FirstVertex];
        if (c.mode <= 2) {
            EXPECT_NEAR(last.X, pts.back().X, 1e-5);
            EXPECT_NEAR(-last.Y, pts.back().Y, 1e-5);
        }
        // Built again with the same points: the same range, nothing taken.
        const int32_t first = r.FirstVertex, count = s.VertexCount;
        b.DrawElemByKind("CU", n);
        EXPECT_EQ(s.Rec(n)->FirstVertex, first);
        EXPECT_EQ(s.VertexCount, count);
        ++n;
    }
}

TEST_F(Scene, AGrownCurveTakesANewRange) {
    b.CurveType = 0;
    s.AllocGraphRec(1);
    s.SetCurvePoints(1, {{0, 0, 0}, {1, 0, 0}});
    b.DrawElemByKind("CU", 1);
    Values({5, 5, 5});
    b.DrawElemByKind("PT", 2);
    const auto pt = Vtx(2, 1);
    s.SetCurvePoints(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    b.DrawElemByKind("CU", 1);
    EXPECT_EQ(Vtx(2, 1), pt); // the point behind the curve is untouched
    EXPECT_EQ(s.Rec(1)->SegCount, 3);
    EXPECT_GT(s.Rec(1)->FirstVertex, s.Rec(2)->FirstVertex);
}

TEST_F(Scene, SphereMeshFromTheShippedFiles) {
    SphereMeshData data;
    std::string error;
    ASSERT_TRUE(LoadSphereMeshes(TAV_DATA_DIR "/SPL7.dat", TAV_DATA_DIR "/SP1.dat", data, error))
        << error;
    b.Sphere = &data;
    Values({0, 0, 0, 20});
    ASSERT_TRUE(b.DrawElemByKind("SP", 1));
    const GraphElemRecord& r = *s.Rec(1);
    EXPECT_EQ(r.VertexNum, 239);
    EXPECT_EQ(r.SegCount, 140);
    EXPECT_EQ(r.TriCount, 192);
    for (int k = 1; k <= 140; ++k) {
        const auto p = Vtx(1, k);
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 10, 1e-4);
    }
    for (int k = 141; k <= 239; ++k) {
        const auto p = Vtx(1, k);
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 10, 1e-4);
    }
    EXPECT_EQ(r.Segs[20].V2, r.FirstVertex); // ring 1 closes on its first point
    // Without the meshes a sphere gets no record.
    b.Sphere = nullptr;
    EXPECT_FALSE(b.DrawElemByKind("SP", 2));
    EXPECT_FALSE(s.IsGraphed(2));
    EXPECT_FALSE(LoadSphereMeshes(TAV_DATA_DIR "/SPL7.dat", "/nonexistent/SP1.dat", data, error));
}
