#include <gtest/gtest.h>

#include <cmath>

#include <locale>
#include <sstream>
#include <vector>

#include "DrawingFiles.h"
#include "drawfiles/DxfReader.h"
#include "drawfiles/DxfWriter.h"

using namespace drawfiles;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    return drawingfiles::CrLfLines(text);
}

DrawElem Elem(int16_t kind, std::initializer_list<float> d, int no = 1) {
    DrawElem e;
    e.No = no;
    e.Kind = kind;
    int i = 0;
    for (float v : d)
        e.D[i++] = v;
    return e;
}

// The lines of one drawing's entities, without the four opening and the four
// closing lines.
std::vector<std::string> Entities(std::vector<DrawElem> elems, int curveType = 0) {
    Drawing d;
    d.Elems = std::move(elems);
    d.CurveType = curveType;
    std::vector<std::string> all = Lines(WriteDxf(d));
    EXPECT_GE(all.size(), 8u);
    if (all.size() < 8) return {};
    return {all.begin() + 4, all.end() - 4};
}

// The value after each occurrence of a group code.
std::vector<std::string> Values(const std::vector<std::string>& lines, const std::string& code) {
    std::vector<std::string> v;
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        if (lines[i] == code) v.push_back(lines[i + 1]);
    return v;
}

// The numbers of `values` match `want`, each within the rounding of the
// writers' 32-bit sines and cosines (a 0 in exact arithmetic comes out a
// tiny number).
void ExpectNumbers(const std::vector<std::string>& values, const std::vector<double>& want) {
    ASSERT_EQ(values.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(std::stod(values[i]), want[i], 1e-5) << i << ": " << values[i];
}

// A decimal comma for every stream and the C++ global locale.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

} // namespace

TEST(DxfWriter, EmptyDrawingIsTheFrameAlone) {
    const std::vector<std::string> expected = {" 0", "SECTION", " 2", "ENTITIES",
                                               " 0", "ENDSEC",  " 0", "EOF"};
    EXPECT_EQ(Lines(WriteDxf(Drawing{})), expected);
}

TEST(DxfWriter, PointLineArcAndPlaneGolden) {
    using L = std::vector<std::string>;
    EXPECT_EQ(Entities({Elem(kPT, {1, 2, 3})}),
              (L{" 0", "POINT", " 8", "0", " 10", "1.0", " 20", "2.0", " 30", "3.0"}));
    EXPECT_EQ(Entities({Elem(kLI, {0, 0, 0, 1, 0, 0, 10})}),
              (L{" 0", "LINE", "8", "0", " 10", "0.0", " 20", "0.0", " 30", "0.0", " 11", "10.0",
                 " 21", "0.0", " 31", "0.0"}));
    // Start direction (0, -1): 270 degrees; half a turn more ends at 90.
    const L arc = Entities({Elem(kAR, {5, 6, 0, 0, 0, 1, 0, -1, 0, 8, 3.14159265358979f})});
    EXPECT_EQ(Values(arc, " 40"), L{"4.0"});
    EXPECT_EQ(Values(arc, " 50"), L{"270.0"});
    const std::vector<std::string> end = Values(arc, " 51"); // the sweep added in 32 bits
    ASSERT_EQ(end.size(), 1u);
    EXPECT_NEAR(std::stod(end[0]), 90, 1e-4) << end[0];
    EXPECT_EQ(Values(Entities({Elem(kAR, {0, 0, 0, 0, 0, 1, 0, 0, 0, 8, 1})}), " 50"), L{"0.0"});
    // The face the 3-D view draws: half extents 4 along U (X) and 6 across.
    const L face = Entities({Elem(kPL, {0, 0, 0, 0, 0, 1, 1, 0, 0, 4, 6})});
    EXPECT_EQ(face[2], "8");
    EXPECT_EQ(Values(face, " 10"), L{"4.0"});
    EXPECT_EQ(Values(face, " 20"), L{"6.0"});
    EXPECT_EQ(Values(face, " 11"), L{"-4.0"});
    EXPECT_EQ(Values(face, " 21"), L{"6.0"});
    EXPECT_EQ(Values(face, " 12"), L{"-4.0"});
    EXPECT_EQ(Values(face, " 22"), L{"-6.0"});
    EXPECT_EQ(Values(face, " 13"), L{"4.0"});
    EXPECT_EQ(Values(face, " 23"), L{"-6.0"});
    EXPECT_EQ(Values(face, " 33"), L{"0.0"});
}

