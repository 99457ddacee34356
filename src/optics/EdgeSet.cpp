/*
 * Carries the edge-detection settings between an ini file, the dialog's form and the image
 * window's variables. Loading turns stored fractions into scroll positions and refuses values
 * outside a bar's range; saving turns positions back into two-decimal texts, writes them and
 * updates the matching variables. The tool type picks the ini section and decides which controls
 * are enabled and which keys take part. Both directions share the scales 400 for Def and 700 for
 * Trim, so a change to one must be made in the other, in the ranges and in the labels.
 */
#include "optics/EdgeSet.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "imagetools/EdgeSettings.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace optics {
namespace {

namespace basic = platform::basic;
namespace pp = platform::profile;

struct TextKey {
    const char* key;
    const char* def;
};
// The order is that of EdgeSetForm::Text: loading pairs key and box by index, and SaveEdgeSet
// names the same boxes by number, so a moved entry must be moved there too.
constexpr TextKey kTextKeys[7] = {
    {"scan_rel", "0.5"},   {"angle_denom", "18"},   {"line_lenMin", "60"},   {"minDis_max", "5"},
    {"test_length", "10"}, {"para_mod_ave", "0.7"}, {"min_ave_diffAP", "15"}};

// The buffer of 5 leaves four characters beside the terminator, so a stored "0.755" arrives as
// "0.75".
std::string Read5(const char* section, const std::string& key, const char* def,
                  const std::string& ini) {
    return platform::profile::GetPrivateProfileString(section, key, def, 5, ini);
}

std::string WithMark(std::string t, char from, char to) {
    for (char& ch : t)
        if (ch == from) ch = to;
    return t;
}

int Rounded(double v) {
    // Written as a negated comparison so that NaN also ends up as 0; the limit keeps the cast
    // inside the range of int.
    if (!(std::abs(v) < 1e9)) return 0;
    return static_cast<int>(basic::RoundHalfEven(v));
}

// The box value by the decimal mark; false when the box is no number.
bool BoxValue(const std::string& text, char mark, double& v) {
    const auto n = basic::NumberChecked(basic::Trim(text), mark);
    // On failure v keeps what the caller put there, so the result has to be tested first.
    if (n) v = *n;
    return n.has_value();
}

void Write(const char* section, const std::string& key, const std::string& value,
           const std::string& ini) {
    imagetools::EdgeSettings::Write(section, key, value, ini);
}

} // namespace

const char* EdgeSetSection(int16_t toolType) {
    // Tool types 1 line, 2 rectangle, 3 circle, 4 arc, 5 point.
    static constexpr const char* kSections[] = {
        "", "LineStruct", "RectangStruct", "CircleStruct", "ArcStruct", "PointStruct"};
    // The empty first entry lets the tool type serve directly as index; a type outside 1 to 5 gets
    // the empty name.
    return toolType >= 1 && toolType <= 5 ? kSections[toolType] : "";
}

// The small step of Def and Trim is one hundredth of the setting: 4 / 400 and 7 / 700 both give
// 0.01.
ScrollRange RangeOf(EdgeScroll s) {
    switch (s) {
    case EdgeScroll::Point:
        return {10, 360, 1, 10};
    case EdgeScroll::Def:
        return {80, 360, 4, 10};
    default:
        return {0, 350, 7, 10};
    }
}

std::string ScrollLabel(EdgeScroll s, int value) {
    switch (s) {
    case EdgeScroll::Point:
        return std::to_string(value);
    case EdgeScroll::Def:
        // The label has a point whatever the decimal mark is; position 300 shows "0.75".
        return basic::Format(value / 400.0, "0.00", '.');
    default:
        return basic::Format(value / 700.0, "0.00", '.');
    }
}

