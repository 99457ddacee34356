/*
 * Turns mouse events over a picture into text, line, rectangle and distance marks, draws them on a
 * layer and mirrors them in the database. SelMarkId names the one selected mark as the base number
 * of its kind plus a one-based index, and the hover code leaves in ScreenPointer what a press
 * would grab. A press starts a new mark or a drag, moves redraw a preview, and the release changes
 * the record and writes the row. Drawing a figure a second time with the same pen erases it, so
 * the order of drawing and changing a record matters throughout. Removed marks are only hidden:
 * their places in the vectors remain, which keeps index and row number equal.
 */
#include "marks/MarkEditor.h"

#include "imagetools/ToolFigures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/basic/Pi.h"

namespace marks {
namespace {

// Colour indexes in QBColor's numbering: grey for drag previews, blue for the selection handles
// and the arrow heads of overlay distances.
constexpr int16_t kGrey = 7, kBlue = 9;

// The pointer shapes that mean something can be grabbed: 2 for a line's end, 5 for a whole mark, 6
// to 9 for a rectangle's edge.
bool DragPointer(int16_t p) {
    return p == 2 || (p >= 5 && p <= 9);
}

} // namespace

// Distance marks go through the default branch, so any unknown kind lands in their table too;
// callers must pass a real kind.
MarkTable TableOf(int16_t kind) {
    switch (kind) {
    case kTextMarks:
        return MarkTable::Word;
    case kLineMarks:
        return MarkTable::Line;
    case kRectMarks:
        return MarkTable::Rect;
    default:
        return MarkTable::Dist;
    }
}

MarkEditor::MarkEditor(imagetools::DrawSurface& surface, MarkDatabase& db) : s_(surface), db_(db) {}

// Text marks have no MarkRecord, as they live in MarkLabel, and yield null. Callers that
// dereference the result unchecked must therefore pass one of the three shape kinds.
std::vector<MarkRecord>* MarkEditor::Store(int16_t kind) {
    switch (kind) {
    case kLineMarks:
        return &LineMarks;
    case kRectMarks:
        return &RectMarks;
    case kDistMarks:
        return &DistMarks;
    default:
        return nullptr;
    }
}

// Indexes count from 1: index 1 is element 0, and both 0 and size + 1 give null. The pointer goes
// into the vector, so adding a mark of that kind may invalidate it.
MarkRecord* MarkEditor::Record(int16_t kind, int32_t index) {
    std::vector<MarkRecord>* v = Store(kind);
    if (!v || index < 1 || index > static_cast<int32_t>(v->size())) return nullptr;
    return &(*v)[static_cast<size_t>(index - 1)];
}

// Null also when the selection is of another kind or its mark is hidden, so a result can be drawn
// on without further checks.
MarkRecord* MarkEditor::Selected(int16_t kind) {
    const MarkRef r = DecodeSelMarkId(SelMarkId);
    if (r.kind != kind) return nullptr;
    MarkRecord* m = Record(kind, r.index);
    return m && m->Hidden == 0 ? m : nullptr;
}

// --- pens and figures ----------------------------------------------------------------

void MarkEditor::SavePen() {
    // There is one set of saved values, not a stack: a second SavePen before the restore
    // overwrites the first.
    SavedDrawStyle = s_.DrawStyle;
    SavedDrawWidth = s_.DrawWidth;
    SavedForeColor = s_.ForeColor;
}

// The width is clamped before it is narrowed to 16 bits; 40000 would otherwise turn negative,
// while here it becomes 100.
void MarkEditor::MarkPen(const MarkRecord& m) {
    s_.DrawStyle = m.LineType;
    s_.DrawWidth = static_cast<int16_t>(std::clamp<int32_t>(m.LineSize, 0, 100));
    s_.ForeColor = RgbOf(m.LineColor);
}

void MarkEditor::RestorePen() {
    s_.DrawStyle = SavedDrawStyle;
    s_.DrawWidth = static_cast<int16_t>(std::clamp<int32_t>(SavedDrawWidth, 0, 100));
    s_.ForeColor = SavedForeColor;
}

// Unlike RestorePen, this leaves the current width alone when the saved one is 0.
void MarkEditor::FinalPenRestore() {
    s_.ForeColor = SavedForeColor;
    s_.DrawStyle = SavedDrawStyle;
    if (SavedDrawWidth != 0)
        s_.DrawWidth = static_cast<int16_t>(std::clamp<int32_t>(SavedDrawWidth, 0, 100));
}

void MarkEditor::LineFigure(float ax, float ay, float bx, float by, int16_t colour) {
    s_.Line(ax, ay, bx, by, colour);
    imagetools::LineArrowHead(s_, ax, ay, bx, by, colour);
}

// Draws the handles or takes them away, depending on whether they are showing. To move them, call
// it once before the record's points change and once after, or the old dots stay behind. Distance
// and text marks have no handles here. The pen width is 1 afterwards, whatever it was before.
void MarkEditor::DrawPointOfSelElem(int16_t kind) {
    const MarkRef r = DecodeSelMarkId(SelMarkId);
    s_.DrawWidth = 4;
    const QRgb blue = imagetools::QBColor(kBlue);
    if (kind == kLineMarks && r.kind == kLineMarks) {
        if (const MarkRecord* m = Record(kLineMarks, r.index)) {
            s_.PSet(m->pt1x, m->pt1y, blue);
            s_.PSet(m->pt2x, m->pt2y, blue);
        }
    } else if (kind == kRectMarks && r.kind == kRectMarks) {
        if (const MarkRecord* m = Record(kRectMarks, r.index))
            for (const Corner& c : FrameOf(*m))
                s_.PSet(c.x, c.y, blue);
    }
    s_.DrawWidth = 1;
}

// Removes the visible signs of the selection but leaves SelMarkId as it is, so it has to run
// before SelMarkId gets a new value. The width is put back because DrawPointOfSelElem ends with 1,
// and NewShapeMark calls this with the new mark's pen already set.
void MarkEditor::UnSelectMark() {
    const int16_t width = s_.DrawWidth;
    const MarkRef r = DecodeSelMarkId(SelMarkId);
    if (r.kind == kTextMarks) {
        if (r.index >= 1 && r.index <= WordMarkCount())
            MarkLabel[static_cast<size_t>(r.index - 1)].BorderStyle = 0;
    } else if (r.kind == kLineMarks || r.kind == kRectMarks) {
        // Only a present mark shows its handles.
        if (Selected(r.kind)) DrawPointOfSelElem(r.kind);
    }
    s_.DrawWidth = width;
}

// The offset is the distance from the press point, so passing the press point itself draws the
// rectangle at its own place. RectUp uses that to erase and redraw the real figure.
void MarkEditor::DrawTemMarkRect(float x, float y, int16_t colour) {
    const MarkRef r = DecodeSelMarkId(SelMarkId);
    const MarkRecord* m = r.kind == kRectMarks ? Record(kRectMarks, r.index) : nullptr;
    if (!m) return;
    const float dx = x - MouseDownX, dy = y - MouseDownY;
    s_.Box(m->pt1x + dx, m->pt1y + dy, m->pt2x + dx, m->pt2y + dy, colour);
}

// Three lines: one from each end of the grabbed edge to its new place, and the moved edge itself.
// The edge at its old place is still on the layer and is not drawn again.
void MarkEditor::DrawEdgeDragOutline(float x, float y, int16_t colour) {
    const float dx = x - MouseDownX, dy = y - MouseDownY;
    const MarkEdgeHit& e = SelMarkEdge;
    s_.Line(e.StartX, e.StartY, e.StartX + dx, e.StartY + dy, colour);
    s_.Line(e.EndX, e.EndY, e.EndX + dx, e.EndY + dy, colour);
    s_.Line(e.StartX + dx, e.StartY + dy, e.EndX + dx, e.EndY + dy, colour);
}

// --- hover -----------------------------------------------------------------------------

void MarkEditor::FineMousePosInSelMark(float x, float y, int32_t id) {
    // Works out what lies under the mouse for the selected mark and leaves the answer in
    // ScreenPointer, which MarkMouseDown and the release code act on. Text marks have no record
    // and return early with the pointer unchanged; their label events set it.
    const MarkRef r = DecodeSelMarkId(id);
    if (r.index < 1) return;
    // A deleted or hidden mark offers nothing to grab.
    const MarkRecord* m = Record(r.kind, r.index);
    if (!m || m->Hidden != 0) {
        if (r.kind == kLineMarks || r.kind == kRectMarks) ScreenPointer = 1;
        return;
    }
    if (r.kind == kLineMarks) {
        // The ends are tested before the line because they lie on it as well. LineEndGrabbed names
        // the end in hand crosswise: 2 means the first point moves and the second stays, 1 the
        // reverse.
        if (EndHit(m->pt1x, m->pt1y, x, y)) {
            ScreenPointer = 2, LineEndGrabbed = 2, MarkDragArmed = -1;
        } else if (EndHit(m->pt2x, m->pt2y, x, y)) {
            ScreenPointer = 2, LineEndGrabbed = 1, MarkDragArmed = -1;
        } else if (LineHit(*m, x, y)) {
            ScreenPointer = 5, MarkDragArmed = -1;
        } else {
            ScreenPointer = 1;
        }
    } else if (r.kind == kRectMarks) {
        // Edges come before the inside, so a point near the border resizes and one further in
        // moves the whole rectangle. On an edge hit SelMarkEdge holds the edge that the later drag
        // works with.
        if (LineDDAMarkSub(x, y, FrameOf(*m), SelMarkEdge, ScreenPointer)) return;
        ScreenPointer = PointInsideQuad(FrameOf(*m), x, y) ? 5 : 1;
    }
}

// --- press -----------------------------------------------------------------------------

void MarkEditor::MarkMouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    // While a text label is being dragged, presses on the picture are ignored; MarkLabel_MouseUp
    // lifts this.
    if (LabelDragging == -1) return;
    // The right button selects an existing mark in every marking mode but deletion, where the
    // release deletes instead.
    if (Button == 2 && MarkType > 300 && MarkType < 400 && MarkType != kDeleteMarks) {
        PickRight(X, Y);
        return;
    }
    if (Pressed) Pressed(Button, X, Y);
    if (MarkType <= 300 || MarkType >= 350) return;
    // The pointer shape from the last hover decides between dragging and drawing: over a grabbable
    // spot the press only notes its position, and no new mark is made. MarkDragArmed at -1 tells
    // the preview code that there is nothing to erase yet.
    if (DragPointer(ScreenPointer)) {
        MouseDownX = X, MouseDownY = Y;
        MarkDragArmed = -1;
        return;
    }
    switch (MarkType) {
    case kTextMarks:
        NewTextMark(X, Y);
        break;
    case kLineMarks:
    case kRectMarks:
    case kDistMarks:
        NewShapeMark(MarkType, Button, Shift, X, Y);
        break;
    case kDeleteMarks:
        // Both corners start at the press, which FollowBand takes to mean that no band is on the
        // layer.
        MarkBandX1 = MarkBandX2 = X;
        MarkBandY1 = MarkBandY2 = Y;
        break;
    default:
        break;
    }
}

