#pragma once
// The machine-level settings of [SYSTEM] that the configuration dialog edits,
// as plain texts (what its boxes show) and as the values they stand for.
// Reading fills the texts from the settings file; applying first converts
// every text and names each one that does not convert, and only when all
// convert are the keys written and the values handed out.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace config {

// --- the fixed choice lists
const std::vector<std::string>& LineTypeItems();     // "1.Solid" .. "6.Inside Solid"
const std::vector<std::string>& AxisAddressItems();  // 11 counter ports
const std::vector<std::string>& ComPortItems();      // "COM1" .. "COM4"
const std::vector<std::string>& BaudRateItems();     // "300" .. "19200"
const std::vector<std::string>& LinearCardLetters(); // 19 letters
const std::vector<std::string>& CardAddressItems();  // 64 base addresses
const std::vector<std::string>& CurveTypeItems();    // "None", "Bezier", "Second-order"

// Which rows the interface letter shows.
struct LetterRows {
    bool addresses = true;     // X, Y, Z counter ports
    bool cardAddress = false;  // card base address and counter error check
    bool serial = false;       // port and baud rate
    bool recordLayout = false; // the serial record layout button
    bool operator==(const LetterRows&) const = default;
};
// The rows shown for the stored letter when the dialog opens, and those a
// letter picked in the list shows (the two tables differ for "C" and "E").
LetterRows RowsForStoredLetter(const std::string& letter);
LetterRows RowsForPickedLetter(const std::string& letter);

// Whether the compensation type list offers its fourth entry (correction
// grid): [SYSTEM] CoorComp begins with 1 or the stored type is "4".
bool OffersGridEntry(const std::string& iniFile);
// The stored compensation type: the first character of [SYSTEM] CompType.
char StoredCompType(const std::string& iniFile);

// The texts of the dialog's boxes.
struct ConfigTexts {
    std::string xAddress, yAddress, zAddress;
    std::string xOffset, yOffset, zOffset;
    std::string crossX, crossY, probeDiameter, autoDummy, linearCard, cardAddress;
    std::string imgTop, imgLeft, imgHeight, imgWidth;
    std::string dispErr = "False", baudRate, port, coordType, memoAD = "ON", setAbs;
    int lineTypeIndex = 0; // -1: no item chosen
    std::string curveType;
};

// What opening the dialog reads besides the texts.
struct ReadState {
    char coordType = '1';
    char compType = '1';
    int16_t adMemo = 1;
    bool setAbs = true;
};

// Fills `t` from [SYSTEM] of `iniFile` as the dialog's opening does (the
// port box, the counter error box and the memo box keep what they hold when
// the file gives nothing for them). Factors show `decimalMark`.
ReadState ReadConfig(ConfigTexts& t, const std::string& iniFile, char decimalMark);

// Every "." of `text` replaced by `decimalMark`.
std::string DecimalMarkText(const std::string& text, char decimalMark);
// A counter or card address: the leading hexadecimal digits of the text; no
// value when it does not fit 16 bits.
std::optional<int16_t> HexAddress(const std::string& text);
// "COM1".."COM4" -> 1..4, else 0.
int PortNumberOf(const std::string& text);

// The values the texts stand for.
struct ConfigValues {
    int16_t xAddress = 0, yAddress = 0, zAddress = 0;
    float xOffset = 1, yOffset = 1, zOffset = 1; // as typed (millimetres)
    double crossX = 320, crossY = 240;
    float probeDiameter = 25;
    bool autoDummy = true;
    std::string linearCard;             // the whole text of the letter box
    std::optional<int16_t> cardAddress; // for "B" and "N"
    bool dispErr = false;
    double imgTop = 0, imgLeft = 0, imgHeight = 0, imgWidth = 0;
    int port = 0; // 1..4; 0 when the letter is "O"
    std::optional<int16_t> adMemo;
    bool setAbs = true;
    std::optional<int16_t> curveType;
};

// Converts every box. The boxes that do not convert are listed by their
// captions' message numbers in `failed` (in the order of the dialog), and
// nothing is returned then.
std::optional<ConfigValues> ConvertConfig(const ConfigTexts& t, char decimalMark,
                                          std::vector<int16_t>& failed);

// The caption message numbers of the boxes ConvertConfig may name.
namespace box {
inline constexpr int16_t XAddress = 266, YAddress = 267, ZAddress = 268, XOffset = 269,
                         YOffset = 270, ZOffset = 271, CrossX = 264, CrossY = 263,
                         ProbeDiameter = 272, CardAddress = 265, Port = 262, BaudRate = 13,
                         LinearCard = 16;
}

// Writes every key of the record (after a successful ConvertConfig): the
// texts as shown, factors with the decimal mark, CompType `compType`,
// CroseHairType the list index + 1, CurveType `curveType` with one leading
// blank. BaudRate and PortNo are left alone with the letter "O". False when
// a write failed (the settings layer has told the operator).
bool WriteConfig(const ConfigTexts& t, const ConfigValues& v, char compType, int16_t curveType,
                 const std::string& iniFile);

// Whether OK must set the interface up again: the letter box differs from
// the letter in use, or (letter not "O") the baud rate or port differs from
// the stored one. `storedBaud`, `storedPort` as the file held them before.
bool NeedsReSetup(const std::string& letterInUse, const std::string& chosen,
                  const std::string& storedBaud, const std::string& storedPort,
                  const std::string& newBaud, int newPort);

} // namespace config
