// Result files written and read back, damaged files refused, and removing
// blocks with their undo ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "DocBuilder.h"
#include "ResultFileCuts.h"
#include "resultdoc/NodeUndo.h"
#include "resultdoc/ResultFile.h"

using namespace resultdoc;

namespace {

// Three measurements, the second removed; headings as a file read gives them.
ResultDocState ThreeBlocks() {
    ResultDocState doc;
    AddMeasurement(doc, 1, {"CIRCLE", "X = 1.000"}, "X=1.000\r\nY=2.000\r\n");
    AddMeasurement(doc, 2, {"LINE"}, "A=0.5\r\n");
    AddMeasurement(doc, 3, {"PLANE  "}, "X = 1.0\tN\tU\tL\tD\tOK\r\nY = 2.0\tN\tU\tL\tD\tNG\r\n",
                   2);
    doc.Record(2).OwnerSlot = 0;
    doc.Record(3).Heading = "  part 7";
    doc.Record(1).Name = "No. 1  "; // names keep their blanks
    return doc;
}

} // namespace

TEST(ResultFiles, WrittenAsTaggedGroups) {
    const ResultDocState doc = ThreeBlocks();
    EXPECT_EQ(ResultFileText(doc), "NNo. 1  \r\n#**   \r\n#%%CIRCLE\r\n#%%X = 1.000\r\n#%%###\r\n"
                                   "#@@X=1.000\r\n#@@Y=2.000\r\n#@@\r\n"
                                   "\r\n"
                                   "NNo. 3\r\n#**  part 7\r\n#%%PLANE\r\n#%%###\r\n"
                                   "#$$X = 1.0\tN\tU\tL\tD\tOK\r\n#$$Y = 2.0\tN\tU\tL\tD\tNG\r\n"
                                   "#$$\r\n");
}

// A removed block's empty line reads back as a removed block: the blocks
// after it keep their numbers, and the file saves, opens and saves the same
// bytes, removed blocks at its start and its end included.
TEST(ResultFiles, ReadBackKeepsTheNumbersAndSavesTheSameBytes) {
    const std::string first = ResultFileText(ThreeBlocks());
    ResultFileRead read = ParseResultFile(first);
    ASSERT_TRUE(read.ok()) << read.errorLine;
    ASSERT_EQ(read.records.size(), 4u);
    EXPECT_EQ(read.records[2].OwnerSlot, 0); // removed
    const ResultRecord& one = read.records[1];
    const ResultRecord& two = read.records[3];
    EXPECT_EQ(one.OwnerSlot, 1);
    EXPECT_EQ(one.Name, "No. 1  ");
    EXPECT_EQ(one.Heading, "");
    EXPECT_EQ(one.DetailKind, 1);
    EXPECT_EQ(one.DetailText, "X=1.000\r\nY=2.000\r\n");
    EXPECT_EQ(two.OwnerSlot, 3);
    EXPECT_EQ(two.Heading, "  part 7");
    EXPECT_EQ(two.LineCount, 2);
    EXPECT_EQ(two.Lines[1], "PLANE"); // blanks at the end of a line are not kept
    EXPECT_EQ(two.DetailKind, 2);

    ResultDocState doc;
    InstallReadDocument(doc, std::move(read.records));
    EXPECT_EQ(doc.ReadRecordCount, 3);
    EXPECT_EQ(doc.DocOrder, (std::vector<int16_t>{1, 3}));
    EXPECT_EQ(doc.ResultLineTotals[0],
              RecordLineCount(doc.Record(1), 1) + RecordLineCount(doc.Record(3), 1));
    const std::string second = ResultFileText(doc);
    EXPECT_EQ(second, first);
    for (const std::string& bytes : {"\r\n" + first + "\r\n\r\n", std::string("\r\n")}) {
        ResultDocState again;
        InstallReadDocument(again, ParseResultFile(bytes).records);
        EXPECT_EQ(ResultFileText(again), bytes);
    }

    // A new measurement takes a number no block read holds.
    const int16_t no = StoreMeasurement(doc, 1);
    EXPECT_TRUE(no != 1 && no != 3) << no;
    EXPECT_EQ(doc.Record(1).Name, "No. 1  ");
}