// Lines are tried first, then rectangles, then distances, and within a kind the lowest index wins.
// In each case the old selection is cleared while SelMarkId still names it, and only then
// replaced.
void MarkEditor::PickRight(float x, float y) {
    for (size_t i = 0; i < LineMarks.size(); ++i) {
        MarkRecord& m = LineMarks[i];
        if (m.Hidden != 0 || !LineHit(m, x, y)) continue;
        m.Selected = -1;
        UnSelectMark();
        SelMarkId = kLineBase + static_cast<int32_t>(i + 1);
        DrawPointOfSelElem(kLineMarks);
        return;
    }
    for (size_t i = 0; i < RectMarks.size(); ++i) {
        MarkRecord& m = RectMarks[i];
        if (m.Hidden != 0) continue;
        const Frame f = FrameOf(m);
        // The inside is tested only when no edge was hit, so SelMarkEdge and ScreenPointer are
        // brought up to date by the same click that selects the rectangle.
        if (!LineDDAMarkSub(x, y, f, SelMarkEdge, ScreenPointer) && !PointInsideQuad(f, x, y))
            continue;
        UnSelectMark();
        m.Selected = -1;
        SelMarkId = kRectBase + static_cast<int32_t>(i + 1);
        DrawPointOfSelElem(kRectMarks);
        return;
    }
    for (size_t i = 0; i < DistMarks.size(); ++i) {
        MarkRecord& m = DistMarks[i];
        if (m.Hidden != 0 || !LineHit(m, x, y)) continue;
        m.Selected = -1;
        UnSelectMark();
        SelMarkId = kDistBase + static_cast<int32_t>(i + 1);
        return;
    }
}

