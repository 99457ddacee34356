#include "measuring/MeasuringSettings.h"

#include <algorithm>
#include <optional>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

namespace measuring {
namespace b = platform::basic;

namespace {

struct Reader {
    const std::string& ini;
    char mark;
    std::vector<std::string>* errors;

    std::string Text(const char* key, const char* def, int len, const char* section = "SYSTEM") {
        return platform::profile::GetPrivateProfileString(section, key, def, len, ini);
    }
    void Report(const b::RuntimeError& e) {
        if (errors) errors->push_back("Error " + std::to_string(e.Number()) + " : " + e.what());
    }
    // A numeric value as a float: a value beyond a float reads as the key's
    // default.
    float Number(const char* key, const char* def, int len) {
        return b::ValOrFloat(Text(key, def, len), b::ValOrFloat(def, 0));
    }
    // A whole number: a value no 16-bit integer holds is reported as an
    // overflow and reads as the key's default.
    int16_t Whole(const std::string& text, const char* def) {
        if (const auto v = b::ValChecked(text))
            if (const auto n = b::CheckedInt16(*v)) return *n;
        Report(b::OverflowError());
        return b::ValOrInt16(def, 0);
    }
    int16_t Whole(const char* key, const char* def, int len, const char* section = "SYSTEM") {
        return Whole(Text(key, def, len, section), def);
    }
    int16_t Hex(const char* key, const char* def, int len) {
        return Whole("&H" + Text(key, def, len), ("&H" + std::string(def)).c_str());
    }
    // A number in the decimal mark of the system, every "." taken for it: a
    // text that is no number is reported as a type mismatch, and it and a
    // value beyond a float read as the key's default.
    float Locale(const char* key, const char* def, int len) {
        const std::string text = b::Replace(Text(key, def, len), ".", std::string(1, mark));
        if (!b::IsNumeric(text, mark)) Report(b::TypeMismatchError());
        const auto v = b::NumberChecked(text, mark);
        const auto f = v ? b::CheckedFloat(*v) : std::nullopt;
        return f ? *f : b::ValOrFloat(def, 0);
    }
};

} // namespace

int LightChannels(int16_t controlType) {
    switch (controlType) {
    case 1:
        return 4;
    case 2:
        return 2;
    case 3:
        return 6;
    case 5:
        return 4;
    default:
        return 0;
    }
}

void ReadMeasuringSettings(const std::string& iniFile, char decimalMark, MeasuringSettings& s,
                           std::vector<std::string>* errors) {
    Reader r{iniFile, decimalMark, errors};
    s.LatchWaitTime = r.Number("LatchWaitTime", "1", 5);
    s.HelpFile = b::Trim(r.Text("HelpFile", "tav25d-help-eg.chm", 20));
    s.useNCNT = r.Number("useNCNT", "0", 3) != 0 ? -1 : 0;
    if (s.useNCNT == -1) {
        s.NCNTPortNo = r.Whole("NCNTPortNo", "2", 3);
        s.NCNTCommSet = b::Trim(r.Text("NCNTCommSet", "9600,n,8,1", 12));
    }
    s.NumAxis = r.Whole("NumAxis", "3", 10) == 2 ? 2 : 3;
    s.WaitGoToOK = r.Whole("WaitGoToOK", "1", 6);
    s.AddCheckSum = r.Whole("AddCheckSum", "0", 6);
    s.ReceiveOK = r.Whole("ReceiveOK", "0", 6);
    s.ReceiveTime = r.Locale("ReceiveTime", "0.1", 6);
    s.ScaleTimes = std::max<int16_t>(r.Whole("ScaleTimes", "2", 6), 2);
    s.XAxisAddress = r.Hex("XAxisAddress", "287", 4);
    s.YAxisAddress = r.Hex("YAxisAddress", "297", 4);
    s.ZAxisAddress = r.Hex("ZAxisAddress", "2A7", 4);
    s.Xoffset = r.Locale("Xoffset", "1", 256);
    s.Yoffset = r.Locale("Yoffset", "1", 256);
    s.Zoffset = r.Locale("Zoffset", "1", 256);
    s.OrgProbeDimeter = r.Locale("OrgProbeDimeter", "25", 256);
    s.ProbeDimeter = r.Number("ProbeDimeter", "0", 6);
    s.AutoDummy = r.Text("AutoDummy", "True", 6) == "True";
    s.B_Type_ADDRESS = r.Hex("B_Type_ADDRESS", "287", 256);
    s.N_Type_ADDRESS = r.Hex("N_Type_ADDRESS", "300", 256);
    s.Decimals = r.Whole("Decimals", "4", 3);
    s.AngleUnit = r.Whole("AngleUnit", "0", 3);
    s.AxisX = r.Whole("AxisX", "0", 3);
    s.AxisY = r.Whole("AxisY", "0", 3);
    s.AxisZ = r.Whole("AxisZ", "0", 3);
    s.DispLinearErr = r.Text("DispLinearErr", "False", 6) == "True";
    s.CroseLineXPosi = r.Number("CroseLineXPosi", "320", 256);
    s.CroseLineYPosi = r.Number("CroseLineYPosi", "240", 256);
    s.Dev_dist = r.Locale("Dev_dist", "0.03", 10);
    s.LinearCard = b::Left(r.Text("LinearCard", "B", 10), 1);
    if (s.LinearCard == "B") {
        s.BCardType = r.Whole("BCardType", "0", 3);
        if (s.BCardType == 1) s.AutoDummyLength = r.Number("AutoDummyLength", "0.5", 10);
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
    s.LC_ControlType = r.Whole("LC_ControlType", "1", 10);
    s.UseLightControl = r.Whole("UseLightControl", "0", 3) == 1 ? 1 : 0;
    if (s.UseLightControl == 1)
        for (int ch = 1; ch <= LightChannels(s.LC_ControlType); ++ch) {
            const std::string key = "CH" + std::to_string(ch);
            s.LightCh[ch] = r.Whole(key.c_str(), "0", 4, "LIGHT");
        }
    s.SaveGerberFile = r.Whole("SaveGerberFile", "0", 3);
    if (s.SaveGerberFile != 1) {
        s.SaveGerberFile = r.Whole("SaveGouberFile", "0", 3);
        if (s.SaveGerberFile != 1) s.SaveGerberFile = 0;
    }
    s.VEMOSIZE = std::clamp<int16_t>(r.Whole("VEMOSIZE", "10", 3), 6, 12);
    s.VEMOPosiTop = r.Number("VEMOPosiTop", "6090", 256);
    s.VEMOPosiLeft = r.Number("VEMOPosiLeft", "9630", 256);
    {
        const int16_t n = r.Whole("CurveType", "1", 3);
        s.CurveType = n > 2 ? static_cast<int16_t>(n & 1) : n;
    }
}

} // namespace measuring