TEST(DxfWriter, CircleNormalsChooseTheArbitraryAxis) {
    struct Case {
        float nx, ny, nz;
        float wx, wy, wz; // expected object centre of a circle at (3, 4, 5)
    };
    // 0.01 keeps W = (0, 1, 0) (object X nearly work X); 0.02 takes W = (0, 0, 1),
    // whose object X is work Y.
    const Case cases[] = {{0, 0, 1, 3, 4, 5},
                          {0, 0, -1, -3, 4, -5},
                          {0.01f, 0, 0.99995f, 2.9499f, 4, 5.0298f},
                          {0.02f, 0, 0.9998f, 4, -2.8994f, 5.059f}};
    for (const Case& c : cases) {
        float centre[3] = {3, 4, 5}, n[3] = {c.nx, c.ny, c.nz};
        ObjectCoordinates(centre, n);
        EXPECT_NEAR(centre[0], c.wx, 2e-4) << c.nx << " " << c.nz;
        EXPECT_NEAR(centre[1], c.wy, 2e-4) << c.nx << " " << c.nz;
        EXPECT_NEAR(centre[2], c.wz, 2e-4) << c.nx << " " << c.nz;
    }
    const auto down = Entities({Elem(kCI, {3, 4, 5, 0, 0, -1, 10})});
    EXPECT_EQ(Values(down, " 10"), std::vector<std::string>{"-3.0"});
    EXPECT_EQ(Values(down, " 40"), std::vector<std::string>{"5.0"});
    EXPECT_EQ(Values(down, " 230"), std::vector<std::string>{"-1.0"});
}

TEST(DxfWriter, CylinderUpAndDownAndCone) {
    using L = std::vector<std::string>;
    const L up = Entities({Elem(kCY, {0, 0, 0, 0, 0, 1, 10, 0, 20})});
    ExpectNumbers(Values(up, " 10"), {0, -5, 0, 5, 0, 0});
    ExpectNumbers(Values(up, " 20"), {5, 0, -5, 0, 0, 0});
    EXPECT_EQ(Values(up, " 31"), (L{"-20.0", "-20.0", "-20.0", "-20.0"}));
    ExpectNumbers(Values(up, " 30"), {0, 0, 0, 0, 0, -20});
    // The circles of a cylinder: a blank before a value not negative and one after.
    EXPECT_EQ(Values(up, " 30")[5], "-20.0 ");
    EXPECT_EQ(Values(up, " 40"), (L{" 5.0 ", " 5.0 "}));
    EXPECT_EQ(Values(up, " 230"), (L{" 1.0 ", " 1.0 "}));
    const L down = Entities({Elem(kCY, {0, 0, 0, 0, 0, -1, 10, 0, 20})});
    EXPECT_EQ(Values(down, " 20"), Values(up, " 20"));
    EXPECT_EQ(Values(down, " 31"), (L{"20.0", "20.0", "20.0", "20.0"}));
    EXPECT_EQ(Values(down, " 230"), (L{"-1.0 ", "-1.0 "}));
    ExpectNumbers(Values(down, " 30"), {0, 0, 0, 0, 0, -20});
    // A cone pointing down: no tilt either; 90 degrees apex, 5 deep: the
    // second radius is |5 - 5 tan 45| = 0.
    const L cone = Entities({Elem(kCO, {0, 0, 0, 0, 0, -1, 10, 1.5707964f, 5})});
    ExpectNumbers(Values(cone, " 11"), {0, 0, 0, 0});
    ExpectNumbers(Values(cone, " 10"), {0, -5, 0, 5, 0, 0});
    ExpectNumbers(Values(cone, " 40"), {5, 0});
    EXPECT_EQ(Values(cone, " 40")[0], "5.0");
    EXPECT_EQ(Values(cone, " 230"), (L{"-1.0", "-1.0"}));
}