EdgeSetForm LoadEdgeSet(int16_t toolType, const EdgeSetForm& current, const std::string& ini,
                        char mark) {
    EdgeSetForm f = current;
    pp::GatheredReplacements together; // the keys replaced, told in one message
    for (size_t i = 0; i < f.Text.size(); ++i)
        f.Text[i] = WithMark(Read5("IMAGE", kTextKeys[i].key, kTextKeys[i].def, ini), '.', mark);
    const bool tool = toolType >= 2 && toolType <= 4;
    f.PointEnabled = f.TrimEnabled = f.ResultEnabled = f.GrayEnabled = tool;
    f.DefEnabled = toolType != 5;
    // Each value within what its scroll bar or choice can show; anything
    // else reads as the key's default and is told once.
    auto number = [&](const char* section, const char* key, const char* def, EdgeScroll s,
                      double scale) {
        // The bar's ends divided by the scale give the accepted values: Def allows 80 / 400 = 0.20
        // to 360 / 400 = 0.90, so a stored 0.95 becomes the default 0.75, not 0.90.
        const ScrollRange r = RangeOf(s);
        return pp::GetCheckedMarkedNumber(section, key, def, 5, ini, mark,
                                          {r.min / scale, r.max / scale});
    };
    auto whole = [&](const char* section, const char* key, const char* def, double lo, double hi) {
        return pp::GetCheckedInt16(section, key, def, 5, ini, {lo, hi});
    };
    // These stand for the keys a tool type does not read. A line therefore shows Point 10 and Trim
    // 0, with both controls disabled.
    double def = 0, point = 10, trim = 0;
    int result = 0, gray = 2;
    if (toolType == 1) {
        def = number("LineStruct", "Def", "0.75", EdgeScroll::Def, 400);
    } else if (tool) {
        const char* s = EdgeSetSection(toolType);
        point = number(s, "Point", "20", EdgeScroll::Point, 1);
        def = number(s, "Def", "0.75", EdgeScroll::Def, 400);
        trim = number(s, "Trim", "0.33", EdgeScroll::Trim, 700);
        result = whole(s, "Result", "0", 0, 2);
        gray = whole(s, "Gray", "1", -32768, 32767); // every polarity but 1 is the other
    } else if (toolType == 5) {
        def = 0.75;
        // The point tool has its own key for this box, so the [IMAGE] value loaded by the loop
        // above is replaced.
        f.Text[5] = WithMark(Read5("PointStruct", "point_para_mod_ave", "0.25", ini), '.', mark);
    }
    auto clamp = [](EdgeScroll s, int v) {
        const ScrollRange r = RangeOf(s);
        return std::clamp(v, r.min, r.max);
    };
    // A stored 0.75 becomes position 300 and a Trim of 0.33 becomes 231. The clamp still matters
    // for a tool type outside 1 to 5, whose def of 0 is raised to 80.
    f.Def = clamp(EdgeScroll::Def, Rounded(def * 400));
    f.Point = clamp(EdgeScroll::Point, Rounded(point));
    f.Trim = clamp(EdgeScroll::Trim, Rounded(trim * 700));
    f.Result = static_cast<int16_t>(result);
    f.Gray = gray == 1 ? 1 : 2;
    f.OffsetType = whole("IMAGE", "OffsetType", "0", 0, 2);
    f.AlwaysGetEdge = whole("IMAGE", "CheckAlwaysGetBorder", "0", 0, 1) == 1;
    return f;
}

