#include "image/ImageSettings.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <type_traits>

namespace image {
namespace {

namespace basic = platform::basic;
namespace pp = platform::profile;

// Every number comes in through the shared checked settings readers: a
// value that is no number, lies beyond its field's type or range, or that
// the key's buffer would cut to another number reads as the key's default,
// the key noted as replaced with its whole text.
struct Reader {
    const std::string& file;
    char mark;

    std::string Text(const char* section, const std::string& key, const char* def,
                     int size = 256) const {
        return pp::GetPrivateProfileString(section, key, def, size, file);
    }
    // The leading number (whole numbers and flags).
    template <class T>
    void Int(const char* section, const std::string& key, const char* def, T& out, int size = 256,
             basic::NumberRange range = basic::kAnyFinite) const {
        static_assert(std::is_integral_v<T>);
        if constexpr (sizeof(T) == 2)
            out = pp::GetCheckedInt16(section, key, def, size, file, range);
        else
            out = pp::GetCheckedInt32(section, key, def, size, file, range);
    }
    template <class T>
    void Float(const char* section, const std::string& key, const char* def, T& out,
               basic::NumberRange range = basic::kAnyFinite) const {
        if constexpr (std::is_same_v<T, float>)
            out = pp::GetCheckedFloat(section, key, def, 256, file, range);
        else
            out = pp::GetCheckedNumber(section, key, def, 256, file, range);
    }
    // The whole text as a number, "." or the decimal mark of the system as
    // its point.
    template <class T>
    void Num(const char* section, const std::string& key, const char* def, T& out, int size = 256,
             basic::NumberRange range = basic::kAnyFinite) const {
        if constexpr (std::is_same_v<T, float>) {
            // Within what a float holds, so that the narrowing cannot overflow.
            range.lo = std::max(range.lo, basic::kFloatRange.lo);
            range.hi = std::min(range.hi, basic::kFloatRange.hi);
        }
        out =
            static_cast<T>(pp::GetCheckedMarkedNumber(section, key, def, size, file, mark, range));
    }
};

// A place or size in twips or pixels on any screen.
constexpr basic::NumberRange kPlacement{-1e6, 1e6};
// The camera's turn against the stage, radians: within a whole turn.
constexpr basic::NumberRange kTurn{-6.3, 6.3};

// CutKeepsNumber for a text with "." or `mark` as its point.
bool CutKeepsNumber(std::string read, std::string whole, char mark) {
    for (std::string* t : {&read, &whole})
        for (char& ch : *t)
            if (ch == mark) ch = '.';
    return pp::CutKeepsNumber(read, whole);
}

bool Outside(double v, double lo, double hi) {
    return v < lo || v > hi;
}

} // namespace

void LoadImageSettings(ImageSettings& s, const std::string& iniFile, char decimalMark) {
    const Reader r{iniFile, decimalMark};
    r.Float("SYSTEM", "ImgTop", "0", s.ImgTop, kPlacement);
    r.Float("SYSTEM", "ImgLeft", "0", s.ImgLeft, kPlacement);
    r.Float("SYSTEM", "ImgHeight", "7200", s.ImgHeight, kPlacement);
    r.Float("SYSTEM", "ImgWidth", "9600", s.ImgWidth, kPlacement);
    r.Int("SYSTEM", "UseFocusInd", "1", s.UseFocusInd);

    r.Int("SYSTEM", "GrabCard", "1", s.GrabCard);
    s.FocusGrabCard = s.GrabCard;
    if (s.GrabCard < -1 || s.GrabCard > 3) s.GrabCard = 1;
    r.Int("SYSTEM", "TwainIcon", "0", s.TwainIcon);

    r.Int("SYSTEM", "Scalemode", "5", s.Cal_Scalemode);
    if (s.Cal_Scalemode < 1 || s.Cal_Scalemode > 5) s.Cal_Scalemode = 5;
    r.Float("SYSTEM", "Edge_Num", "10", s.EdgeNum);
    if (s.EdgeNum > 100 || s.EdgeNum < 1) s.EdgeNum = 20;

    r.Num("PointStruct", "point_para_mod_ave", "0.25", s.Point_para_mod_ave);
    if (Outside(s.Point_para_mod_ave, 0.1, 1)) s.Point_para_mod_ave = 0.25f;
    r.Num("LineStruct", "Def", "0.75", s.LI_para_mod_ave);
    if (Outside(s.LI_para_mod_ave, 0.1, 1)) s.LI_para_mod_ave = 0.75;
    struct Kind {
        const char* section;
        double *def, *point, *trim;
        int16_t *result, *gray;
        const char* grayDefault;
    } kinds[] = {
        {"RectangStruct", &s.RT_para_mod_ave, &s.RT_SP_num, &s.RT_Trim_mod_ave, &s.RT_Result,
         &s.RT_Gray, "1"},
        {"CircleStruct", &s.CI_para_mod_ave, &s.CI_SP_num, &s.CI_Trim_mod_ave, &s.CI_Result,
         &s.CI_Gray, "1"},
        {"ArcStruct", &s.AR_para_mod_ave, &s.AR_SP_num, &s.AR_Trim_mod_ave, &s.AR_Result,
         &s.AR_Gray, "0"},
    };
    for (const Kind& k : kinds) {
        r.Num(k.section, "Def", "0.75", *k.def);
        if (Outside(*k.def, 0.1, 1)) *k.def = 0.75;
        r.Float(k.section, "Point", "20", *k.point);
        if (Outside(*k.point, 10, 360)) *k.point = 20;
        r.Num(k.section, "Trim", "0.33", *k.trim);
        r.Int(k.section, "Result", "0", *k.result);
        if (*k.result < 0 || *k.result > 2) *k.result = 0;
        r.Int(k.section, "Gray", k.grayDefault, *k.gray);
        if (*k.gray < 0 || *k.gray > 2) *k.gray = 1;
    }
    // Four characters of each [IMAGE] value count: a longer value is taken
    // only when the cut leaves its number as it is.
    r.Num("IMAGE", "scan_rel", " .5", s.Text_scan_rel, 5);
    r.Num("IMAGE", "angle_denom", "4.5", s.Text_angle_denom, 5);
    r.Num("IMAGE", "line_lenMin", "60", s.Text_line_lenMin, 5);
    r.Num("IMAGE", "minDis_max", "5", s.Text_minDis_max, 5);
    r.Num("IMAGE", "strength_rel", "0.5", s.Text_strength_rel, 5);
    r.Num("IMAGE", "test_length", "10", s.Text_test_length, 5);
    r.Num("IMAGE", "para_mod_ave", "0.7", s.Text_para_mod_ave, 5);
    r.Num("IMAGE", "min_ave_diffAP", "15", s.minAveDiffAP, 5);

    // The step in use numbers the table's keys from 1 (0: the system's scale).
    r.Int("SCALE", "ScaleNo", "0", s.ScaleNo, 256, basic::NumberRange{0, 32767});
    const LensScale scale = ReadLensScale(iniFile, s.ScaleNo, decimalMark, true);
    s.ScaleLength = scale.length, s.ScaleLengthX = scale.lengthX, s.ScaleLengthY = scale.lengthY;
    s.ScaleUnusable = scale.unusable;
    if (s.ScaleNo == 0) {
        r.Num("SYSTEM", "SaveROx", "0", s.SaveROx, 256, basic::kCoordinateRange);
        r.Num("SYSTEM", "SaveROy", "0", s.SaveROy, 256, basic::kCoordinateRange);
    } else {
        const std::string n = std::to_string(s.ScaleNo);
        r.Num("SCALE", "ScaleAngle" + n, "0", s.ScaleAngle, 256, kTurn);
        r.Num("SCALE", "SaveROx", "0", s.SaveROx, 256, basic::kCoordinateRange);
        r.Num("SCALE", "SaveROy", "0", s.SaveROy, 256, basic::kCoordinateRange);
        // The lens name comes from the same settings file as everything else.
        s.ScaleName = r.Text("SCALE", "ScaleName" + n, "1x");
        s.HasScaleName = true;
    }

    r.Int("SYSTEM", "RepeatMode", "1", s.RepeatMode);
    r.Int("SYSTEM", "FocusType", "0", s.Cal_Focus_Type);
    r.Int("SYSTEM", "ToolSearchType", "0", s.ToolSearchType);
    if (s.ToolSearchType != 1) s.ToolSearchType = 0;
    r.Float("SYSTEM", "FocusX1", "270", s.FocusX1, kPlacement);
    r.Float("SYSTEM", "FocusY1", "190", s.FocusY1, kPlacement);
    r.Float("SYSTEM", "FocusX2", "370", s.FocusX2, kPlacement);
    r.Float("SYSTEM", "FocusY2", "290", s.FocusY2, kPlacement);
    r.Num("CNC", "AutoFocusDist", "1", s.AutoFocusDist, 256, basic::kCoordinateRange);
    r.Num("CNC", "AutoFocusDistFinesearch", "0.2", s.AutoFocusDistFinesearch, 256,
          basic::kCoordinateRange);
    r.Int("SYSTEM", "CroseLineColor", "0", s.CroseLineColor);
    r.Int("SYSTEM", "CroseHairType", "1", s.CroseHairType, 4);
}

LensScale ReadLensScale(const std::string& iniFile, int n, char decimalMark, bool zeroIsOne) {
    const char* section = n == 0 ? "SYSTEM" : "SCALE";
    const std::string number = n == 0 ? std::string() : std::to_string(n);
    LensScale scale;
    // Without a settings file at all the program runs on its built-in
    // defaults, the system's scale of 1 among them (so does a file that is
    // no text, told as a whole); a file that exists but has lost the key
    // (cut short before [SCALE], or emptied) is damaged.
    std::error_code error;
    const auto path = pp::ResolveProfilePath(iniFile);
    const bool noFile = n == 0 && (!std::filesystem::exists(path, error) ||
                                   pp::SettingsFileProblemOf(path).has_value());
    double* values[3] = {&scale.length, &scale.lengthX, &scale.lengthY};
    const char* keys[3] = {"ScaleLength", "ScaleLengthX", "ScaleLengthY"};
    for (int a = 0; a < 3; ++a) {
        const std::string key = keys[a] + number;
        // A magnification whose scale the file has lost (cut short inside
        // the table, or before [SCALE] so that the system's scale is the one
        // in use, or empty) has no calibration: it reads empty and is
        // refused like a damaged one, instead of measuring with a made-up
        // scale of one pixel per millimetre.
        const pp::ProfileText read =
            pp::GetProfileText(section, key, noFile ? "1" : "", 256, iniFile);
        const std::string& found = read.whole;
        const std::string text = basic::Replace(read.read, ".", std::string(1, decimalMark));
        // A value longer than the buffer counts only when the cut keeps its
        // number (both compared with "." as their point).
        const auto v = CutKeepsNumber(read.read, read.whole, decimalMark)
                           ? basic::NumberChecked(text, decimalMark)
                           : std::nullopt;
        // 0 marks a lens not calibrated; any other size must be one a lens
        // can have, so that dividing by it cannot overflow.
        if (v && (*v == 0 || (std::abs(*v) >= basic::kMinScaleLength &&
                              std::abs(*v) <= basic::kMaxScaleLength))) {
            *values[a] = *v == 0 && zeroIsOne ? 1 : *v;
            continue;
        }
        if (scale.unusable.empty()) {
            scale.unusable = platform::profile::ResolveProfilePath(iniFile).string() + " [" +
                             section + "] " + key + " = \"" +
                             platform::profile::ShownSettingValue(found) + "\"";
            platform::profile::NoteReplacedSetting(iniFile, section, key, found, "0");
        }
    }
    // The optical centre's offset of a magnification (mm) moves every point
    // the camera takes: one that is no number or beyond the stage's reach
    // leaves the lens as uncalibrated as a damaged scale does.
    for (const char* key : {"GaugeConcircleOffsetX", "GaugeConcircleOffsetY"}) {
        if (n == 0 || !scale.unusable.empty()) break;
        const pp::ProfileText read = pp::GetProfileText(section, key + number, "0", 256, iniFile);
        const std::string& found = read.whole;
        const std::string text = basic::Replace(read.read, ".", std::string(1, decimalMark));
        if (CutKeepsNumber(read.read, read.whole, decimalMark) &&
            basic::NumberChecked(text, decimalMark, basic::kCoordinateRange))
            continue;
        scale.unusable = platform::profile::ResolveProfilePath(iniFile).string() + " [" + section +
                         "] " + key + number + " = \"" +
                         platform::profile::ShownSettingValue(found) + "\"";
        platform::profile::NoteReplacedSetting(iniFile, section, key + number, found, "0");
    }
    // A scale wrong in one axis makes every conversion wrong: none is used.
    if (!scale.unusable.empty()) scale.length = scale.lengthX = scale.lengthY = 0;
    return scale;
}

} // namespace image