void MarkEditor::NewTextMark(float x, float y) {
    if (WordMarkCount() >= kMaxMarksOfKind) {
        if (Tell) Tell(kMsgTooManyMarks);
        return;
    }
    // UnSelectMark takes the frame off the selected label only; the loop clears any other, so that
    // the new label is the one framed.
    UnSelectMark();
    for (TextLabel& l : MarkLabel)
        l.BorderStyle = 0;
    TextLabel l;
    l.BorderStyle = 1;
    l.ForeColor = Settings.MarkTextColor;
    l.FontName = Settings.MarkTextFont;
    l.FontBold = Settings.MarkTextBold;
    l.FontItalic = Settings.MarkTextItalic;
    l.FontSize = Settings.MarkTextSize;
    // A space on each side keeps the text off the frame: "A1" becomes " A1 ", and an empty caption
    // becomes one space.
    l.Caption = Settings.MarkTextCaption.empty() ? " " : " " + Settings.MarkTextCaption + " ";
    l.Visible = true;
    l.Top = y, l.Left = x;
    // Runs before the label is copied into MarkLabel, so that whatever it sets is in the stored
    // copy. Hovering and AreaErase rely on Width and Height.
    if (MeasureLabel) MeasureLabel(l);
    MarkLabel.push_back(l);
    // The count after the insertion is the label's one-based index. It serves as the selection and
    // as the row number, by which MoveWord and Delete find the row later.
    const int32_t n = WordMarkCount();
    SelMarkId = kTextBase + n;
    WordRow row;
    row.num = n;
    row.FontColor = l.ForeColor;
    row.FontName = l.FontName;
    row.FontBold = l.FontBold;
    row.FontItalic = l.FontItalic;
    row.FontSize = l.FontSize;
    row.caption = l.Caption;
    row.Top = l.Top;
    row.Left = l.Left;
    db_.AddWord(row);
}

// The limit counts hidden marks too, since they keep their places. Nothing is written to the
// database here; the row is added at the release.
void MarkEditor::NewShapeMark(int16_t kind, int16_t button, int16_t shift, float x, float y) {
    std::vector<MarkRecord>& v = *Store(kind);
    if (static_cast<int>(v.size()) >= kMaxMarksOfKind) {
        if (Tell) Tell(kMsgTooManyMarks);
        return;
    }
    // The new mark's pen stays on the surface for the whole band. MarkMouseMove draws with it and
    // copies the record's colour and width back from the surface, so changing it midway would
    // change the mark.
    SavePen();
    s_.DrawStyle = Settings.MarkLineType;
    s_.DrawWidth = static_cast<int16_t>(std::clamp<int32_t>(Settings.MarkLineSize, 0, 100));
    s_.ForeColor = RgbOf(Settings.MarkLineColor);
    MarkBandX1 = MarkBandX2 = x;
    MarkBandY1 = MarkBandY2 = y;
    MarkRecord m;
    m.Selected = -1;
    v.push_back(m);
    // Must come before SelMarkId is set, or the handles of the previously selected mark would stay
    // on the layer.
    UnSelectMark();
    const int32_t base = kind == kLineMarks   ? kLineBase
                         : kind == kRectMarks ? kRectBase
                                              : kDistBase;
    SelMarkId = base + static_cast<int32_t>(v.size());
    // Ties the band to this mark. Moves and the release compare it with SelMarkId, so a plain drag
    // can't overwrite the points of a mark that was merely selected.
    bandMark_ = SelMarkId;
    // A first move of one pixel shows the band and fills the record at once: a press at (100, 50)
    // gives a mark from there to (101, 51), even if the mouse never moves.
    MarkMouseMove(button, shift, x + 1, y + 1);
}

// --- move ------------------------------------------------------------------------------

void MarkEditor::FollowBand(float X, float Y,
                            const std::function<void(float, float, float, float)>& draw) {
    // The layer draws in its not-XOR pen mode (DrawMode 10): drawing the
    // shown band once more erases it.
    if (MarkBandX2 != MarkBandX1 || MarkBandY2 != MarkBandY1)
        draw(MarkBandX1, MarkBandY1, MarkBandX2, MarkBandY2);
    // A band whose ends meet counts as not yet drawn. After a press at (100, 50) the move to (101,
    // 51) only draws; the next, to (120, 80), first repeats the band to (101, 51) to erase it.
    draw(MarkBandX1, MarkBandY1, X, Y);
    MarkBandX2 = X, MarkBandY2 = Y;
}

// Sends a move to one of four jobs: dragging a text label, drawing or dragging a shape, stretching
// the deletion band, or, with no button held, testing what lies under the mouse.
void MarkEditor::MarkMouseMove(int16_t Button, int16_t, float X, float Y) {
    if (MarkType < 301 || MarkType > 399) return;
    if (Button == 0 && SelMarkId < kLineBase) ScreenPointer = 1;
    const MarkRef sel = DecodeSelMarkId(SelMarkId);
    if (MarkType <= 309 && sel.kind == kTextMarks && Button == 1 && ScreenPointer == 5) {
        if (sel.index < 1 || sel.index > WordMarkCount()) return;
        TextLabel& l = MarkLabel[static_cast<size_t>(sel.index - 1)];
        if (!l.Visible) return; // a deleted text mark stays where it is
        // The label shifts by the way since the last event, not since the press, so the grab point
        // moves along with it. Each step goes to the database, because the release of a text mark
        // writes no position.
        l.Top += Y - LabelGrabY;
        l.Left += X - LabelGrabX;
        LabelGrabX = X, LabelGrabY = Y;
        db_.MoveWord(sel.index, l.Top, l.Left);
        return;
    }
    const auto line = [this](float ax, float ay, float bx, float by) { s_.Line(ax, ay, bx, by); };
    const auto box = [this](float ax, float ay, float bx, float by) { s_.Box(ax, ay, bx, by); };
    if (Button == 1 && MarkType >= 302 && MarkType <= 309) {
        if (sel.kind == kTextMarks || sel.kind == 0) return;
        MarkRecord* r = Record(sel.kind, sel.index);
        if (!r) return;
        const bool present = r->Hidden == 0;
        // Keeps the record level with the band at every move, so the release finds the final
        // points already in place. The colour and width come from the pen that NewShapeMark set.
        auto fill = [&] {
            r->pt1x = MarkBandX1, r->pt1y = MarkBandY1;
            r->pt2x = X, r->pt2y = Y;
            r->LineColor = ColourOf(s_.ForeColor);
            r->LineType = Settings.MarkLineType;
            r->LineSize = s_.DrawWidth;
        };
        if (sel.kind == kLineMarks) {
            // During a drag only a preview is drawn. The record keeps its old points until LineUp,
            // which needs them to erase the figure.
            if (ScreenPointer == 5 || ScreenPointer == 2) {
                if (present) LineMoveFeedback(*r, X, Y);
                return;
            }
            if (bandMark_ != SelMarkId) return;
            FollowBand(X, Y, line);
            fill();
        } else if (sel.kind == kRectMarks) {
            if (ScreenPointer == 5) {
                if (present) RectMoveFeedback(*r, X, Y);
                return;
            }
            // EdgeDragFeedback changes X and Y to the point it projects; nothing after it uses
            // them.
            if (ScreenPointer >= 6 && ScreenPointer <= 9) {
                if (present) EdgeDragFeedback(X, Y);
                return;
            }
            if (bandMark_ != SelMarkId) return;
            FollowBand(X, Y, box);
            fill();
        } else {
            // A distance mark is never moved: only its band follows. Its
            // heads are drawn in the mark's own style, as every later erase
            // draws them, so that none is left behind.
            if (ScreenPointer == 5 || ScreenPointer == 2 || bandMark_ != SelMarkId) return;
            FollowBand(X, Y, [this](float ax, float ay, float bx, float by) {
                s_.Line(ax, ay, bx, by);
                imagetools::LineArrowHead(s_, ax, ay, bx, by, 0);
                imagetools::LineArrowHead(s_, bx, by, ax, ay, 0);
            });
            fill();
        }
        return;
    }
    if (Button == 1 && MarkType == kDeleteMarks) {
        FollowBand(X, Y, box);
        return;
    }
    if (Button == 0) FineMousePosInSelMark(X, Y, SelMarkId);
}

