#pragma once
// What a part-program run does while it holds on a tool left to the
// operator, and where it goes when a replayed step has failed.
#include <cstdint>
#include <string>
#include <vector>

namespace partprogram {

// A tool placed about the replay reference follows the stage: while the
// operator moves the stage it is placed again at every look (the direction
// hint with it) and offered for no run, and only once the stage stands still
// is it placed for its run, so that it is never scanned where the stage
// stood on its way.
class StageFollow {
public:
    enum class Act : uint8_t {
        Keep,        // nothing changed since the tool was placed for its run
        PlaceMoving, // the stage moves: place again, offer no run
        PlaceStill,  // the stage has come to rest: place for the run
    };
    // The tool has just been placed with the stage at (x, y).
    void Placed(double x, double y);
    // A look at the stage, once per replay tick.
    Act Look(double x, double y);

private:
    double x_ = 0, y_ = 0;
    bool still_ = false;
};

// The operator's answer when a replayed step could not be measured.
enum class StepFailedChoice : uint8_t { Stop, Retry, Skip };

// The line a skipped step leaves the run on: the first step header ("#")
// after `from`, or the end of the program.
int NextStepLine(const std::vector<std::string>& lines, int from);

// Whether a step header's command leaves an element of its own that later
// steps may reference (a measuring, key-in or construction step).
bool StepMakesElement(const std::string& header);

} // namespace partprogram
