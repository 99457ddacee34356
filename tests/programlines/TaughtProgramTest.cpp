/*
 * Checks how lines taught between steps are merged into the program. AppendPending holds them back
 * until RecordStep places them around the step or FlushPending puts them at the end, while Append
 * writes at once. The header decides on which side of the step they land and which of them are
 * kept.
 */
#include <gtest/gtest.h>

#include "programlines/ProgramFile.h"
#include "programlines/TaughtProgram.h"

namespace pp = partprogram;
using Lines = std::vector<std::string>;

TEST(TaughtProgram, WaitingLinesFollowOrPrecedeTheirStep) {
    struct Case {
        const char* header;
        Lines params;
        Lines expected;
    };
    const Lines waiting = {"G01 X0001.000 Y0002.000 Z0003.000", "[PT 1.000 2.000 0.500]",
                           "G10 A15 B90", "R02 7 10 20 30", "G05 3"};
    // For 521, 522, 523 and 512 the waiting lines go before the step, and only the G01 and G10
    // lines survive. For the others all of them follow the header and its parameters, in the order
    // they came.
    const Case cases[] = {
        {"#141/XY", {}, {"#141/XY", waiting[0], waiting[1], waiting[2], waiting[3], waiting[4]}},
        {"#119/XYZ",
         {"1,2,3"},
         {"#119/XYZ", "1,2,3", waiting[0], waiting[1], waiting[2], waiting[3], waiting[4]}},
        {"#521/XY", {}, {waiting[0], waiting[2], "#521/XY"}},
        {"#522", {}, {waiting[0], waiting[2], "#522"}},
        {"#523", {}, {waiting[0], waiting[2], "#523"}},
        {"#512.2", {}, {waiting[0], waiting[2], "#512.2"}},
        {"#514", {}, {"#514", waiting[0], waiting[1], waiting[2], waiting[3], waiting[4]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        pp::TaughtProgram program;
        program.Append("G01 X0000.000 Y0000.000 Z0000.000"); // straight in, before the step
        for (const auto& l : waiting)
            program.AppendPending(l);
        program.RecordStep(c.header, c.params);
        Lines expected = {"G01 X0000.000 Y0000.000 Z0000.000"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(program.Lines(), expected);
        EXPECT_TRUE(program.Pending().empty());
    }
}

TEST(TaughtProgram, TeachingEndsWithWaitingLinesAtTheEndAndStartsEmpty) {
    pp::TaughtProgram program;
    EXPECT_EQ(pp::JoinProgram(program.Lines()), "#999\r\n"); // nothing taught
    program.RecordStep("#111/XYZ", {});
    program.AppendPending("G01 X0001.000 Y0002.000 Z0003.000");
    program.FlushPending();
    EXPECT_EQ(program.Lines(), (Lines{"#111/XYZ", "G01 X0001.000 Y0002.000 Z0003.000"}));
    // Left waiting on purpose, so that Clear has both lists to empty.
    program.AppendPending("G04");
    program.Clear();
    EXPECT_TRUE(program.Lines().empty());
    EXPECT_TRUE(program.Pending().empty());
}