// Erases the last preview by drawing it again, then draws the new one. With the press at (10, 10),
// the last move at (15, 10) and now (18, 12), the line is repeated at offset (5, 0) and then drawn
// at (8, 2). Both need the same pen, hence MarkPen on every call.
void MarkEditor::LineMoveFeedback(const MarkRecord& r, float x, float y) {
    SavePen();
    MarkPen(r);
    const float dx = x - MouseDownX, dy = y - MouseDownY;
    const float px = PrevDragX - MouseDownX, py = PrevDragY - MouseDownY;
    const bool first = MarkDragArmed == -1;
    if (ScreenPointer == 5) {
        if (!first) {
            s_.Line(r.pt1x + px, r.pt1y + py, r.pt2x + px, r.pt2y + py, kGrey);
            imagetools::LineArrowHead(s_, r.pt1x + px, r.pt1y + py, r.pt2x + px, r.pt2y + py,
                                      kGrey);
        }
        s_.Line(r.pt1x + dx, r.pt1y + dy, r.pt2x + dx, r.pt2y + dy, kGrey);
        imagetools::LineArrowHead(s_, r.pt1x + dx, r.pt1y + dy, r.pt2x + dx, r.pt2y + dy, kGrey);
    } else if (LineEndGrabbed == 1) {
        if (!first) {
            s_.Line(r.pt1x, r.pt1y, PrevDragX, PrevDragY, kGrey);
            imagetools::LineArrowHead(s_, r.pt1x, r.pt1y, PrevDragX, PrevDragY, kGrey);
        }
        s_.Line(r.pt1x, r.pt1y, x, y, kGrey);
        imagetools::LineArrowHead(s_, r.pt1x, r.pt1y, x, y, kGrey);
    } else if (LineEndGrabbed == 2) {
        // With the first point in hand no head is previewed, so LineUp has no grey head to erase
        // in this case.
        if (!first) s_.Line(r.pt2x, r.pt2y, PrevDragX, PrevDragY, kGrey);
        s_.Line(r.pt2x, r.pt2y, x, y, kGrey);
    }
    PrevDragX = x, PrevDragY = y;
    if (first) MarkDragArmed = 0;
    RestorePen();
}

// Draws with the surface's current pen, not the mark's own. RectUp therefore restores the pen
// before it erases the last of these outlines.
void MarkEditor::RectMoveFeedback(const MarkRecord& r, float x, float y) {
    auto outline = [&](float ox, float oy) {
        const Frame f = FrameOf(r);
        for (int k = 0; k < 4; ++k) {
            const Corner& a = f[static_cast<size_t>(k)];
            const Corner& b = f[static_cast<size_t>((k + 1) % 4)];
            s_.Line(a.x + ox, a.y + oy, b.x + ox, b.y + oy, kGrey);
        }
    };
    // The first move only clears the flag, as there is no outline to erase; later moves first
    // repeat the previous one.
    if (MarkDragArmed == -1)
        MarkDragArmed = 0;
    else
        outline(PrevDragX - MouseDownX, PrevDragY - MouseDownY);
    outline(x - MouseDownX, y - MouseDownY);
    PrevDragX = x, PrevDragY = y;
}

// Lets an edge move only along its normal by projecting the mouse onto it. With a slope of 0, a
// press at (100, 100) and the mouse at (130, 140), the distance 50 times the cosine of the angle
// gives 30, and the result is (130, 100). The caller's x and y are overwritten with that point.
void MarkEditor::EdgeDragFeedback(float& x, float& y) {
    const float mx = MouseDownX, my = MouseDownY;
    const double slope = SelMarkEdge.NormalSlope;
    // So steep a normal counts as vertical: x stays at the press and y follows the mouse.
    if (slope >= 1e8) {
        x = mx;
    } else if (x == mx && y == my) {
        // Without a way there is no angle to compute. PrevDragX and PrevDragY are left as they
        // were, so the next call can still erase the outline that is showing.
        MarkResizeLastX = x, MarkResizeLastY = y;
        RestorePen();
        return;
    } else {
        // A straight up or down movement would divide by zero, so its angle is set by the sign of
        // y.
        const double a = x == mx ? (y > my ? platform::basic::kHalfPi : -platform::basic::kHalfPi)
                                 : std::atan((static_cast<double>(y) - my) / (x - mx));
        const double t = std::atan(slope);
        // L turns negative when the two angles lie more than a quarter turn apart. With slope 1
        // and the mouse 10 above the press, L is about -7.07 and the edge moves by (-5, -5). The
        // branch for x left of the press subtracts, because atan gives opposite directions the
        // same angle.
        const double L = std::hypot(static_cast<double>(x) - mx, static_cast<double>(y) - my) *
                         std::cos(std::abs(a - t));
        if (x >= mx)
            x = static_cast<float>(mx + L * std::cos(t)),
            y = static_cast<float>(my + L * std::sin(t));
        else
            x = static_cast<float>(mx - L * std::cos(t)),
            y = static_cast<float>(my - L * std::sin(t));
    }
    if (MarkDragArmed == -1) {
        MarkDragArmed = 0;
        PrevDragX = x, PrevDragY = y;
    } else {
        DrawEdgeDragOutline(PrevDragX, PrevDragY, kGrey);
    }
    DrawEdgeDragOutline(x, y, kGrey);
    PrevDragX = x, PrevDragY = y;
    // Kept for RectUp, which resizes to this projected point and not to where the button came up.
    MarkResizeLastX = x, MarkResizeLastY = y;
}

// --- release ---------------------------------------------------------------------------