TEST(ResultFiles, BlocksAreWrittenAndReadInTheDocumentsOrder) {
    // After a ring wrap or an undo the shown order is no longer the order of
    // the records: the file keeps the shown one.
    struct Case {
        std::vector<int16_t> order;
        bool secondRemoved;
        std::vector<std::string> read;
    } cases[] = {
        {{1, 2, 3}, false, {"No. 1", "No. 2", "No. 3"}},
        {{3, 1, 2}, false, {"No. 3", "No. 1", "No. 2"}},
        {{2, 3, 1}, false, {"No. 2", "No. 3", "No. 1"}},
        {{3, 1}, true, {"No. 3", "No. 1"}},
    };
    for (const Case& c : cases) {
        ResultDocState doc;
        for (int16_t slot = 1; slot <= 3; ++slot)
            AddMeasurement(doc, slot, {"CIRCLE"}, "X=1.000\r\n");
        if (c.secondRemoved) RemoveRingRecord(doc, 2);
        doc.DocOrder = c.order;
        ResultFileRead read = ParseResultFile(ResultFileText(doc));
        ASSERT_TRUE(read.ok()) << read.errorLine;
        ResultDocState again;
        InstallReadDocument(again, std::move(read.records));
        std::vector<std::string> names;
        for (int16_t no : again.DocOrder)
            names.push_back(again.Record(no).Name);
        EXPECT_EQ(names, c.read) << c.order.size();
    }
}

TEST(ResultFiles, LeadingBlanksAndTrailingBlanksOfValues) {
    const ResultFileRead read = ParseResultFile("NA \r\n   #**H  \r\n  #%%line  \r\n");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.records[1].Name, "A ");
    EXPECT_EQ(read.records[1].Heading, "H");
    EXPECT_EQ(read.records[1].Lines[1], "line");
}

