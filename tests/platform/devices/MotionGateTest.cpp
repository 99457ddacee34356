/*
 * Drives MotionGatePasses with a table of messages, one row per path and text, and checks which
 * get through while motion is held. The same rows run again with the hold off, where true is
 * expected whatever the row says. Controller rows are text commands, SerialBox rows are byte
 * frames and CncBox rows start with @; ProbeHead has a single refused row.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/MotionGate.h"

using platform::devices::MotionGatePasses;
using platform::devices::MotionPath;

TEST(MotionGate, HeldPassesStopsOnly) {
    const std::string boxMove{'\x02', char(200), '+', '0', '0', '0', '0', '0', '0', '\x03'};
    const std::string boxStop{'\x02', char(203), '\x03'};
    const std::string boxFocusStop{'\x02', char(205), '\x03'};
    // Braces select the character-list constructor and refuse to narrow an int such as key, hence
    // the explicit char casts. The keys expected to pass are 128 plus one bit: 129, 130, 132 and
    // 136 are 128 + 1, 2, 4 and 8. 137 is 128 + 8 + 1, two bits at once, and is refused.
    auto jog = [](int key) { return std::string{'\x02', char(195), char(key), '\x03'}; };
    struct Case {
        MotionPath path;
        std::string text;
        bool passes;
    } cases[] = {
        {MotionPath::Controller, "ST", true},
        {MotionPath::Controller, "STXY", true},
        {MotionPath::Controller, "AB1", true},
        {MotionPath::Controller, " st ; ab ", true},
        {MotionPath::Controller, "PA 1000,2000;BGXY", false},
        {MotionPath::Controller, "ST;BGX", false},
        {MotionPath::Controller, "JG 500", false},
        {MotionPath::Controller, "XQ #AUTO", false},
        {MotionPath::Controller, "HMX", false},
        {MotionPath::Controller, "STATE=1", false},
        {MotionPath::Controller, "TPX", false},
        {MotionPath::Controller, "TI", true}, // the inputs, the stop input among them
        {MotionPath::Controller, "TI1", true},
        {MotionPath::Controller, "TIX", false},
        {MotionPath::Controller, "TI;BGX", false},
        {MotionPath::Controller, "", false},
        {MotionPath::SerialBox, boxStop, true},
        {MotionPath::SerialBox, boxMove, false},
        {MotionPath::SerialBox, boxFocusStop, true},
        {MotionPath::SerialBox, jog(129), true}, // releases of the four jog keys
        {MotionPath::SerialBox, jog(130), true},
        {MotionPath::SerialBox, jog(132), true},
        {MotionPath::SerialBox, jog(136), true},
        {MotionPath::SerialBox, jog(16), false}, // presses, 128 the fourth key's
        {MotionPath::SerialBox, jog(128), false},
        {MotionPath::SerialBox, jog(137), false},
        {MotionPath::SerialBox, std::string{'\x02', char(195)}, false},
        {MotionPath::SerialBox, "", false},
        {MotionPath::CncBox, "@STOP\r\n", true},
        {MotionPath::CncBox, "@STAT\r\n", true},
        {MotionPath::CncBox, "@ABSS0000000000000000", false},
        {MotionPath::CncBox, "@HOME", false},
        {MotionPath::ProbeHead, "A90B0\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MotionGatePasses(true, c.path, c.text), c.passes);
        EXPECT_TRUE(MotionGatePasses(false, c.path, c.text)); // nothing is held back otherwise
    }
}
