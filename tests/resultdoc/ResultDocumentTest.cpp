// Result records: number allocation, text-only blocks, the ring wrap, the
// result sound, and the detail split.
#include <gtest/gtest.h>

#include <fstream>

#include "../support/TempHome.h"
#include "DocBuilder.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "resultdoc/ResultDocument.h"

using namespace resultdoc;
using resultdoc::TextDecaler::AddResultText;
using resultdoc::TextDecaler::AllocResultTextNo;

namespace {

// Keeps each call's number pair in arrival order, so a test can compare the whole sequence of
// window updates and not just their count.
struct RecordingLink : ResultWindowLink {
    std::vector<std::pair<int16_t, int16_t>> calls;
    void AddMeasuDataN(int16_t no, int16_t pos) override { calls.emplace_back(no, pos); }
};

// Notes the path in place of playing it, so the sound tests need no audio device and no real wave
// data.
struct RecordingSound : ResultSound {
    std::vector<std::filesystem::path> played;
    void PlayAsync(const std::filesystem::path& file) override { played.push_back(file); }
};

constexpr int16_t kNoSound = 0;
constexpr int16_t kSound = 1;

} // namespace

// Each slot gets a fresh document, so the number is 1 whatever the slot: numbers are handed out in
// order, not derived from the slot. Two records stand for one number because blocks are counted
// from 1 and index 0 holds none. Slots 0 and 2000 are the two ends of the accepted range.
TEST(ResultRecords, FirstAllocationGivesOneAndTwoRecords) {
    for (int16_t slot : {int16_t{0}, int16_t{1}, int16_t{500}, int16_t{2000}}) {
        ResultDocState doc;
        AllocResultTextNo(doc, slot);
        EXPECT_EQ(doc.ResultTextNos[static_cast<size_t>(slot)], 1) << "slot " << slot;
        EXPECT_EQ(doc.ResultRecords.size(), 2u);
    }
}

TEST(ResultRecords, FreedNumberIsTakenAgainWithoutGrowing) {
    ResultDocState doc;
    for (int16_t slot = 1; slot <= 4; ++slot)
        AllocResultTextNo(doc, slot);
    ASSERT_EQ(doc.ResultRecords.size(), 5u);
    // A number counts as free once no slot leads to it and its record holds nothing. Slot 7
    // therefore gets 3, the gap, and not 5.
    doc.ResultTextNos[3] = 0; // number 3 freed, its block empty
    AllocResultTextNo(doc, 7);
    EXPECT_EQ(doc.ResultTextNos[7], 3);
    EXPECT_EQ(doc.ResultRecords.size(), 5u);
    // Slots 1, 2 and 4 hold their own numbers and slot 7 holds 3, so there is no gap left and the
    // table has to grow.
    AllocResultTextNo(doc, 8); // 1..4 all held now
    EXPECT_EQ(doc.ResultTextNos[8], 5);
    EXPECT_EQ(doc.ResultRecords.size(), 6u);
}

TEST(ResultRecords, SlotOutsideTheTableIsAnError) {
    ResultDocState doc;
    for (int16_t slot : {int16_t{-1}, int16_t{2001}}) {
        try {
            AllocResultTextNo(doc, slot);
            // FAIL returns from the test without throwing, so the catch below cannot swallow a
            // missing error.
            FAIL() << "slot " << slot;
        } catch (const platform::basic::RuntimeError& e) {
            EXPECT_EQ(e.Number(), 9);
        }
    }
}

