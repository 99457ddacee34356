#include <gtest/gtest.h>

#include <string>

#include "platform/devices/MotionGate.h"

using platform::devices::MotionGatePasses;
using platform::devices::MotionPath;

TEST(MotionGate, HeldPassesStopsOnly) {
    const std::string boxMove{'\x02', char(200), '+', '0', '0', '0', '0', '0', '0', '\x03'};
    const std::string boxStop{'\x02', char(203), '\x03'};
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
        {MotionPath::Controller, "", false},
        {MotionPath::SerialBox, boxStop, true},
        {MotionPath::SerialBox, boxMove, false},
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
