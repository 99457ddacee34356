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
#include <optional>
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
// The smallest ball the program takes, a probe tip's or the reference
// sphere's, in millimetres: 0.01 mm, as the 32-bit float that holds it, so
// that a ball typed as 0.01 and kept in a float is still one. No stylus ends
// in a smaller ball; a smaller figure is a slip of the keyboard or of a file.
inline constexpr double kMinBallDiameterMm = static_cast<double>(0.01f);
// A probe tip's diameter in millimetres: at least kMinBallDiameterMm (a tip
// of no size would leave the probe compensation without a radius), at most
// kMaxProbeDiameterMm.
inline constexpr platform::basic::NumberRange kProbeDiameterRange{kMinBallDiameterMm,
                                                                  kMaxProbeDiameterMm};
// The tip diameter the shipped settings hold: what a missing or refused
// [SYSTEM] ProbeDimeter reads as, and so what a new tip table starts with.
inline constexpr const char* kShippedProbeDiameter = "2";

// What the operator is told of probe tips that hold no calibration (a tip
// table laid out in place of one that could not be read, or a first table's
// tips but the master): with the table's report, when such a tip is chosen
// and when a measurement with it is refused (the last two followed by the
// tip's number). English only: the catalogue's 16-bit offsets leave no room
// for more texts.
inline constexpr const char* kTipsToCalibrateText =
    "Every probe tip must be calibrated again: the new table holds no calibration.";
inline constexpr const char* kTipHoldsNoCalibrationText =
    "This probe tip holds no calibration: no calibration has written its offsets and diameter "
    "into the tip table. Calibrate it (Probe Calibration): until then a measurement with it is "
    "refused. Tip:";
inline constexpr const char* kTipNotCalibratedText =
    "Not measured: the current probe tip holds no calibration. Calibrate it (Probe "
    "Calibration) or choose a calibrated tip. Tip:";

// The reference sphere's diameter in millimetres: at least
// kMinBallDiameterMm and at most 1000 mm. A calibration sphere is a few
// millimetres to a few centimetres; a metre is more than any sphere under
// the probe of a stage can be.
inline constexpr platform::basic::NumberRange kSphereDiameterRangeMm{kMinBallDiameterMm, 1000};

// A ball's diameter typed in the unit a keypad shows (inch when `inch`), in
// millimetres, when it lies within `rangeMm` as the 32-bit float that holds
// it; the bound itself for a value beyond it by less than that float's
// rounding. So a diameter a keypad shows (the held float, in inch divided by
// 25.4) is one it takes back. None for a value outside.
std::optional<double> TypedBallDiameterMm(double typed, bool inch,
                                          platform::basic::NumberRange rangeMm);
// `message`, a catalogue text with the places %1 and %2, with the bounds of
// `rangeMm` in the unit shown: "0.010 mm" and "20.000 mm", or "0.0004 inch"
// and "0.7874 inch", each rounded inward so that the figure shown is taken.
std::string WithBallRange(std::string message, platform::basic::NumberRange rangeMm, bool inch);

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
// does any other value, the key told as replaced. A value longer than the
// key's read length is read cut after its fifth character where that keeps
// a number ("12.3456" as 12.34), the key told with the number used. The one
// reader of the key.
float ReadProbeDimeter(const std::string& iniFile);

} // namespace measuring