void MarkEditor::MarkMouseUp(int16_t Button, int16_t, float X, float Y) {
    // A band ends with the release that follows its press.
    const int32_t band = Button == 1 ? std::exchange(bandMark_, 0) : bandMark_;
    // The test for 0 is needed because an idle band and an empty selection would otherwise compare
    // equal. If another mark was selected meanwhile, the release doesn't count as finishing a new
    // one.
    const bool newMark = band != 0 && band == SelMarkId;
    if (Button == 1 && MarkType >= 300) {
        if (MarkType == kLineMarks || MarkType == kRectMarks || MarkType == kDistMarks) {
            // The bases are tested from the highest down, since a distance mark's number also
            // exceeds the rectangle and line bases. Indexes start at 1, so the bases themselves
            // name no mark.
            if (SelMarkId > kDistBase)
                DistUp(SelMarkId - kDistBase, newMark);
            else if (SelMarkId > kRectBase)
                RectUp(SelMarkId - kRectBase, X, Y, newMark);
            else if (SelMarkId > kLineBase)
                LineUp(SelMarkId - kLineBase, X, Y, newMark);
            return;
        }
        if (MarkType == kDeleteMarks) {
            AreaErase();
            return;
        }
        FinalPenRestore();
        return;
    }
    if (Button == 2 && MarkType == kDeleteMarks) RightDelete(X, Y);
}

// Finishes a move of the whole line, a move of one end, or a newly drawn line, told apart by
// ScreenPointer and newMark. A grab has priority, and a release at the press point changes and
// writes nothing.
void MarkEditor::LineUp(int32_t n, float X, float Y, bool newMark) {
    MarkRecord* r = Record(kLineMarks, n);
    if (!r || r->Hidden != 0) return; // nothing of a missing or removed mark is written
    const float dx = X - MouseDownX, dy = Y - MouseDownY;
    if (ScreenPointer == 5) {
        if (X == MouseDownX && Y == MouseDownY) return;
        SavePen();
        MarkPen(*r);
        // Three strokes in turn: the old line again to erase it, the grey preview again to erase
        // that, then the line at its new place. The heads below follow the same pattern.
        s_.Line(r->pt1x, r->pt1y, r->pt2x, r->pt2y);
        s_.Line(r->pt1x + dx, r->pt1y + dy, r->pt2x + dx, r->pt2y + dy, kGrey);
        s_.Line(r->pt1x + dx, r->pt1y + dy, r->pt2x + dx, r->pt2y + dy);
        imagetools::LineArrowHead(s_, r->pt1x, r->pt1y, r->pt2x, r->pt2y, 0);
        imagetools::LineArrowHead(s_, r->pt1x + dx, r->pt1y + dy, r->pt2x + dx, r->pt2y + dy,
                                  kGrey);
        imagetools::LineArrowHead(s_, r->pt1x + dx, r->pt1y + dy, r->pt2x + dx, r->pt2y + dy, 0);
        // The handles are erased at the old points and, once the record has moved, drawn at the
        // new ones; swapping these steps would leave four wrong dots.
        DrawPointOfSelElem(kLineMarks);
        r->pt1x += dx, r->pt2x += dx, r->pt1y += dy, r->pt2y += dy;
        DrawPointOfSelElem(kLineMarks);
        MarkDragArmed = -1;
        RestorePen();
        db_.ChangeShape(MarkTable::Line, n, *r);
    } else if (ScreenPointer == 2) {
        if (X == MouseDownX && Y == MouseDownY) return;
        SavePen();
        MarkPen(*r);
        if (LineEndGrabbed == 1) {
            s_.Line(r->pt1x, r->pt1y, r->pt2x, r->pt2y);
            s_.Line(r->pt1x, r->pt1y, X, Y, kGrey);
            s_.Line(r->pt1x, r->pt1y, X, Y);
            imagetools::LineArrowHead(s_, r->pt1x, r->pt1y, r->pt2x, r->pt2y, 0);
            imagetools::LineArrowHead(s_, r->pt1x, r->pt1y, X, Y, kGrey);
            imagetools::LineArrowHead(s_, r->pt1x, r->pt1y, X, Y, 0);
        } else {
            s_.Line(r->pt2x, r->pt2y, r->pt1x, r->pt1y);
            s_.Line(r->pt2x, r->pt2y, X, Y, kGrey);
            s_.Line(r->pt2x, r->pt2y, X, Y);
            // The head stays at the second point but turns with the line, so the old one is erased
            // and a new one drawn for the new direction.
            imagetools::LineArrowHead(s_, r->pt1x, r->pt1y, r->pt2x, r->pt2y, 0);
            imagetools::LineArrowHead(s_, X, Y, r->pt2x, r->pt2y, 0);
        }
        DrawPointOfSelElem(kLineMarks);
        if (LineEndGrabbed == 1)
            r->pt2x = X, r->pt2y = Y;
        else
            r->pt1x = X, r->pt1y = Y;
        DrawPointOfSelElem(kLineMarks);
        RestorePen();
        db_.ChangeShape(MarkTable::Line, n, *r);
    } else if (newMark) {
        // The head sits where the band ended, which is the record's second
        // point (one pixel right and below a release at the start).
        (void)X, (void)Y;
        imagetools::LineArrowHead(s_, MarkBandX1, MarkBandY1, r->pt2x, r->pt2y, 0);
        db_.AddShape(MarkTable::Line, n, *r);
        DrawPointOfSelElem(kLineMarks);
    }
}

void MarkEditor::RectUp(int32_t n, float X, float Y, bool newMark) {
    MarkRecord* r = Record(kRectMarks, n);
    if (!r || r->Hidden != 0) return;
    if (ScreenPointer == 5) {
        if (X == MouseDownX && Y == MouseDownY) return;
        const float dx = X - MouseDownX, dy = Y - MouseDownY;
        DrawPointOfSelElem(kRectMarks);
        SavePen();
        MarkPen(*r);
        // The first call has no offset and erases the rectangle where it stood; the second draws
        // it at the release. Both need the record's old points, so these change only further down.
        DrawTemMarkRect(MouseDownX, MouseDownY, 0);
        DrawTemMarkRect(X, Y, 0);
        // The grey outline was drawn with this pen and not the mark's, so it has to be back before
        // the outline is repeated to erase it.
        RestorePen();
        DrawTemMarkRect(X, Y, kGrey);
        r->pt1x += dx, r->pt2x += dx, r->pt1y += dy, r->pt2y += dy;
        DrawPointOfSelElem(kRectMarks);
        MarkDragArmed = -1;
        db_.ChangeShape(MarkTable::Rect, n, *r);
    } else if (ScreenPointer >= 6 && ScreenPointer <= 9) {
        if (X == MouseDownX && Y == MouseDownY) return;
        // The last projected point replaces the release point; with the raw one the edge would
        // also slip sideways.
        X = MarkResizeLastX, Y = MarkResizeLastY;
        const float dx = X - MouseDownX, dy = Y - MouseDownY;
        DrawEdgeDragOutline(X, Y, kGrey);
        SavePen();
        MarkPen(*r);
        DrawTemMarkRect(MouseDownX, MouseDownY, 0);
        DrawPointOfSelElem(kRectMarks);
        // Edges starting at corner 1 or 4 move the first point, the others the second. On an
        // upright rectangle the way along the normal has one zero part: with dx 8 and dy 0 only
        // pt1x changes, and the opposite side stays.
        if (SelMarkEdge.StartCorner == 1 || SelMarkEdge.StartCorner == 4)
            r->pt1x += dx, r->pt1y += dy;
        else
            r->pt2x += dx, r->pt2y += dy;
        db_.ChangeShape(MarkTable::Rect, n, *r);
        // Set again because DrawPointOfSelElem has left the width at 1, and the resized rectangle
        // must be drawn in its own width.
        MarkPen(*r);
        DrawTemMarkRect(MouseDownX, MouseDownY, 0);
        DrawPointOfSelElem(kRectMarks);
        RestorePen();
    } else if (newMark) {
        db_.AddShape(MarkTable::Rect, n, *r);
        DrawPointOfSelElem(kRectMarks);
        FinalPenRestore();
    }
}

