#pragma once
// The output items a command offers and the short text that keeps which of
// them are ticked: count digits, "/" and the item codes in three groups, with
// a number after P, V, N, PA, VT and NN. Kept per command code in [SETMEASU]
// and repeated after "/" in each taught step header.
//
// Example: "8/XYZD,XY:LCPA12.5" = 8 points; X, Y, Z, D1 ticked; XD, YD in the
// second group; LC and PA (with 12.5 mm) in the third.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kernel {

struct KernelState;

// The check boxes, value boxes and option buttons of the output-item panel
// frmVEMEASU as the kernel reads and writes them; the panel window mirrors
// this state.
struct MeasuPanelState {
    std::array<bool, 50> Check{}; // Check3D1..Check3D49 at [1]..[49]; [0] unused
    // Reference numbers typed beside P, V, N, PA, VT, NN (millimetres or
    // inches as the display shows).
    std::string TxtP, TxtV, TxtN, TxtPA, TxtVT, TxtNN;
    // How the line-pair distance is formed; at most one is set. Point to
    // line from the start: the panel selects it when it is made, and the
    // report reads the choice also before the panel was ever shown.
    bool OptPL = true, OptMin = false, OptMax = false, OptAvg = false;
    std::string Panel3D1; // caption: the point count

    bool& Check3D(int i) { return Check.at(static_cast<size_t>(i)); }
    bool Check3D(int i) const { return Check.at(static_cast<size_t>(i)); }
};

// The value box beside check box `box` (P, V, N, PA, VT, NN), or null.
const std::string* ValueBox(const MeasuPanelState& p, int box);
std::string* ValueBox(MeasuPanelState& p, int box);

// Check box numbers by caption.
namespace item {
enum : int {
    X = 1,
    XD = 2,
    LC = 3,
    Y = 4,
    Z = 5,
    I = 6,
    J = 7,
    K = 8,
    A = 9,
    B = 10,
    C = 11,
    W = 12,
    L = 13,
    S = 14,
    D1 = 15,
    R = 16,
    T = 17,
    F = 18,
    P = 19,
    YD = 20,
    ZD = 21,
    ID = 22,
    JD = 23,
    KD = 24,
    AD = 25,
    BD = 26,
    CD = 27,
    D2 = 28,
    LD = 29,
    SD = 30,
    LS = 31,
    LL = 32,
    SC = 33,
    SS = 34,
    SL = 35,
    CA2 = 36,
    U = 37,
    Q = 38,
    V = 39,
    N = 40,
    UD = 41,
    CA = 42,
    WA = 43,
    PA = 44,
    VT = 45,
    NN = 46,
    H = 47,
    MMC = 48,
    E = 49
};
}

// Ticks of the last report that the 3-D view's dimension drawing reads,
// -1 ticked, 0 not, in their declared order.
struct OutputFlags {
    int16_t OutFlagX = 0, OutFlagY = 0, OutFlagZ = 0, OutFlagA = 0, OutFlagC = 0, OutFlagAD = 0,
            OutFlagB = 0, OutFlagBD = 0, OutFlagXD = 0, OutFlagYD = 0, OutFlagL = 0, OutFlagD1 = 0,
            OutFlagR = 0, OutFlagLC = 0, OutFlagLD = 0, OutFlagLS = 0, OutFlagLL = 0, OutFlagCA = 0,
            OutFlagD2 = 0, OutFlagCA2 = 0;
    bool operator==(const OutputFlags&) const = default;
};

// The measuring window's point-count controls: writing lblPointCount starts
// its dispatcher, so the reader reports a new count here.
class PointCountDisplay {
public:
    virtual ~PointCountDisplay() = default;
    virtual void SetPointCount(int16_t count) = 0; // lblPointCount and pnlPointCount
};

// Unticks all 49 items and sets RecallCount to 0; value boxes stay.
void ClearMeasuChecks(KernelState& ks, MeasuPanelState& panel);

// The item part of the setting: "/" + codes, or "" when nothing is ticked.
// A value box's number is written only when it is a plain unsigned decimal
// (digits and at most one point); in inch display it is written times 25.4.
std::string BuildMeasuSetting(const KernelState& ks, const MeasuPanelState& panel);

// Reads a whole setting (count, "/" and items), the item part, or the items
// without "/": replaces all ticks, fills the value boxes, and takes a leading
// count above the current MeasuPtCount (except 500) as the new count.
void ParseMeasuSetting(KernelState& ks, MeasuPanelState& panel, const std::string& s,
                       PointCountDisplay* display = nullptr);

// Copies twenty ticks into the output flags.
void SnapMeasuChecks(const MeasuPanelState& panel, OutputFlags& flags);

// True when a value-box text can be stored and read back unchanged: blanks
// around an unsigned decimal of digits with at most one point. The panel
// refuses anything else before it is stored (a sign, a thousands separator
// or an exponent would be read back as a different number).
bool IsStorableItemNumber(const std::string& text);

// The setting a new machine ships with for the command code `code` (its
// [SETMEASU] key), "" for a command shipped without one: what a command
// arms with when the settings file has lost its key.
std::string ShippedMeasuSetting(std::string_view code);

// The [SETMEASU] setting of `key` (a command code) in `iniFile`, at most
// `length` characters; a key the file has lost reads as the setting the
// program ships with, so that a cut-short file arms as a new one would.
std::string StoredMeasuSetting(std::string_view key, const std::string& iniFile, int length = 100);

} // namespace kernel
