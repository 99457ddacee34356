#pragma once
// What the other links ask of the serial CNC box.
#include <array>
#include <cstdint>
#include <string>

#include "motion/cncbox/CncDriver.h"

namespace app {

class CncSeam {
public:
    virtual ~CncSeam() = default;
    // The box's driver.
    virtual motion::cncbox::frmCNC& Driver() = 0;
    // Loads the box's console window.
    virtual void LoadCncWindow() = 0;
    // The box's axis counts.
    virtual std::array<int32_t, 3> CncCounts(int16_t readMode) const = 0;
    // True while the box drives the stage.
    virtual bool Active() const = 0;
    // The taught arc line waiting for its end point.
    virtual std::string& WCNCG03() = 0;
    // Seconds on a clock that never goes back.
    virtual double Monotonic() = 0;
    // One wait round of the box's driver.
    virtual void WaitRound(bool events) = 0;
    // Start of a part-program run, its end, and the end of teaching.
    virtual void RunStarts() = 0;
    virtual void RunEnds() = 0;
    virtual void TeachingEnds() = 0;
    // A replayed motion line ("G01", "G03", "G09"); Later while the box is
    // busy or touches are outstanding: the replay tries it again.
    enum class LineStart { Started, Later, Refused };
    virtual LineStart RunLine(const std::string& code, float g1x, float g1y, float g1z, float g3x,
                              float g3y, float g3z) = 0;
};

} // namespace app
