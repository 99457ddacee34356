#include "imagetools/EdgeSettings.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <atomic>

namespace imagetools {

namespace pb = platform::basic;
namespace pp = platform::profile;

namespace {
std::atomic<uint64_t> g_generation{1};
} // namespace

void EdgeSettings::Invalidate() {
    ++g_generation;
}

bool EdgeSettings::Write(std::string_view section, std::string_view key, std::string_view value,
                         std::string_view fileName) {
    const bool ok = pp::WritePrivateProfileString(section, key, value, fileName);
    Invalidate();
    return ok;
}

const EdgeSettingValues& EdgeSettings::For(int16_t scaleNo) {
    if (generation_ != g_generation.load()) {
        cache_.clear();
        generation_ = g_generation.load();
    }
    auto it = cache_.find(scaleNo);
    if (it != cache_.end()) return it->second;
    pp::GatheredReplacements together; // the keys replaced, told in one message
    EdgeSettingValues v;
    // A value that is no number, or one beyond what its use allows, reads as
    // the key's default; the operator is told of it once.
    auto whole = [&](const char* section, const char* key, const char* def, int length,
                     pb::NumberRange range = pb::kAnyFinite) {
        return pp::GetCheckedInt16(section, key, def, length, file_, range);
    };
    auto number = [&](const char* section, const std::string& key, const char* def, int length,
                      pb::NumberRange range) {
        return static_cast<float>(
            pp::GetCheckedMarkedNumber(section, key, def, length, file_, mark_, range));
    };
    // only the first three characters count
    v.CheckAlwaysGetBorder = whole("IMAGE", "CheckAlwaysGetBorder", "0", 4);
    v.minAveDiffAP = number("IMAGE", "min_ave_diffAP", "15", 5, pb::kFloatRange);
    const std::string n = std::to_string(scaleNo);
    // The edge offsets in pixels; the gauge circle's offsets in millimetres,
    // within the stage's reach.
    auto pixels = [&](const char* key) {
        return number("SCALE", key + n, "0", 256, pb::kFloatRange);
    };
    v.LIOffsetPixelX_BtoW = pixels("LIOffsetPixelX_BtoW");
    v.LIOffsetPixelX_WtoB = pixels("LIOffsetPixelX_WtoB");
    v.LIOffsetPixelY_BtoW = pixels("LIOffsetPixelY_BtoW");
    v.LIOffsetPixelY_WtoB = pixels("LIOffsetPixelY_WtoB");
    v.OffsetType = whole("Image", "OffsetType", "0", 256, {0, 2});
    v.Gray = whole("RectangStruct", "Gray", "1", 256);
    v.GaugeConcircleOffsetX =
        number("SCALE", "GaugeConcircleOffsetX" + n, "0", 256, pb::kCoordinateRange);
    v.GaugeConcircleOffsetY =
        number("SCALE", "GaugeConcircleOffsetY" + n, "0", 256, pb::kCoordinateRange);
    return cache_.emplace(scaleNo, v).first->second;
}

} // namespace imagetools
