/*
 * Moves the dialog's machine settings between three forms: keys in the [SYSTEM] section, the texts
 * the boxes show, and typed values. ReadConfig goes from file to texts with a default for the keys
 * it reads. ConvertConfig goes from texts to values and gathers the captions of the boxes that
 * fail. WriteConfig puts mostly the texts, not the values, back into the file, so an entry keeps
 * the spelling it was typed in; it checks nothing itself and relies on a successful ConvertConfig
 * before it. The letter tables choose the rows to show, and one of them also decides which
 * addresses must convert.
 */
#include "config/ConfigRecord.h"

#include "measuring/MeasuringSettings.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

#include <cmath>

namespace config {
namespace b = platform::basic;
namespace {

std::string Get(const char* key, const char* def, int room, const std::string& ini) {
    return platform::profile::GetPrivateProfileString("SYSTEM", key, def, room, ini);
}

bool Put(const char* key, const std::string& value, const std::string& ini) {
    return platform::profile::WritePrivateProfileString("SYSTEM", key, value, ini);
}

// The length test comes first because find alone would also accept a run of letters or an empty
// text: "OF" occurs inside "OFGHIJKLMQSU" but is no interface letter.
bool In(const std::string& letter, const char* letters) {
    return letter.size() == 1 && std::string(letters).find(letter[0]) != std::string::npos;
}

// The leading number of a text; nothing when it is beyond a double.
std::optional<double> Leading(const std::string& text) {
    return b::ValChecked(text);
}

// A whole number typed in the box (decimal mark `mark`) that a 32-bit float holds.
std::optional<float> FloatNumber(const std::string& text, char mark) {
    // Two steps can fail: the text may be no number, or the number may lie beyond a float, as 1e39
    // does. Both end as no value, so a caller needs a single test.
    const auto v = b::NumberChecked(text, mark);
    return v ? b::CheckedFloat(*v) : std::nullopt;
}

} // namespace

const std::vector<std::string>& LineTypeItems() {
    // The order is part of the file format, since CroseHairType stores the list index plus one. A
    // new item may go only at the end, and ReadConfig's upper limit of 6 has to grow with it.
    static const std::vector<std::string> v{"1.Solid",    "2.Dash",         "3.Dot",
                                            "4.Dash-Dot", "5.Dash-Dot-Dot", "6.Inside Solid"};
    return v;
}

const std::vector<std::string>& AxisAddressItems() {
    static const std::vector<std::string> v{"287", "28F", "297", "29F", "2A7", "2AF",
                                            "2B7", "2BF", "2C7", "2CF", "2D7"};
    return v;
}

const std::vector<std::string>& ComPortItems() {
    // The place in the list is the port number less one. ReadConfig and PortNumberOf both count on
    // four entries in this order.
    static const std::vector<std::string> v{"COM1", "COM2", "COM3", "COM4"};
    return v;
}

const std::vector<std::string>& BaudRateItems() {
    static const std::vector<std::string> v{"300", "600", "1200", "2400", "4800", "9600", "19200"};
    return v;
}

const std::vector<std::string>& LinearCardLetters() {
    static const std::vector<std::string> v{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                            "K", "L", "M", "N", "O", "S", "U", "V", "Q"};
    return v;
}

const std::vector<std::string>& CardAddressItems() {
    // The list is built on the first call and then kept, so the returned reference stays valid for
    // later callers.
    static const std::vector<std::string> v = [] {
        std::vector<std::string> items;
        // Steps of 8 from 3FE down to 306 give 32 entries. The entry 300 lies off that step and is
        // added by hand; 2FE down to 226 gives 28 more and the last three make 64. The step would
        // also give 21E, which the list leaves out.
        for (int a = 0x3FE; a >= 0x306; a -= 8)
            items.push_back(b::Hex(a));
        items.push_back("300");
        for (int a = 0x2FE; a >= 0x226; a -= 8)
            items.push_back(b::Hex(a));
        for (const char* a : {"216", "20E", "206"})
            items.push_back(a);
        return items;
    }();
    return v;
}

const std::vector<std::string>& CurveTypeItems() {
    // The index is the number stored under CurveType: 0, 1 or 2.
    static const std::vector<std::string> v{"None", "Bezier", "Second-order"};
    return v;
}

LetterRows RowsForStoredLetter(const std::string& letter) {
    if (letter == "B" || letter == "N") return {false, true, false, false};
    if (In(letter, "OFGHIJKLMQSU")) return {false, false, true, false};
    if (In(letter, "CDV")) return {false, false, true, true};
    // "A", "E", an empty text and any unknown letter end here with the defaults of LetterRows,
    // which show the three counter addresses alone.
    return {};
}

LetterRows RowsForPickedLetter(const std::string& letter) {
    if (letter == "B" || letter == "N") return {false, true, false, false};
    if (letter == "D" || letter == "V") return {false, false, true, true};
    // "C" and "E" show the serial rows without the layout button here. ConvertConfig asks this
    // table too, so a change to it also changes which addresses OK insists on.
    if (In(letter, "CEFGHIJKLMOQSU")) return {false, false, true, false};
    return {};
}

char StoredCompType(const std::string& iniFile) {
    const std::string t = Get("CompType", "1", 5, iniFile);
    // A blank stands for an empty entry, so callers can compare one character without a test of
    // their own; it equals none of the types '1' to '4'.
    return t.empty() ? ' ' : t[0];
}

bool OffersGridEntry(const std::string& iniFile) {
    const std::string coor = Get("CoorComp", "0", 5, iniFile);
    // A stored type '4' is enough by itself, because the list could not show the type in use
    // without its fourth entry.
    return StoredCompType(iniFile) == '4' || (!coor.empty() && coor[0] == '1');
}

std::string DecimalMarkText(const std::string& text, char decimalMark) {
    std::string s = text;
    for (char& c : s)
        if (c == '.') c = decimalMark;
    return s;
}

std::optional<int16_t> HexAddress(const std::string& text) {
    // The "&H" prefix makes the number reader take the digits as hexadecimal: "287" becomes 647.
    const auto v = Leading("&H" + text);
    if (!v) return std::nullopt;
    // Up to four digits read as a 16-bit value ("FFFF" is -1); more do not fit.
    if (*v < -32768 || *v > 32767) return std::nullopt;
    return static_cast<int16_t>(*v);
}

int PortNumberOf(const std::string& text) {
    // The comparison is exact, so "com1" or "COM1 " gives 0, which ConvertConfig reports as a port
    // that does not convert.
    for (int i = 0; i < 4; ++i)
        if (text == ComPortItems()[i]) return i + 1;
    return 0;
}

ReadState ReadConfig(ConfigTexts& t, const std::string& ini, char mark) {
    ReadState s;
    t.xAddress = Get("XAxisAddress", "287", 256, ini);
    t.yAddress = Get("YAxisAddress", "297", 256, ini);
    t.zAddress = Get("ZAxisAddress", "2A7", 256, ini);
    t.xOffset = DecimalMarkText(Get("Xoffset", "1", 256, ini), mark);
    t.yOffset = DecimalMarkText(Get("Yoffset", "1", 256, ini), mark);
    t.zOffset = DecimalMarkText(Get("Zoffset", "1", 256, ini), mark);
    t.crossX = Get("CroseLineXPosi", "320", 256, ini);
    t.crossY = Get("CroseLineYPosi", "240", 256, ini);
    t.probeDiameter = Get("OrgProbeDimeter", "25", 256, ini);
    t.autoDummy = Get("AutoDummy", "True", 256, ini);
    t.linearCard = Get("LinearCard", "A", 256, ini);
    // The letter must have been read already, as it picks the key. Letters other than "N" all read
    // the "B" key, even those whose card address row is hidden.
    t.cardAddress = t.linearCard != "N" ? Get("B_Type_ADDRESS", "287", 256, ini)
                                        : Get("N_Type_ADDRESS", "300", 256, ini);
    t.imgTop = Get("ImgTop", "0", 256, ini);
    t.imgLeft = Get("ImgLeft", "0", 256, ini);
    t.imgHeight = Get("ImgHeight", "7200", 256, ini);
    t.imgWidth = Get("ImgWidth", "9600", 256, ini);
    t.baudRate = Get("BaudRate", "9600", 10, ini);
    const std::optional<double> port = Leading(Get("PortNo", "2", 3, ini));
    // A port that is not a whole number from 1 to 4 leaves t.port untouched, so the caller decides
    // beforehand what remains there. A stored "2" gives index 1, "COM2"; 2.5 fails the floor test.
    if (port && *port >= 1 && *port <= 4 && *port == std::floor(*port))
        t.port = ComPortItems()[static_cast<int>(*port) - 1];
    t.coordType = Get("CoordType", "1. CARTESIAN", 10, ini);
    s.coordType = t.coordType.empty() ? ' ' : t.coordType[0];
    s.compType = StoredCompType(ini);
    const std::string memo = Get("AdMEMO", "ON", 4, ini);
    // Only a text beginning with "OFF" switches the memo off; anything else counts as on.
    s.adMemo = memo.rfind("OFF", 0) == 0 ? 0 : 1;
    s.setAbs = Get("SetABS", "True", 6, ini).rfind("True", 0) == 0;
    t.setAbs = s.setAbs ? "True" : "False";
    const double line = Leading(Get("CroseHairType", "1", 4, ini)).value_or(1);
    // The fraction is cut: 2.7 gives index 1, "2.Dash". Outside 1..6 the result is -1, no item
    // chosen.
    t.lineTypeIndex = line >= 1 && line <= 6 ? static_cast<int>(line) - 1 : -1;
    const double curve = Leading(Get("CurveType", "0", 3, ini)).value_or(0);
    // Numbers other than 0 and 1 all show as "Second-order", so the index cannot leave the list.
    t.curveType = CurveTypeItems()[curve == 0 ? 0 : curve == 1 ? 1 : 2];
    return s;
}

std::optional<ConfigValues> ConvertConfig(const ConfigTexts& t, char mark,
                                          std::vector<int16_t>& failed) {
    failed.clear();
    ConfigValues v;
    const bool stage = t.linearCard == "O";
    // The three helpers note a failed box and go on, so one pass finds every bad entry. The output
    // keeps its default then, which does no harm because the values are not returned.
    auto address = [&](const std::string& text, int16_t caption, int16_t& out) {
        if (auto a = HexAddress(text))
            out = *a;
        else
            failed.push_back(caption);
    };
    auto factor = [&](const std::string& text, int16_t caption, float& out) {
        if (auto f = FloatNumber(DecimalMarkText(text, mark), mark))
            out = *f;
        else
            failed.push_back(caption);
    };
    auto leading = [&](const std::string& text, int16_t caption, double& out) {
        if (auto d = Leading(b::Trim(text)))
            out = *d;
        else
            failed.push_back(caption);
    };
    // An empty letter has its addresses checked as well, although it fails on its own account
    // further down.
    if (RowsForPickedLetter(t.linearCard).addresses || t.linearCard.empty()) {
        address(t.xAddress, box::XAddress, v.xAddress);
        address(t.yAddress, box::YAddress, v.yAddress);
        address(t.zAddress, box::ZAddress, v.zAddress);
    } else {
        // Rows not shown for this letter keep the values they stand for when
        // they convert; a hidden box never stops the others.
        v.xAddress = HexAddress(t.xAddress).value_or(0x287);
        v.yAddress = HexAddress(t.yAddress).value_or(0x297);
        v.zAddress = HexAddress(t.zAddress).value_or(0x2A7);
    }
    factor(t.xOffset, box::XOffset, v.xOffset);
    factor(t.yOffset, box::YOffset, v.yOffset);
    factor(t.zOffset, box::ZOffset, v.zOffset);
    leading(t.crossX, box::CrossX, v.crossX);
    leading(t.crossY, box::CrossY, v.crossY);
    // The reference sphere's diameter: a sphere's, as its keypad takes it.
    if (auto p = FloatNumber(DecimalMarkText(t.probeDiameter, mark), mark);
        p && measuring::kSphereDiameterRangeMm.Holds(*p))
        v.probeDiameter = *p;
    else
        failed.push_back(box::ProbeDiameter);
    v.autoDummy = t.autoDummy == "True";
    if (t.linearCard.empty()) failed.push_back(box::LinearCard);
    v.linearCard = t.linearCard;
    if (t.linearCard == "B" || t.linearCard == "N") {
        if (auto a = HexAddress(t.cardAddress))
            v.cardAddress = a;
        else
            failed.push_back(box::CardAddress);
    }
    v.dispErr = t.dispErr == "True";
    double img[4] = {};
    const std::string* imgTexts[4] = {&t.imgTop, &t.imgLeft, &t.imgHeight, &t.imgWidth};
    // An image measure that does not convert counts as 0 and is not reported as a failed box.
    for (int i = 0; i < 4; ++i)
        img[i] = Leading(*imgTexts[i]).value_or(0);
    v.imgTop = img[0], v.imgLeft = img[1], v.imgHeight = img[2], v.imgWidth = img[3];
    // With the letter "O" there is no serial line: the baud rate is not looked at and the port
    // stays 0.
    if (!stage) {
        const auto baud = Leading(t.baudRate);
        if (!baud || *baud <= 0) failed.push_back(box::BaudRate);
        v.port = PortNumberOf(t.port);
        if (v.port == 0) failed.push_back(box::Port);
    }
    const std::string memo = b::Trim(t.memoAD);
    // Any other text leaves adMemo without a value, and the dialog then keeps the switch it holds.
    // The curve type below works the same way.
    if (memo == "ON") v.adMemo = 1;
    if (memo == "OFF") v.adMemo = 0;
    v.setAbs = t.setAbs == "True";
    for (int i = 0; i < 3; ++i)
        if (t.curveType == CurveTypeItems()[i]) v.curveType = static_cast<int16_t>(i);
    if (!failed.empty()) return std::nullopt;
    return v;
}

bool WriteConfig(const ConfigTexts& t, const ConfigValues& v, char compType, int16_t curveType,
                 const std::string& ini) {
    bool ok = true;
    // Put stands before "&& ok" so that the remaining keys are still written after one has failed.
    auto put = [&](const char* key, const std::string& value) { ok = Put(key, value, ini) && ok; };
    put("ImgHeight", t.imgHeight);
    put("ImgWidth", t.imgWidth);
    put("ImgTop", t.imgTop);
    put("ImgLeft", t.imgLeft);
    put("XAxisAddress", t.xAddress);
    put("YAxisAddress", t.yAddress);
    put("ZAxisAddress", t.zAddress);
    put("Xoffset", t.xOffset);
    put("Yoffset", t.yOffset);
    put("Zoffset", t.zOffset);
    put("CroseLineXPosi", t.crossX);
    put("CroseLineYPosi", t.crossY);
    put("OrgProbeDimeter", t.probeDiameter);
    put("AutoDummy", t.autoDummy);
    put("LinearCard", t.linearCard);
    // Only the key of the chosen letter is written, so the address kept for the other one survives
    // a change of letter.
    if (t.linearCard == "N") put("N_Type_ADDRESS", t.cardAddress);
    if (t.linearCard == "B") put("B_Type_ADDRESS", t.cardAddress);
    put("DispLinearErr", t.dispErr);
    if (t.linearCard != "O") {
        put("BaudRate", t.baudRate);
        put("PortNo", std::to_string(v.port));
    }
    put("CoordType", t.coordType);
    put("CompType", std::string(1, compType));
    put("AdMEMO", t.memoAD);
    put("SetABS", t.setAbs);
    // With no item chosen the index -1 is stored as "0", which ReadConfig turns back into -1.
    put("CroseHairType", std::to_string(t.lineTypeIndex + 1));
    put("CurveType", b::Str(curveType));
    return ok;
}

bool NeedsReSetup(const std::string& letterInUse, const std::string& chosen,
                  const std::string& storedBaud, const std::string& storedPort,
                  const std::string& newBaud, int newPort) {
    if (chosen != letterInUse) return true;
    if (chosen == "O") return false;
    // Baud rates and ports are compared as numbers, so a mere difference in spelling such as
    // "9600" and "9600.0" does not set the interface up again.
    return Leading(newBaud).value_or(0) != Leading(storedBaud).value_or(0) ||
           newPort != Leading(storedPort).value_or(0);
}

} // namespace config