TEST(DxfWriter, SphereIsTenGreatCircles) {
    const auto s = Entities({Elem(kSP, {1, 2, 3, 8})});
    EXPECT_EQ(Values(s, " 0").size(), 10u);
    for (const std::string& r : Values(s, " 40"))
        EXPECT_EQ(r, " 4.0 ");
    EXPECT_EQ(Values(s, " 230").back(), " 1.0 ");
}

// A radius is half the diameter shown, to its last digit: a reader doubles
// it back to the diameter shown, 11.9999, never 11.9998; the circle of a
// cylinder and the arc alike.
TEST(DxfWriter, ARadiusIsHalfTheDiameterShown) {
    using L = std::vector<std::string>;
    EXPECT_EQ(Values(Entities({Elem(kCI, {1, 2, 0, 0, 0, 1, 11.9999f})}), " 40"), L{"5.99995"});
    EXPECT_EQ(Values(Entities({Elem(kAR, {1, 2, 0, 0, 0, 1, 1, 0, 0, 11.9999f, 1})}), " 40"),
              L{"5.99995"});
    EXPECT_EQ(Values(Entities({Elem(kCY, {0, 0, 0, 0, 0, 1, 20.00005f, 0, 20})}), " 40"),
              (L{" 10.000025 ", " 10.000025 "}));
    EXPECT_EQ(Values(Entities({Elem(kPT, {12.3456f, -7.0001f, 0.70710678f})}), " 10"),
              L{"12.3456"});
    EXPECT_EQ(Values(Entities({Elem(kPT, {12.3456f, -7.0001f, 0.70710678f})}), " 30"),
              L{"0.7071068"});
}

TEST(DxfWriter, EllipsePolylineTurnsAboutItsOwnCentre) {
    auto vertices = [](const std::vector<std::string>& lines) {
        std::vector<std::array<double, 3>> v;
        const auto x = Values(lines, " 10"), y = Values(lines, " 20"), z = Values(lines, " 30");
        for (size_t i = 1; i < x.size(); ++i) // the header's zeros first
            v.push_back({std::stod(x[i]), std::stod(y[i]), std::stod(z[i])});
        return v;
    };
    const auto flat = vertices(Entities({Elem(kEL, {10, 20, 5, 0, 0, 1, 1, 0, 0, 8, 4})}));
    ASSERT_EQ(flat.size(), 41u);
    EXPECT_EQ(flat[0], (std::array<double, 3>{14, 20, 5}));
    EXPECT_EQ(flat[10], (std::array<double, 3>{10, 22, 5}));
    EXPECT_EQ(flat[20], (std::array<double, 3>{6, 20, 5}));
    EXPECT_EQ(flat[40], flat[0]);
    // First axis along Y: vertex 0 at the centre plus (0, -a).
    const auto alongY = vertices(Entities({Elem(kEL, {10, 20, 5, 0, 0, 1, 0, 1, 0, 8, 4})}));
    EXPECT_EQ(alongY[0], (std::array<double, 3>{10, 16, 5}));
    // Upside down it is the same ellipse; tilted, every vertex stays on its
    // plane through the centre and within a of it.
    const auto down = vertices(Entities({Elem(kEL, {10, 20, 5, 0, 0, -1, 1, 0, 0, 8, 4})}));
    EXPECT_EQ(down[0], flat[0]);
    const float s = 0.70710678f;
    const auto tilted = vertices(Entities({Elem(kEL, {10, 20, 5, s, 0, s, s, 0, -s, 8, 4})}));
    for (const auto& v : tilted) {
        const double dx = v[0] - 10, dy = v[1] - 20, dz = v[2] - 5;
        EXPECT_NEAR(dx * s + dz * s, 0, 2e-4);
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 4 + 2e-4);
        EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), 2 - 2e-4);
    }
}