TEST(ResultRecords, TextOnlyBlocksBeforeTheFirstMeasurement) {
    ResultDocState doc;
    RecordingLink link;
    // Record number 0 asks for a new text-only block; a number above 0, as in the third call, adds
    // the line to that block.
    AddResultText(doc, &link, 0, "WORK PLANE XY", kNoSound);
    const int16_t first = doc.CurResultTextNo;
    AddResultText(doc, &link, 0, "PROBE DIA 2.000", kNoSound);
    const int16_t second = doc.CurResultTextNo;
    AddResultText(doc, &link, doc.CurResultTextNo, "ORIGIN SET", kNoSound);

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(doc.ResultTextNos[0], second);
    EXPECT_EQ(doc.Record(first).OwnerSlot, kTextOnlyOwner);
    EXPECT_EQ(doc.Record(first).LineCount, 1);
    EXPECT_EQ(doc.Record(first).Lines[1], "WORK PLANE XY");
    EXPECT_EQ(doc.Record(second).LineCount, 2); // the current block took the third line
    EXPECT_EQ(doc.Record(second).Lines[2], "ORIGIN SET");
    // A new block reports position 0 for itself and then 1 for its first line. The third text
    // joins block 2, so it adds just {2, 2}.
    const std::vector<std::pair<int16_t, int16_t>> expected{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_EQ(link.calls, expected);

    // The first text-only block is still in the document although no slot
    // leads to it: its number must not go to the first measurement.
    const int16_t measured = StoreMeasurement(doc, 1);
    // Slot 0 now leads to block 2, so block 1 is held by its owner mark alone. An allocator that
    // looked at the slots alone would return 1 here and overwrite "WORK PLANE XY".
    EXPECT_EQ(measured, 3);
    EXPECT_EQ(doc.Record(first).Lines[1], "WORK PLANE XY");
    EXPECT_EQ(doc.Record(first).OwnerSlot, kTextOnlyOwner);
}

TEST(ResultRecords, RingWrapAt500ReusesTheOldestNumber) {
    ResultDocState doc;
    for (int32_t m = 1; m <= 500; ++m)
        ASSERT_EQ(StoreMeasurement(doc, m), m);
    ASSERT_EQ(doc.ResultRecords.size(), 501u);
    // The last position stays 0 until the ring has wrapped for the first time.
    EXPECT_EQ(doc.ResultRingLast, 0);

    EXPECT_EQ(StoreMeasurement(doc, 501), 1); // measurement 1 made room
    EXPECT_EQ(doc.ResultRecords.size(), 501u);
    EXPECT_EQ(doc.Record(1).Name, "No. 501");
    // Measurement 2 is now the oldest, so the ring starts at 2 and ends at 1. The document order
    // follows: number 1 moves from the front to the back.
    EXPECT_EQ(doc.ResultRingFirst, 2);
    EXPECT_EQ(doc.ResultRingLast, 1);
    EXPECT_EQ(doc.DocOrder.front(), 2);
    EXPECT_EQ(doc.DocOrder.back(), 1);

    // These 499 measurements take numbers 2 to 500, which completes the second round: the ring
    // again runs from 1 to 500, and measurement 1000 sits in number 500.
    for (int32_t m = 502; m <= 1000; ++m)
        StoreMeasurement(doc, m);
    EXPECT_EQ(doc.ResultRingFirst, 1);
    EXPECT_EQ(doc.ResultRingLast, 500);
    EXPECT_EQ(doc.Record(500).Name, "No. 1000");
    EXPECT_EQ(doc.ResultRecords.size(), 501u);
}

// The text-only block takes number 1, so measurement m lands in record m + 1. The wrap must go
// through the slot: measurement 501 reuses slot 1, which leads to record 2, and record 1 stays
// untouched.
TEST(ResultRecords, RingWrapAfterATextOnlyBlockKeepsTheBlock) {
    ResultDocState doc;
    AddResultText(doc, nullptr, 0, "COORD SYSTEM", kNoSound);
    for (int32_t m = 1; m <= 500; ++m)
        ASSERT_EQ(StoreMeasurement(doc, m), m + 1);
    EXPECT_EQ(StoreMeasurement(doc, 501), 2); // the block of measurement 1
    EXPECT_EQ(doc.ResultTextNos[1], 2);
    EXPECT_EQ(doc.Record(1).Lines[1], "COORD SYSTEM");
    EXPECT_EQ(doc.Record(1).OwnerSlot, kTextOnlyOwner);
}

TEST(ResultRecords, LinesGoToTheirRecordOrNowhere) {
    ResultDocState doc;
    StoreMeasurement(doc, 1);
    try {
        AddResultText(doc, nullptr, 5, "X", kNoSound);
        FAIL();
    } catch (const platform::basic::RuntimeError& e) {
        EXPECT_EQ(e.Number(), 9);
    }
    // 32767 is the largest 16-bit count. Lines are stored from index 1, so that count needs 32768
    // elements. The refused line must leave the count as it was.
    doc.Record(1).LineCount = 32767;
    doc.Record(1).Lines.resize(32768);
    EXPECT_THROW(AddResultText(doc, nullptr, 1, "X", kNoSound), platform::basic::OverflowError);
    EXPECT_EQ(doc.Record(1).LineCount, 32767);

    // A removed block still takes lines; it stays out of the layouts.
    doc.Record(1).LineCount = 0;
    doc.Record(1).Lines.resize(1);
    doc.Record(1).OwnerSlot = 0;
    AddResultText(doc, nullptr, 1, "late line", kNoSound);
    EXPECT_EQ(doc.Record(1).Lines[1], "late line");
    EXPECT_EQ(RecordLineCount(doc.Record(1), ViewTolOff), 0);
}

TEST(ResultRecords, SoundPlaysAfterTheMarkerWhenItsFileExists) {
    TempHome home;
    ResultDocState doc;
    RecordingSound sound;
    StoreMeasurement(doc, 1);
    // A missing wave file is no error: the marker line is stored and nothing is played.
    AddResultText(doc, nullptr, 1, "###", kSound, &sound); // default DING.WAV is missing
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(doc.Record(1).Lines[1], "###");

    const auto wave = home.file("ding2.wav");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the next line is added. Four bytes are enough, as the recording sound does not
    // open it.
    std::ofstream(wave) << "RIFF";
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("SYSTEM", "SoundFileName",
                                                             wave.string(), doc.IniFileName));
    AddResultText(doc, nullptr, 1, "line", kNoSound, &sound);
    AddResultText(doc, nullptr, 1, "###", kSound, &sound);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0], wave);

    // The setting changes between two calls on the same document and takes effect at once, so the
    // file name must not be kept from an earlier marker.
    ASSERT_TRUE(platform::profile::WritePrivateProfileString(
        "SYSTEM", "SoundFileName", home.file("none.wav").string(), doc.IniFileName));
    AddResultText(doc, nullptr, 1, "###", kSound, &sound);
    EXPECT_EQ(sound.played.size(), 1u);
}

