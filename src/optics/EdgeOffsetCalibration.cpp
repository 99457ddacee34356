#include "optics/EdgeOffsetCalibration.h"

#include <cmath>

#include "image/ImageSettings.h"
#include "imagetools/EdgeSettings.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace optics {
namespace {

namespace basic = platform::basic;

constexpr int16_t kMsgStart = 1439, kMsgStored = 1440, kMsgFarOff = 1441, kMsgOtherPolarity = 1442;
// The lens calibration cannot be used; the setting follows.
constexpr int16_t kMsgLensUnusable = 1959;

// The leading number of a settings text, "." or the decimal mark as point.
double Number(std::string text, char mark) {
    for (char& ch : text)
        if (ch == mark) ch = '.';
    return basic::ValOr(basic::Trim(text), 0);
}

int16_t Whole(double v) {
    if (!(std::abs(v) < 32767.5)) return 0;
    return static_cast<int16_t>(basic::RoundHalfEven(v));
}

} // namespace

std::string EdgeOffsetCalibration::Read(const char* section, const std::string& key,
                                        const char* def) const {
    return platform::profile::GetPrivateProfileString(section, key, def, 256, ini_);
}

void EdgeOffsetCalibration::Write(const char* section, const std::string& key,
                                  const std::string& value) const {
    // Through the edge finder's settings, so that its next scan reads them.
    imagetools::EdgeSettings::Write(section, key, value, ini_);
}

void EdgeOffsetCalibration::Run(OffsetKind kind, OffsetAxis axis) {
    auto msg = [&](int16_t n) { return h_.Msg ? h_.Msg(n) : std::string(); };
    // The lens in use, its scale as every camera measurement reads it: an
    // offset in pixels from a lost or damaged scale would be made up, so
    // the run is refused, naming the setting, before anything is asked.
    ScaleNo = platform::profile::GetCheckedInt16("SCALE", "ScaleNo", "0", 256, ini_, {0, 32767});
    const std::string n = std::to_string(ScaleNo);
    const image::LensScale scale = image::ReadLensScale(ini_, ScaleNo, mark_, true);
    if (!scale.unusable.empty()) {
        ScaleLength = 0;
        if (h_.ShowMessage) h_.ShowMessage(msg(kMsgLensUnusable) + "\n" + scale.unusable);
        return;
    }
    ScaleLength = scale.length;

    if (!h_.AskYesNo || !h_.AskYesNo(msg(kMsgStart))) return;
    // The two newest elements' distance; without it nothing is calibrated.
    if (!h_.MeasureNewestDistance || !h_.MeasureNewestDistance()) return;
    const float calculated = h_.LastMeasuDist ? h_.LastMeasuDist() : 0.0f;

    const bool line = kind == OffsetKind::Line;
    const char* a = axis == OffsetAxis::X ? "X" : "Y";
    const std::string base = std::string(line ? "LIOffsetPixel" : "RDOffsetPixel") + a;
    // The polarity-free key guards the line offsets.
    const double guard = Number(Read("SCALE", base + n, "0"), mark_);
    const int16_t offsetType = Whole(Number(Read("IMAGE", "OffsetType", "0"), mark_));
    if (guard != 0 && offsetType != 0) {
        if (h_.ShowMessage) h_.ShowMessage(msg(kMsgStored));
        return;
    }

    const std::string prompt = std::string("Please input the  actual distance in pixels -- ") + a +
                               "-Axis. The calculated value is " + basic::CStr(calculated, mark_);
    double entered = 0;
    for (;;) {
        const std::string entry = h_.InputBox ? h_.InputBox(prompt) : std::string();
        entered = Number(entry, mark_);
        if (std::abs(entered) < 1e-6) return;
        if (std::abs(entered - calculated) > calculated / 2.0) {
            if (h_.ShowMessage) h_.ShowMessage(msg(kMsgFarOff));
            continue;
        }
        break;
    }
    const auto offset = static_cast<float>((calculated - entered) / 2 * ScaleLength);
    const std::string value = basic::CStr(offset, mark_);
    if (!line) {
        Write("SCALE", base + n, value);
        return;
    }
    ++OffsetCount;
    const int16_t gray = Whole(Number(Read("RectangStruct", "Gray", "1"), mark_));
    if (gray != 1 && gray != 2) {
        if (OffsetCount == 2) OffsetCount = 0;
        return;
    }
    Write("SCALE", base + (gray == 1 ? "_BtoW" : "_WtoB") + n, value);
    if (OffsetCount == 2) {
        OffsetCount = 0;
        return;
    }
    if (!h_.AskYesNo(msg(kMsgOtherPolarity))) {
        OffsetCount = 0;
        return;
    }
    const int16_t other = gray == 1 ? 2 : 1;
    Write("RectangStruct", "Gray", std::to_string(other));
    if (h_.SetRectangleGray) h_.SetRectangleGray(other);
}

} // namespace optics