TEST(ResultFiles, DamagedFilesAreRefusedWhole) {
    // A block whose detail has one line end more than a 16-bit split counts.
    std::string longDetail = "NNo. 1\r\n#**   \r\n";
    for (int i = 0; i < kMaxBlockLines; ++i)
        longDetail += "#@@X=1\r\n";
    std::string longLines = "NNo. 1\r\n#**   \r\n";
    for (int i = 0; i <= kMaxBlockLines; ++i)
        longLines += "#%%a\r\n";
    // Line breaks inside one detail line: a CR alone breaks it on the screen
    // as a CR LF does.
    const std::string detail = "NNo. 1\r\n#**   \r\n#%%###\r\n#@@";
    auto crs = [](int n) { return std::string(static_cast<size_t>(n), '\r'); };
    struct Case {
        const char* what;
        std::string bytes;
        int32_t line;
        int16_t message;
    } cases[] = {
        {"empty", "", 0, kMsgEmptyFile},
        {"cut inside a line", "NNo. 1\r\n#**   \r\n#%%CIRC", 3, kMsgCutOff},
        {"cut after a name", "NNo. 1\r\n#**   \r\nNNo. 2\r\n", 3, kMsgCutOff},
        {"a name without heading", "NNo. 1\r\nNNo. 2\r\n#**   \r\n", 1, kMsgCutOff},
        {"LF alone, cut inside a value", "NNo. 1\n#**   \n#%%###\n#@@X = 3", 4, kMsgCutOff},
        {"CR alone, cut inside a value", "NNo. 1\r#**   \r#%%###\r#@@X = 3", 4, kMsgCutOff},
        // The first block alone tells a cut at a line end as every block does.
        {"block 1 cut after its marker", "NNo. 1\r\n#**   \r\n#%%###\r\n", 3, kMsgCutOff},
        {"block 1 cut after a value", "NNo. 1\r\n#**   \r\n#%%###\r\n#@@X = -50.0000\r\n", 4,
         kMsgCutOff},
        {"a bare tag without its line end", "NNo. 1\r\n#**   \r\n#%%###\r\n#@@X = 1\r\n#@@", 5,
         kMsgCutOff},
        {"cut between CR and LF", "NNo. 1\r\n#**   \r\n#%%###\r\n#@@X = 1\r\n#@@\r", 5, kMsgCutOff},
        {"UTF-16 with its mark", std::string("\xFF\xFEN\0o\0.\0 \0001\0\r\0\n\0", 16), 0,
         kMsgUtf16File},
        {"UTF-16, high byte first, no mark", std::string("\0N\0o\0.\0 \0001\0\r\0\n", 14), 0,
         kMsgUtf16File},
        {"UTF-16, low byte first, no mark", std::string("N\0o\0.\0 \0001\0\r\0\n\0", 14), 0,
         kMsgUtf16File},
        // A name of zero bytes is no UTF-16: the cut is told as a cut.
        {"NULs in a name, cut after a value",
         std::string("N\0\0\0\r\n#**   \r\n#%%###\r\n#@@X = 1\r\n", 32), 4, kMsgCutOff},
        {"unknown tag", "NNo. 1\r\n#**   \r\n#&&x\r\n", 3, kMsgUnknownLine},
        {"a line before any block", "#%%x\r\n", 1, kMsgUnknownLine},
        {"text after the detail", "NNo. 1\r\n#**   \r\n#@@a\r\n#%%b\r\n", 4, kMsgUnknownLine},
        {"two kinds of detail", "NNo. 1\r\n#**   \r\n#@@a\r\n#$$b\r\n", 4, kMsgUnknownLine},
        {"32767 detail lines", longDetail, kMaxBlockLines + 2, kMsgFileTooLong},
        {"32768 text lines", longLines, kMaxBlockLines + 3, kMsgFileTooLong},
        {"33000 CRs in one detail line", detail + crs(33000) + "\r\n", 4, kMsgFileTooLong},
        {"the same without a marker line", "NNo. 1\r\n#**   \r\n#@@" + crs(33000) + "\r\n", 3,
         kMsgFileTooLong},
        {"32767 CRs in one detail line", detail + crs(kMaxBlockLines) + "X\r\n", 4,
         kMsgFileTooLong},
        // Its line end makes the 32767th.
        {"32766 CRs and the line end", detail + crs(kMaxBlockLines - 1) + "X\r\n", 4,
         kMsgFileTooLong},
        {"32767 over two lines", detail + crs(16383) + "\r\n#@@" + crs(16383) + "\r\n", 5,
         kMsgFileTooLong},
        {"the second block's detail", "NNo. 1\r\n#**   \r\n#@@a\r\n" + detail + crs(40000) + "\r\n",
         7, kMsgFileTooLong},
    };
    for (const Case& c : cases) {
        const ResultFileRead read = ParseResultFile(c.bytes);
        EXPECT_EQ(read.errorMessage, c.message) << c.what;
        EXPECT_EQ(read.encoding, c.message != kMsgUtf16File ? ""
                                 : c.bytes[0] == '\0'       ? "UTF-16BE"
                                                            : "UTF-16LE")
            << c.what;
        EXPECT_EQ(read.errorLine, c.line) << c.what;
        EXPECT_EQ(read.records.size(), 1u) << c.what;
    }
    // What an empty document saves reads back as an empty document.
    EXPECT_TRUE(ParseResultFile(ResultFileText(ResultDocState{})).ok());
    // The most line breaks a block can show: 32765 CRs in the line, its line
    // end and the empty last line of the split.
    ResultFileRead most = ParseResultFile(detail + crs(kMaxBlockLines - 2) + "X\r\n#@@\r\n");
    ASSERT_TRUE(most.ok()) << most.errorLine << " " << most.errorMessage;
    EXPECT_EQ(SplitDetailText(most.records[1]).DetailItemCount, kMaxBlockLines);
    ResultDocState doc;
    InstallReadDocument(doc, std::move(most.records));
    EXPECT_EQ(ResultFileText(doc), detail + crs(kMaxBlockLines - 2) + "X\r\n#@@\r\n");
}

