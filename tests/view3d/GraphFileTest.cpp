// Drawing files: bytes written, bytes read, and the files refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "TempHome.h"

#include "view3d/GraphFiles.h"
#include "view3d/GraphScene.h"

using namespace view3d;

namespace {
// Keeps what OpenDrawing hands to its host, so that a test can look at it afterwards. measuNo is
// both input and output: elements are numbered from it, and a successful opening leaves it one
// past the last number given. The rows and curves maps stay empty as long as nothing was written.
struct FakeHost : GraphOpenHost {
    int measuNo = 1, ringNo = 0, counter = 0, ringResets = 0;
    DrawingFrame frame;
    bool frameSet = false;
    std::map<int, DrawingElem> rows;
    std::map<int, std::vector<GraphCurvePt>> curves;
    int MeasuNo() override { return measuNo; }
    void SetMeasuNo(int no) override { measuNo = no; }
    void SetMeasuRingNo(int no) override { ringNo = no; }
    void ResetResultRing() override { ++ringResets; }
    void SetWorkFrame(const DrawingFrame& f) override { frame = f, frameSet = true; }
    void WriteElemRow(int no, const DrawingElem& e) override { rows[no] = e; }
    void WriteCurvePoints(int key, const std::vector<GraphCurvePt>& p) override { curves[key] = p; }
    void BumpElementCounter() override { ++counter; }
};

// Clears DrawD first, so values left out of d are 0 and nothing carries over from the element
// built before. d may hold at most as many values as DrawD, since the copy has no bound of its
// own. For a "CU" the callers allocate the record and set its curve points before they call this.
void Build(GraphScene& g, const char* kind, int n, std::initializer_list<float> d) {
    g.store.DrawD.fill(0);
    int i = 0;
    for (float v : d)
        g.store.DrawD[i++] = v;
    g.builder.DrawElemByKind(kind, n);
}

// Copies the float's bytes as they lie in memory, which is low byte first on a little-endian
// machine. The explicit length keeps zero bytes, which a C string would end at.
std::string Le32(float v) {
    char b[4];
    std::memcpy(b, &v, 4);
    return std::string(b, 4);
}
// Low byte first: 501 is 0x01F5 and gives F5 01. The braces build the string from two characters,
// so a zero byte counts too and the result has two bytes for 0 as well.
std::string Le16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
} // namespace

TEST(GraphFiles, TextDrawingBytes) {
    GraphScene g;
    Build(g, "PT", 1, {1.5f, -2, 0.1f});
    Build(g, "CI", 3, {10, 20, 0, 0, 0, 1, 8});
    // Number 2 is left out on purpose: the header counts the three elements present, not the
    // highest number, and leaves the "CD" lines out of the count. The curve's 99 is written as 2,
    // the number of points it holds, and each "CD" line ends with the point's place and the
    // element number, 4.
    g.store.AllocGraphRec(4);
    g.store.SetCurvePoints(4, {{0, 0, 0}, {1, 2, 3}});
    Build(g, "CU", 4, {0, 0, 0, 1, 2, 3, 99});
    DrawingFrame f;
    f.Org = {25.4f, 0, -1e-9f};
    EXPECT_EQ(WriteVgr(g.store, f), "\"HD\",25.4,0,-1E-09,0,0,1,1,0,0,3,0,0\r\n"
                                    "\"PT\",1.5,-2,0.1,0,0,0,0,0,0,0,0,0\r\n"
                                    "\"CI\",10,20,0,0,0,1,8,0,0,0,0,0\r\n"
                                    "\"CU\",0,0,0,1,2,3,2,0,0,0,0,0\r\n"
                                    "\"CD\",0,0,0,1,4\r\n"
                                    "\"CD\",1,2,3,2,4\r\n");
    // Seven significant digits, with an exponent once the number is too large for them.
    EXPECT_EQ(DrawingNumber(1.0f / 3), "0.3333333");
    EXPECT_EQ(DrawingNumber(123456789.0f), "1.234568E+08");
}