TEST(ResultRecords, NewDocumentStartsEmpty) {
    ResultDocState doc;
    StoreMeasurement(doc, 1);
    StoreMeasurement(doc, 2);
    doc.plModified = -1;
    // Values unlike the starting ones, so that a total left out of the reset shows. The last two
    // go back to 1, not 0.
    doc.ResultLineTotals = {5, 5, 5, 2, 3};
    doc.NewDocument();
    // The emptied document keeps one record beside index 0, and the next measurement takes it as
    // number 1.
    EXPECT_EQ(doc.ResultRecords.size(), 2u);
    EXPECT_TRUE(doc.DocOrder.empty());
    EXPECT_EQ(doc.CurResultTextNo, 0);
    EXPECT_EQ(doc.plModified, 0);
    EXPECT_EQ(doc.ResultLineTotals, (std::array<int32_t, 5>{0, 0, 0, 1, 1}));
    // No slot leads to a block that is gone.
    EXPECT_EQ(doc.ResultTextNos[2], 0);
    EXPECT_EQ(StoreMeasurement(doc, 3), 1);
}

// ---------------------------------------------------------------- detail split

TEST(DetailSplit, PiecesAndCells) {
    // The count includes the piece after the last line end: two terminated lines give 3. The lines
    // list holds the pieces expected to carry text, starting at item 1.
    struct Case {
        const char* name;
        std::string text;
        int16_t kind;
        int16_t count;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"two lines", "X = 1.000\r\nY = 2.000\r\n", 1, 3, {"X = 1.000", "Y = 2.000"}},
        {"last line unterminated", "X = 1.000\r\nY = 2.000", 1, 2, {"X = 1.000"}},
        {"no line end", "X = 1.000", 1, 1, {}},
        {"empty", "", 1, 0, {}},
    };
    for (const Case& c : cases) {
        ResultRecord rec;
        rec.DetailText = c.text;
        rec.DetailKind = c.kind;
        const DetailSplit split = SplitDetailText(rec);
        EXPECT_EQ(split.DetailItemCount, c.count) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(split.DetailItems[i + 1], c.lines[i]) << c.name;
        // The last piece is empty even when the text lacks its final line end: "Y = 2.000"
        // unterminated is counted as piece 2 but holds no text. Empty text has no pieces, so there
        // is nothing to look up.
        if (c.count > 0) {
            EXPECT_EQ(split.DetailItems[static_cast<size_t>(c.count)], "") << c.name;
        }
        EXPECT_TRUE(split.DetailCells.empty()) << c.name;
    }

    ResultRecord table;
    table.DetailKind = 2;
    // Kind 2 cuts each line at its tabs into cells 1 to 6. The blanks around 24.000 are trimmed
    // and the seventh column, EXTRA, is dropped.
    table.DetailText = "D = 24.003\t 24.000 \t0.010\t-0.010\t0.003\tOK\tEXTRA\r\nR = 1.5\t1.0\r\n";
    const DetailSplit split = SplitDetailText(table);
    ASSERT_EQ(split.DetailItemCount, 3);
    const std::array<std::string, 7> first{"",       "D = 24.003", "24.000", "0.010",
                                           "-0.010", "0.003",      "OK"};
    EXPECT_EQ(split.DetailCells[1], first);
    // A line with fewer columns keeps its detail; the missing columns are empty.
    const std::array<std::string, 7> second{"", "R = 1.5", "1.0", "", "", "", ""};
    EXPECT_EQ(split.DetailCells[2], second);
    // The row comes first, then a grid column one higher than the cell index, so (1, 2) is cell 1
    // of the first line. Row 3 is the empty piece after the last line end.
    EXPECT_EQ(split.GridItem(1, 2), "D = 24.003");
    EXPECT_EQ(split.GridItem(3, 2), "");

    ResultRecord crOnly;
    crOnly.DetailText = "A = 1\r\nB = 2\r\n";
    // With the flag set the text is cut at each CR alone, so the LF stays at the head of the next
    // piece.
    EXPECT_EQ(SplitDetailText(crOnly, true).DetailItems[2], "\nB = 2");
}

