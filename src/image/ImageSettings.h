#pragma once
// The settings the image window reads at its load: window place, capture
// source, edge-detection parameters of the tool kinds, the current lens'
// calibration, focus window and reticle pen. Read from the settings file,
// never written.
//
// Conversions: Val (leading number) for whole numbers and flags, rounded
// half to even into 16-bit variables; Num for values with a fraction: every
// "." becomes the decimal mark, then the whole text must be a number. Every
// value comes in through the checked numbers: a text that does not convert,
// or a value beyond its variable's type (a float, a 16-bit integer) or beyond
// what the value may be (a coordinate beyond the stage's reach, a lens scale
// no lens can have), reads as the key's default, and the range check that
// follows works on that value. A value longer than its key's buffer (four
// characters of an [IMAGE] value, three of CroseHairType, 255 of the others)
// is taken only when the cut leaves its number as it is (blanks or words
// after it dropped); a cut through the number reads as the default too.
#include <cstdint>
#include <string>

namespace image {

struct ImageSettings {
    // Window place and size in twips.
    float ImgTop = 0, ImgLeft = 0, ImgHeight = 0, ImgWidth = 0;
    int16_t UseFocusInd = 0;
    int16_t GrabCard = 0;
    int16_t FocusGrabCard = 0; // GrabCard as read, before the check
    int16_t TwainIcon = 0;
    int16_t Cal_Scalemode = 0;
    double EdgeNum = 0;
    // Edge detection.
    float Point_para_mod_ave = 0;
    double LI_para_mod_ave = 0, RT_para_mod_ave = 0, CI_para_mod_ave = 0, AR_para_mod_ave = 0;
    double RT_SP_num = 0, CI_SP_num = 0, AR_SP_num = 0;
    double RT_Trim_mod_ave = 0, CI_Trim_mod_ave = 0, AR_Trim_mod_ave = 0;
    int16_t RT_Result = 0, CI_Result = 0, AR_Result = 0;
    int16_t RT_Gray = 0, CI_Gray = 0, AR_Gray = 0;
    // Element search, preset before [IMAGE] is read.
    float Text_scan_rel = 0.5f, Text_angle_denom = 4.5f, Text_line_lenMin = 150,
          Text_minDis_max = 5, Text_strength_rel = 0.5f, Text_test_length = 10,
          Text_para_mod_ave = 0.7f, minAveDiffAP = 0;
    // The current lens.
    int16_t ScaleNo = 0;
    double ScaleLength = 0, ScaleLengthX = 0, ScaleLengthY = 0, ScaleAngle = 0;
    float SaveROx = 0, SaveROy = 0;
    // The setting of the lens in use that could not be used ("file [SCALE]
    // key = value"), empty when its calibration is whole; the scales are 0
    // (not calibrated) then.
    std::string ScaleUnusable;
    bool HasScaleName = false; // read for lens 1 and up only
    std::string ScaleName;
    int16_t RepeatMode = 0, Cal_Focus_Type = 0, ToolSearchType = 0;
    float FocusX1 = 0, FocusY1 = 0, FocusX2 = 0, FocusY2 = 0;
    float AutoFocusDist = 0, AutoFocusDistFinesearch = 0;
    int32_t CroseLineColor = 0;
    int16_t CroseHairType = 0;
};

// Reads every key of the load step in its order into `s` (whose values stand
// for the variables before the load). `iniFile` is the settings file's name.
void LoadImageSettings(ImageSettings& s, const std::string& iniFile, char decimalMark);

// The pixel scales of one magnification: [SCALE] ScaleLength<n>,
// ScaleLengthX<n>, ScaleLengthY<n> (or the [SYSTEM] keys without a number for
// n = 0), each a size a lens can have, or 0: a lens not calibrated, read as 1
// when `zeroIsOne`. A value that is missing, no number or beyond that, or an optical
// centre offset GaugeConcircleOffsetX<n>/Y<n> that is no number or beyond the
// stage's reach, leaves all three 0 and names the setting in `unusable`,
// noted for the operator as replaced.
struct LensScale {
    double length = 0, lengthX = 0, lengthY = 0;
    std::string unusable;
};
LensScale ReadLensScale(const std::string& iniFile, int n, char decimalMark, bool zeroIsOne);

} // namespace image