TEST(GraphFiles, SaveNewOpenCoverThenAdd) {
    GraphScene g;
    FakeHost host;
    g.builder.CurveType = 2;
    Build(g, "LI", 1, {0, 0, 0, 1, 0, 0, 50});
    g.store.AllocGraphRec(2);
    std::vector<GraphCurvePt> pts;
    // The first point is (0, 0, 1) and the last (29, 29 % 5, 1) = (29, 4, 1), the same start and
    // end given to the "CU" element below.
    for (int k = 0; k < 30; ++k)
        pts.push_back({static_cast<float>(k), static_cast<float>(k % 5), 1});
    g.store.SetCurvePoints(2, pts);
    Build(g, "CU", 2, {0, 0, 1, 29, 4, 1, 30});
    DrawingFrame wcs;
    wcs.Org = {10, 20, 30};
    wcs.Z = {0, 0, 1};
    wcs.X = {0, 1, 0};
    const std::string bytes = WriteVgr(g.store, wcs);

    GraphScene fresh;
    fresh.builder.CurveType = 2;
    std::string error;
    auto d = ParseVgr(bytes, error);
    ASSERT_TRUE(d) << error;
    ASSERT_TRUE(OpenDrawing(fresh, host, *d, false, false, "a.vgr", error)) << error;
    EXPECT_EQ(fresh.store.GraphedCount(), 2);
    EXPECT_EQ(fresh.store.Rec(2)->CurvePtCount, 30);
    // 30 points have 29 spans between them, and 290 segments make ten to a span.
    EXPECT_EQ(fresh.store.Rec(2)->SegCount, 290);
    EXPECT_EQ(fresh.store.Rec(1)->D, g.store.Rec(1)->D);
    EXPECT_TRUE(host.frameSet);
    EXPECT_EQ(host.frame.Org, wcs.Org);
    EXPECT_EQ(host.frame.X, wcs.X);
    EXPECT_EQ(host.measuNo, 3);
    EXPECT_EQ(fresh.store.GraphFileLoaded, -1);
    EXPECT_EQ(fresh.store.GraphStepNo, 2);
    EXPECT_EQ(host.rows[1].Symbol, "LI");
    EXPECT_EQ(host.curves[2].size(), 30u);
    // The same drawing added numbers on from the measure number.
    ASSERT_TRUE(OpenDrawing(fresh, host, *d, true, false, "a.vgr", error));
    // The measure number stood at 3, so the line becomes 3 and the curve 4. The curve's points
    // must follow it to its new number, although the file ties them to element 2.
    EXPECT_EQ(fresh.store.GraphedCount(), 4);
    EXPECT_TRUE(fresh.store.IsGraphed(3));
    EXPECT_EQ(fresh.store.Rec(4)->CurvePtCount, 30);
    EXPECT_EQ(host.measuNo, 5);
    EXPECT_EQ(fresh.store.GraphStepNo, 4);
    // Saved again, the first four lines carry the same values.
    EXPECT_EQ(WriteVgr(fresh.store, wcs).substr(0, 10), bytes.substr(0, 10));
}

TEST(GraphFiles, BinaryDrawingWithItsElementFile) {
    // Nine floats fill bytes 0 to 35, so the element count lies at byte 36, where the refusal
    // below overwrites it. The two axes have lengths 2 and 3, to show that opening brings them to
    // length 1.
    std::string vgp;
    for (float v : {1.f, 2.f, 3.f, 0.f, 0.f, 2.f, 3.f, 0.f, 0.f})
        vgp += Le32(v);
    vgp += Le16(2) + Le16(0);
    vgp += std::string(40, '\0');
    std::string vdb;
    // A slot has 56 bytes: 2 for the name's length, the name, 2 for the symbol, 48 for twelve
    // floats and 2 for the number. That leaves room for a name of two characters: "P1" fills the
    // slot exactly, and an empty name leaves two bytes of padding.
    auto slot = [&](const std::string& name, const std::string& sym, std::array<float, 12> d,
                    int no) {
        std::string r = Le16(static_cast<int>(name.size())) + name + sym;
        for (float v : d)
            r += Le32(v);
        r += Le16(no);
        r.resize(56, '\0');
        vdb += r;
    };
    slot("P1", "PT", {4, 5, 6}, 7);
    slot("", "CI", {0, 0, 0, 0, 0, 1, 10}, 8);
    std::string error;
    auto d = ParseVgp(vgp, vdb, error);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->Elems.size(), 2u);
    EXPECT_EQ(d->Elems[0].Name, "P1");
    EXPECT_EQ(d->Elems[0].Symbol, "PT");
    EXPECT_EQ(d->Elems[0].D[2], 6);
    EXPECT_EQ(d->Elems[0].AddressNo, 7);
    EXPECT_EQ(d->Elems[1].Symbol, "CI");
    EXPECT_EQ(d->Elems[1].AddressNo, 8);
    GraphScene g;
    FakeHost host;
    ASSERT_TRUE(OpenDrawing(g, host, *d, false, true, "b.vgp", error));
    EXPECT_EQ(host.frame.Z, (std::array<float, 3>{0, 0, 1})); // normalised
    EXPECT_EQ(host.frame.X, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(g.store.GraphedCount(), 2);

    // The extension counts in all capitals or all small letters, not mixed.
    EXPECT_TRUE(IsBinaryDrawingName("x.VGP"));
    EXPECT_TRUE(IsBinaryDrawingName("x.vgp"));
    EXPECT_FALSE(IsBinaryDrawingName("x.Vgp"));
    // The companion lies beside the drawing, named after the drawing's file
    // name up to its first dot, whatever dots the folders hold.
    for (auto [drawing, companion] :
         {std::pair{"c.vgp", "c.vdb"},
          {"/a.b/c.vgp", "/a.b/c.vdb"},
          {"/home/u/.local/share/Tav25D/part.v2.VGP", "/home/u/.local/share/Tav25D/part.vdb"}})
        EXPECT_EQ(CompanionPath(drawing), companion) << drawing;
    {
        TempHome home;
        const std::filesystem::path folder = home.file("parts.2024");
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "b.vgp", std::ios::binary) << vgp;
        std::ofstream(folder / "b.vdb", std::ios::binary) << vdb;
        // Only the drawing's path is passed, so the element file has to be found from it. The dot
        // in the folder's name would mislead a search for the first dot of the whole path.
        const auto read = ReadDrawingFile((folder / "b.vgp").string(), error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->Elems.size(), 2u);
    }

    // Refused whole: a count above 500, a short element file, a long name.
    std::string big = vgp;
    big.replace(36, 2, Le16(501));
    EXPECT_FALSE(ParseVgp(big, vdb, error));
    // Two slots need 112 bytes, so 100 cuts into the second.
    EXPECT_FALSE(ParseVgp(vgp, vdb.substr(0, 100), error));
    std::string longName = vdb;
    longName.replace(0, 2, Le16(3));
    EXPECT_FALSE(ParseVgp(vgp, longName, error));
    // A value beyond the stage's reach (the second slot's D8).
    std::string far = vdb;
    // The second slot starts at 56 and has no name, so its floats begin 4 bytes on, after length
    // and symbol. D8 is seven floats further, at byte 88.
    far.replace(56 + 4 + 4 * 7, 4, Le32(-4.2e37f));
    EXPECT_FALSE(ParseVgp(vgp, far, error));
}