// A CR alone inside a detail line (written by another program, or a value
// that held one) stays where it was through open and save: the file holds
// the same bytes again, the document the same text.
TEST(ResultFiles, ACrAloneInADetailLineIsKeptThroughOpenAndSave) {
    const struct {
        std::string lines; // the detail lines as the file holds them
        std::string detail;
        int16_t shown; // the lines the view shows
    } cases[] = {
        {"#@@X=1\rY=2\r\n#@@\r\n", "X=1\rY=2\r\n", 2},
        {"#@@\rX=1\r\n#@@Y=2\r\n#@@\r\n", "\rX=1\r\nY=2\r\n", 3},
        {"#@@X=1\r\r\n#@@\r\n", "X=1\r\r\n", 2},
        {"#@@X=1\r\rY\r\n#@@\r\n", "X=1\r\rY\r\n", 3},
        {"#$$D = 1\t1\r\t0\tOK\r\n#$$\r\n", "D = 1\t1\r\t0\tOK\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string file = "NNo. 1\r\n#**   \r\n#%%###\r\n" + c.lines;
        ResultFileRead read = ParseResultFile(file);
        ASSERT_TRUE(read.ok()) << read.errorLine << " " << read.errorMessage;
        EXPECT_EQ(read.records[1].DetailText, c.detail);
        EXPECT_EQ(SplitDetailText(read.records[1]).LineTotal(), c.shown);
        ResultDocState doc;
        InstallReadDocument(doc, std::move(read.records));
        EXPECT_EQ(ResultFileText(doc), file);
    }
    // A block the report wrote with a CR alone in a detail value.
    ResultDocState doc;
    AddMeasurement(doc, 1, {"POINT"}, "X=1\rY=2\r\nZ=3\r\n");
    const std::string saved = ResultFileText(doc);
    EXPECT_NE(saved.find("#@@X=1\rY=2\r\n#@@Z=3\r\n#@@\r\n"), std::string::npos) << saved;
    ResultFileRead read = ParseResultFile(saved);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.records[1].DetailText, "X=1\rY=2\r\nZ=3\r\n");
}

TEST(ResultFiles, EveryBlockAndDetailLineWrittenIsReadBack) {
    // More blocks than a file of old held, and a detail of the most lines a
    // block can show.
    ResultDocState doc;
    const int16_t quiet = 0;
    for (int i = 1; i <= 1500; ++i) {
        TextDecaler::AddResultText(doc, nullptr, 0, "Block " + std::to_string(i), quiet);
        TextDecaler::AddResultText(doc, nullptr, doc.CurResultTextNo, "line", quiet);
    }
    std::string big;
    for (int i = 1; i < kMaxBlockLines; ++i)
        big += "D" + std::to_string(i) + "=1\r\n";
    doc.Record(doc.CurResultTextNo).DetailText = big;
    doc.Record(doc.CurResultTextNo).DetailKind = 1;
    TextDecaler::AddResultText(doc, nullptr, doc.CurResultTextNo, kSectionMarker, quiet);
    const std::string bytes = ResultFileText(doc);
    // The read tells how far it has come, forward only, up to the whole file.
    std::vector<size_t> told;
    ResultFileRead read = ParseResultFile(bytes, [&](size_t done, size_t total) {
        EXPECT_EQ(total, bytes.size());
        told.push_back(done);
    });
    ASSERT_TRUE(read.ok()) << read.errorLine << " " << read.errorMessage;
    ASSERT_EQ(read.records.size(), 1501u);
    EXPECT_GE(told.size(), (3 * 1500 + kMaxBlockLines) / kProgressLines);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), bytes.size());
    EXPECT_EQ(read.records[1500].DetailText, big);
    ResultDocState back;
    InstallReadDocument(back, std::move(read.records));
    EXPECT_EQ(ResultFileText(back), bytes);
    EXPECT_EQ(SplitDetailText(back.Record(1500)).LineTotal(), kMaxBlockLines - 1);
}

