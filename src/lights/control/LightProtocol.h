#pragma once
// The light controllers' frames and the part-program light step ("R02"):
// what each controller type is sent for a level, which channels it keeps,
// the step line of the current levels and the order in which a step line
// is replayed. Nothing here touches a port.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lights {

using Levels = std::array<int16_t, 6>; // channel n at [n-1]

// The channels a controller type keeps levels of (1 and 5: 1..4, 2: 1..2,
// 3: 1..6, any other type: none).
int StoredChannels(int16_t type);

// One level for the controller: the bytes of one frame, how often the frame
// goes out back to back, and what is read after it.
struct LightFrame {
    std::string bytes;
    int times = 0;          // 0: nothing is sent for this type and channel
    bool waitReply = false; // types 1 and 3: wait up to 1 s for a CR
    bool readOnce = false;  // type 5: one read, a C3h byte is reported
    int port = 3;           // type 2: 4 for channel 2
};
// Throws platform::basic::RuntimeError (overflow) for a level or channel
// that does not fit into a byte.
LightFrame FrameFor(int16_t type, int16_t channel, int16_t level);

// The step line of `levels`: "R02", the mask of the type's channels that
// changed since `previous`, then the levels (four with type 5, else six).
// `previous` moves on to `levels` for the type's channels.
std::string SaveControlData(int16_t type, const Levels& levels, Levels& previous);

// One channel of a replayed step: through LC_Control directly, or by
// setting the light window's slider (type 5), whose change sends it.
struct ReplayStep {
    int16_t channel = 0;
    int16_t level = 0;
    bool viaSlider = false;
};
// The levels a frame carries: one byte.
inline constexpr int16_t kMinLevel = 0, kMaxLevel = 255;

struct ReplayPlan {
    std::vector<ReplayStep> steps; // highest channel first
    // The line ends before a field the mask needs: the steps above are
    // those taken before it; the replay then fails.
    bool shortLine = false;
    int missingField = 0;
    // A field the mask needs holds no level 0..255 (or the mask is no whole
    // number 0..63): the line is refused whole, no channel is set.
    int badField = 0;
    std::string badText;
    // Type 1: afterwards all six sliders show the levels.
    bool syncSliders = false;
};
ReplayPlan RepeatControlData(int16_t type, const std::string& line);

} // namespace lights
