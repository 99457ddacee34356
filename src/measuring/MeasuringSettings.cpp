#include "measuring/MeasuringSettings.h"

#include <functional>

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
    // One key: a failed conversion leaves the target and is reported.
    void Step(const std::function<void()>& step) {
        try {
            step();
        } catch (const b::RuntimeError& e) {
            if (errors) errors->push_back("Error " + std::to_string(e.Number()) + " : " + e.what());
        }
    }
    // Values beyond a float are refused as overflows, as values beyond a
    // double are.
    static float Single(double v) {
        const auto f = b::CheckedFloat(v);
        if (!f) throw b::OverflowError();
        return *f;
    }
    float Number(const std::string& t) { return Single(b::Val(t)); }
    int16_t Whole(const std::string& t) { return b::CInt(b::Val(t)); }
    float Locale(const std::string& t) {
        const std::string s = b::Replace(t, ".", std::string(1, mark));
        return Single(b::ToNumber(s, mark));
    }
    int16_t Hex(const std::string& t) { return Whole("&H" + t); }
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
    r.Step([&] { s.LatchWaitTime = r.Number(r.Text("LatchWaitTime", "1", 5)); });
    r.Step([&] { s.HelpFile = b::Trim(r.Text("HelpFile", "tav25d-help-eg.chm", 20)); });
    r.Step([&] { s.useNCNT = r.Number(r.Text("useNCNT", "0", 3)) != 0 ? -1 : 0; });
    if (s.useNCNT == -1) {
        r.Step([&] { s.NCNTPortNo = r.Whole(r.Text("NCNTPortNo", "2", 3)); });
        r.Step([&] { s.NCNTCommSet = b::Trim(r.Text("NCNTCommSet", "9600,n,8,1", 12)); });
    }
    r.Step([&] {
        const int16_t n = r.Whole(r.Text("NumAxis", "3", 10));
        s.NumAxis = n == 2 ? 2 : 3;
    });
    r.Step([&] { s.WaitGoToOK = r.Whole(b::Trim(r.Text("WaitGoToOK", "1", 6))); });
    r.Step([&] { s.AddCheckSum = r.Whole(b::Trim(r.Text("AddCheckSum", "0", 6))); });
    r.Step([&] { s.ReceiveOK = r.Whole(b::Trim(r.Text("ReceiveOK", "0", 6))); });
    r.Step([&] { s.ReceiveTime = r.Locale(b::Trim(r.Text("ReceiveTime", "0.1", 6))); });
    r.Step([&] {
        const int16_t n = r.Whole(b::Trim(r.Text("ScaleTimes", "2", 6)));
        s.ScaleTimes = n < 2 ? 2 : n;
    });
    r.Step([&] { s.XAxisAddress = r.Hex(r.Text("XAxisAddress", "287", 4)); });
    r.Step([&] { s.YAxisAddress = r.Hex(r.Text("YAxisAddress", "297", 4)); });
    r.Step([&] { s.ZAxisAddress = r.Hex(r.Text("ZAxisAddress", "2A7", 4)); });
    r.Step([&] { s.Xoffset = r.Locale(r.Text("Xoffset", "1", 256)); });
    r.Step([&] { s.Yoffset = r.Locale(r.Text("Yoffset", "1", 256)); });
    r.Step([&] { s.Zoffset = r.Locale(r.Text("Zoffset", "1", 256)); });
    r.Step([&] { s.OrgProbeDimeter = r.Locale(r.Text("OrgProbeDimeter", "25", 256)); });
    r.Step([&] { s.ProbeDimeter = r.Number(b::Trim(r.Text("ProbeDimeter", "0", 6))); });
    r.Step([&] { s.AutoDummy = r.Text("AutoDummy", "True", 6) == "True"; });
    r.Step([&] { s.B_Type_ADDRESS = r.Hex(r.Text("B_Type_ADDRESS", "287", 256)); });
    r.Step([&] { s.N_Type_ADDRESS = r.Hex(r.Text("N_Type_ADDRESS", "300", 256)); });
    r.Step([&] { s.Decimals = r.Whole(r.Text("Decimals", "4", 3)); });
    r.Step([&] { s.AngleUnit = r.Whole(r.Text("AngleUnit", "0", 3)); });
    r.Step([&] { s.AxisX = r.Whole(r.Text("AxisX", "0", 3)); });
    r.Step([&] { s.AxisY = r.Whole(r.Text("AxisY", "0", 3)); });
    r.Step([&] { s.AxisZ = r.Whole(r.Text("AxisZ", "0", 3)); });
    r.Step([&] { s.DispLinearErr = r.Text("DispLinearErr", "False", 6) == "True"; });
    r.Step([&] { s.CroseLineXPosi = r.Number(b::Trim(r.Text("CroseLineXPosi", "320", 256))); });
    r.Step([&] { s.CroseLineYPosi = r.Number(b::Trim(r.Text("CroseLineYPosi", "240", 256))); });
    r.Step([&] { s.Dev_dist = r.Locale(r.Text("Dev_dist", "0.03", 10)); });
    r.Step([&] { s.LinearCard = b::Left(r.Text("LinearCard", "B", 10), 1); });
    if (s.LinearCard == "B") {
        r.Step([&] { s.BCardType = r.Whole(r.Text("BCardType", "0", 3)); });
        if (s.BCardType == 1)
            r.Step([&] { s.AutoDummyLength = r.Number(r.Text("AutoDummyLength", "0.5", 10)); });
    }
    r.Step([&] {
        s.AdMEMO = 1;
        const std::string t = r.Text("AdMEMO", "ON", 4);
        if (t.rfind("ON", 0) == 0)
            s.AdMEMO = 1;
        else if (t.rfind("OFF", 0) == 0)
            s.AdMEMO = 0;
    });
    r.Step([&] { s.SetABS = b::Left(r.Text("SetABS", "True", 6), 4) == "True"; });
    r.Step([&] {
        const std::string t = r.Text("CompType", "1", 5);
        s.CompType = t.empty() ? '\0' : t[0];
    });
    r.Step([&] { s.LC_ControlType = r.Whole(r.Text("LC_ControlType", "1", 10)); });
    r.Step([&] {
        const int16_t v = r.Whole(r.Text("UseLightControl", "0", 3));
        s.UseLightControl = v == 1 ? 1 : 0;
    });
    if (s.UseLightControl == 1)
        for (int ch = 1; ch <= LightChannels(s.LC_ControlType); ++ch) {
            const std::string key = "CH" + std::to_string(ch);
            r.Step([&] { s.LightCh[ch] = r.Whole(r.Text(key.c_str(), "0", 4, "LIGHT")); });
        }
    r.Step([&] { s.SaveGerberFile = r.Whole(r.Text("SaveGerberFile", "0", 3)); });
    if (s.SaveGerberFile != 1) {
        r.Step([&] { s.SaveGerberFile = r.Whole(r.Text("SaveGouberFile", "0", 3)); });
        if (s.SaveGerberFile != 1) s.SaveGerberFile = 0;
    }
    r.Step([&] {
        int16_t n = r.Whole(r.Text("VEMOSIZE", "10", 3));
        s.VEMOSIZE = n > 12 ? 12 : n < 6 ? 6 : n;
    });
    r.Step([&] { s.VEMOPosiTop = r.Number(r.Text("VEMOPosiTop", "6090", 256)); });
    r.Step([&] { s.VEMOPosiLeft = r.Number(r.Text("VEMOPosiLeft", "9630", 256)); });
    r.Step([&] {
        const int16_t n = r.Whole(r.Text("CurveType", "1", 3));
        s.CurveType = n > 2 ? static_cast<int16_t>(n & 1) : n;
    });
}

} // namespace measuring