TEST(ResultFiles, ADetailWithoutItsLastLineEndKeepsItsLastLine) {
    // Written by hand or by another program: no empty detail line at the end
    // of a block that another block follows, nor then of the last one. The
    // empty line between them reads as a removed block, which nothing shows.
    ResultFileRead read = ParseResultFile("NNo. 1\r\n#**   \r\n#%%###\r\n#@@X=1\r\n#@@Y=2\r\n"
                                          "\r\nNNo. 2\r\n#**   \r\n#%%###\r\n#$$A\tB\r\n");
    ASSERT_TRUE(read.ok()) << read.errorLine;
    ASSERT_EQ(read.records.size(), 4u);
    EXPECT_EQ(read.records[1].DetailText, "X=1\r\nY=2\r\n");
    EXPECT_EQ(read.records[2].OwnerSlot, 0);
    EXPECT_EQ(read.records[3].DetailText, "A\tB\r\n");
    const DetailSplit split = SplitDetailText(read.records[1]);
    ASSERT_EQ(split.LineTotal(), 2);
    EXPECT_EQ(split.DetailItems[2], "Y=2");

    // The file's last line without its line end, or a last block whose
    // detail lacks its bare end tag (this program ends every detail so):
    // cut, refused on that line; nothing is lost or made up.
    const struct {
        std::string tail;
        int refused; // the line refused on, 0: opens
    } ends[] = {{"#@@Y=2\r\n#@@\r\n", 0}, {"#@@Y=2\r\n", 5}, {"#@@Y=2\r\n#@@", 6},
                {"#@@Y=2\r\n  #@@\r", 6}, {"#@@Y=2\r", 5},   {"#@@Y=2", 5},
                {"#@@Y=2   ", 5},         {"NNo. 2", 5},     {"NNo. 2\r\n", 5}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.tail);
        const ResultFileRead last =
            ParseResultFile("NNo. 1\r\n#**   \r\n#%%###\r\n#@@X=1\r\n" + e.tail);
        if (e.refused) {
            EXPECT_EQ(last.errorMessage, kMsgCutOff);
            EXPECT_EQ(last.errorLine, e.refused);
            continue;
        }
        ASSERT_TRUE(last.ok()) << last.errorLine << " " << last.errorMessage;
        ASSERT_EQ(last.records.size(), 2u);
        EXPECT_EQ(last.records[1].DetailText, "X=1\r\nY=2\r\n");
    }

    // A detail held without its last line end is saved with that line.
    ResultDocState doc;
    InstallReadDocument(doc, std::move(read.records));
    doc.Record(1).DetailText = "X=1\r\nY=2";
    const std::string saved = ResultFileText(doc);
    EXPECT_NE(saved.find("#@@X=1\r\n#@@Y=2\r\n"), std::string::npos) << saved;
    ResultFileRead again = ParseResultFile(saved);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.records[1].DetailText, "X=1\r\nY=2\r\n");
}

// A file as the program saves it, its detail lines padded by the report's
// columns: opened and saved again it holds the same bytes, the blanks at the
// end of each detail line kept.
TEST(ResultFiles, DetailLinesKeepTheirTrailingBlanksThroughOpenAndSave) {
    const std::string saved = "NNo. 1\r\n#**   \r\n#%%CIRCLE\r\n#%%###\r\n"
                              "#@@D =     19.9970   \r\n#@@X =    -50.0000 \r\n#@@   \r\n#@@\r\n"
                              "NNo. 3\r\n#**  part 7\r\n#%%PLANE\r\n#%%###\r\n"
                              "#$$X = 1.0\tN\tU\tL\tD\tOK  \r\n#$$  \r\n#$$\r\n";
    ResultFileRead read = ParseResultFile(saved);
    ASSERT_TRUE(read.ok()) << read.errorLine << " " << read.errorMessage;
    EXPECT_EQ(read.records[1].DetailText, "D =     19.9970   \r\nX =    -50.0000 \r\n   \r\n");
    EXPECT_EQ(read.records[2].DetailText, "X = 1.0\tN\tU\tL\tD\tOK  \r\n  \r\n");
    ResultDocState doc;
    InstallReadDocument(doc, std::move(read.records));
    EXPECT_EQ(ResultFileText(doc), saved);
    ResultDocState again;
    InstallReadDocument(again, ParseResultFile(ResultFileText(doc)).records);
    EXPECT_EQ(ResultFileText(again), saved);
}

