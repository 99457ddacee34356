// The CNC box's frames built and read from strings: the command frames with
// their checksums and field rules, the status frames with the checksum read
// as a two-digit value, and lines cut from reads as they come.
#include <gtest/gtest.h>

#include "CncStatLine.h"
#include "LowSumFrame.h"
#include "motion/cncbox/CncFrames.h"

#include <limits>

namespace {
using namespace motion::cncbox;

struct FrameCase {
    const char* name;
    std::string text; // without checksum
    const char* frame;
};

TEST(CncFrames, CommandFramesCarryTheirFieldsAndChecksums) {
    const FrameCase cases[] = {
        {"status request", TextSTAT(), "@STAT0052\r\n"},
        {"high speed profile", TextSPDP(1200, 12000, 1000, 2),
         "@SPDP0005000004B000002EE0000003E858\r\n"},
        {"speed profile of another type: no selector", TextSPDP(1, 2, 3, 4),
         "@SPDP00000000010000000200000003"},
        {"acceleration without joystick speed", TextVACC(100, -1), "@VACC00006455\r\n"},
        {"acceleration with joystick speed", TextVACC(100, 150), "@VACC00006400965A\r\n"},
        {"return distance 3 mm", TextREVD(*MmToBox(3), *MmToBox(3), *MmToBox(3)),
         "@REVD000BB80BB80BB80000"},
        {"return distance 70 mm: five digits", TextREVD(*MmToBox(70), 0, 0),
         "@REVD0011170000000000000"},
        {"move to -0.001 mm", TextABSS(*MmToBox(-0.001), *MmToBox(1.2), 0),
         "@ABSS00FFFFFFFF000004B00000000000000000"},
        {"the console's ZERO", TextABSS(0, 0, 0), "@ABSS000000000000000000000000000000000043\r\n"},
        {"the console's Y speed", TextAxisSpeed("Y", 10000, 300000, 500),
         "@SPDP000100002710000493E0000001F45A\r\n"},
        {"high speed", TextPlain("SPDH"), "@SPDH004F\r\n"},
        {"low speed", TextPlain("SPDL"), "@SPDL004B\r\n"},
        {"stop", TextPlain("STOP"), "@STOP0058\r\n"},
    };
    for (const FrameCase& c : cases) {
        const std::string want = c.frame;
        if (want.size() >= 2 && want.substr(want.size() - 2) == "\r\n")
            EXPECT_EQ(FrameOf(c.text), want) << c.name;
        else
            EXPECT_EQ(c.text, want) << c.name;
    }
    // One checksum character below 10h, never "0A".
    EXPECT_EQ(CheckSumX(std::string("\x0A")), "A");
    EXPECT_EQ(CheckSumX("@"), "40");
    // Lengths that give no 32-bit count are refused, not wrapped.
    EXPECT_FALSE(MmToBox(3e6).has_value());
    EXPECT_FALSE(MmToBox(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_EQ(*MmToBox(0.0025), 2); // half to even
}

TEST(CncFrames, StatusLinesDecodeOrAreRefusedAlone) {
    StatFrame f;
    f.counts = {-150000, 100000, -1};
    f.latched = true;
    f.key = "0304";
    f.returned = true;
    f.status = 0x83;
    const BoxLine good = DecodeLine(StatLine(f));
    ASSERT_EQ(good.kind, LineKind::Stat);
    EXPECT_EQ(good.stat.counts, f.counts);
    EXPECT_TRUE(good.stat.latched);
    EXPECT_TRUE(good.stat.returned);
    EXPECT_EQ(good.stat.key, "0304");
    EXPECT_EQ(good.stat.status, 0x83);

    // A checksum below 10h is the two digits "0A", read as the value 0Ah.
    const std::string low = LowSumStatFrame(0x0A);
    ASSERT_EQ(low.substr(39, 2), "0A");
    EXPECT_EQ(DecodeLine(low).kind, LineKind::Stat);

    std::string badSum = StatLine(f);
    badSum[40] = badSum[40] == '0' ? '1' : '0';
    std::string badHex = StatLine(f);
    badHex[6] = 'G'; // a count that is no hexadecimal number
    struct Case {
        const char* name;
        std::string line;
        LineKind kind;
    } cases[] = {
        {"wrong checksum", badSum, LineKind::BadStat},
        {"count not hexadecimal", badHex, LineKind::BadStat},
        {"40 characters are not decoded", StatLine(f).substr(0, 38) + "\r\n", LineKind::ShortStat},
        {"garbage", "\x01\xFFzz\r\n", LineKind::Answer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeLine(c.line).kind, c.kind) << c.name;

    const BoxLine answer = DecodeLine("@VCMD00OK4C\r\n");
    EXPECT_EQ(answer.kind, LineKind::Answer);
    EXPECT_EQ(answer.code, "VCMD");
    EXPECT_TRUE(answer.ok);
    EXPECT_FALSE(DecodeLine("@VCMD00NG4C\r\n").ok);
}

TEST(CncFrames, LinesAreCutAtLineFeedsWhateverTheReads) {
    LineSplitter s;
    EXPECT_TRUE(s.Feed("@STAT00").empty());
    auto lines = s.Feed("AB\r\n@VCMD00OK\r\n@SP");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "@STAT00AB\r\n");
    EXPECT_EQ(lines[1], "@VCMD00OK\r\n");
    // The start of the next line waits for its end.
    EXPECT_EQ(s.Feed("D\r\n"), std::vector<std::string>{"@SPD\r\n"});
}

} // namespace
