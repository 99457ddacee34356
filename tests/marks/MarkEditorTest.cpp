// The marks on a picture layer: made, moved, resized and deleted by the
// mouse handlers against their records and their database rows; figures
// drawn twice leave the layer as it was; the hit tests at their tolerances;
// the value texts of distance marks; the cross-axis lines and the arc
// through three points.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <fstream>
#include <vector>

#include "MarkRows.h"
#include "TempHome.h"
#include "marks/MarkEditor.h"

namespace {

using marks::MarkRecord;
using marks::MarkTable;

// A layer with a pattern under the marks, the editor and its database.
struct Marks : ::testing::Test {
    TempHome home;
    QImage layer{640, 480, QImage::Format_RGB32};
    imagetools::DrawSurface surface{&layer};
    marks::MarkDatabase db{home.file("marker.db")};
    marks::MarkEditor e{surface, db};
    std::vector<std::pair<int16_t, std::string>> told;
    QImage before;

    void SetUp() override {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                layer.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x + y) & 255));
        before = layer.copy();
        db.Report = [this](int16_t m, const std::string& d) { told.push_back({m, d}); };
        e.Tell = [this](int16_t m) { told.push_back({m, {}}); };
        e.MeasureLabel = [](marks::TextLabel& l) {
            l.Width = 8.0f * static_cast<float>(l.Caption.size());
            l.Height = 14;
        };
        e.ScaleLength = 50;
    }
    // A left press at p, moves through the points, the release at the last.
    void Drag(QPointF p, std::vector<QPointF> path) {
        e.MarkMouseDown(1, 0, float(p.x()), float(p.y()));
        for (const QPointF& q : path)
            e.MarkMouseMove(1, 0, float(q.x()), float(q.y()));
        const QPointF last = path.empty() ? p : path.back();
        e.MarkMouseUp(1, 0, float(last.x()), float(last.y()));
    }
    void Hover(float x, float y) { e.MarkMouseMove(0, 0, x, y); }
    void Make(int16_t kind, QPointF a, QPointF b) {
        e.MarkType = kind;
        e.ScreenPointer = 1;
        Drag(a, {(a + b) / 2, b});
    }
    std::vector<marks::ShapeRow> Rows(MarkTable t) {
        std::vector<marks::ShapeRow> rows;
        EXPECT_TRUE(db.Shapes(t, rows));
        return rows;
    }
    int Changed() const {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                n += layer.pixel(x, y) != before.pixel(x, y);
        return n;
    }
};

} // namespace

// Every kind in every pen style and two widths: shown, then hidden by the
// same figure once more, which leaves the layer byte for byte as before.
TEST_F(Marks, EachKindStyleAndWidthDrawnTwiceRestoresTheLayer) {
    int solidPixels = 0;
    for (int16_t kind : {marks::kLineMarks, marks::kRectMarks, marks::kDistMarks})
        for (int16_t style = 0; style <= 6; ++style)
            for (int32_t width : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                             << kind << " style " << style << " width " << width);
                e.Settings.MarkLineType = style;
                e.Settings.MarkLineSize = width;
                Make(kind, {100, 300}, {260, 180});
                e.UnSelectMark(); // the handle dots off
                const int shown = Changed();
                if (style == 5) {
                    EXPECT_EQ(shown, 0); // the null pen draws nothing
                } else {
                    EXPECT_GT(shown, 40);
                }
                if (kind == marks::kLineMarks && width == 1 && style == 0) solidPixels = shown;
                if (kind == marks::kLineMarks && width == 1 && style >= 1 && style <= 4) {
                    EXPECT_LT(shown, solidPixels); // dashes and dots leave gaps
                }
                e.ClearAll();
                ASSERT_EQ(Changed(), 0);
            }
}

