#include "motion/controller/Setup.h"

#include <cmath>
#include <filesystem>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace motion {
namespace b = platform::basic;
namespace pp = platform::profile;
namespace {

std::string Key(const std::string& file, const char* section, const char* key, const char* def) {
    return platform::profile::GetPrivateProfileString(section, key, def, 256, file);
}

// The leading number of a stored value; one that does not fit the target or
// `range` reads as the default and is told once.
double Number(const std::string& file, const char* section, const char* key, const char* def,
              b::NumberRange range = b::kAnyFinite) {
    return pp::GetCheckedNumber(section, key, def, 256, file, range);
}

float Float(const std::string& file, const char* section, const char* key, const char* def,
            b::NumberRange range = b::kAnyFinite) {
    return pp::GetCheckedFloat(section, key, def, 256, file, range);
}

int32_t Long(const std::string& file, const char* section, const char* key, const char* def,
             b::NumberRange range = b::kAnyFinite) {
    return pp::GetCheckedInt32(section, key, def, 256, file, range);
}

int16_t Int(const std::string& file, const char* section, const char* key, const char* def,
            b::NumberRange range = b::kAnyFinite) {
    return pp::GetCheckedInt16(section, key, def, 256, file, range);
}

// A value of [CNC] that must be a number as a whole within `range`; anything
// else is the default, told once.
double Whole(const std::string& file, const char* key, const char* def, b::NumberRange range) {
    const std::string text = Key(file, "CNC", key, def);
    return pp::CheckedSetting(file, "CNC", key, text, b::NumberChecked(b::Trim(text), '.'),
                              b::ValOr(def, 0), range);
}

// A factor kept in a 32-bit float whose sign counts but whose size must lie
// in [least, most]: a gear ratio or a counts scale that would divide by
// nothing or overflow the counts reads as the default, told once.
float Factor(const std::string& file, const char* section, const char* key, const char* def,
             double least, double most, bool whole) {
    const std::string text = Key(file, section, key, def);
    std::optional<double> v = whole ? b::NumberChecked(b::Trim(text), '.') : b::ValChecked(text);
    if (v && !(std::fabs(*v) >= least && std::fabs(*v) <= most)) v.reset();
    return static_cast<float>(pp::CheckedSetting(file, section, key, text, v, b::ValOr(def, 0)));
}

} // namespace

void LoadMotionSettings(MotionState& ms, const std::string& iniFile) {
    pp::GatheredReplacements together; // the keys replaced, told in one message
    ms.DMC_SPEED = static_cast<int32_t>(
        b::RoundHalfEven(Whole(iniFile, "DMC_SPEED", "30000", {1, 2147483647.0})));
    float* gears[3] = {&ms.GearRatioX, &ms.GearRatioY, &ms.GearRatioZ};
    const char* gearKeys[3] = {"GearRatioX", "GearRatioY", "GearRatioZ"};
    // A ratio of 0 would divide the travel by nothing; its sign does not count.
    for (int a = 0; a < 3; ++a)
        *gears[a] =
            std::fabs(Factor(iniFile, "CNC", gearKeys[a], "0.1", 1e-6, b::kMaxScaleLength, true));
    ms.ReturnSpeedText = Key(iniFile, "CNC", "ReturnSP", "10000");
    ms.ReturnDistText = Key(iniFile, "CNC", "ReturnDist", "3");
    ms.MeasureSpeedText = Key(iniFile, "CNC", "MeasureSP", "10000");
}