void MarkEditor::DistUp(int32_t n, bool newMark) {
    MarkRecord* r = Record(kDistMarks, n);
    if (!r || r->Hidden != 0) return;
    // Distance marks never move; only the mark just drawn is stored.
    if (ScreenPointer == 5 || ScreenPointer == 2 || !newMark) return;
    // Only the mark just made gets its value label.
    if (n <= static_cast<int32_t>(labeldis.size()) && labeldis[static_cast<size_t>(n - 1)].Loaded)
        return;
    // Mode 1 when the second point lies more than one pixel above the first. With pt1y 100, a pt2y
    // of 90 gives 1, while 99 gives 2.
    const int16_t mode = static_cast<float>(r->pt2y + 1) < r->pt1y ? 1 : 2;
    ShowDistMarkValue(n, *r, mode);
    db_.AddShape(MarkTable::Dist, n, *r);
}

// Places the measured value beside the line and fills the label for mark n, which must be at least
// 1. The surface keeps the mark's colour and width 1 afterwards, even when the placement yields no
// usable mode and no label is made.
void MarkEditor::ShowDistMarkValue(int32_t n, const MarkRecord& m, int16_t mode) {
    const DistPlace p = PlaceDistValue(m.pt1x, m.pt1y, m.pt2x, m.pt2y, mode);
    s_.ForeColor = RgbOf(m.LineColor);
    s_.DrawWidth = 1;
    if (p.mode != 1 && p.mode != 2) return;
    // Labels share the index of their mark, so the vector may grow by several entries; those in
    // between stay unloaded.
    if (labeldis.size() < static_cast<size_t>(n)) labeldis.resize(static_cast<size_t>(n));
    DistLabel& l = labeldis[static_cast<size_t>(n - 1)];
    const Corner c = DistValueCorner(p);
    l.Loaded = true;
    l.Left = c.x, l.Top = c.y;
    l.Caption = DistValueText(p.length, ScaleLength);
    l.Visible = true;
    l.Enabled = true;
    l.ForeColor = m.LineColor;
}

// --- label events ----------------------------------------------------------------------

void MarkEditor::MarkLabel_MouseDown(int index, int16_t Button, int16_t Shift, float fx, float fy) {
    // A frame around a label means it is selected. The right button selects, the left on a framed
    // label only notes where it was grabbed, and a press on an unframed label goes on to the
    // picture unless text marks are being set.
    if (index < 1 || index > WordMarkCount()) return;
    TextLabel& l = MarkLabel[static_cast<size_t>(index - 1)];
    if (Button == 2 && MarkType >= 301 && MarkType != kDeleteMarks) {
        UnSelectMark();
        for (TextLabel& o : MarkLabel)
            o.BorderStyle = 0;
        l.BorderStyle = 1;
        SelMarkId = kTextBase + index;
        return;
    }
    if (Button == 1 && l.BorderStyle == 1) {
        LabelGrabX = fx, LabelGrabY = fy;
        return;
    }
    if (MarkType != kTextMarks) MarkMouseDown(Button, Shift, fx, fy);
}

void MarkEditor::MarkLabel_MouseMove(int index, int16_t Button, int16_t Shift, float fx, float fy) {
    if (index < 1 || index > WordMarkCount()) return;
    const TextLabel& l = MarkLabel[static_cast<size_t>(index - 1)];
    if (Button == 1 && l.BorderStyle == 1) {
        // Makes MarkMouseDown ignore presses until the button is released over a label.
        LabelDragging = -1;
        MarkMouseMove(Button, Shift, fx, fy);
        return;
    }
    if (l.BorderStyle == 1) {
        // MarkMouseMove drags a text mark only while the pointer is 5, so this hover test is what
        // permits the drag that follows.
        ScreenPointer =
            fx > l.Left && fx < l.Left + l.Width && fy > l.Top && fy < l.Top + l.Height ? 5 : 1;
        return;
    }
    if (MarkType != kTextMarks) MarkMouseMove(Button, Shift, fx, fy);
}

void MarkEditor::MarkLabel_MouseUp(int index, int16_t Button, int16_t Shift, float fx, float fy) {
    // Cleared before the index is checked, so that a bad index can't leave the picture deaf to
    // presses.
    LabelDragging = 0;
    if (index < 1 || index > WordMarkCount()) return;
    if (Button == 2 && MarkType == kDeleteMarks) {
        TextLabel& l = MarkLabel[static_cast<size_t>(index - 1)];
        // The label is hidden but keeps its slot; removing it would shift the later labels away
        // from their row numbers.
        l.Visible = false;
        l.Enabled = false;
        db_.Delete(MarkTable::Word, index);
        if (SelMarkId == kTextBase + index) SelMarkId = 0;
        return;
    }
    if (MarkType != kTextMarks) MarkMouseUp(Button, Shift, fx, fy);
}

// --- deletion --------------------------------------------------------------------------

void MarkEditor::RemoveFromPicture(int16_t kind, int32_t n) {
    // Takes one shape off the layer and out of the database, while its record stays behind as
    // hidden. The index is one-based, and a missing mark is ignored.
    MarkRecord* m = Record(kind, n);
    if (!m) return;
    // A deleted mark is no longer selected: its handles go with it.
    if (SelMarkId == (kind == kLineMarks   ? kLineBase
                      : kind == kRectMarks ? kRectBase
                                           : kDistBase) +
                         n) {
        UnSelectMark();
        SelMarkId = 0;
    }
    // Has to follow UnSelectMark, which erases handles only for a mark that still counts as
    // present.
    m->Hidden = -1;
    // The figure is drawn once more in its own pen, which erases it; any other width or style
    // would leave traces.
    SavePen();
    MarkPen(*m);
    if (kind == kLineMarks) {
        LineFigure(m->pt1x, m->pt1y, m->pt2x, m->pt2y);
    } else if (kind == kRectMarks) {
        s_.Box(m->pt1x, m->pt1y, m->pt2x, m->pt2y);
    } else {
        s_.Line(m->pt1x, m->pt1y, m->pt2x, m->pt2y);
        imagetools::LineArrowHead(s_, m->pt1x, m->pt1y, m->pt2x, m->pt2y, 0);
        imagetools::LineArrowHead(s_, m->pt2x, m->pt2y, m->pt1x, m->pt1y, 0);
        if (n <= static_cast<int32_t>(labeldis.size())) {
            DistLabel& l = labeldis[static_cast<size_t>(n - 1)];
            l.Visible = false;
            l.Enabled = false;
        }
    }
    RestorePen();
    db_.Delete(TableOf(kind), n);
}