TEST_F(Marks, LineMarkIsMadeMovedByItsBodyAndStretchedByItsEnd) {
    Make(marks::kLineMarks, {100, 100}, {200, 100});
    ASSERT_EQ(e.LineMarks.size(), 1u);
    EXPECT_EQ(e.SelMarkId, 20001);
    auto rows = Rows(MarkTable::Line);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].num, 1);
    EXPECT_EQ(rows[0].mark.pt2x, 200);
    EXPECT_EQ(rows[0].mark.LineColor, 255);

    // Hover results of the selected line (dx² + dy² < 120 at an end, 7 px
    // from a walked pixel on the body).
    struct {
        float x, y;
        int16_t pointer, end;
    } hovers[] = {{100, 110, 2, 2}, {100, 111, 1, 0}, {150, 106, 5, 0},
                  {150, 107, 1, 0}, {195, 106, 2, 1}, {300, 300, 1, 0}};
    for (const auto& h : hovers) {
        e.LineEndGrabbed = 0;
        Hover(h.x, h.y);
        EXPECT_EQ(e.ScreenPointer, h.pointer) << h.x << "," << h.y;
        if (h.end) {
            EXPECT_EQ(e.LineEndGrabbed, h.end) << h.x << "," << h.y;
        }
    }

    // The body dragged by (20, 30): record, row and picture follow.
    Hover(150, 100);
    Drag({150, 100}, {{160, 110}, {170, 130}});
    EXPECT_EQ(e.LineMarks[0].pt1x, 120);
    EXPECT_EQ(e.LineMarks[0].pt1y, 130);
    EXPECT_EQ(e.LineMarks[0].pt2x, 220);
    rows = Rows(MarkTable::Line);
    EXPECT_EQ(rows[0].mark.pt1y, 130);
    EXPECT_EQ(rows[0].mark.pt2y, 130);
    // The second end pulled to (260, 200).
    Hover(220, 130);
    ASSERT_EQ(e.ScreenPointer, 2);
    Drag({220, 130}, {{240, 160}, {260, 200}});
    EXPECT_EQ(e.LineMarks[0].pt2x, 260);
    EXPECT_EQ(Rows(MarkTable::Line)[0].mark.pt2y, 200);
    // A release at the press point changes nothing.
    const QImage held = layer.copy();
    Hover(190, 165);
    ASSERT_EQ(e.ScreenPointer, 5);
    Drag({190, 165}, {});
    EXPECT_EQ(e.LineMarks[0].pt1x, 120);
    EXPECT_EQ(layer, held);

    // Shown only as the moved line: hiding it leaves the picture as before.
    e.UnSelectMark();
    e.ClearAll();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(Marks, RectangleEdgesFollowTheMouseAlongTheirNormal) {
    // Drawn from the lower right to the upper left: the corners keep that order.
    Make(marks::kRectMarks, {200, 200}, {100, 100});
    MarkRecord& r = e.RectMarks[0];
    EXPECT_GT(r.pt1x, r.pt2x);
    EXPECT_GT(r.pt1y, r.pt2y);
    EXPECT_EQ(Rows(MarkTable::Rect)[0].mark.pt1x, 200);

    // Pointer over the box: top and bottom edges 7, sides 9, inside 5.
    struct {
        float x, y;
        int16_t pointer;
    } hovers[] = {{150, 101, 7}, {150, 198, 7}, {102, 150, 9}, {150, 150, 5}, {260, 150, 1}};
    for (const auto& h : hovers) {
        Hover(h.x, h.y);
        EXPECT_EQ(e.ScreenPointer, h.pointer) << h.x << "," << h.y;
    }
    // The left edge (x = pt2x = 100) dragged to the left; the mouse's y is
    // ignored.
    Hover(100, 150);
    ASSERT_EQ(e.ScreenPointer, 9);
    Drag({100, 150}, {{90, 160}, {70, 190}});
    EXPECT_EQ(r.pt2x, 70);
    EXPECT_EQ(r.pt2y, 100);
    EXPECT_EQ(r.pt1x, 200);
    // The bottom edge (y = pt1y = 200) dragged down by 40.
    Hover(150, 200);
    ASSERT_EQ(e.ScreenPointer, 7);
    Drag({150, 200}, {{170, 220}, {170, 240}});
    EXPECT_EQ(r.pt1y, 240);
    EXPECT_EQ(r.pt1x, 200);
    const auto row = Rows(MarkTable::Rect)[0].mark;
    EXPECT_EQ(row.pt1y, 240);
    EXPECT_EQ(row.pt2x, 70);
    // The box moved by its inside.
    Hover(150, 150);
    ASSERT_EQ(e.ScreenPointer, 5);
    Drag({150, 150}, {{160, 150}, {175, 160}});
    EXPECT_EQ(r.pt2x, 95);
    EXPECT_EQ(Rows(MarkTable::Rect)[0].mark.pt1y, 250);

    e.UnSelectMark();
    e.ClearAll();
    EXPECT_EQ(Changed(), 0); // one box on the picture, at its last place
}

