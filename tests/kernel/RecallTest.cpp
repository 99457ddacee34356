/*
 * Drives RecallElement, which copies earlier elements into the point buffer in place of measured
 * ones, against a fake of the windows around it. A test fills the element stack or the fake's
 * dialog and view data, arms a command for a number of elements, and recalls with a mode: 1 is the
 * dialog, 2 the newest stack element, 3 the whole stack run and 4 the 3-D view. A copied element
 * lowers the host's remaining count, and writing 0 to it triggers the finish. The fake takes a
 * snapshot at that moment, because some of the state is reset before the call returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MessageFixture.h"
#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/Recall.h"

using namespace kernel;

namespace {

// The measuring window, recall dialog and 3-D view as the recall sees them.
// Writing a count of 0 runs the "finish", which records what it found.
class FakeHost : public RecallHost {
public:
    // Keeps a reference, so the state must outlive the host. A test that replaces the fixture's ks
    // has to build a host of its own, since the fixture's host still refers to the first state.
    explicit FakeHost(KernelState& ks) : ks_(ks) {}

    int16_t remaining = 0;
    bool probeTouched = true;
    bool fromMemory = false;
    std::string stackNo, elemNo, type;
    std::array<std::string, 12> values;
    int16_t selected = 0;
    // The vector's size is the limit of the view: a number at or past it counts as not drawn, just
    // like a kind of 0.
    std::vector<int16_t> drawnKinds; // index = element number; kind 0 = not drawn
    std::array<float, 12> graphValues{};
    int unloads = 0, redraws = 0;

    // What the finish could see: the filled buffer, the stack flag and the recall count, all
    // copied by value so that later changes to the state do not reach them.
    struct Finish {
        std::vector<ElemRecord> buf;
        bool fromStack;
        int16_t recallCount;
    };
    std::vector<Finish> finishes;
    std::vector<int16_t> countWrites;

    int16_t RemainingCount() override { return remaining; }
    // Each write is logged, so a test can check the whole countdown and not only its end. The
    // finish runs inside this call, as part of the recall that made the write.
    void SetRemainingCount(int16_t count) override {
        remaining = count;
        countWrites.push_back(count);
        if (count == 0) {
            Finish f{{}, ks_.RecallFromStack, ks_.RecallCount};
            // The buffer is 1-based and the snapshot 0-based, so buffer position 1 is buf[0].
            for (int i = 1; i <= ks_.MeasuPtCount; ++i)
                f.buf.push_back(ks_.PointBuf[i]);
            finishes.push_back(f);
        }
    }
    void ClearProbeTouched() override { probeTouched = false; }
    bool DialogFromMemory() override { return fromMemory; }
    std::string DialogStackNoText() override { return stackNo; }
    std::string DialogElemNoText() override { return elemNo; }
    std::string DialogTypeText() override { return type; }
    std::array<std::string, 12> DialogValueTexts() override { return values; }
    void UnloadRecallDialog() override { ++unloads; }
    int16_t SelectedGraphElem() override { return selected; }
    bool GraphElem(int16_t no, int16_t& kind, std::array<float, 12>& v) override {
        // The size test must come first, since the second half indexes the vector with the same
        // number.
        if (no >= static_cast<int>(drawnKinds.size()) || drawnKinds[no] == 0) return false;
        kind = drawnKinds[no];
        v = graphValues;
        return true;
    }
    void ReDrawDx7() override { ++redraws; }

private:
    KernelState& ks_;
};

// Gives each value its own number, V1 = base + 1 up to V12 = base + 12, so a mixed-up field or
// record shows at once: V12 of an element with base 200 is 212. RingNo 33 marks the source, to
// show whether a recall copies that field as well.
ElemRecord Elem(const std::string& type, float base) {
    ElemRecord r;
    r.Type = type;
    for (int i = 1; i <= 12; ++i)
        r.V(i) = base + i;
    r.RingNo = 33;
    return r;
}

class RecallFixture : public ::testing::Test {
protected:
    // A command armed for `count` elements, none recalled yet.
    void Arm(int16_t count) {
        // The remaining count is set directly and not through SetRemainingCount, so arming neither
        // logs a write nor runs a finish.
        ks->MeasuPtCount = count;
        host.remaining = count;
        ks->RecallCount = 0;
    }
    RecallEnd Recall(int16_t mode) { return RecallElement(*ks, host, mode); }

    TempHome home;
    // The order of the members matters: host binds to *ks and so has to come after it.
    std::unique_ptr<KernelState> ks = std::make_unique<KernelState>();
    FakeHost host{*ks};
};

} // namespace

TEST_F(RecallFixture, StackRecallFillsOlderFirstAndFinishesOnce) {
    // Record 1 is the newest. With two wanted, record 2 goes to buffer position 1 and record 1 to
    // position 2, which keeps the order in which the elements were made.
    ks->ElemStack[1] = Elem("CI", 100);
    ks->ElemStack[2] = Elem("LI", 200);
    Arm(2);
    ks->PointBuf[1].RingNo = 5;
    EXPECT_EQ(Recall(3), RecallEnd::Done);
    ASSERT_EQ(host.finishes.size(), 1u);
    const auto& f = host.finishes[0];
    EXPECT_TRUE(f.fromStack); // the finish runs while the flag is still set
    EXPECT_EQ(f.buf[0].Type, "LI");
    EXPECT_EQ(f.buf[0].V12, 212);
    EXPECT_EQ(f.buf[0].RingNo, 5); // the buffer's measure number is kept
    EXPECT_EQ(f.buf[1].Type, "CI");
    EXPECT_EQ(f.buf[1].V1, 101);
    // One call does the whole run, but it lowers the count element by element: 2 to 1 to 0.
    EXPECT_EQ(host.countWrites, (std::vector<int16_t>{1, 0}));
    EXPECT_FALSE(ks->RecallFromStack);
    EXPECT_EQ(ks->RecallCount, 0);
    EXPECT_FALSE(host.probeTouched);
    EXPECT_EQ(host.redraws, 1);
}

TEST_F(RecallFixture, StackRecallAfterOneTakenElement) {
    ks->ElemStack[1] = Elem("PT", 1);
    Arm(2);
    // Two wanted and one remaining puts the next element at position 2, filled from stack record
    // 1. Position 1 must keep the element it already holds.
    host.remaining = 1; // position 1 already filled
    ks->PointBuf[1] = Elem("PL", 50);
    EXPECT_EQ(Recall(3), RecallEnd::Done);
    ASSERT_EQ(host.finishes.size(), 1u);
    EXPECT_EQ(host.finishes[0].buf[0].Type, "PL");
    EXPECT_EQ(host.finishes[0].buf[1].Type, "PT");
}

TEST_F(RecallFixture, StackRecallChecksEachRecordItCopies) {
    // One element in the stack, two wanted: record 2 is blank. Checking only
    // record 1 would hand the construction a blank element.
    ks->ElemStack[1] = Elem("CI", 100);
    Arm(2);
    EXPECT_EQ(Recall(3), RecallEnd::StackEmpty);
    EXPECT_TRUE(host.finishes.empty());
    // The blank record is met before anything is copied, so the count and the buffer stay as they
    // were and the command can go on waiting for two elements.
    EXPECT_EQ(host.remaining, 2);
    EXPECT_TRUE(ks->PointBuf[1].Type.empty());
    EXPECT_FALSE(ks->RecallFromStack);
}

TEST_F(RecallFixture, NewestElementRecall) {
    struct Case {
        const char* name;
        bool stackEmpty;
        int16_t remainingAfter;
        RecallEnd end;
    } cases[] = {{"blank stack", true, 2, RecallEnd::StackEmpty},
                 {"newest element", false, 1, RecallEnd::Done}};
    for (const auto& c : cases) {
        // A fresh state for each row, because the element recalled in one row would otherwise
        // still be there in the next. The host is built after it and bound to it.
        ks = std::make_unique<KernelState>();
        FakeHost h(*ks);
        if (!c.stackEmpty) ks->ElemStack[1] = Elem("SP", 10);
        ks->MeasuPtCount = 2;
        h.remaining = 2;
        int16_t mode = 2;
        EXPECT_EQ(RecallElement(*ks, h, mode), c.end) << c.name;
        EXPECT_EQ(h.remaining, c.remainingAfter) << c.name;
        // Unlike a dialog or view recall, this mode leaves no entry in the recall count.
        EXPECT_EQ(ks->RecallCount, 0) << c.name;
        if (!c.stackEmpty) {
            EXPECT_EQ(ks->PointBuf[1].Type, "SP") << c.name;
        }
    }
}

TEST_F(RecallFixture, DialogRecallUnits) {
    // From the stack the values are already in the display unit; from element
    // memory they are millimetres and follow the display, unless the stage is
    // motorised (LinearCard "O").
    struct Case {
        const char* name;
        bool fromMemory;
        const char* unit;
        const char* card;
        float v1, v7, v9; // circle: V7, V8 lengths; V9 not
    } cases[] = {
        {"stack inch", false, "INCH", "P", 25.4f, 50.8f, 3},
        {"memory mm", true, "mm", "P", 25.4f, 50.8f, 3},
        {"memory inch", true, "INCH", "P", 1, 2, 3},
        {"memory inch motorised", true, "INCH", "O", 25.4f, 50.8f, 3},
    };
    for (const auto& c : cases) {
        ks = std::make_unique<KernelState>();
        FakeHost h(*ks);
        ks->Unit = c.unit;
        ks->LinearCard = c.card;
        // The stack record and the dialog texts hold the same numbers, so a difference between the
        // rows can only come from the unit rule. For the converted row 25.4 / 25.4 = 1 and 50.8 /
        // 25.4 = 2, while V9 stays 3.
        ElemRecord circle;
        circle.Type = "CI";
        circle.V1 = 25.4f, circle.V7 = 50.8f, circle.V9 = 3;
        ks->ElemStack[7] = circle;
        h.fromMemory = c.fromMemory;
        h.stackNo = "7";
        h.elemNo = "42";
        h.type = "CI";
        h.values = {"25.4", "0", "0", "0", "0", "0", "50.8", "0", "3", "0", "0", "0"};
        ks->MeasuPtCount = 1;
        h.remaining = 1;
        int16_t mode = 1;
        ASSERT_EQ(RecallElement(*ks, h, mode), RecallEnd::Done) << c.name;
        ASSERT_EQ(h.finishes.size(), 1u) << c.name;
        const ElemRecord& got = h.finishes[0].buf[0];
        EXPECT_EQ(got.Type, "CI") << c.name;
        EXPECT_FLOAT_EQ(got.V1, c.v1) << c.name;
        EXPECT_FLOAT_EQ(got.V7, c.v7) << c.name;
        EXPECT_FLOAT_EQ(got.V9, c.v9) << c.name;
        // A dialog recall leaves its count standing after the finish, whereas the stack recall
        // puts it back to 0. The list keeps the number the element was chosen by, which is the
        // memory number or the stack number depending on the source.
        EXPECT_EQ(ks->RecallCount, 1) << c.name;
        EXPECT_EQ(ks->RecallNoList[1], c.fromMemory ? 42 : 7) << c.name;
    }
}

TEST_F(RecallFixture, DialogTextsAreReadByTheirLeadingNumber) {
    Arm(2);
    host.fromMemory = true;
    host.elemNo = "12.5 (name)"; // rounds half to even: 12
    host.type = "PT";
    // A trailing unit is dropped and an exponent is read, so "1.5mm" gives 1.5 and "-2e1" gives
    // -20. An empty text and one without a leading number both give 0 and do not fail the recall.
    host.values = {"1.5mm", "", "-2e1", "abc", "0", "0", "0", "0", "0", "0", "0", "7"};
    ASSERT_EQ(Recall(1), RecallEnd::Done);
    EXPECT_EQ(ks->PointBuf[1].V1, 1.5f);
    EXPECT_EQ(ks->PointBuf[1].V2, 0);
    EXPECT_EQ(ks->PointBuf[1].V3, -20);
    EXPECT_EQ(ks->PointBuf[1].V4, 0);
    EXPECT_EQ(ks->PointBuf[1].V12, 7);
    EXPECT_EQ(ks->RecallNoList[1], 12);
    EXPECT_EQ(host.remaining, 1);
    // One of two elements is still missing, so the finish must not have run.
    EXPECT_TRUE(host.finishes.empty());
}

TEST_F(RecallFixture, ViewRecallMapsKindNumbers) {
    struct Case {
        int16_t kind;
        const char* type;
    } cases[] = {{1, "PT"}, {6, "CY"}, {9, "CU"}, {10, "AR"}, {0, "AR"}};
    for (const auto& c : cases) {
        Arm(1);
        // The host is shared by the rows, so the snapshots of the row before have to go for the
        // count of 1 below to hold.
        host.finishes.clear();
        host.selected = 1999;
        host.drawnKinds.assign(2001, 0);
        // The fake takes kind 0 as not drawn, so the row with 0 uses 77 to stand for an unknown
        // kind.
        host.drawnKinds[1999] = c.kind == 0 ? 77 : c.kind; // any unknown kind reads as an arc
        host.graphValues = {25.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(Recall(4), RecallEnd::Done) << c.kind;
        ASSERT_EQ(host.finishes.size(), 1u);
        EXPECT_EQ(host.finishes[0].buf[0].Type, c.type);
        EXPECT_EQ(ks->RecallNoList[1], 1999);
    }
    // With the inch display a view element (millimetres) is converted.
    ks->Unit = "INCH";
    Arm(1);
    ASSERT_EQ(Recall(4), RecallEnd::Done);
    EXPECT_FLOAT_EQ(ks->PointBuf[1].V1, 1);
}

TEST_F(RecallFixture, RunTimeErrorsUnloadTheDialogAndKeepWhatWasCopied) {
    struct Case {
        const char* name;
        int16_t mode;
        std::string stackNo;
        int16_t selected;
        int16_t remaining;
    } cases[] = {
        {"stack number 101", 1, "101", 0, 1},
        {"stack number -1", 1, "-1", 0, 1},
        {"stack number overflows", 1, "1e9", 0, 1},
        {"view element 2001", 4, "", 2001, 1},
        {"view element not drawn", 4, "", 5, 1},
        {"buffer position beyond 1000", 2, "", 0, -1000},
    };
    for (const auto& c : cases) {
        // A filled record 1 lets the newest-element row get past the blank check, so it fails on
        // the buffer position and not as StackEmpty.
        ks->ElemStack[1] = Elem("PT", 1);
        Arm(1);
        host.remaining = c.remaining;
        host.stackNo = c.stackNo;
        host.selected = c.selected;
        host.drawnKinds.assign(10, 0);
        host.unloads = 0;
        EXPECT_EQ(Recall(c.mode), RecallEnd::Failed) << c.name;
        EXPECT_EQ(host.unloads, 1) << c.name;
        // A failed recall must not use up an element: the count stays, so the command still waits
        // for as many as before.
        EXPECT_EQ(host.remaining, c.remaining) << c.name;
        EXPECT_EQ(ks->RecallCount, 0) << c.name;
    }
    // Stack recall into an open-count command reaches past record 100.
    for (int i = 1; i <= 100; ++i)
        ks->ElemStack[i] = Elem("PT", static_cast<float>(i));
    Arm(500);
    host.unloads = 0;
    EXPECT_EQ(Recall(3), RecallEnd::Failed);
    EXPECT_EQ(host.unloads, 1);
    // The flag has to be cleared on the failing path too, or the next finish would take its
    // elements for stack elements.
    EXPECT_FALSE(ks->RecallFromStack);
}

TEST_F(RecallFixture, OtherModesOnlyCountDown) {
    Arm(2);
    EXPECT_EQ(Recall(7), RecallEnd::Done);
    EXPECT_EQ(host.remaining, 1);
    EXPECT_TRUE(ks->PointBuf[1].Type.empty());
    EXPECT_EQ(host.redraws, 1);
    host.remaining = 0;
    EXPECT_EQ(Recall(0), RecallEnd::Done);
    EXPECT_EQ(host.remaining, 0); // nothing below zero
}
