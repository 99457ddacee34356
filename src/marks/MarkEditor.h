#pragma once
// The marks on the frozen picture and the mouse that makes them: the press,
// move and release of the mark modes, the text labels' own mouse events, the
// hover state shown by the pointer, hiding, the overlay redraw and the
// marked-picture drawing. Everything is drawn on the image window's layer
// with the not-XOR pen, so a figure drawn twice leaves the layer as it was.
//
// The labels are plain state here; the window mirrors them after each event.
#include <QFont>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imagetools/DrawSurface.h"
#include "marks/MarkDatabase.h"
#include "marks/MarkGeometry.h"
#include "marks/MarkRecords.h"

namespace marks {

// The message told when a kind already holds its most marks.
inline constexpr int16_t kMsgTooManyMarks = 1941;

// An entry the measuring functions left on the picture.
struct OverlayEntry {
    int16_t kind = 0; // 1 point, 2 line, 3 circle, 4 arc, 5 distance
    std::array<float, 5> v{};
};

class MarkEditor {
public:
    MarkEditor(imagetools::DrawSurface& surface, MarkDatabase& db);

    // --- State shared with the menus and the window
    int16_t MarkType = 0;
    int32_t SelMarkId = 0;
    // The hover result: 1 nothing, 2 a line end, 5 the body, 6..9 an edge.
    int16_t ScreenPointer = 0;
    // The window's own pointer of the mark kind (3 I-beam, 10 up arrow, 2 cross).
    int16_t WindowPointer = 0;
    MarkSettings Settings;
    double ScaleLength = 0; // pixels per length unit of the lens in use

    std::vector<MarkRecord> LineMarks, RectMarks, DistMarks; // index n at n - 1
    std::vector<TextLabel> MarkLabel;                        // label n at n - 1
    std::vector<DistLabel> labeldis;                         // label n at n - 1
    int WordMarkCount() const { return static_cast<int>(MarkLabel.size()); }

    // Interaction state.
    float MarkBandX1 = 0, MarkBandY1 = 0, MarkBandX2 = 0, MarkBandY2 = 0;
    float MouseDownX = 0, MouseDownY = 0;
    int16_t SavedDrawStyle = 0;
    int32_t SavedDrawWidth = 0;
    QRgb SavedForeColor = 0;
    float LabelGrabX = 0, LabelGrabY = 0;
    int16_t LabelDragging = 0;
    int16_t LineEndGrabbed = 0;
    int16_t MarkDragArmed = 0;
    MarkEdgeHit SelMarkEdge;
    float MarkResizeLastX = 0, MarkResizeLastY = 0;
    float PrevDragX = 0, PrevDragY = 0;

    // A label's size in pixels at its caption and font (auto-size).
    std::function<void(TextLabel&)> MeasureLabel;
    // Tells the operator a catalogue message.
    std::function<void(int16_t message)> Tell;
    // A press that is no right-click pick: the window's press state.
    std::function<void(int16_t button, float x, float y)> Pressed;

    // --- Mouse on the picture (buttons 1 left, 2 right, 0 none)
    void MarkMouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MarkMouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void MarkMouseUp(int16_t Button, int16_t Shift, float X, float Y);
    // --- Mouse on text label `index`, the point in picture pixels
    void MarkLabel_MouseDown(int index, int16_t Button, int16_t Shift, float fx, float fy);
    void MarkLabel_MouseMove(int index, int16_t Button, int16_t Shift, float fx, float fy);
    void MarkLabel_MouseUp(int index, int16_t Button, int16_t Shift, float fx, float fy);

    // The hover test over the selected mark.
    void FineMousePosInSelMark(float x, float y, int32_t id);
    void UnSelectMark();
    void DrawPointOfSelElem(int16_t kind);
    void DrawEdgeDragOutline(float x, float y, int16_t colour = 7);
    // Hides every mark: labels invisible and disabled, the shown figures
    // erased and flagged hidden.
    void ClearAll();
    // Empties the database; false when it could not.
    bool DelMarkSave();
    // Hides the marks, clears the layer, selects nothing and draws the
    // overlay entries again.
    void ShowEditEleArray(const std::vector<OverlayEntry>& overlay);

    // The marked picture: every stored mark (and the overlay when `overlay`
    // is given) drawn with the copy pen on `picture`. The value texts keep
    // the font of the text mark drawn last, in this or an earlier export.
    void PaintStoredMarks(QImage& picture, const std::vector<WordRow>& words,
                          const std::vector<ShapeRow>& lines, const std::vector<ShapeRow>& rects,
                          const std::vector<ShapeRow>& dists,
                          const std::vector<OverlayEntry>* overlay);
    // After an export: the exported marks left the window and the database,
    // so their records are hidden, their labels hidden and nothing selected.
    void ForgetExported();

private:
    void PickRight(float x, float y);
    void NewTextMark(float x, float y);
    void NewShapeMark(int16_t kind, int16_t button, int16_t shift, float x, float y);
    std::vector<MarkRecord>* Store(int16_t kind);
    MarkRecord* Record(int16_t kind, int32_t index);
    // The selected mark's record when it is present (not hidden).
    MarkRecord* Selected(int16_t kind);
    void SavePen();
    void MarkPen(const MarkRecord& m);
    void RestorePen();
    void FinalPenRestore();
    void LineFigure(float ax, float ay, float bx, float by, int16_t colour = 0);
    void RemoveFromPicture(int16_t kind, int32_t n);
    void AreaErase();
    void RightDelete(float x, float y);
    void LineMoveFeedback(const MarkRecord& r, float x, float y);
    void RectMoveFeedback(const MarkRecord& r, float x, float y);
    void EdgeDragFeedback(float& x, float& y);
    // The rubber band from (MarkBandX1, MarkBandY1) to the pointer at (X, Y),
    // drawn by `draw` from one corner to the other.
    void FollowBand(float X, float Y, const std::function<void(float, float, float, float)>& draw);
    // Release of line, rectangle or distance mark n; `newMark` when its band
    // was drawn since the press.
    void LineUp(int32_t n, float X, float Y, bool newMark);
    void RectUp(int32_t n, float X, float Y, bool newMark);
    void DistUp(int32_t n, bool newMark);
    void DrawTemMarkRect(float x, float y, int16_t colour);
    void ShowDistMarkValue(int32_t n, const MarkRecord& m, int16_t mode);
    void PrintOnLayer(QImage& layer, float x, float y, const std::string& text, QRgb colour,
                      bool notXor, const QFont& font);
    imagetools::DrawSurface& s_;
    MarkDatabase& db_;
    QFont exportFont_;
    // The mark whose rubber band the last press started (its id), 0 when
    // none: only that mark's band follows the mouse and is stored at release.
    int32_t bandMark_ = 0;
};

MarkTable TableOf(int16_t kind);

} // namespace marks