// A saved document cut at every byte, with its lines ended by CR LF, by LF
// alone and by CR alone (also with its last line ended by CR LF): the whole
// file opens and saves the same bytes again; every cut its layout tells is
// refused on its line, every other cut opens as the blocks before it and
// saves as the file up to the cut. The document holds a key-in's block, a
// detail with an empty line, a removed block, the separator line " " that
// the store adds between blocks and a heading with blanks at its end.
TEST(ResultFiles, ACutFileIsRefusedOnItsLineWhereItsLayoutTellsIt) {
    ResultDocState doc = ThreeBlocks();
    AddMeasurement(doc, 4, {"CIRCLE", " "}, "X = 30.0000\r\nY = 12.5000\r\n\r\nD = 20.0030\r\n");
    doc.Record(4).Heading = "part 8  ";
    const std::vector<std::string> heads{"Point Key-in"};
    AddMeasurement(doc, 5, {heads[0], "X =10     Y = 20     Z = 0"}, "X = 10.0000\r\n");
    const std::string whole = ResultFileText(doc);
    ASSERT_NE(whole.find("#%%\r\n"), std::string::npos) << whole;
    ASSERT_NE(whole.find("#**part 8\r\n"), std::string::npos) << whole;
    ASSERT_NE(whole.find("\r\n#@@\r\n#@@D"), std::string::npos) << whole;
    ASSERT_NE(whole.find("\r\n\r\n"), std::string::npos) << whole;
    const std::string cr = std::regex_replace(whole, std::regex("\r\n"), "\r");
    const struct {
        const char* what;
        std::string end;
        std::string bytes;
    } copies[] = {
        {"CR LF", "\r\n", whole},
        {"LF", "\n", std::regex_replace(whole, std::regex("\r\n"), "\n")},
        {"CR", "\r", cr},
        {"CR, the last line CR LF", "\r", cr + "\n"},
    };
    // A file as read back: the same bytes, removed blocks' empty lines too.
    auto readBack = [](const std::string& crlf) { return crlf; };
    int told = 0, opened = 0;
    for (const auto& c : copies) {
        SCOPED_TRACE(c.what);
        ResultFileRead read = ParseResultFile(c.bytes, {}, heads);
        ASSERT_TRUE(read.ok()) << read.errorLine << " " << read.errorMessage;
        ResultDocState back;
        InstallReadDocument(back, std::move(read.records));
        EXPECT_EQ(ResultFileText(back), readBack(whole));
        if (c.bytes.size() > cr.size() && c.end == "\r") continue; // its cuts are those of CR
        for (size_t p = 1; p < c.bytes.size(); ++p) {
            const std::string cut = c.bytes.substr(0, p);
            const int refused = resultcuts::RefusedAt(c.bytes, c.end, p, heads);
            ResultFileRead r = ParseResultFile(cut, {}, heads);
            if (refused) {
                ++told;
                EXPECT_EQ(r.errorMessage, kMsgCutOff) << p << ": " << cut;
                EXPECT_EQ(r.errorLine, refused) << p << ": " << cut;
                continue;
            }
            ++opened;
            ASSERT_TRUE(r.ok()) << p << ": " << r.errorLine << " " << cut;
            ResultDocState part;
            InstallReadDocument(part, std::move(r.records));
            const std::string crlf =
                c.end == "\r\n" ? cut : std::regex_replace(cut, std::regex(c.end), "\r\n");
            EXPECT_EQ(ResultFileText(part), readBack(crlf)) << p;
        }
    }
    EXPECT_GT(told, 0);
    EXPECT_GT(opened, 0);
}

