#pragma once
// Focus between two Z limits on a box whose moves return at once: Z runs
// from one limit toward the other while the focus window is rated pass
// after pass. Where the picture has fallen a band below the best seen since
// the sharp place was last crossed, the limit ahead comes to where Z stands
// and Z turns round, so the limits close in on the sharp place. When they
// are less than one unit apart Z goes to where the sharpness curve peaks.
// No widgets: the box, the stage reading, the picture and the clock are
// reached through the host.
#include <cstdint>
#include <functional>
#include <vector>

#include "focus/FocusMeasure.h"

namespace focus {

class LimitSearchHost {
public:
    virtual ~LimitSearchHost() = default;
    // One tick of the measuring window: the box's reports come in.
    virtual void Tick() = 0;
    // The stage's Z in the box's axis frame.
    virtual float ZNow() = 0;
    // The box has reported the end of its move (and the flag is cleared).
    virtual bool TakeMoveDone() = 0;
    virtual void ClearMoveDone() = 0;
    // A move of Z to `target` that is started and not waited for.
    virtual void StartMoveZ(float target) = 0;
    // A move of Z to `target` that ends when Z is there.
    virtual void MoveZ(float target) = 0;
    virtual void StopMotion() = 0;
    virtual void SendBoxFrame205() = 0;
    // One sharpness reading of the focus window of the live picture.
    virtual double ReadFocus() = 0;
    virtual bool MotionAborted() = 0;
    virtual double Monotonic() = 0; // seconds
    // Between passes: the window events run and time goes on.
    virtual void BetweenPasses() = 0;
};

struct LimitSearchResult {
    bool done = false;
    float z = 0;     // where Z was sent at the end (the peak)
    float upper = 0; // the limits as they stood at the end
    float lower = 0;
    int passes = 0;
    int16_t message = 0; // why the search did not end at a peak
};

enum : int16_t {
    kLimitSearchStopped = 1803,  // stopped by the operator
    kLimitSearchNoPeak = 1799,   // no sharp place between the limits
    kLimitSearchTimedOut = 1811, // the limits did not close in time
    kLimitSearchNoLimit = 1812,  // a limit typed is no number: nothing moved
    kLimitSearchNoBox = 1813     // the stage has no serial motion box
};

// The rating state for a search: the five readings' trimmed mean as the
// best, the low mark and the start; the band as the indicator's in its
// narrow form (ratio 0.01).
void StartLimitReadings(FocusReadingState& s, const std::function<double()>& read);

// The search from `z` between `upper` and `lower` (the box's frame; equal
// limits are spread 2 units apart). Ends on the closing of the limits, a
// stop (MotionAborted) or `timeout` seconds; every end stops the motion.
LimitSearchResult AutoFocusBetweenLimits(LimitSearchHost& host, FocusReadingState& s, float z,
                                         float upper, float lower, double timeout = 120);

} // namespace focus
