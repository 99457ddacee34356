#pragma once
// The running report as its item groups see it (internal to the report).
#include <cmath>
#include <string>

#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/items/ExtentItems.h"
#include "platform/basic/Basic.h"
#include "report/ReportTypes.h"

namespace report::detail {

// The item groups' shorthand for the kernel's item calculations and names.
namespace pb = platform::basic;
namespace it = kernel::items;
namespace item = kernel::item;
using kernel::ElemRecord;

struct ReportRun {
    kernel::KernelState& ks;
    ReportState& st;
    ReportHost& host;
    const kernel::MeasuPanelState& panel;
    ReportSettings set;
    bool tol = false;      // tolerance mode: items are judged in the dialog
    bool repeat = false;   // a part program runs: the replay judges later
    std::string text;      // the report's item lines
    ReportValues hold;     // what each item hands to the end of the report
    bool bothAxis = false; // both newest elements are axis elements

    bool Ticked(int box) const { return panel.Check3D(box); }
    std::string Msg(int16_t n) const { return host.MsgText(n); }
    // PadNumText of the value's number text with the report's pattern.
    std::string Pad(double v) const;
    std::string Pad(float v) const;
    std::string PadText(const std::string& numberText) const;
    // The number PadNumText makes of a text.
    float PaddedValue(const std::string& numberText) const;
};

// Radians (32-bit) to degrees: the 32-bit product with 180, then / pi.
double Degrees(float radians);

// Tolerance path of the item block: fills and shows the tolerance dialog and
// appends `lineLabel` + the judgement, or, while a part program runs, leaves
// `pendingLabel` for the replay.
void TolPath(ReportRun& r, const std::string& name, const std::string& shown,
             const std::string& lineLabel, const std::string& pendingLabel);
// Item block of a length: tolerance path with the signed value, else
// `plainLabel` + the padded value (absolute under SetABS) + CR LF.
void ItemBlock(ReportRun& r, float value, const std::string& name, const std::string& label,
               const std::string& plainLabel);
// Item block of an angle in degrees: decimal degrees or D:M:S on the plain
// path (labels for each form), PadNumText of the signed degrees in the dialog.
void AngleBlock(ReportRun& r, double degrees, const std::string& name, const std::string& label,
                const std::string& decimalLabel, const std::string& dmsLabel);

// The item blocks of an item named by message `nameMsg` whose label is the
// message after it, the value kept for the replay in `held`.
void LengthItem(ReportRun& r, float value, int16_t nameMsg, float& held);
void AngleItem(ReportRun& r, double degrees, int16_t nameMsg, float& held);
// The same for an angle in radians, shown and kept in degrees (Degrees).
void RadiansItem(ReportRun& r, float radians, int16_t nameMsg, float& held);
// An angle from ArcCosChecked: its error `err` reported instead of the block
// when `reportError`; the degrees are kept either way.
void CheckedAngleItem(ReportRun& r, double degrees, int err, bool reportError, int16_t nameMsg,
                      float& held);

// Arc cosine of the report's angle items with the old runtime's failure: an
// argument beyond +-1 (more than 32-bit rounding noise) gives error 5.
float ArcCosChecked(double x, int& errorNumber);

// The item groups in report order.
void PositionItems(ReportRun& r);      // X Y Z I J K
void CheckItems(ReportRun& r);         // H U
void PolarItems(ReportRun& r);         // A B C W Q L S
void SizeItems(ReportRun& r);          // D1 E D2
void FormItems(ReportRun& r);          // R T F P V N
void DifferenceItems(ReportRun& r);    // XD YD ZD ID JD KD UD
void AngleDiffItems(ReportRun& r);     // AD BD CD LD
void DistanceItems(ReportRun& r);      // SD LC LS LL
void SpatialItems(ReportRun& r);       // SC SS SL
void RelationAngleItems(ReportRun& r); // CA CA2 WA
void OrientationItems(ReportRun& r);   // PA VT NN

// Crossing angle of the two newest elements taken as lines in machine X-Y,
// between the rays to their middles; false, `angle` unchanged, when they are
// parallel (the crossing has no single solution).
bool CalLastTwoAngle(kernel::KernelState& ks, float& angle);

} // namespace report::detail