TEST_F(Marks, DistanceMarkShowsItsLengthAndNeverMoves) {
    // 100 px at 50 px per mm.
    Make(marks::kDistMarks, {100, 200}, {200, 200});
    ASSERT_EQ(e.labeldis.size(), 1u);
    EXPECT_EQ(e.labeldis[0].Caption, "2.000");
    EXPECT_TRUE(e.labeldis[0].Visible);
    // Level from left to right: the label below the line, 2 px right of the anchor.
    EXPECT_FLOAT_EQ(e.labeldis[0].Left, 152);
    EXPECT_FLOAT_EQ(e.labeldis[0].Top, 200.5f);
    ASSERT_EQ(Rows(MarkTable::Dist).size(), 1u);
    // A stale move pointer does not move it.
    e.ScreenPointer = 5;
    Drag({150, 200}, {{180, 240}});
    EXPECT_EQ(e.DistMarks[0].pt1x, 100);
    EXPECT_EQ(Rows(MarkTable::Dist)[0].mark.pt1x, 100);
}

TEST_F(Marks, RightClickPicksInOrderAndDeleteModeRemovesRowsAndSelection) {
    Make(marks::kLineMarks, {100, 100}, {300, 100}); // 20001
    Make(marks::kLineMarks, {100, 103}, {300, 103}); // 20002, under the same click
    Make(marks::kRectMarks, {90, 150}, {310, 180});  // 30001
    Make(marks::kDistMarks, {100, 300}, {300, 300}); // 40001
    e.MarkType = marks::kTextMarks;
    e.MarkMouseDown(2, 0, 200, 101);
    EXPECT_EQ(e.SelMarkId, 20001); // the lower index, lines before boxes
    e.MarkMouseDown(2, 0, 200, 165);
    EXPECT_EQ(e.SelMarkId, 30001);
    e.MarkMouseDown(2, 0, 200, 306);
    EXPECT_EQ(e.SelMarkId, 40001);
    EXPECT_TRUE(e.MarkLabel.empty()); // a right press never makes a text mark

    // Select line 1, then delete it by a right click in delete mode.
    e.MarkMouseDown(2, 0, 200, 101);
    e.MarkType = marks::kDeleteMarks;
    e.ScreenPointer = 1;
    e.MarkMouseDown(2, 0, 200, 100);
    e.MarkMouseUp(2, 0, 200, 100);
    EXPECT_EQ(e.LineMarks[0].Hidden, -1);
    EXPECT_EQ(e.SelMarkId, 0); // no longer selected
    EXPECT_EQ(Rows(MarkTable::Line).size(), 1u);
    // A line 7 px away is not hit, 6.9 px away it is.
    e.MarkMouseUp(2, 0, 200, 110);
    EXPECT_EQ(e.LineMarks[1].Hidden, 0);
    e.MarkMouseUp(2, 0, 200, 109.9f);
    EXPECT_EQ(e.LineMarks[1].Hidden, -1);
    // Inside the rectangle deletes it.
    e.MarkMouseUp(2, 0, 200, 165);
    EXPECT_EQ(e.RectMarks[0].Hidden, -1);
    EXPECT_TRUE(Rows(MarkTable::Rect).empty());
    // A band from the lower right to the upper left takes the distance mark
    // lying wholly inside it.
    e.ScreenPointer = 1;
    Drag({320, 320}, {{200, 250}, {90, 280}});
    EXPECT_EQ(e.DistMarks[0].Hidden, -1);
    EXPECT_FALSE(e.labeldis[0].Visible);
    EXPECT_LE(e.MarkBandX1, e.MarkBandX2);
    EXPECT_TRUE(Rows(MarkTable::Dist).empty());
    EXPECT_EQ(Changed(), 0); // everything gone, the band too
}

