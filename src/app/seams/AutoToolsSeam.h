#pragma once
// What the other links ask of the automatic image tools.
#include <cstdint>
#include <functional>
#include <string>

#include "autotools/AutoTools.h"
#include "focus/FocusMeasure.h"

namespace app {

class AutoToolsSeam {
public:
    virtual ~AutoToolsSeam() = default;
    // The tool engine; null until the tools are made.
    virtual autotools::AutoTools* Engine() = 0;
    // The image tools' command buttons and menu items.
    virtual void AutoToolsSub(int16_t command) = 0;
    // The run button of the tools placed on the image.
    virtual void RunButton(bool groupCheck = true) = 0;
    // Removes the tools from the image.
    virtual void ClearAutoTools() = 0;
    // Drops the lines the tools held for teaching.
    virtual void ClearfrmVELNTempList() = 0;
    // Focuses by the last focus record; false when it failed.
    virtual bool AutoFocus() = 0;
    // The image window's focus button.
    virtual void FocusButton() = 0;
    // A focus sweep between the stage's limits.
    virtual void FocusBetweenLimits(const std::function<double()>& read,
                                    focus::FocusReadingState& s) = 0;
    // Keeps the focus area for teaching.
    virtual void SaveFocusArea() = 0;
    // A focus command of the image window; false when refused.
    virtual bool FocusCommand(int16_t command) = 0;
    // The armed tool's kind.
    virtual int32_t AutoToolKind() const = 0;
    // Starts a measuring command by its code.
    virtual void StartCommand(const std::string& code) = 0;
    // The stage position in work coordinates.
    virtual void StagePosition(float& x, float& y, float& z) = 0;
    // The image calibration of the lens in use.
    virtual autotools::ImageCalibration Calibration() = 0;
    // The tools placed on the image.
    virtual imagetools::ToolSet& Tools() = 0;
    // A tool command or a replayed record is running.
    virtual bool Busy() const = 0;
    // The tool groups placed.
    virtual int16_t GroupCount() const = 0;
    // The run panel's stop of a replay: 1 the next trim is passed over (no
    // groups collected), 2 the next fit gives no result.
    virtual void SetRepeatStop(int16_t value) = 0;
    // One tool line of a replayed program; false, with the reason shown, when
    // the record or its run failed.
    virtual bool AutoToolsReplay(const std::string& line, int16_t calType) = 0;
    // The replay reference a re-centred record is placed about.
    virtual void SetReplayReference(float x, float y, float z, float r) = 0;
    virtual void EnableQuickButton(int index, bool enabled) = 0;
    // The navigator's arrow on the image (1 to 8), hidden by any other index.
    virtual void ShowDirection(int index) = 0;
    // The sweep settings a replayed focus record brings.
    virtual void SetFocusSweep(int16_t method, int16_t speed, int16_t fineSpeed, float dist,
                               float fineDist) = 0;
};

} // namespace app
