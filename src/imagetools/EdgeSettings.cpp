#include "imagetools/EdgeSettings.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

#include <atomic>

namespace imagetools {

namespace pb = platform::basic;
namespace pp = platform::profile;

namespace {
std::atomic<uint64_t> g_generation{1};

float ToSingle(const std::string& text, char mark, float fallback) {
    const auto v = pb::NumberChecked(text, mark);
    return v ? pb::CheckedFloat(*v).value_or(fallback) : fallback;
}

int16_t ToInteger(const std::string& text, char mark, int16_t fallback) {
    const auto v = pb::NumberChecked(text, mark);
    return v ? pb::CheckedInt16(*v).value_or(fallback) : fallback;
}

int16_t LeadingInteger(const std::string& text) {
    return pb::ValOrInt16(text, 0);
}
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
    ++reads_;
    EdgeSettingValues v;
    auto read = [&](const char* section, const std::string& key, const char* def, int length) {
        return pp::GetPrivateProfileString(section, key, def, length, file_);
    };
    // only the first three characters count
    v.CheckAlwaysGetBorder = LeadingInteger(read("IMAGE", "CheckAlwaysGetBorder", "0", 4));
    v.minAveDiffAP = ToSingle(read("IMAGE", "min_ave_diffAP", "15", 5), mark_, 15);
    const std::string n = std::to_string(scaleNo);
    auto offset = [&](const char* key) {
        const std::string t =
            pb::Replace(read("SCALE", key + n, "0", 256), ".", std::string(1, mark_));
        return ToSingle(t, mark_, 0);
    };
    v.LIOffsetPixelX_BtoW = offset("LIOffsetPixelX_BtoW");
    v.LIOffsetPixelX_WtoB = offset("LIOffsetPixelX_WtoB");
    v.LIOffsetPixelY_BtoW = offset("LIOffsetPixelY_BtoW");
    v.LIOffsetPixelY_WtoB = offset("LIOffsetPixelY_WtoB");
    v.OffsetType = ToInteger(read("Image", "OffsetType", "0", 256), mark_, 0);
    v.Gray = LeadingInteger(read("RectangStruct", "Gray", "1", 256));
    v.GaugeConcircleOffsetX = offset("GaugeConcircleOffsetX");
    v.GaugeConcircleOffsetY = offset("GaugeConcircleOffsetY");
    return cache_.emplace(scaleNo, v).first->second;
}

} // namespace imagetools
