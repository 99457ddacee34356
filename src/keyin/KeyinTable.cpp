/*
 * Holds the fixed table that describes each kind of typed element and finds a row by command code
 * or by type word. The table is built on the first call of KeyinKinds() and is constant from then
 * on, so the pointers the lookups return stay valid while the program runs. Field() derives the
 * meaning of a value field from its caption alone, which ties the caption texts to how a typed
 * value is treated.
 */
#include "keyin/KeyinTable.h"
#include "programlines/CommandCodes.h"

namespace codes = partprogram::codes;

namespace keyin {

namespace {

// The store's enabled items, in check-box order.
constexpr const char* kPointItems =
    "X XD LC Y Z I J K A B C W L S D1 R T F P YD ZD ID JD KD AD BD CD LD SD LS LL SC SS SL U Q V "
    "N UD CA WA PA VT NN";
constexpr const char* kLinePlaneItems = "LC C W L S F P LS LL SC SS SL V CA WA PA VT";
constexpr const char* kCircleItems =
    "X XD LC Y Z I J K A B L S D1 R F YD ZD ID JD KD AD BD CD LD SD LS LL Q N NN";
constexpr const char* kEllipseItems =
    "X XD LC Y Z I J K A B L S D1 R F YD ZD ID JD KD AD BD CD D2 LD SD LS LL Q N NN";
constexpr const char* kSphereItems =
    "X XD LC Y Z I J K A B L S D1 R F YD ZD ID JD KD AD BD CD LD SD SC SS SL Q NN";
constexpr const char* kCylinderItems = "LC C W L S D1 R F P LS LL SC SS SL V N CA WA PA VT NN";
constexpr const char* kConeItems = "LC C W L S D1 R T F P LS LL SC SS SL V N CA WA PA VT NN";

// The first letter alone decides a direction, so L, L1 and L2 are alike, while T must match in
// full. H, D1 and the null captions of unused places fall through to Length. A new length caption
// must not begin with L, M or N, or it would count as a direction.
FieldKind KindOfCaption(const char* caption) {
    const std::string_view c = caption ? caption : "";
    if (c.empty()) return FieldKind::Length;
    if (c[0] == 'L' || c[0] == 'M' || c[0] == 'N') return FieldKind::Direction;
    if (c == "T") return FieldKind::Angle;
    return FieldKind::Length;
}

} // namespace

FieldKind KeyinKind::Field(int i) const {
    if (i < 3) return FieldKind::Position;
    return KindOfCaption(captions[static_cast<size_t>(i - 3)]);
}

// Row order matters: KeyinState::RepValues follows it and has room for eight rows, so a row added
// or moved here must be matched there. Type word and record type differ for two kinds, EP storing
// EL and CY2 storing CO, so KindOfTypeWord() finds nothing for "EL" or "CO".
const std::vector<KeyinKind>& KeyinKinds() {
    // One kind a row: code, type word, record type, store code, title, log and
    // element messages, value fields, their captions and tool tips, items.
    // clang-format off
    static const std::vector<KeyinKind> kinds = {
        {codes::kPointKeyin, "PT",  "PT", codes::kSimpleCombination, 845, 570, 802, 0, {}, {}, kPointItems},
        {codes::kLineKeyin, "LI",  "LI", codes::kLine, 846, 846, 803, 4, {"L", "M", "N", "H"}, {1031, 1032, 1033, 1040}, kLinePlaneItems},
        {codes::kPlaneKeyin, "PL",  "PL", codes::kPlane, 847, 847, 804, 8, {"L1", "M1", "N1", "L2", "M2", "N2", "H1", "H2"}, {1034, 1035, 1036, 1037, 1038, 1039, 1041, 1042}, kLinePlaneItems},
        {codes::kCircleKeyin, "CI",  "CI", codes::kCircle, 848, 848, 805, 4, {"L", "M", "N", "D"}, {1031, 1032, 1033, 1043}, kCircleItems},
        {codes::kEllipseKeyin, "EP",  "EL", codes::kEllipse, 849, 849, 809, 8, {"L1", "M1", "N1", "L2", "M2", "N2", "D1", "D2"}, {1034, 1035, 1036, 1037, 1038, 1039, 1044, 1045}, kEllipseItems},
        {codes::kSphereKeyin, "SP",  "SP", codes::kSphere, 851, 851, 806, 1, {"D"}, {1043}, kSphereItems},
        {codes::kCylinderKeyin, "CY",  "CY", codes::kCylinder, 852, 852, 807, 5, {"L", "M", "N", "D", "H"}, {1031, 1032, 1033, 1043, 1040}, kCylinderItems},
        {codes::kConeKeyin, "CY2", "CO", codes::kCone, 853, 853, 808, 6, {"L", "M", "N", "D1", "T", "H"}, {1031, 1032, 1033, 1044, 1046, 1040}, kConeItems},
    };
    // clang-format on
    return kinds;
}

const KeyinKind* KindOfCode(std::string_view code) {
    for (const KeyinKind& k : KeyinKinds())
        if (code == k.code) return &k;
    return nullptr;
}

const KeyinKind* KindOfTypeWord(std::string_view word) {
    for (const KeyinKind& k : KeyinKinds())
        if (word == k.typeWord) return &k;
    return nullptr;
}

bool IsKeyinCode(std::string_view code) {
    return KindOfCode(code) != nullptr;
}

} // namespace keyin
