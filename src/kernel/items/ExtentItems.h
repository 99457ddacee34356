#pragma once
// Output items of extent and axis relation: how far the newest element
// (stack record 1) extends along the working plane's axes (P, V) or strays
// from the work axis normal to it (N), and how the two newest elements stand
// to each other (VT, NN, with their own tolerance dialog and text). Also the
// distance of a point from a line.
#include <cstdint>
#include <optional>
#include <string>

namespace kernel {
struct KernelState;
struct MeasuPanelState;
struct TolDialogState;
} // namespace kernel

namespace kernel::items {

// The number typed in a value box beside an item: when the text passes the
// numeric test, its blank-trimmed value; otherwise none (the evaluator then
// keeps its own value).
std::optional<double> TypedNumber(const std::string& box);

// [SYSTEM] CalAddF of "Tav25D.INI" (default 1), read afresh at every call:
// the extra terms of V and P count only when it is 1.
int16_t ReadCalAddF();

// N: twice the larger in-plane radius of the ends of record 1's axis (its
// length, or the number in TxtN); 0 for a type without an axis.
void CalItemN(KernelState& ks, const MeasuPanelState& panel, float& out);
// V: extent along the first in-plane axis, or across a plane's trace.
// Types other than "PL", "LI", "CY", "CO", "CS" leave `out` as it was.
void CalItemV(KernelState& ks, const MeasuPanelState& panel, float& out);
// P: extent along the second in-plane axis, or a plane's box along the
// working plane's normal. Other types leave `out` as it was.
void CalItemP(KernelState& ks, const MeasuPanelState& panel, float& out);

// What VT and NN need of the report around them.
class RelationReportHost {
public:
    virtual ~RelationReportHost() = default;
    virtual int16_t Get_TOL() = 0;   // 1 when tolerance mode is on
    virtual bool RepeatActive() = 0; // a part program is running
    // The tolerance dialog, shown modally; returns when it has closed
    // (txtTolJudgeResult then holds what its OK wrote).
    virtual TolDialogState& TolDialog() = 0;
    virtual void ShowTolDialogModal() = 0;
    // Label of the item that the replay judges later.
    virtual void SetPendingTolLabel(const std::string& label) = 0;
    virtual std::string MsgText(int16_t number) = 0;
    virtual std::string DecimalFmt() = 0;
    virtual char DecimalSeparator() = 0;
};

// NN (box 46): twice the larger distance of record 2's axis ends from record
// 1's axis; unwritten for other type pairs. VT (box 45): extent of record 2
// seen from record 1; 0 for pairs it does not handle. Both return at once
// when their box is not ticked; otherwise they set `outFlag` to 1 and extend
// `resultText` (or run the tolerance dialog).
void EvalItemNN(KernelState& ks, const MeasuPanelState& panel, RelationReportHost& host,
                int16_t& outFlag, std::string& resultText, float& out);
void EvalItemVT(KernelState& ks, const MeasuPanelState& panel, RelationReportHost& host,
                int16_t& outFlag, std::string& resultText, float& out);

// Distance of (x0, y0, z0) from the line through (x1, y1, z1) along the unit
// direction (l, m, n): the length of the cross product, in 64-bit floats.
float PointLineDist(float x0, float& y0, float& z0, float& l, float& m, float& n, float& x1,
                    float& y1, float& z1);

} // namespace kernel::items