void MarkEditor::AreaErase() {
    // Repeats the band to erase it before the marks inside are dealt with.
    s_.Box(MarkBandX1, MarkBandY1, MarkBandX2, MarkBandY2);
    // The corners run around the band in order, as PointInsideQuad needs an outline and not two
    // crossing lines. The swaps below matter only to the label test, which compares plain minimum
    // and maximum.
    const Frame band{Corner{MarkBandX1, MarkBandY1}, Corner{MarkBandX1, MarkBandY2},
                     Corner{MarkBandX2, MarkBandY2}, Corner{MarkBandX2, MarkBandY1}};
    if (MarkBandX1 > MarkBandX2) std::swap(MarkBandX1, MarkBandX2);
    if (MarkBandY1 > MarkBandY2) std::swap(MarkBandY1, MarkBandY2);
    for (int i = 1; i <= WordMarkCount(); ++i) {
        TextLabel& l = MarkLabel[static_cast<size_t>(i - 1)];
        // A label must lie wholly inside the band; one that touches or crosses its border stays.
        if (l.Top > MarkBandY1 && l.Left > MarkBandX1 &&
            static_cast<float>(l.Top + l.Height) < MarkBandY2 &&
            static_cast<float>(l.Left + l.Width) < MarkBandX2) {
            l.Visible = false;
            l.Enabled = false;
            if (SelMarkId == kTextBase + i) SelMarkId = 0;
            db_.Delete(MarkTable::Word, i);
        }
    }
    for (int16_t kind : {kLineMarks, kRectMarks, kDistMarks}) {
        std::vector<MarkRecord>& v = *Store(kind);
        for (size_t i = 0; i < v.size(); ++i) {
            const MarkRecord& m = v[i];
            // Both defining points must be inside, so a line that merely crosses the band
            // survives. Removal only hides the record, so the loop's indexes remain valid.
            if (m.Hidden == 0 && PointInsideQuad(band, m.pt1x, m.pt1y) &&
                PointInsideQuad(band, m.pt2x, m.pt2y))
                RemoveFromPicture(kind, static_cast<int32_t>(i + 1));
        }
    }
}

// Deletes at most one mark, the first hit in the same order as PickRight. Text marks are deleted
// through their own label event.
void MarkEditor::RightDelete(float x, float y) {
    for (size_t i = 0; i < LineMarks.size(); ++i)
        if (LineMarks[i].Hidden == 0 && LineHit(LineMarks[i], x, y))
            return RemoveFromPicture(kLineMarks, static_cast<int32_t>(i + 1));
    for (size_t i = 0; i < RectMarks.size(); ++i) {
        if (RectMarks[i].Hidden != 0) continue;
        const Frame f = FrameOf(RectMarks[i]);
        if (LineDDAMarkSub(x, y, f, SelMarkEdge, ScreenPointer) || PointInsideQuad(f, x, y))
            return RemoveFromPicture(kRectMarks, static_cast<int32_t>(i + 1));
    }
    for (size_t i = 0; i < DistMarks.size(); ++i)
        if (DistMarks[i].Hidden == 0 && LineHit(DistMarks[i], x, y))
            return RemoveFromPicture(kDistMarks, static_cast<int32_t>(i + 1));
}

// --- hiding, overlay, export -----------------------------------------------------------

void MarkEditor::ClearAll() {
    // Hides every mark and erases the shapes from the layer, but leaves the database rows and
    // SelMarkId alone.
    for (TextLabel& l : MarkLabel)
        l.Visible = false, l.Enabled = false;
    for (int16_t kind : {kLineMarks, kRectMarks, kDistMarks}) {
        std::vector<MarkRecord>& v = *Store(kind);
        for (size_t i = 0; i < v.size(); ++i) {
            MarkRecord& m = v[i];
            // A hidden mark is already off the layer; drawing it again would bring it back.
            if (m.Hidden != 0) continue;
            m.Hidden = -1;
            SavePen();
            MarkPen(m);
            if (kind == kLineMarks) {
                LineFigure(m.pt1x, m.pt1y, m.pt2x, m.pt2y);
            } else if (kind == kRectMarks) {
                s_.Box(m.pt1x, m.pt1y, m.pt2x, m.pt2y);
            } else {
                s_.Line(m.pt1x, m.pt1y, m.pt2x, m.pt2y);
                imagetools::LineArrowHead(s_, m.pt1x, m.pt1y, m.pt2x, m.pt2y, 0);
                imagetools::LineArrowHead(s_, m.pt2x, m.pt2y, m.pt1x, m.pt1y, 0);
                if (i < labeldis.size()) labeldis[i].Visible = false, labeldis[i].Enabled = false;
            }
            RestorePen();
        }
    }
}

bool MarkEditor::DelMarkSave() {
    // Empties the tables only; the marks in memory and on the layer stay.
    return db_.DeleteAll();
}

// x and y are the text's top left corner. Smoothing is off so that each pixel is either fully
// drawn or untouched, as partly blended edges don't suit the not-XOR mode.
void MarkEditor::PrintOnLayer(QImage& layer, float x, float y, const std::string& text, QRgb colour,
                              bool notXor, const QFont& font) {
    QPainter p(&layer);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (notXor) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QFont f = font;
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(QColor::fromRgb(colour));
    const QFontMetrics m(f);
    // Qt places text by its baseline, so the ascent is added to bring the top to y.
    p.drawText(QPointF(x, y + m.ascent()), QString::fromStdString(text));
}

