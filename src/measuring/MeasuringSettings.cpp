#include "measuring/MeasuringSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lights/control/LightLevels.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace measuring {
namespace b = platform::basic;

namespace {

struct Reader {
    const std::string& ini;
    char mark;

    std::string Text(const char* key, const char* def, int len, const char* section = "SYSTEM") {
        return platform::profile::GetPrivateProfileString(section, key, def, len, ini);
    }
    // A numeric value as a float: a value beyond a float or `range` reads as
    // the key's default, the key told as replaced.
    float Number(const char* key, const char* def, int len, b::NumberRange range = b::kAnyFinite) {
        return platform::profile::GetCheckedFloat("SYSTEM", key, def, len, ini, range);
    }
    // A whole number: a value no 16-bit integer holds, or one outside
    // `range`, reads as the key's default, the key told as replaced.
    int16_t Whole(const char* key, const char* def, int len, const char* section = "SYSTEM",
                  b::NumberRange range = b::kAnyFinite) {
        return platform::profile::GetCheckedInt16(section, key, def, len, ini, range);
    }
    int16_t Whole(const char* key, const char* def, int len, b::NumberRange range) {
        return Whole(key, def, len, "SYSTEM", range);
    }
    // A port address in hexadecimal digits.
    int16_t Hex(const char* key, const char* def, int len) {
        const std::string text = Text(key, def, len);
        // Hexadecimal digits alone: "-1E999" is no address (not address 0).
        if (const auto n = b::HexChecked16(text)) return *n;
        const int16_t used = b::ValOrInt16("&H" + std::string(def), 0);
        platform::profile::NoteReplacedSetting(ini, "SYSTEM", key, text, def);
        return used;
    }
    // A number in the decimal mark of the system, every "." taken for it: a
    // text that is no number, or a value beyond a float or `range`, reads as
    // the key's default, the key told as replaced.
    float Locale(const char* key, const char* def, int len, b::NumberRange range = b::kAnyFinite) {
        const std::string found = Text(key, def, len);
        const std::string text = b::Replace(found, ".", std::string(1, mark));
        const auto v = b::NumberChecked(text, mark, range);
        const auto f = v ? b::CheckedFloat(*v) : std::nullopt;
        if (f) return *f;
        platform::profile::NoteReplacedSetting(ini, "SYSTEM", key, found, def);
        return b::ValOrFloat(def, 0);
    }
};

// Counts of settings that count things: never negative, and a 16-bit
// flag or choice holds no more.
constexpr b::NumberRange kFlag{0, 32767};
// Seconds to wait for a reply: from nothing to an hour.
constexpr b::NumberRange kWaitSeconds{0, 3600};
// The factor from a box's reading to a length: beyond a thousand no
// reading would stay within the stage's reach; 0 reads nothing.
constexpr b::NumberRange kReadingFactor{-1000, 1000};
// A window placement or a point of the image, in twips or pixels.
constexpr b::NumberRange kPlacement{-1e6, 1e6};

} // namespace

float ReadProbeDimeter(const std::string& iniFile) {
    constexpr int kReadLength = 6;
    const float used = platform::profile::GetCheckedFloat(
        "SYSTEM", "ProbeDimeter", kShippedProbeDiameter, kReadLength, iniFile, kProbeDiameterRange);
    // A cut the reader took ("12.3456" as "12.34") changes the diameter.
    const auto text = platform::profile::GetProfileText(
        "SYSTEM", "ProbeDimeter", kShippedProbeDiameter, kReadLength, iniFile);
    const auto whole = b::ValChecked(text.whole);
    if (whole && static_cast<float>(*whole) != used)
        platform::profile::NoteReplacedSetting(iniFile, "SYSTEM", "ProbeDimeter", text.whole,
                                               b::CStr(used));
    return used;
}

std::optional<double> TypedBallDiameterMm(double typed, bool inch, b::NumberRange rangeMm) {
    const double mm = inch ? typed * 25.4 : typed;
    if (!std::isfinite(mm)) return std::nullopt;
    const float held = static_cast<float>(mm);
    if (held < static_cast<float>(rangeMm.lo) || held > static_cast<float>(rangeMm.hi))
        return std::nullopt;
    return std::clamp(mm, rangeMm.lo, rangeMm.hi);
}

std::string WithBallRange(std::string message, b::NumberRange rangeMm, bool inch) {
    // Millimetres with 3 decimals, inches with 4, as the diameter panel shows them.
    const double scale = inch ? 1e4 : 1e3;
    const double k = inch ? 1 / 25.4 : 1.0;
    auto shown = [&](double v) {
        return b::Format(v / scale, inch ? "0.0000" : "0.000") + (inch ? " inch" : " mm");
    };
    // Within a millionth of a step the figure is the bound itself.
    message = b::Replace(message, "%1", shown(std::ceil(rangeMm.lo * k * scale - 1e-6)));
    return b::Replace(message, "%2", shown(std::floor(rangeMm.hi * k * scale + 1e-6)));
}