void SaveEdgeSet(int16_t toolType, EdgeSetForm& f, const std::string& ini, char mark,
                 image::ImageSettings& v) {
    // The caller's form is changed here, so its boxes hold the texts as they are written.
    for (std::string& t : f.Text)
        t = WithMark(t, '.', mark);
    // Each variable takes the number the image window's reader takes from
    // what was written, with that reader's buffer: a typed 12.75 works as
    // the 12.7 of the next start. A box the reader would refuse (no number,
    // or cut through its whole-number part) is written as typed and leaves
    // its variable as it was.
    auto store = [&](const char* section, const char* key, const std::string& text, auto& var,
                     int buffer) {
        Write(section, key, text, ini);
        const std::string typed = basic::Trim(text);
        using Var = std::remove_reference_t<decltype(var)>;
        auto value = pp::MarkedNumberRead({pp::CutToBuffer(typed, buffer), typed}, mark);
        // A float variable takes the number only if it passes the float check; otherwise it keeps
        // its old value, although the text is already written.
        if (value && std::is_same_v<Var, float> && !basic::CheckedFloat(*value)) value.reset();
        if (value) var = static_cast<Var>(*value);
    };
    constexpr int kImageKeys = 5, kToolKeys = 256; // the image window's buffers
    store("IMAGE", "scan_rel", f.Text[0], v.Text_scan_rel, kImageKeys);
    store("IMAGE", "angle_denom", f.Text[1], v.Text_angle_denom, kImageKeys);
    store("IMAGE", "line_lenMin", f.Text[2], v.Text_line_lenMin, kImageKeys);
    double minDis = 0;
    // A number outside 3 to 10 is replaced in the form as well as in the file, so 12 becomes "5".
    // Text that is no number skips this rule.
    if (BoxValue(f.Text[3], mark, minDis) && (minDis < 3 || minDis > 10)) f.Text[3] = "5";
    store("IMAGE", "minDis_max", f.Text[3], v.Text_minDis_max, kImageKeys);
    store("IMAGE", "test_length", f.Text[4], v.Text_test_length, kImageKeys);
    if (toolType == 5)
        store("Pointstruct", "point_para_mod_ave", f.Text[5], v.Point_para_mod_ave, kToolKeys);
    else
        store("IMAGE", "para_mod_ave", f.Text[5], v.Text_para_mod_ave, kImageKeys);
    store("IMAGE", "min_ave_diffAP", f.Text[6], v.minAveDiffAP, kImageKeys);

    const std::string point = std::to_string(f.Point);
    const std::string def = basic::Format(f.Def / 400.0, "0.00", mark);
    // Two decimals are coarser than the bar: Trim position 234 is 0.334, is stored as "0.33" and
    // loads again as 231.
    const std::string trim = basic::Format(f.Trim / 700.0, "0.00", mark);
    // A choice outside 0 to 2 is stored as 0, which the checked read in LoadEdgeSet accepts.
    const std::string result = std::to_string(f.Result >= 0 && f.Result <= 2 ? f.Result : 0);
    const std::string gray = f.Gray == 1 ? "1" : f.Gray == 2 ? "2" : "0";
    Write("IMAGE", "OffsetType",
          f.OffsetType >= 0 && f.OffsetType <= 2 ? std::to_string(f.OffsetType) : "0", ini);
    Write("IMAGE", "CheckAlwaysGetBorder", f.AlwaysGetEdge ? "1" : "0", ini);
    // A line has only Def in its section, so the remaining tool keys are neither written nor
    // assigned.
    if (toolType == 1) {
        store("LineStruct", "Def", def, v.LI_para_mod_ave, kToolKeys);
        return;
    }
    // Pointers to one tool's variables let rectangle, circle and arc share the writes and
    // assignments below.
    struct Vars {
        double *point, *def, *trim;
        int16_t *result, *gray;
    };
    // Holds no valid pointers until a branch fills it; the final else must return, which is also
    // where the point tool ends, its texts already stored.
    Vars vars;
    if (toolType == 2)
        vars = {&v.RT_SP_num, &v.RT_para_mod_ave, &v.RT_Trim_mod_ave, &v.RT_Result, &v.RT_Gray};
    else if (toolType == 3)
        vars = {&v.CI_SP_num, &v.CI_para_mod_ave, &v.CI_Trim_mod_ave, &v.CI_Result, &v.CI_Gray};
    else if (toolType == 4)
        vars = {&v.AR_SP_num, &v.AR_para_mod_ave, &v.AR_Trim_mod_ave, &v.AR_Result, &v.AR_Gray};
    else
        return;
    const char* s = EdgeSetSection(toolType);
    Write(s, "Point", point, ini);
    Write(s, "Def", def, ini);
    Write(s, "Trim", trim, ini);
    Write(s, "Result", result, ini);
    Write(s, "Gray", gray, ini);
    *vars.point = f.Point;
    // Through the texts as written.
    *vars.def = basic::ToNumber(def, mark);
    *vars.trim = basic::ToNumber(trim, mark);
    *vars.result = static_cast<int16_t>(std::stoi(result));
    *vars.gray = static_cast<int16_t>(std::stoi(gray));
}

} // namespace optics