// A deleted mark that stayed selected used to take a later drag and be drawn
// back without a row.
TEST_F(Marks, DeletedMarkCannotBeDraggedBack) {
    Make(marks::kLineMarks, {100, 100}, {200, 100});
    e.MarkType = marks::kDeleteMarks;
    e.ScreenPointer = 1;
    e.MarkMouseDown(2, 0, 150, 100);
    e.MarkMouseUp(2, 0, 150, 100);
    ASSERT_EQ(Changed(), 0);
    // Select the hidden record as an old selection would, then hover and drag.
    e.SelMarkId = 20001;
    e.MarkType = marks::kLineMarks;
    Hover(150, 100);
    EXPECT_NE(e.ScreenPointer, 5);
    e.ScreenPointer = 5; // even a stale move pointer
    Drag({150, 100}, {{170, 120}});
    EXPECT_EQ(Changed(), 0);
    EXPECT_TRUE(Rows(MarkTable::Line).empty());
    EXPECT_EQ(e.LineMarks[0].pt1x, 100);
}

TEST_F(Marks, TextMarksKeepTheirIndexesAndFollowADrag) {
    e.MarkType = marks::kTextMarks;
    e.Settings.MarkTextCaption = "";
    for (float x : {50.f, 150.f, 250.f}) {
        e.ScreenPointer = 1;
        e.MarkMouseDown(1, 0, x, 40);
    }
    EXPECT_EQ(e.MarkLabel[0].Caption, " "); // an empty caption is one blank
    EXPECT_EQ(e.SelMarkId, 10003);
    EXPECT_EQ(e.MarkLabel[2].BorderStyle, 1);
    EXPECT_EQ(e.MarkLabel[0].BorderStyle, 0);
    // Text mark 2 deleted by a right click in delete mode.
    e.MarkType = marks::kDeleteMarks;
    e.MarkLabel_MouseUp(2, 2, 0, 152, 45);
    EXPECT_FALSE(e.MarkLabel[1].Visible);
    e.MarkType = marks::kTextMarks;
    e.Settings.MarkTextCaption = "Burr";
    e.ScreenPointer = 1;
    e.MarkMouseDown(1, 0, 300, 60);
    EXPECT_EQ(e.SelMarkId, 10004);
    EXPECT_EQ(e.MarkLabel[3].Caption, " Burr ");
    std::vector<marks::WordRow> words;
    ASSERT_TRUE(db.Words(words));
    std::vector<int> nums;
    for (const auto& w : words)
        nums.push_back(w.num);
    EXPECT_EQ(nums, (std::vector<int>{1, 3, 4}));
    // The selected label dragged by its inside: hover, press, two moves.
    e.MarkLabel_MouseMove(4, 0, 0, 310, 65);
    ASSERT_EQ(e.ScreenPointer, 5);
    e.MarkLabel_MouseDown(4, 1, 0, 310, 65);
    e.MarkLabel_MouseMove(4, 1, 0, 320, 75);
    e.MarkLabel_MouseMove(4, 1, 0, 340, 95);
    e.MarkLabel_MouseUp(4, 1, 0, 340, 95);
    EXPECT_FLOAT_EQ(e.MarkLabel[3].Left, 330);
    EXPECT_FLOAT_EQ(e.MarkLabel[3].Top, 90);
    ASSERT_TRUE(db.Words(words));
    EXPECT_FLOAT_EQ(words.back().Left, 330);
    EXPECT_FLOAT_EQ(words.back().Top, 90);
}

TEST_F(Marks, TheTenThousandthMarkOfAKindIsRefused) {
    Make(marks::kLineMarks, {10, 10}, {60, 10}); // mark 1, selected
    const QImage held = layer.copy();
    e.LineMarks.resize(9999, MarkRecord{-1});
    e.ScreenPointer = 1;
    // The refused press starts nothing: neither its drag nor its release
    // touches the selected mark, its row or the picture.
    Drag({100, 100}, {{150, 120}, {200, 140}});
    EXPECT_EQ(e.LineMarks.size(), 9999u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, marks::kMsgTooManyMarks);
    EXPECT_EQ(layer, held);
    EXPECT_EQ(e.LineMarks[0].pt2x, 60);
    EXPECT_EQ(Rows(MarkTable::Line).size(), 1u);
}

