#include <gtest/gtest.h>

#include "counters/RecordWatch.h"

namespace {

// Each step: the decoded and dropped counts a tick sees, and whether the
// watch reports then.
struct Step {
    uint32_t decoded, dropped;
    bool told;
};

TEST(RecordWatch, ToldOncePerSpellOfDroppedRecords) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        // Drops before the first look do not count.
        {"marks first", {{0, 9, false}, {0, 11, false}, {0, 12, true}, {0, 30, false}}},
        // A record read ends the spell; the next spell is told again.
        {"new spell", {{0, 0, false}, {0, 3, true}, {1, 3, false}, {1, 5, false}, {1, 6, true}}},
        // A record now and then between drops is a box that is read.
        {"read between", {{0, 0, false}, {0, 2, false}, {1, 4, false}, {2, 6, false}}},
        // Counts that go back are a state started afresh: marks again.
        {"afresh", {{0, 5, false}, {0, 7, false}, {0, 1, false}, {0, 3, false}, {0, 4, true}}},
    };
    for (const auto& c : cases) {
        counters::RecordWatch w;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(counters::RecordsUnmatched(w, c.steps[i].decoded, c.steps[i].dropped),
                      c.steps[i].told)
                << c.name << " step " << i;
    }
}

} // namespace