TEST(GraphFiles, RefusedTextFilesChangeNothing) {
    const std::string good = "\"HD\",1,2,3,0,0,1,1,0,0,1,0,0\r\n\"CU\",0,0,0,0,0,0,2,0,0,0,0,0\r\n"
                             "\"CD\",1,1,1,1,1\r\n\"CD\",2,2,2,2,1\r\n";
    std::string error;
    // The good text must parse first, or the refusals below would prove nothing.
    ASSERT_TRUE(ParseVgr(good, error)) << error;
    // In order: a curve of two points with one "CD" line, a count of 2 with one element, a letter
    // for a number, a count above 2000, a negative count, a broken point count, a header one value
    // short, and a number too large for a float.
    const char* bad[] = {
        "\"HD\",1,2,3,0,0,1,1,0,0,1,0,0\r\n\"CU\",0,0,0,0,0,0,2,0,0,0,0,0\r\n\"CD\",1,1,1,1,1\r\n",
        "\"HD\",1,2,3,0,0,1,1,0,0,2,0,0\r\n\"PT\",0,0,0,0,0,0,0,0,0,0,0,0\r\n",
        "\"HD\",1,2,x,0,0,1,1,0,0,0,0,0\r\n",
        "\"HD\",1,2,3,0,0,1,1,0,0,2001,0,0\r\n",
        "\"HD\",1,2,3,0,0,1,1,0,0,-1,0,0\r\n",
        "\"HD\",1,2,3,0,0,1,1,0,0,1,0,0\r\n\"CU\",0,0,0,0,0,0,1.5,0,0,0,0,0\r\n",
        "\"HD\",1,2,3,0,0,1,1,0,0,0,0\r\n",
        "\"HD\",1,2,3,0,0,1e39,1,0,0,0,0,0\r\n",
        // Beyond the stage's reach: the cone's mesh would be infinities.
        "\"HD\",1,2,3,0,0,1,1,0,0,1,0,0\r\n\"CO\",0,0,0,0,0,1,10,-4E+37,-4E+37,0,0,0\r\n",
    };
    for (const char* b : bad)
        EXPECT_FALSE(ParseVgr(b, error)) << b;

    // Numbers past 2000 refused before anything changes.
    GraphScene g;
    FakeHost host;
    Build(g, "PT", 1, {1, 1, 1});
    g.store.GraphFileLoaded = -1;
    host.measuNo = 1990; // element 490 on
    Drawing d;
    // Numbered from 1990, 1600 elements would end at 3589. The first eleven would still fit, so
    // the empty rows below show that the whole range is checked before the first row is written.
    d.Elems.resize(1600, DrawingElem{"", "PT", {}, 0, {}});
    ASSERT_FALSE(OpenDrawing(g, host, d, true, false, "c.vgr", error));
    EXPECT_EQ(g.store.GraphedCount(), 1);
    EXPECT_EQ(host.measuNo, 1990);
    EXPECT_TRUE(host.rows.empty());
}
