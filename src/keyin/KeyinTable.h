#pragma once
// The eight key-in commands and what each one needs: its type word, the
// record it stores, the measuring command whose output items it reports,
// the messages of its title, log and prompt, and the value fields of the
// key-in dialog with their captions and tool tips.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keyin {

// The eleven fields of the key-in dialog in their order: X, Y, Z, then the
// value fields txt8..txt15.
constexpr int kFieldCount = 11;
constexpr int kValueFieldCount = 8;

// What one value (field) of a typed element is.
enum class FieldKind : uint8_t {
    Position,  // X, Y, Z: a point in work coordinates
    Direction, // L, M, N (L1..N2): turned into machine axes and made unit length
    Length,    // H, D, D1, D2, H1, H2: a length in the display unit
    Angle,     // T: the cone's angle, never scaled
};

struct KeyinKind {
    std::string_view code;      // "119" .. "189"
    const char* typeWord;       // KeyinElemType: "PT", "LI", "PL", "CI", "EP", "SP", "CY", "CY2"
    const char* recordType;     // type code of the element record
    std::string_view storeCode; // the command whose output items and [SETMEASU] it takes
    int16_t titleMsg;           // command title and the store's name (845 ..)
    int16_t logMsg;             // heads the log lines of the typed position (570, 846 ..)
    int16_t elementMsg;         // element word of the dialog's prompt (802 ..)
    int valueFields;            // txt8 .. txt(7 + valueFields) are shown and needed
    std::array<const char*, kValueFieldCount> captions; // txt8..txt15 captions
    std::array<int16_t, kValueFieldCount> tips;         // their tool-tip messages
    // The output items the store enables (the others it sets are disabled).
    const char* items;

    // Fields the test needs: X, Y, Z and the shown value fields.
    int NeededFields() const { return 3 + valueFields; }
    // What field `i` (0..10) holds; Position for X, Y, Z.
    FieldKind Field(int i) const;
    // The tool-tip message naming field `i` (0..10).
    int16_t TipOf(int i) const;
};

const std::vector<KeyinKind>& KeyinKinds();
// By command code ("149") or by type word ("CI"); null for anything else.
const KeyinKind* KindOfCode(std::string_view code);
const KeyinKind* KindOfTypeWord(std::string_view word);
bool IsKeyinCode(std::string_view code);

// Tool tips of the X, Y, Z caption panels.
constexpr std::array<int16_t, 3> kPositionTips = {1028, 1029, 1030};

inline int16_t KeyinKind::TipOf(int i) const {
    return i < 3 ? kPositionTips[static_cast<size_t>(i)] : tips[static_cast<size_t>(i - 3)];
}
// The dialog's caption and the two halves of its prompt.
constexpr int16_t kMsgKeyinCaption = 1024;
constexpr int16_t kMsgPromptHead = 1025;
constexpr int16_t kMsgPromptTail = 1026;
// A needed field that does not hold a number.
constexpr int16_t kMsgNotNumber = 984;
// A typed value outside its range (%1: the machine's reach in mm).
constexpr int16_t kMsgBeyondReach = 1613;   // a coordinate or direction component
constexpr int16_t kMsgDiameterRange = 1614; // a diameter not above 0 or beyond the reach
constexpr int16_t kMsgLengthRange = 1615;   // a length below 0 or beyond the reach

// The machine's reach (mm): no stage this program drives travels further
// along an axis, so a typed coordinate, length or diameter beyond it is a
// slip of the keyboard, never a part.
constexpr double kMachineReach = 2000;

} // namespace keyin