void SetupController(MotionContext& mc, const std::string& programFolder) {
    pp::GatheredReplacements together; // the keys replaced, told in one message
    MotionState& ms = mc.ms;
    counters::CounterState& cs = mc.cc.cs;
    const std::string& ini = mc.cc.iniFile;
    platform::devices::MotionLib* lib = mc.host.Lib();
    ms.GalilHandle = -1;
    ms.GalilRC = lib ? lib->DMCOpen(1, 0, ms.GalilHandle) : platform::devices::kDmcNotOpen;
    const bool opened = ms.GalilRC == 0;
    if (!opened) {
        ms.GalilHandle = -1;
        mc.host.InformText(mc.cc.Msg(1553) + "0. RC = " + std::to_string(ms.GalilRC));
        cs.GalilDMC = 0;
    } else {
        std::string version;
        ms.GalilRC = lib->DMCVersion(ms.GalilHandle, version);
        ms.MotorType = Int(ini, "SYSTEM", "MotorType", "1");
        SendGalilCmd(mc, "ST");
        const char* file = ms.MotorType == 1   ? "TAVP.DMC"
                           : ms.MotorType == 2 ? "TAVV.DMC"
                                               : nullptr;
        if (file) {
            const std::filesystem::path path =
                platform::files::FindNoCase(std::filesystem::path(programFolder), file);
            ms.GalilRC = lib->DMCDownloadFile(ms.GalilHandle, path.string(), "");
        }
        LoadMotionSettings(ms, ini);
    }
    for (const char* c :
         {"BP", "ST", "LFLAG=1", "XQ#BBB", "BL-2147483647,-2147483647,-2147483647,-2147483647",
          "FL2147483647,2147483647,2147483647,2147483647"})
        SendGalilCmd(mc, c);
    cs.Timer1Interval = 333;
    // Speeds, accelerations and dead zones go to the controller as counts
    // that cannot be negative.
    constexpr b::NumberRange kCount{0, 2147483647.0};
    ms.InitialGoHome = Int(ini, "SYSTEM", "InitialGoHome", "0");
    ms.MotorType = Int(ini, "SYSTEM", "MotorType", "1");
    ms.VectorSP = Long(ini, "CNC", "VectorSP", "10000", kCount);
    // counts = units * 1000 / scale: a scale of nothing, or so small that
    // the counts of a stage's travel overflow, reads as 1.
    ms.XMagEC = Factor(ini, "SYSTEM", "XMagEC", "1", 1e-3, b::kMaxScaleLength, false);
    ms.YMagEC = Factor(ini, "SYSTEM", "YMagEC", "1", 1e-3, b::kMaxScaleLength, false);
    ms.ZMagEC = Factor(ini, "SYSTEM", "ZMagEC", "1", 1e-3, b::kMaxScaleLength, false);
    ms.MoveACX = Long(ini, "CNC", "MoveACX", "256000", kCount);
    ms.MoveACY = Long(ini, "CNC", "MoveACY", "256000", kCount);
    ms.MoveACZ = Number(ini, "CNC", "MoveACZ", "256000", {0, b::kFloatRange.hi});
    SendGalilCmd(mc, "AC" + CmdInt(ms.MoveACX) + "," + CmdInt(ms.MoveACY) + "," +
                         CmdNumber(static_cast<float>(ms.MoveACZ)));
    ms.MoveDCX = Long(ini, "CNC", "MoveDCX", "256000", kCount);
    ms.MoveDCY = Long(ini, "CNC", "MoveDCY", "256000", kCount);
    ms.MoveDCZ = Number(ini, "CNC", "MoveDCZ", "256000", {0, b::kFloatRange.hi});
    SendGalilCmd(mc, "DC" + CmdInt(ms.MoveDCX) + "," + CmdInt(ms.MoveDCY) + "," +
                         CmdNumber(static_cast<float>(ms.MoveDCZ)));
    ms.MoveSPX = Long(ini, "CNC", "MoveSPX", "25000", kCount);
    ms.MoveSPY = Long(ini, "CNC", "MoveSPY", "25000", kCount);
    ms.MoveSPZ = Long(ini, "CNC", "MoveSPZ", "25000", kCount);
    ms.MoveSPW = Long(ini, "CNC", "MoveSPW", "25000", kCount);
    SendGalilCmd(mc, "SP" + CmdInt(ms.MoveSPX) + "," + CmdInt(ms.MoveSPY) + "," +
                         CmdInt(ms.MoveSPZ) + "," + CmdInt(ms.MoveSPW));
    ms.MaxJoyStickSpeedX = Long(ini, "CNC", "MaxJoyX", "2500", kCount);
    ms.MaxJoyStickSpeedY = Long(ini, "CNC", "MaxJoyY", "2500", kCount);
    ms.MaxJoyStickSpeedZ = Long(ini, "CNC", "MaxJoyZ", "1500", kCount);
    ms.LowJoyStickSpeedX = Long(ini, "CNC", "LowJoyX", "10", kCount);
    ms.LowJoyStickSpeedY = Long(ini, "CNC", "LowJoyY", "10", kCount);
    ms.LowJoyStickSpeedZ = Long(ini, "CNC", "LowJoyZ", "10", kCount);
    ms.JoStickZeroZoneX = Long(ini, "CNC", "JoyZoneX", "10", kCount);
    ms.JoStickZeroZoneY = Long(ini, "CNC", "JoyZoneY", "10", kCount);
    ms.JoStickZeroZoneZ = Long(ini, "CNC", "JoyZoneZ", "3", kCount);
    ms.FocusSpeed = Long(ini, "CNC", "FocusSpeed", "10000", kCount);
    ms.FocusSpeedFinesearch = Long(ini, "CNC", "FocusSpeedFinesearch", "500", kCount);
    ms.JoyStickType = Int(ini, "SYSTEM", "JoyStickType", "0");
    // How far the probe backs off along its path before the stick jogs freely (mm).
    ms.ReturnDist = Float(ini, "CNC", "ReturnDist", "3", b::kCoordinateRange);
    ms.Xdirection = Int(ini, "CNC", "Xdirection", "1");
    ms.Ydirection = Int(ini, "CNC", "Ydirection", "1");
    ms.Zdirection = Int(ini, "CNC", "Zdirection", "1");
}

} // namespace motion