void ReadMeasuringSettings(const std::string& iniFile, char decimalMark, MeasuringSettings& s) {
    Reader r{iniFile, decimalMark};
    s.LatchWaitTime = r.Number("LatchWaitTime", "1", 5, kWaitSeconds);
    s.HelpFile = b::Trim(r.Text("HelpFile", "tav25d-help-eg.chm", 20));
    s.useNCNT = r.Number("useNCNT", "0", 3) != 0 ? -1 : 0;
    if (s.useNCNT == -1) {
        s.NCNTPortNo = r.Whole("NCNTPortNo", "2", 3, kFlag);
        s.NCNTCommSet = b::Trim(r.Text("NCNTCommSet", "9600,n,8,1", 12));
    }
    s.NumAxis = r.Whole("NumAxis", "3", 10, kFlag) == 2 ? 2 : 3;
    s.WaitGoToOK = r.Whole("WaitGoToOK", "1", 6, kFlag);
    s.AddCheckSum = r.Whole("AddCheckSum", "0", 6, kFlag);
    s.ReceiveOK = r.Whole("ReceiveOK", "0", 6, kFlag);
    s.ReceiveTime = r.Locale("ReceiveTime", "0.1", 6, kWaitSeconds);
    s.ScaleTimes = std::max<int16_t>(r.Whole("ScaleTimes", "2", 6, kFlag), 2);
    s.XAxisAddress = r.Hex("XAxisAddress", "287", 4);
    s.YAxisAddress = r.Hex("YAxisAddress", "297", 4);
    s.ZAxisAddress = r.Hex("ZAxisAddress", "2A7", 4);
    s.Xoffset = r.Locale("Xoffset", "1", 256, kReadingFactor);
    s.Yoffset = r.Locale("Yoffset", "1", 256, kReadingFactor);
    s.Zoffset = r.Locale("Zoffset", "1", 256, kReadingFactor);
    s.OrgProbeDimeter = r.Locale("OrgProbeDimeter", "25", 256, kSphereDiameterRangeMm);
    s.ProbeDimeter = ReadProbeDimeter(iniFile);
    s.AutoDummy = r.Text("AutoDummy", "True", 6) == "True";
    s.B_Type_ADDRESS = r.Hex("B_Type_ADDRESS", "287", 256);
    s.N_Type_ADDRESS = r.Hex("N_Type_ADDRESS", "300", 256);
    s.Decimals = r.Whole("Decimals", "4", 3, kFlag);
    s.AngleUnit = r.Whole("AngleUnit", "0", 3);
    s.AxisX = r.Whole("AxisX", "0", 3);
    s.AxisY = r.Whole("AxisY", "0", 3);
    s.AxisZ = r.Whole("AxisZ", "0", 3);
    s.DispLinearErr = r.Text("DispLinearErr", "False", 6) == "True";
    s.CroseLineXPosi = r.Number("CroseLineXPosi", "320", 256, kPicturePixel);
    s.CroseLineYPosi = r.Number("CroseLineYPosi", "240", 256, kPicturePixel);
    s.Dev_dist = r.Locale("Dev_dist", "0.03", 10, b::kCoordinateRange);
    s.LinearCard = b::Left(r.Text("LinearCard", "B", 10), 1);
    if (s.LinearCard == "B") {
        s.BCardType = r.Whole("BCardType", "0", 3, kFlag);
        if (s.BCardType == 1)
            s.AutoDummyLength = r.Number("AutoDummyLength", "0.5", 10, b::kCoordinateRange);
    }
    {
        s.AdMEMO = 1;
        const std::string t = r.Text("AdMEMO", "ON", 4);
        if (t.rfind("ON", 0) == 0)
            s.AdMEMO = 1;
        else if (t.rfind("OFF", 0) == 0)
            s.AdMEMO = 0;
    }
    s.SetABS = b::Left(r.Text("SetABS", "True", 6), 4) == "True";
    {
        const std::string t = r.Text("CompType", "1", 5);
        s.CompType = t.empty() ? '\0' : t[0];
    }
    s.LC_ControlType = r.Whole("LC_ControlType", "1", 10, kFlag);
    s.UseLightControl = r.Whole("UseLightControl", "0", 3) == 1 ? 1 : 0;
    if (s.UseLightControl == 1)
        for (int ch = 1; ch <= lights::LightChannels(s.LC_ControlType); ++ch)
            s.LightCh[static_cast<size_t>(ch)] =
                lights::ReadLightLevel(iniFile, s.LC_ControlType, ch);
    s.SaveGerberFile = r.Whole("SaveGerberFile", "0", 3);
    if (s.SaveGerberFile != 1) {
        s.SaveGerberFile = r.Whole("SaveGouberFile", "0", 3);
        if (s.SaveGerberFile != 1) s.SaveGerberFile = 0;
    }
    s.VEMOSIZE = std::clamp<int16_t>(r.Whole("VEMOSIZE", "10", 3), 6, 12);
    s.VEMOPosiTop = r.Number("VEMOPosiTop", "6090", 256, kPlacement);
    s.VEMOPosiLeft = r.Number("VEMOPosiLeft", "9630", 256, kPlacement);
    {
        const int16_t n = r.Whole("CurveType", "1", 3);
        s.CurveType = n > 2 ? static_cast<int16_t>(n & 1) : n;
    }
}

} // namespace measuring