// An ellipse with an axis of length 0 is the segment of its other axis; a
// value that is no number is refused, never written as "nan".
TEST(DxfWriter, DegenerateEllipseIsItsSegmentAndNoValueIsNan) {
    for (const std::array<float, 2>& axes :
         {std::array<float, 2>{8, 0}, std::array<float, 2>{0, 4}, std::array<float, 2>{0, 0}}) {
        SCOPED_TRACE(std::to_string(axes[0]) + " x " + std::to_string(axes[1]));
        const auto lines = Entities({Elem(kEL, {10, 20, 5, 0, 0, 1, 1, 0, 0, axes[0], axes[1]})});
        const auto x = Values(lines, " 10"), y = Values(lines, " 20");
        ASSERT_EQ(x.size(), 42u);
        for (size_t i = 1; i < x.size(); ++i) {
            EXPECT_LE(std::fabs(std::stod(x[i]) - 10), axes[0] / 2 + 1e-4) << x[i];
            EXPECT_LE(std::fabs(std::stod(y[i]) - 20), axes[1] / 2 + 1e-4) << y[i];
        }
    }
    Drawing d;
    d.Elems = {Elem(kCI, {std::nanf(""), 0, 0, 0, 0, 1, 4}, 7)};
    try {
        WriteDxf(d);
        ADD_FAILURE() << "written";
    } catch (const DrawingFileError& e) {
        EXPECT_NE(std::string(e.what()).find("element 7"), std::string::npos) << e.what();
    }
}

TEST(DxfWriter, CurvesByMode) {
    DrawElem c = Elem(kCU, {0, 0, 0, 0, 0, 0, 5});
    for (int i = 0; i < 5; ++i)
        c.CurvePts.push_back({static_cast<float>(i), static_cast<float>(i * i), 1});
    // A row of another curve after it is not read.
    c.CurvePts.push_back({99, 99, 99});
    const auto straight = Entities({c}, 0);
    EXPECT_EQ(Values(straight, " 10"),
              (std::vector<std::string>{"0.000000", "0.0", "1.0", "2.0", "3.0", "4.0"}));
    EXPECT_EQ(Values(straight, " 0").back(), "SEQEND");
    const auto second = Entities({c}, 2);
    EXPECT_EQ(Values(second, " 10").size(), 1u + 11 * 4);
    EXPECT_EQ(Values(second, " 10")[1], "0.0");
    EXPECT_EQ(Values(second, " 10").back(), "4.0");
    EXPECT_EQ(Values(second, " 30").back(), "1.0");
    const auto bezier = Entities({c}, 1);
    EXPECT_EQ(Values(bezier, " 10").back(), "4.0");
    EXPECT_EQ(Values(bezier, " 20").back(), "16.0");
    EXPECT_EQ(Values(bezier, " 30").back(), "0.0");
    // Too few points: no file.
    DrawElem shortCurve = c;
    shortCurve.CurvePts.resize(3);
    Drawing d;
    d.Elems = {shortCurve};
    EXPECT_THROW(WriteDxf(d), DrawingFileError);
}

