#pragma once
// The [SYSTEM] and [LIGHT] keys the measuring window reads at its load, with
// their defaults, read lengths and conversions. Every number comes in through
// the checked numbers: a value beyond its place (a 16-bit integer, a float,
// beyond any number) reads as the key's default, and so does a locale number
// that is no number. Of these, a whole number beyond 16 bits ("Error 6 :
// Overflow") and a locale number that is no number ("Error 13 : Type
// mismatch") are reported; the other keys are read all the same.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/basic/CheckedNumber.h"

namespace measuring {

// A place on the camera picture in pixels (the cross line's): not below 0,
// within 16 bits.
inline constexpr platform::basic::NumberRange kPicturePixel{0, 32767};

// The largest probe tip diameter the program takes, in millimetres: as typed,
// as [SYSTEM] ProbeDimeter and as a tip's row holds it.
inline constexpr double kMaxProbeDiameterMm = 20;
// A probe tip's diameter in millimetres: more than 0 (a tip of no size would
// leave the probe compensation without a radius), at most kMaxProbeDiameterMm.
inline constexpr platform::basic::NumberRange kProbeDiameterRange{std::numeric_limits<float>::min(),
                                                                  kMaxProbeDiameterMm};
// The tip diameter the shipped settings hold: what a missing or refused
// [SYSTEM] ProbeDimeter reads as, and so what a new tip table starts with.
inline constexpr const char* kShippedProbeDiameter = "2";

// The reference sphere's diameter in millimetres: more than 0 and at most
// 1000 mm. A calibration sphere is a few millimetres to a few centimetres;
// a metre is more than any sphere under the probe of a stage can be.
inline constexpr platform::basic::NumberRange kSphereDiameterRangeMm{
    std::numeric_limits<float>::min(), 1000};

struct MeasuringSettings {
    float LatchWaitTime = 1;
    std::string HelpFile = "tav25d-help-eg.chm";
    int16_t useNCNT = 0;
    int16_t NCNTPortNo = 2;
    std::string NCNTCommSet = "9600,n,8,1";
    int16_t NumAxis = 3;
    int16_t WaitGoToOK = 1, AddCheckSum = 0, ReceiveOK = 0;
    float ReceiveTime = 0.1f;
    int16_t ScaleTimes = 2;
    int16_t XAxisAddress = 0x287, YAxisAddress = 0x297, ZAxisAddress = 0x2A7;
    float Xoffset = 1, Yoffset = 1, Zoffset = 1;
    float OrgProbeDimeter = 25;
    float ProbeDimeter = 0;
    bool AutoDummy = true;
    int16_t B_Type_ADDRESS = 0x287, N_Type_ADDRESS = 0x300;
    int16_t Decimals = 4;
    int16_t AngleUnit = 0, AxisX = 0, AxisY = 0, AxisZ = 0;
    bool DispLinearErr = false;
    float CroseLineXPosi = 320, CroseLineYPosi = 240;
    float Dev_dist = 0.03f;
    std::string LinearCard = "B";
    int16_t BCardType = 0;
    float AutoDummyLength = 0.5f;
    int16_t AdMEMO = 1;
    bool SetABS = true;
    char CompType = '1';
    int16_t LC_ControlType = 1;
    int16_t UseLightControl = 0;
    std::array<int16_t, 7> LightCh{}; // [LIGHT] CH1..CH6 at [1]..[6]
    int16_t SaveGerberFile = 0;
    int16_t VEMOSIZE = 10;
    float VEMOPosiTop = 6090, VEMOPosiLeft = 9630;
    int16_t CurveType = 1;
};

// Reads every key in the load's order; keys read only on a condition
// (NCNTPortNo, BCardType, AutoDummyLength, the light channels, SaveGouberFile)
// follow it. A value that cannot be used reads as the key's default and is
// noted for the operator (platform/profile/CheckedSettings.h).
void ReadMeasuringSettings(const std::string& iniFile, char decimalMark, MeasuringSettings& s);

// [SYSTEM] ProbeDimeter, the diameter of the probe tip in millimetres, within
// kProbeDiameterRange; a missing key reads as kShippedProbeDiameter, and so
// does any other value, the key told as replaced. The one reader of the key.
float ReadProbeDimeter(const std::string& iniFile);

} // namespace measuring
