/*
 * Checks the header line recorded when a measuring command finishes, and what that does to the
 * point count. Each case sets up kernel state as a finished command would leave it, asks for the
 * header, then reads the count back, since the call may change it.
 */
#include <gtest/gtest.h>

#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "partprogram/Recorder.h"

namespace pp = partprogram;

TEST(Recorder, FinishedCommandsRecordTheirHeaders) {
    struct Case {
        const char* name;
        const char* code;
        int taken, min;
        bool fixed;
        std::vector<int16_t> recalled;
        bool fromStack;
        const char* items;
        const char* header;
        int countAfter;
    };
    // With a minimum of 3, a fixed count of 3 adds no suffix and 5 gives ".5". An open count of 7
    // is written as ".0" and cleared, except for code 124, which keeps its 40. Recalled numbers
    // follow "R", but a recall from the stack leaves the "R" bare.
    const Case cases[] = {
        {"circle, default count", "141", 3, 3, true, {}, false, "/XY", "#141/XY", 3},
        {"circle, five points", "141", 5, 3, true, {}, false, "/XYD", "#141.5/XYD", 5},
        {"circle, open count", "141", 7, 3, false, {}, false, "/XY", "#141.0/XY", 0},
        {"curve keeps its open count", "124", 40, 2, false, {}, false, "/X", "#124.40/X", 40},
        {"intersection", "211", 0, 0, true, {3, 4, 7}, false, "/XYZ", "#211R3, 4, 7/XYZ", 0},
        {"midpoint by number", "221", 0, 0, true, {1, 2}, false, "/XY", "#221R1- 2/XY", 0},
        {"midpoint from the stack", "221", 0, 0, true, {1, 2}, true, "/XY", "#221R/XY", 0},
        {"reset", "514", 1, 0, true, {5}, false, "/XY", "#514", 1},
        {"nothing ticked", "111", 1, 1, true, {}, false, "", "#111", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kernel::KernelState ks;
        kernel::MeasuPanelState panel;
        kernel::ParseMeasuSetting(ks, panel, c.items);
        ks.MeasuPtCount = static_cast<int16_t>(c.taken);
        ks.MinPointCount = static_cast<int16_t>(c.min);
        ks.RecallCount = static_cast<int16_t>(c.recalled.size());
        // The recall list is filled from index 1, so {3, 4, 7} lands in slots 1 to 3.
        for (size_t i = 0; i < c.recalled.size(); ++i)
            ks.RecallNoList[i + 1] = c.recalled[i];
        ks.RecallFromStack = c.fromStack;
        EXPECT_EQ(pp::LearnStepHeader(ks, panel, c.code, c.fixed, true), c.header);
        EXPECT_EQ(ks.MeasuPtCount, c.countAfter);
    }
}

// The last argument is false here, so no header comes back. The count still drops from 7 to 0 when
// it is open, and stays 7 when it is fixed.
TEST(Recorder, OutsideTeachingNothingIsRecordedButTheOpenCountIsCleared) {
    kernel::KernelState ks;
    kernel::MeasuPanelState panel;
    ks.MeasuPtCount = 7;
    ks.MinPointCount = 3;
    EXPECT_FALSE(pp::LearnStepHeader(ks, panel, "141", false, false));
    EXPECT_EQ(ks.MeasuPtCount, 0);
    ks.MeasuPtCount = 7;
    EXPECT_FALSE(pp::LearnStepHeader(ks, panel, "141", true, false));
    EXPECT_EQ(ks.MeasuPtCount, 7);
}