TEST(DxfWriter, WorkCoordinatesAndAPointWhateverTheLocale) {
    const std::locale before = std::locale::global(std::locale(std::locale(), new CommaPunct));
    Drawing d;
    d.Wcs.OrgX = 100, d.Wcs.OrgY = 50;
    d.Elems = {Elem(kPT, {101.5f, 52.25f, -3.125f})};
    const auto lines = Lines(WriteDxf(d));
    std::locale::global(before);
    EXPECT_EQ(lines[8], " 10");
    EXPECT_EQ(lines[9], "1.5");
    EXPECT_EQ(lines[11], "2.25");
    EXPECT_EQ(lines[13], "-3.125");
}

// An element whose entity the program's own reader would refuse is left out
// whole and named: circles, arcs, spheres and cylinders with a negative size,
// a circle or cylinder without a normal, a point beyond the stage's reach.
// What is written reads back whole.
TEST(DxfWriter, LeavesOutWhatItsReaderWouldRefuse) {
    Drawing d;
    d.Elems = {Elem(kCI, {1, 2, 0, 0, 0, 1, 4}, 1),
               Elem(kCI, {1, 2, 0, 0, 0, 1, -2}, 2),
               Elem(kCI, {1, 2, 0, 0, 0, 0, 4}, 3),
               Elem(kAR, {5, 6, 0, 0, 0, 1, 1, 0, 0, -8, 1}, 4),
               Elem(kSP, {0, 0, 0, -6}, 5),
               Elem(kCY, {0, 0, 0, 0, 0, 0, 4, 0, 10}, 6),
               Elem(kPT, {1.5e6f, 0, 0}, 7),
               Elem(kLI, {0, 0, 0, 1, 0, 0, 10}, 8),
               Elem(kCI, {999999, -999999, 0, 0, 0, -1, 0}, 9)};
    std::vector<int> leftOut;
    const std::string text = WriteDxf(d, &leftOut);
    EXPECT_EQ(leftOut, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    const DxfReadResult r = ReadDxfText(text);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    ASSERT_EQ(r.Entities.size(), 3u);
    EXPECT_EQ(r.Entities[0].Type, "CI");
    EXPECT_EQ(r.Entities[1].Type, "LI");
    EXPECT_EQ(r.Entities[2].Type, "CI");
    EXPECT_NEAR(r.Entities[2].V_(1), 999999, 0.1);
    EXPECT_NEAR(r.Entities[2].V_(7), 0, 1e-6);
    // The same drawing without the list: the same file.
    EXPECT_EQ(WriteDxf(d), text);
}

// An arc's angles are written within one turn, as the reader takes them,
// whatever turns its sweep holds: the reader takes the file and the sweep
// it reads is the written one's within a turn.
TEST(DxfWriter, ArcAnglesStayWithinATurn) {
    const double turn = 2 * 3.14159265358979;
    for (const float sweep : {1.5f, 6.2f, 9.0f, 824456.1f, 12671.3f, -2.0f, -824456.1f}) {
        SCOPED_TRACE(sweep);
        // Starting at 300 degrees.
        const float c = std::cos(300 * turn / 360), s = std::sin(300 * turn / 360);
        const std::vector<std::string> lines =
            Entities({Elem(kAR, {5, 6, 0, 0, 0, 1, 4 * c, 4 * s, 0, 8, sweep})});
        for (const char* code : {" 50", " 51"}) {
            const std::vector<std::string> v = Values(lines, code);
            ASSERT_EQ(v.size(), 1u);
            EXPECT_GE(std::stod(v[0]), 0) << code;
            EXPECT_LE(std::stod(v[0]), 360) << code;
        }
        Drawing d;
        d.Elems = {Elem(kAR, {5, 6, 0, 0, 0, 1, 4 * c, 4 * s, 0, 8, sweep})};
        const DxfReadResult r = ReadDxfText(WriteDxf(d));
        ASSERT_TRUE(r.Ok()) << r.Detail;
        ASSERT_EQ(r.Entities.size(), 1u);
        double want = std::fmod(double(sweep), turn);
        if (want <= 0) want += turn;
        EXPECT_NEAR(r.Entities[0].V_(11), want, 1e-3);
    }
}
