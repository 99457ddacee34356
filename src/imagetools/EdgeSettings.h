#pragma once
// The settings the edge finder reads for every scan line, kept in memory
// between lines: the cache holds what the file holds and is dropped whenever
// one of these keys is written through Write (or Invalidate is called), so a
// scan of many lines costs no file access while the values stay current.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace imagetools {

struct EdgeSettingValues {
    int16_t CheckAlwaysGetBorder = 0; // the number its first three characters start with
    float minAveDiffAP = 15;
    float LIOffsetPixelX_BtoW = 0, LIOffsetPixelX_WtoB = 0;
    float LIOffsetPixelY_BtoW = 0, LIOffsetPixelY_WtoB = 0;
    int16_t OffsetType = 0;
    int16_t Gray = 1;
    float GaugeConcircleOffsetX = 0, GaugeConcircleOffsetY = 0;
};

class EdgeSettings {
public:
    explicit EdgeSettings(std::string fileName = "Tav25D.INI", char decimalMark = '.')
        : file_(std::move(fileName)), mark_(decimalMark) {}

    // The values for lens `scaleNo`, read from the file once per change.
    // A value that is no number counts as the key's default.
    const EdgeSettingValues& For(int16_t scaleNo);

    // Drops every cached value of every instance.
    static void Invalidate();
    // Writes [section] key = value and drops the cached values.
    static bool Write(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view fileName);

private:
    std::string file_;
    char mark_;
    std::map<int16_t, EdgeSettingValues> cache_;
    uint64_t generation_ = 0;
};

} // namespace imagetools