void MarkEditor::ShowEditEleArray(const std::vector<OverlayEntry>& overlay) {
    // Hides the marks first, then wipes the layer, so that nothing hidden is left showing beneath
    // the overlay.
    ClearAll();
    s_.Cls();
    SelMarkId = 0;
    // Entries beyond the first 1000 are not drawn; PaintStoredMarks has the same limit.
    const size_t count = std::min<size_t>(overlay.size(), 1000);
    for (size_t i = 0; i < count; ++i) {
        const OverlayEntry& e = overlay[i];
        const auto& v = e.v;
        switch (e.kind) {
        case 1:
            s_.DrawWidth = 2;
            s_.PSet(v[0], v[1], s_.ForeColor);
            s_.DrawWidth = 1;
            break;
        case 2:
            s_.DrawWidth = 1;
            s_.Line(v[0], v[1], v[2], v[3]);
            break;
        case 3:
            s_.DrawWidth = 1;
            s_.Circle(v[0], v[1], v[2]);
            break;
        case 4:
            s_.DrawWidth = 1;
            s_.Arc(v[0], v[1], v[2], v[3], v[4]);
            break;
        case 5: {
            s_.DrawWidth = 1;
            s_.Line(v[0], v[1], v[2], v[3]);
            // The value stands at the middle of the line, 12 higher unless the first point is the
            // lower one: from (0, 0) to (100, 40) the middle is (50, 20) and the text starts at
            // (50, 8).
            const bool down = v[1] > v[3];
            const float mx = (v[0] + v[2]) / 2, my = (v[1] + v[3]) / 2 - (down ? 0 : 12);
            if (QImage* layer = s_.Layer())
                PrintOnLayer(*layer, mx, my, PrintDistValueText(v[4]), s_.ForeColor, true,
                             exportFont_);
            imagetools::LineArrowHead(s_, v[0], v[1], v[2], v[3], kBlue);
            imagetools::LineArrowHead(s_, v[2], v[3], v[0], v[1], kBlue);
            break;
        }
        default:
            break;
        }
    }
}

// Paints from database rows, not from the records in memory, so hidden marks have no part in it.
// The separate surface leaves the editor's pen and layer alone, and its copy mode lets crossing
// figures cover each other where the not-XOR mode would cancel them.
void MarkEditor::PaintStoredMarks(QImage& picture, const std::vector<WordRow>& words,
                                  const std::vector<ShapeRow>& lines,
                                  const std::vector<ShapeRow>& rects,
                                  const std::vector<ShapeRow>& dists,
                                  const std::vector<OverlayEntry>* overlay) {
    // The copy pen on a surface of its own over the picture.
    imagetools::DrawSurface d(&picture);
    d.DrawMode = 13;
    for (const WordRow& w : words) {
        QFont f(QString::fromStdString(w.FontName));
        // Sizes of 0 or less and from 500 up become 9 points.
        f.setPointSizeF(w.FontSize > 0 && w.FontSize < 500 ? w.FontSize : 9);
        f.setBold(w.FontBold);
        f.setItalic(w.FontItalic);
        // The font of the last text row is kept for the distance values painted below and for
        // overlay values later, which is why the words come first.
        exportFont_ = f;
        PrintOnLayer(picture, w.Left, w.Top, w.caption, RgbOf(w.FontColor), false, f);
    }
    auto pen = [&](const MarkRecord& m) {
        d.DrawStyle = m.LineType;
        d.DrawWidth = static_cast<int16_t>(std::clamp<int32_t>(m.LineSize, 0, 100));
        d.ForeColor = RgbOf(m.LineColor);
    };
    for (const ShapeRow& r : lines) {
        const MarkRecord& m = r.mark;
        pen(m);
        d.Line(m.pt1x, m.pt1y, m.pt2x, m.pt2y);
        imagetools::LineArrowHead(d, m.pt1x, m.pt1y, m.pt2x, m.pt2y, 0);
    }
    for (const ShapeRow& r : rects) {
        pen(r.mark);
        d.Box(r.mark.pt1x, r.mark.pt1y, r.mark.pt2x, r.mark.pt2y);
    }
    for (const ShapeRow& r : dists) {
        const MarkRecord& m = r.mark;
        pen(m);
        d.Line(m.pt1x, m.pt1y, m.pt2x, m.pt2y);
        imagetools::LineArrowHead(d, m.pt1x, m.pt1y, m.pt2x, m.pt2y, 0);
        imagetools::LineArrowHead(d, m.pt2x, m.pt2y, m.pt1x, m.pt1y, 0);
        // The same one-pixel test as in DistUp, but with modes 5 and 6 for the painted text.
        const int16_t mode = m.pt1y > m.pt2y + 1 ? 5 : 6;
        const DistPlace p = PlaceDistValue(m.pt1x, m.pt1y, m.pt2x, m.pt2y, mode);
        const Corner c = DistValueCorner(p);
        PrintOnLayer(picture, c.x, c.y, DistValueText(p.length, ScaleLength), RgbOf(m.LineColor),
                     false, exportFont_);
    }
    if (!overlay) return;
    const QRgb red = imagetools::QBColor(12), blue = imagetools::QBColor(kBlue);
    const size_t count = std::min<size_t>(overlay->size(), 1000);
    for (size_t i = 0; i < count; ++i) {
        const OverlayEntry& e = (*overlay)[i];
        const auto& v = e.v;
        // Set for each entry, as the pen still has the style of the last stored mark. Points and
        // figures are drawn thicker here than ShowEditEleArray draws them.
        d.DrawStyle = 0;
        switch (e.kind) {
        case 1:
            d.DrawWidth = 4;
            d.PSet(v[0], v[1], red);
            break;
        case 2:
            d.DrawWidth = 2, d.ForeColor = red;
            d.Line(v[0], v[1], v[2], v[3]);
            break;
        case 3:
            d.DrawWidth = 2, d.ForeColor = red;
            d.Circle(v[0], v[1], v[2]);
            break;
        case 4:
            d.DrawWidth = 2, d.ForeColor = red;
            d.Arc(v[0], v[1], v[2], v[3], v[4]);
            break;
        case 5: {
            d.DrawWidth = 1, d.ForeColor = blue;
            d.Line(v[0], v[1], v[2], v[3]);
            const bool down = v[1] > v[3];
            const float mx = (v[0] + v[2]) / 2, my = (v[1] + v[3]) / 2 - (down ? 0 : 12);
            PrintOnLayer(picture, mx, my, PrintDistValueText(v[4]), blue, false, exportFont_);
            imagetools::LineArrowHead(d, v[0], v[1], v[2], v[3], kBlue);
            imagetools::LineArrowHead(d, v[2], v[3], v[0], v[1], kBlue);
            break;
        }
        default:
            break;
        }
    }
}

void MarkEditor::ForgetExported() {
    // Only marks the records and labels as hidden. Unlike ClearAll it draws nothing, so the layer
    // keeps its pixels, and the database rows are left as well.
    for (std::vector<MarkRecord>* v : {&LineMarks, &RectMarks, &DistMarks})
        for (MarkRecord& m : *v)
            m.Hidden = -1;
    for (TextLabel& l : MarkLabel)
        l.Visible = false, l.Enabled = false;
    for (DistLabel& l : labeldis)
        l.Visible = false, l.Enabled = false;
    SelMarkId = 0;
}

} // namespace marks