TEST_F(Marks, DamagedDatabaseIsSetAsideOnceAndReplaced) {
    { std::ofstream(home.file("marker.db")) << "not a database, just text\n"; }
    Make(marks::kLineMarks, {10, 10}, {50, 50});
    Make(marks::kLineMarks, {10, 60}, {50, 90});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, marks::kMsgMarksDbSetAside);
    EXPECT_TRUE(std::filesystem::exists(home.file("marker (damaged).db")));
    EXPECT_EQ(Rows(MarkTable::Line).size(), 2u);
    EXPECT_TRUE(e.DelMarkSave());
    EXPECT_EQ(MarkRowCount(db), 0);
}

TEST(MarkGeometry, MarkEdgeHits) {
    const marks::Frame f = marks::FrameOf(MarkRecord{0, 100, 100, 200, 160});
    struct {
        float x, y;
        bool hit;
        int16_t pointer, start, end;
        float slope;
    } cases[] = {
        {150, 97, true, 7, 4, 1, 1e8f}, // above the top edge (edge 4)
        {100, 100, true, 9, 1, 2, 0},   // corner 1: edge 1 first
        {200, 130, true, 9, 3, 4, 0},   // the right edge
        {150, 96, false, 0, 0, 0, 0},   // exactly 4 px away
    };
    for (const auto& c : cases) {
        marks::MarkEdgeHit hit;
        int16_t pointer = 0;
        EXPECT_EQ(marks::LineDDAMarkSub(c.x, c.y, f, hit, pointer), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(pointer, c.pointer);
        EXPECT_EQ(hit.StartCorner, c.start);
        EXPECT_EQ(hit.EndCorner, c.end);
        EXPECT_EQ(hit.NormalSlope, c.slope);
    }
    // A slanted quadrilateral's edges give the diagonal pointers.
    const marks::Frame slanted{marks::Corner{0, 0}, marks::Corner{100, 100}, marks::Corner{200, 0},
                               marks::Corner{100, -100}};
    marks::MarkEdgeHit hit;
    int16_t pointer = 0;
    ASSERT_TRUE(marks::LineDDAMarkSub(50, 50, slanted, hit, pointer));
    EXPECT_EQ(pointer, 6);
    EXPECT_FLOAT_EQ(hit.NormalSlope, -1);
    ASSERT_TRUE(marks::LineDDAMarkSub(150, 50, slanted, hit, pointer));
    EXPECT_EQ(pointer, 8);
}

TEST(MarkGeometry, DistanceValuePlacesAndTexts) {
    struct {
        double x1, y1, x2, y2;
        int16_t mode, placed;
        double left, top;
    } cases[] = {
        {100, 200, 200, 200, 2, 1, 152, 200.5},         // level: below the line
        {200, 200, 100, 200, 2, 1, 152, 200.5},         // level, right to left: ends swapped
        {100, 200, 200, 100, 1, 1, 152.3536, 150.3536}, // rising left to right
        {200, 100, 100, 200, 1, 2, 151.6464, 137.6464}, // sloped right to left: 1 as 2
        {200, 100, 100, 200, 5, 6, 149.6464, 137.6464}, // and 5 printed as 6
        {100, 100, 100, 200, 2, 2, 102.5, 150},         // vertical: 3 px right, no rise
        {100, 100, 100, 100, 1, 1, 108, 100},           // a dot
    };
    for (const auto& c : cases) {
        const marks::DistPlace p = marks::PlaceDistValue(c.x1, c.y1, c.x2, c.y2, c.mode);
        const marks::Corner at = marks::DistValueCorner(p);
        EXPECT_EQ(p.mode, c.placed) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_NEAR(at.x, c.left, 1e-3);
        EXPECT_NEAR(at.y, c.top, 1e-3);
    }
    EXPECT_EQ(marks::DistValueText(100, 50), "2.000");
    EXPECT_EQ(marks::DistValueText(0, 50), "0.000");
    EXPECT_EQ(marks::DistValueText(617.28, 50), "12.346");
    EXPECT_EQ(marks::DistValueText(123.44, 0), "123.4 px"); // no calibration
    EXPECT_EQ(marks::PrintDistValueText(12.3456), " 12.346");
    EXPECT_EQ(marks::PrintDistValueText(12.3), " 12.3");
    EXPECT_EQ(marks::PrintDistValueText(0.5), " .5");
    EXPECT_EQ(marks::PrintDistValueText(-0.5), "-.5");
    EXPECT_EQ(marks::PrintDistValueText(3), " 3");
}