// A saved document of ten blocks, cut at a line end inside a block, or
// opened as other programs leave it: a block cut after a whole line is
// refused on that line (so a file opened is never shorter than what was
// saved), and a byte-order mark or line ends of both kinds open the same
// document.
TEST(ResultFiles, ABlockCutAtALineEndIsRefusedAndForeignFormsOpen) {
    ResultDocState doc;
    for (int i = 1; i <= 10; ++i)
        AddMeasurement(doc, i, {"CIRCLE"},
                       "X = " + std::to_string(i) + ".0000\r\nY = 1.5000\r\nD = 20.0030\r\n");
    const std::string whole = ResultFileText(doc);
    const size_t six = whole.find("NNo. 6\r\n");
    ASSERT_NE(six, std::string::npos);
    // The file up to the end of block 6's line that starts with `line`.
    auto upTo = [&](const std::string& line) {
        const size_t at = whole.find("\r\n" + line, six);
        return whole.substr(0, whole.find("\r\n", at + 2) + 2);
    };
    auto lf = [](const std::string& text) {
        return std::regex_replace(text, std::regex("\r\n"), "\n");
    };
    std::string mixed = whole; // every other line end an LF alone
    for (size_t at = mixed.find("\r\n"), n = 0; at != std::string::npos;
         at = mixed.find("\r\n", at + 1), ++n)
        if (n % 2 == 1) mixed.erase(at, 1);
    // The first `lines` lines of `text`.
    auto head = [](const std::string& text, size_t lines) {
        size_t end = 0;
        for (size_t n = 0; n < lines; ++n)
            end = text.find('\n', end) + 1;
        return text.substr(0, end);
    };
    const std::string cutX = upTo("#@@X");
    const size_t toX = static_cast<size_t>(std::count(cutX.begin(), cutX.end(), '\n'));
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string bytes;
        int blocks; // 0: refused as cut on the file's last line
    } cases[] = {
        {"whole", whole, 10},
        {"cut after X", cutX, 0},
        {"cut after the last value", upTo("#@@D"), 0},
        {"cut after the marker", upTo("#%%###"), 0},
        {"cut after X, LF alone", lf(cutX), 0},
        {"cut after X and its CR", cutX.substr(0, cutX.size() - 1), 0},
        {"a byte-order mark", bom + whole, 10},
        {"a byte-order mark, LF alone", bom + lf(whole), 10},
        {"CR LF and LF alone", mixed, 10},
        {"CR LF and LF alone, cut after X", head(mixed, toX), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResultFileRead read = ParseResultFile(c.bytes);
        if (c.blocks == 0) {
            EXPECT_EQ(read.errorMessage, kMsgCutOff);
            const std::string text = c.bytes.back() == '\r' ? c.bytes + "\n" : c.bytes;
            EXPECT_EQ(read.errorLine, std::count(text.begin(), text.end(), '\n'));
            EXPECT_EQ(read.records.size(), 1u);
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.errorLine << " " << read.errorMessage;
        ASSERT_EQ(read.records.size(), static_cast<size_t>(c.blocks) + 1);
        ResultDocState back;
        InstallReadDocument(back, std::move(read.records));
        EXPECT_EQ(ResultFileText(back), whole);
    }
}

// Blocks this program wrote without their detail's last line end, or with
// the section marker and no detail (a report of no ticked item), are saved
// ending as every block does, so a file whose last block is such a block
// opens whole; a file of such blocks written before opens as it did.
TEST(ResultFiles, EveryBlockSavedEndsSoThatACutShows) {
    ResultDocState doc;
    AddMeasurement(doc, 1, {"CIRCLE"}, "X = 1.0000\r\n");
    AddMeasurement(doc, 2, {"LINE"}, "A = 0.5\r\nFLATNESS"); // a judgement left without its end
    AddMeasurement(doc, 3, {"POINT"}, "");
    TextDecaler::AddResultText(doc, nullptr, 3, kSectionMarker, 0);
    for (bool lastFirst : {false, true}) {
        SCOPED_TRACE(lastFirst);
        if (lastFirst) std::swap(doc.DocOrder[1], doc.DocOrder[2]);
        const std::string saved = ResultFileText(doc);
        EXPECT_NE(saved.find("#@@FLATNESS\r\n#@@\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("#%%POINT\r\n#%%###\r\n#@@\r\n"), std::string::npos) << saved;
        ResultFileRead read = ParseResultFile(saved);
        ASSERT_TRUE(read.ok()) << read.errorLine << " " << read.errorMessage;
        EXPECT_EQ(read.records.size(), 4u);
    }
    // As a file of old held them: no bare tag after those two blocks.
    const std::string old = "NNo. 1\r\n#**   \r\n#%%###\r\n#@@X = 1\r\n#@@\r\n"
                            "NNo. 3\r\n#**   \r\n#%%###\r\n"
                            "NNo. 2\r\n#**   \r\n#%%###\r\n#@@A = 0.5\r\n#@@FLATNESS\r\n";
    ResultFileRead read = ParseResultFile(old);
    ASSERT_TRUE(read.ok()) << read.errorLine << " " << read.errorMessage;
    EXPECT_EQ(read.records[3].DetailText, "A = 0.5\r\nFLATNESS\r\n");
}

// ---------------------------------------------------------------- undo

TEST(NodeUndo, RemovalKeepsTheTextAndUndoRedoFollowTheRing) {
    ResultDocState doc;
    for (int m = 1; m <= 22; ++m)
        AddMeasurement(doc, m, {"L" + std::to_string(m)}, "A=" + std::to_string(m) + "\r\n");
    const int32_t lines = doc.ResultLineTotals[0];
    NodeUndoRing ring;
    for (int16_t no = 1; no <= 21; ++no)
        ring.Remove(doc, no, static_cast<int16_t>(no + 1));
    EXPECT_EQ(doc.ResultLineTotals[0], RecordLineCount(doc.Record(22), 1));
    EXPECT_EQ(doc.Record(21).OwnerSlot, 0);
    EXPECT_EQ(doc.Record(21).DetailText, "A=21\r\n"); // kept for the undo

    // The 21st removal took the oldest entry: removals 21 down to 2 come back.
    for (int16_t expected = 21; expected >= 2; --expected) {
        const auto [no, next] = ring.Undo(doc);
        EXPECT_EQ(no, expected);
        EXPECT_EQ(next, expected + 1);
        EXPECT_EQ(doc.Record(no).OwnerSlot, expected);
    }
    EXPECT_EQ(ring.Undo(doc), std::make_pair(int16_t{0}, int16_t{0}));
    EXPECT_EQ(doc.Record(1).OwnerSlot, 0);
    EXPECT_EQ(doc.ResultLineTotals[0], lines - RecordLineCount(doc.Record(22), 1) +
                                           RecordLineCount(doc.Record(22), 1) -
                                           3); // block 1 (title, line, one grid row) stays out

    // Redo removes the block last restored again.
    EXPECT_EQ(ring.RedoRecord(), 2);
    ring.Remove(doc, ring.RedoRecord(), 3);
    EXPECT_EQ(doc.Record(2).OwnerSlot, 0);
    EXPECT_EQ(ring.Undo(doc).first, 2);
}

TEST(NodeUndo, TheRingWrapIsNotUndoneOverTheNewMeasurement) {
    ResultDocState doc;
    for (int m = 1; m <= 500; ++m)
        StoreMeasurement(doc, m);
    NodeUndoRing ring;
    ring.Remove(doc, 1, 2);
    ring.Undo(doc); // restored; a redo would remove it again
    const int16_t newest = StoreMeasurement(doc, 501);
    ASSERT_EQ(newest, 1); // measurement 1's number serves measurement 501
    ring.Forget(1);
    EXPECT_EQ(ring.RedoRecord(), 0);
    EXPECT_EQ(ring.Undo(doc).first, 0);
    EXPECT_EQ(doc.Record(1).Name, "No. 501");
    EXPECT_EQ(doc.ResultRingFirst, 2);
    EXPECT_EQ(doc.ResultRingLast, 1);
}
