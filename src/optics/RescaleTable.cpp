/*
 * Builds, saves, loads and evaluates the table of size factors over the image field. A calibration
 * run empties the table and then adds circles, the first of which sets the reference radius for
 * the others. Loading splits the file's text into fields, checks them one by one and marks the
 * table usable as its last step. Interpolation works on the points alone and does not look at that
 * mark, so callers must test it themselves.
 */
#include "optics/RescaleTable.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"

namespace optics {
namespace {

namespace basic = platform::basic;

// Fields of the file in order; commas and line ends alike separate them.
class Fields {
public:
    explicit Fields(std::string_view text) : t_(text) {}
    // A comma is consumed with its field, but a line end is left for the next call, which keeps
    // line_ on the line of the field just given. "1,,2" therefore gives an empty middle field,
    // while a comma right before a line end gives none.
    bool Next(std::string& out) {
        auto sep = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
        // Line ends between fields are no fields of their own.
        while (p_ < t_.size() && (t_[p_] == '\r' || t_[p_] == '\n')) {
            if (t_[p_] == '\n') ++line_;
            ++p_;
        }
        if (p_ >= t_.size()) return false;
        size_t e = p_;
        while (e < t_.size() && !sep(t_[e]))
            ++e;
        out = std::string(t_.substr(p_, e - p_));
        p_ = e < t_.size() && t_[e] == ',' ? e + 1 : e;
        return true;
    }

    // The line of the field Next gave last, from 1.
    int Line() const { return line_; }

private:
    std::string_view t_;
    size_t p_ = 0;
    int line_ = 1;
};

bool Number(const std::string& field, double& out) {
    const auto v = basic::NumberChecked(field, '.');
    if (v) out = *v;
    return v.has_value();
}

} // namespace

void RescaleState::StartCalibration() {
    RescaleCount = 0;
    RescaleTable.assign(1, RescalePoint{});
    RescaleTableLoaded = 0;
}

double RescaleState::AddCalibrationCircle(double cx, double cy, double radius) {
    double factor = 1;
    if (RescaleCount == 0)
        RescaleRefRadius = radius;
    else
        factor = radius / RescaleRefRadius;
    // Cuts the vector back to slot 0 plus the counted points, so the new row lands at index
    // RescaleCount + 1 whatever was left behind them. With a first radius of 100, a circle of 102
    // is stored with the factor 1.02.
    RescaleTable.resize(static_cast<size_t>(RescaleCount) + 1);
    RescaleTable.push_back({cx, cy, factor});
    ++RescaleCount;
    return factor;
}

double GetRescaleFactor(const RescaleState& s, double x, double y) {
    // After a refused load the count can exceed the rows held, so the vector's size bounds the
    // loop too; an empty vector gives -1 and no pass at all.
    const int32_t count =
        std::min<int32_t>(s.RescaleCount, static_cast<int32_t>(s.RescaleTable.size()) - 1);
    double w = 0, sum = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const RescalePoint& p = s.RescaleTable[static_cast<size_t>(i)];
        const double d = std::sqrt((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y));
        if (d < 1e-10) return p.factor;
        // Factors 1.0 at distance 1 and 1.1 at distance 2 weigh 1 and 1/16, which gives 1.06875 /
        // 1.0625, about 1.0059.
        const double d4 = d * d * d * d;
        w += 1 / d4;
        sum += p.factor / d4;
    }
    if (w == 0) throw basic::RuntimeError(11, "Division by zero");
    return sum / w;
}

std::filesystem::path RescaleFilePath(const std::filesystem::path& folder, int16_t n) {
    return platform::files::FindNoCase(folder, "Comp4" + std::to_string(n) + ".set");
}

std::string RescaleFileText(const RescaleState& s) {
    std::string text = std::to_string(s.RescaleCount) + "\r\n";
    for (int32_t i = 1; i <= s.RescaleCount && i < static_cast<int32_t>(s.RescaleTable.size());
         ++i) {
        const RescalePoint& p = s.RescaleTable[static_cast<size_t>(i)];
        text += basic::CStr(p.x) + "," + basic::CStr(p.y) + "," + basic::CStr(p.factor) + "\r\n";
    }
    return text;
}

bool SaveRescaleTable(const RescaleState& s, int16_t n, const std::filesystem::path& folder,
                      std::string* error) {
    return platform::files::ReplaceFile(RescaleFilePath(folder, n), RescaleFileText(s), error);
}

std::optional<RescaleRefusal> LoadRescaleTable(RescaleState& s, int16_t n,
                                               const std::filesystem::path& folder) {
    const std::filesystem::path path = RescaleFilePath(folder, n);
    const auto text = platform::files::ReadWholeFile(path);
    // Cleared before the return for a missing file, which leaves the old points in memory but out
    // of use.
    s.RescaleTableLoaded = 0;
    if (!text) return std::nullopt;
    Fields f(*text);
    std::string field;
    auto refused = [&](const char* name) {
        return RescaleRefusal{path.string(), f.Line(), name, field};
    };
    double count = 0;
    // NaN fails the floor comparison and infinity the upper bound, so the cast below stays within
    // int32_t.
    if (!f.Next(field) || !Number(field, count) || count != std::floor(count) || count < 0 ||
        count > 2147483647.0)
        return refused("count");
    s.RescaleCount = static_cast<int32_t>(count);
    s.RescaleTable.assign(1, RescalePoint{});
    for (int32_t i = 1; i <= s.RescaleCount; ++i) {
        RescalePoint p;
        const std::pair<double*, const char*> fields[] = {
            {&p.x, "x"}, {&p.y, "y"}, {&p.factor, "factor"}};
        for (const auto& [v, name] : fields) {
            // A missing field is told at the end of the file.
            if (!f.Next(field)) field.clear();
            if (field.empty() || !Number(field, *v)) return refused(name);
        }
        // A radius is divided by the factor.
        if (!(p.factor >= kMinRescaleFactor && p.factor <= kMaxRescaleFactor))
            return refused("factor");
        s.RescaleTable.push_back(p);
    }
    // A table without points has nothing to interpolate.
    if (s.RescaleCount > 0) s.RescaleTableLoaded = -1;
    return std::nullopt;
}

} // namespace optics