TEST(ResultRecords, KeptLineCountsFollowEveryChange) {
    // Text-only blocks, measurements with details, lines added to an older
    // block, the ring wrap and a number taken again: the counts kept as the
    // document changes are those a count from scratch gives.
    ResultDocState doc;
    // The recount runs on a copy; run on the document itself it would repair the very counts under
    // test. Positions are compared for blocks in the document order, and each block's index must
    // lead back to its place there.
    auto expectRecounted = [&doc](int step) {
        ResultDocState fresh = doc;
        RecountResultLines(fresh);
        EXPECT_EQ(doc.ResultLineTotals, fresh.ResultLineTotals) << step;
        for (int16_t no : doc.DocOrder)
            EXPECT_EQ(doc.ResultLinePos[static_cast<size_t>(no)],
                      fresh.ResultLinePos[static_cast<size_t>(no)])
                << step << " record " << no;
        for (size_t i = 0; i < doc.DocOrder.size(); ++i)
            EXPECT_EQ(DocOrderIndex(doc, doc.DocOrder[i]), static_cast<int32_t>(i)) << step;
    };
    AddResultText(doc, nullptr, 0, "Work system", kNoSound);
    AddResultText(doc, nullptr, doc.CurResultTextNo, "X = 0", kNoSound);
    expectRecounted(0);
    // 520 measurements pass the ring's 500 by 20, so the last 20 each replace an old block.
    for (int m = 1; m <= 520; ++m) {
        if (doc.CurResultTextNo > 0)
            AddResultText(doc, nullptr, doc.CurResultTextNo, " ", kNoSound);
        const int16_t no = StoreMeasurement(doc, m);
        AddResultText(doc, nullptr, no, "CIRCLE", kNoSound);
        // The detail is written straight into the record, with no call that could update the kept
        // counts. The marker line added afterwards is the first call that can take it in, so the
        // order matters.
        doc.Record(no).DetailText = "D=1\r\nX=2\r\nY=3\r\nZ=4\r\n";
        doc.Record(no).DetailKind = m % 2 ? 1 : 2;
        AddResultText(doc, nullptr, no, kSectionMarker, kNoSound);
        // Extra text-only blocks push record numbers further away from measurement numbers, so
        // code that mixes the two up gives wrong counts.
        if (m % 97 == 0) AddResultText(doc, nullptr, 0, "Probe 2", kNoSound);
        if (m % 37 == 0) // a line for a block in the middle of the document
            AddResultText(doc, nullptr, doc.DocOrder[doc.DocOrder.size() / 2], "late", kNoSound);
        // Checks are sparse while the ring fills and then run on every step from 499, just before
        // the first wrap at 501.
        if (m % 50 == 0 || m > 498) expectRecounted(m);
    }
    // Measurements 1 to 20 were replaced, so 21 is the oldest. The ring counts slots, not record
    // numbers, which the text-only blocks have shifted.
    EXPECT_EQ(doc.ResultRingFirst, 21);
}
