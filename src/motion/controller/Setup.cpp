#include "motion/controller/Setup.h"

#include <cmath>
#include <filesystem>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"

namespace motion {
namespace b = platform::basic;
namespace {

std::string Key(const std::string& file, const char* section, const char* key, const char* def) {
    return platform::profile::GetPrivateProfileString(section, key, def, 256, file);
}

// The leading number of a stored value; one that does not fit gives the default.
double Number(const std::string& file, const char* section, const char* key, const char* def,
              b::NumberRange range = b::kAnyFinite) {
    return b::ValOr(Key(file, section, key, def), b::Val(def), range);
}

float Float(const std::string& file, const char* section, const char* key, const char* def,
            b::NumberRange range = b::kAnyFinite) {
    return b::ValOrFloat(Key(file, section, key, def), static_cast<float>(b::Val(def)), range);
}

int32_t Long(const std::string& file, const char* section, const char* key, const char* def) {
    return b::ValOrInt32(Key(file, section, key, def), b::CLng(b::Val(def)));
}

int16_t Int(const std::string& file, const char* section, const char* key, const char* def) {
    return b::ValOrInt16(Key(file, section, key, def), b::CInt(b::Val(def)));
}

// A whole value that must be a number; anything else is the default.
double Whole(const std::string& file, const char* key, const char* def) {
    return b::NumberChecked(b::Trim(Key(file, "CNC", key, def)), '.').value_or(b::Val(def));
}

} // namespace

void LoadMotionSettings(MotionState& ms, const std::string& iniFile) {
    const double speed = Whole(iniFile, "DMC_SPEED", "30000");
    ms.DMC_SPEED =
        speed >= 1 && speed <= 2147483647.0 ? static_cast<int32_t>(b::RoundHalfEven(speed)) : 30000;
    float* gears[3] = {&ms.GearRatioX, &ms.GearRatioY, &ms.GearRatioZ};
    const char* gearKeys[3] = {"GearRatioX", "GearRatioY", "GearRatioZ"};
    for (int a = 0; a < 3; ++a) {
        const float g = std::fabs(b::CheckedFloat(Whole(iniFile, gearKeys[a], "0.1")).value_or(0));
        // A ratio of 0 would divide the travel by nothing.
        *gears[a] = g > 0 && std::isfinite(g) ? g : 0.1f;
    }
    ms.ReturnSpeedText = Key(iniFile, "CNC", "ReturnSP", "10000");
    ms.ReturnDistText = Key(iniFile, "CNC", "ReturnDist", "3");
    ms.MeasureSpeedText = Key(iniFile, "CNC", "MeasureSP", "10000");
}

void SetupController(MotionContext& mc, const std::string& programFolder) {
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
    ms.InitialGoHome = Int(ini, "SYSTEM", "InitialGoHome", "0");
    ms.MotorType = Int(ini, "SYSTEM", "MotorType", "1");
    ms.VectorSP = Long(ini, "CNC", "VectorSP", "10000");
    ms.XMagEC = Float(ini, "SYSTEM", "XMagEC", "1");
    ms.YMagEC = Float(ini, "SYSTEM", "YMagEC", "1");
    ms.ZMagEC = Float(ini, "SYSTEM", "ZMagEC", "1");
    // counts = units * 1000 / scale: a scale of nothing, or so small that
    // the counts of a stage's travel overflow, reads as 1.
    for (float* m : {&ms.XMagEC, &ms.YMagEC, &ms.ZMagEC})
        if (std::fabs(*m) < 1e-3f) *m = 1;
    ms.MoveACX = Long(ini, "CNC", "MoveACX", "256000");
    ms.MoveACY = Long(ini, "CNC", "MoveACY", "256000");
    ms.MoveACZ = Number(ini, "CNC", "MoveACZ", "256000", b::kFloatRange);
    SendGalilCmd(mc, "AC" + CmdInt(ms.MoveACX) + "," + CmdInt(ms.MoveACY) + "," +
                         CmdNumber(static_cast<float>(ms.MoveACZ)));
    ms.MoveDCX = Long(ini, "CNC", "MoveDCX", "256000");
    ms.MoveDCY = Long(ini, "CNC", "MoveDCY", "256000");
    ms.MoveDCZ = Number(ini, "CNC", "MoveDCZ", "256000", b::kFloatRange);
    SendGalilCmd(mc, "DC" + CmdInt(ms.MoveDCX) + "," + CmdInt(ms.MoveDCY) + "," +
                         CmdNumber(static_cast<float>(ms.MoveDCZ)));
    ms.MoveSPX = Long(ini, "CNC", "MoveSPX", "25000");
    ms.MoveSPY = Long(ini, "CNC", "MoveSPY", "25000");
    ms.MoveSPZ = Long(ini, "CNC", "MoveSPZ", "25000");
    ms.MoveSPW = Long(ini, "CNC", "MoveSPW", "25000");
    SendGalilCmd(mc, "SP" + CmdInt(ms.MoveSPX) + "," + CmdInt(ms.MoveSPY) + "," +
                         CmdInt(ms.MoveSPZ) + "," + CmdInt(ms.MoveSPW));
    ms.MaxJoyStickSpeedX = Long(ini, "CNC", "MaxJoyX", "2500");
    ms.MaxJoyStickSpeedY = Long(ini, "CNC", "MaxJoyY", "2500");
    ms.MaxJoyStickSpeedZ = Long(ini, "CNC", "MaxJoyZ", "1500");
    ms.LowJoyStickSpeedX = Long(ini, "CNC", "LowJoyX", "10");
    ms.LowJoyStickSpeedY = Long(ini, "CNC", "LowJoyY", "10");
    ms.LowJoyStickSpeedZ = Long(ini, "CNC", "LowJoyZ", "10");
    ms.JoStickZeroZoneX = Long(ini, "CNC", "JoyZoneX", "10");
    ms.JoStickZeroZoneY = Long(ini, "CNC", "JoyZoneY", "10");
    ms.JoStickZeroZoneZ = Long(ini, "CNC", "JoyZoneZ", "3");
    ms.FocusSpeed = Long(ini, "CNC", "FocusSpeed", "10000");
    ms.FocusSpeedFinesearch = Long(ini, "CNC", "FocusSpeedFinesearch", "500");
    ms.JoyStickType = Int(ini, "SYSTEM", "JoyStickType", "0");
    // How far the probe backs off along its path before the stick jogs freely (mm).
    ms.ReturnDist = Float(ini, "CNC", "ReturnDist", "3", b::kCoordinateRange);
    ms.Xdirection = Int(ini, "CNC", "Xdirection", "1");
    ms.Ydirection = Int(ini, "CNC", "Ydirection", "1");
    ms.Zdirection = Int(ini, "CNC", "Zdirection", "1");
}

} // namespace motion
