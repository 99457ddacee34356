#pragma once
// What the other links ask of the 3-D view.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace constructions {
struct CurveShape;
}

namespace app {

class View3DSeam {
public:
    virtual ~View3DSeam() = default;
    // Clears the drawing.
    virtual void NewGraph() = 0;
    // Draws a stored element by its kind; a measured plane's `face`
    // (ElemRecord::Face, millimetres) in place of the rectangle of D1..D12.
    virtual void DrawElemByKind(const std::string& kind, int no, const std::array<float, 12>& d,
                                const std::optional<std::array<float, 12>>& face) = 0;
    // Redraws an edited element.
    virtual void UpdateElemGraph(const std::string& kind, int no, const std::array<float, 12>& d,
                                 bool inPlace) = 0;
    // The work system changed: the drawing follows it.
    virtual void WorkSystemChanged() = 0;
    virtual void ReDraw() = 0;
    virtual void ZoomAll() = 0;
    // Back to picking elements.
    virtual void ChangeToPick() = 0;
    virtual void RedrawAfterCoordCommand() = 0;
    virtual void ResetPlotAndRedraw() = 0;
    // Selects an element of the drawing by its number.
    virtual void RecallGraphElem(int16_t elemNo) = 0;
    // Takes an element slot's figure out of the drawing and redraws.
    virtual void DelGraphOfSlot(int16_t slot) = 0;
    // A curve being measured: begun, shown, a point taken back.
    virtual void BeginCurve(int16_t no) = 0;
    virtual void ShowCurve(const constructions::CurveShape& s,
                           const std::array<float, 12>* values) = 0;
    virtual void CurvePointTakenBack(int16_t no) = 0;
    // The cross lines at a point.
    virtual void DrawCrossLine(float x, float y, float z) = 0;
    // The element numbered `elemNo` becomes the view's selection.
    virtual void SelectGraph(int16_t elemNo) = 0;
};

} // namespace app
