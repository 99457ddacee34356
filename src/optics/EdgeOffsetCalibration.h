#pragma once
// The sub-pixel edge offsets of the current lens, calibrated on a gauge of
// known width: the distance of the two newest elements (measured with the
// image tools across the gauge's two edges) against the typed true distance
// gives the offset in pixels, stored per lens in [SCALE]. The line offsets
// are kept per edge polarity of the rectangle tool: a complete line
// calibration of one axis is two runs, the second in the other polarity.
#include <cstdint>
#include <functional>
#include <string>

namespace optics {

struct EdgeOffsetHost {
    std::function<std::string(int16_t)> Msg;
    // A Yes/No box; true on Yes.
    std::function<bool(const std::string& text)> AskYesNo;
    std::function<void(const std::string& text)> ShowMessage;
    // An input box with an empty title and a single blank preset.
    std::function<std::string(const std::string& prompt)> InputBox;
    // Arms the two-element distance and recalls the two newest stack
    // records into it; false when the recall failed (an empty record).
    std::function<bool()> MeasureNewestDistance;
    // The distance the last report computed.
    std::function<float()> LastMeasuDist;
    // The rectangle tool's polarity in the image window.
    std::function<void(int16_t gray)> SetRectangleGray;
};

enum class OffsetAxis { X, Y };
enum class OffsetKind { Line, Round };

class EdgeOffsetCalibration {
public:
    EdgeOffsetCalibration(EdgeOffsetHost host, std::string iniFile, char decimalMark)
        : h_(std::move(host)), ini_(std::move(iniFile)), mark_(decimalMark) {}

    // One calibration run, to its end. A lens in use whose scale is lost or
    // damaged refuses the run at once (the setting named) and stores nothing.
    void Run(OffsetKind kind, OffsetAxis axis);

    // Confirmed line steps of the current two-step run (both axes share it).
    int16_t OffsetCount = 0;
    // What the last run read (for the caller's display); the scale is 0
    // when the lens could not be used.
    int16_t ScaleNo = 0;
    double ScaleLength = 1;

private:
    std::string Read(const char* section, const std::string& key, const char* def) const;
    void Write(const char* section, const std::string& key, const std::string& value) const;

    EdgeOffsetHost h_;
    std::string ini_;
    char mark_;
};

} // namespace optics
