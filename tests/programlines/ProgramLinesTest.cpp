/*
 * Holds the text of part-program lines to exact examples, blanks included, in both directions:
 * writers must give a line character for character, and readers must take it apart or refuse it.
 * Reference lists and tolerance lines are written first and the result is then read back, so a
 * change to either form has to be made on both sides. Refusals are told apart by message number,
 * with 0 for an accepted line, or by an empty optional.
 */
#include <gtest/gtest.h>

#include "programlines/ProgramLines.h"

namespace pp = partprogram;

TEST(ProgramLines, NumberForms) {
    struct Case {
        double v;
        const char* plain;
        const char* sign;
    };
    const Case cases[] = {
        {3, "3", " 3"},         {12.345, "12.345", " 12.345"}, {0.25, "0.25", " .25"},
        {-1.5, "-1.5", "-1.5"}, {-0.25, "-0.25", "-.25"},      {12345.6, "12345.6", " 12345.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(pp::PlainText(c.v), c.plain);
        EXPECT_EQ(pp::SignedText(c.v), c.sign);
    }
}

TEST(ProgramLines, ReferenceListsWriteAndReadBack) {
    struct Case {
        std::vector<int> numbers;
        const char* written;
    };
    // Three or more consecutive rising numbers become a range anywhere in the list, but a pair
    // does so only at its end: {1, 2, 5, 6} gives "R1, 2, 5- 6". A falling pair such as {9, 8}
    // stays a list, and order is kept, so the 2 after 10 is neither sorted nor merged.
    const Case cases[] = {
        {{3, 4, 7}, "R3, 4, 7"},
        {{3, 4, 5, 9}, "R3- 5, 9"},
        {{2, 5}, "R2, 5"},
        {{1, 2, 3}, "R1- 3"},
        {{3, 4}, "R3- 4"},
        {{9, 8}, "R9, 8"},
        {{7}, "R7"},
        {{10, 11, 12, 13}, "R10- 13"},
        {{1, 2, 5, 6}, "R1, 2, 5- 6"},
        {{4, 5, 6, 8, 9, 10, 2}, "R4- 6, 8- 10, 2"},
        {{}, "R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(pp::WriteReferences(c.numbers), c.written);
        // The empty list makes "#211R/XYZ" here: the R alone counts as present, with no numbers
        // and no message.
        const auto back = pp::ReadReferences(std::string("#211") + c.written + "/XYZ");
        EXPECT_TRUE(back.present);
        EXPECT_EQ(back.message, 0) << back.Why;
        EXPECT_EQ(back.numbers, c.numbers);
    }
}

TEST(ProgramLines, ReferenceListsTheReaderRefusesOrTakesOtherwise) {
    struct Case {
        const char* name;
        std::string header;
        bool present;
        std::vector<int> numbers;
        int message;
    };
    // Odd numbers only, so that no two are neighbours: 1 and the 500 numbers from 3 to 1001 pass
    // the limit of 500 by one without a range.
    std::string many = "#211R1";
    for (int n = 3; n <= 1001; n += 2)
        many += "," + std::to_string(n); // 501 references
    // Limits apply to the expanded list, so the short text "1-501" is refused too. Range ends
    // compare as numbers: as text, "12" would sort before "8" and the backward range would pass. A
    // refused line gives back no numbers at all, not those read before the bad token.
    const Case cases[] = {
        {"R after slash is an item", "#111/XYR", false, {}, 0},
        {"no R at all", "#141.5/XY", false, {}, 0},
        {"no slash", "#211R3,4", true, {3, 4}, 0},
        {"range backwards", "#211R5-3/XY", true, {}, pp::kMsgBackwardRange},
        {"range 12 to 8", "#211R12- 8/XY", true, {}, pp::kMsgBackwardRange},
        {"501 references", many + "/XY", true, {}, pp::kMsgBadLine},
        {"range past 500", "#211R1-501/XY", true, {}, pp::kMsgBadLine},
        {"exactly 500", "#211R1-500", true, {}, 0},
        {"blank inside a token", "#211R3 4/XY", true, {}, pp::kMsgBadLine},
        {"text token", "#211R3,X'1/XY", true, {}, pp::kMsgBadLine},
        {"sign is no number", "#211R3,+4/XY", true, {}, pp::kMsgBadLine},
        {"empty token", "#211R3,,4/XY", true, {}, pp::kMsgBadLine},
        {"range without end", "#211R3-/XY", true, {}, pp::kMsgBadLine},
        // A token keeps five characters: a number they would cut to another
        // is refused as written.
        {"token cut to another number", "#211R  12345/XY", true, {}, pp::kMsgBadLine},
        {"six digits", "#211R1,200002/XY", true, {}, pp::kMsgBadLine},
        {"blanks after the number", "#211R1,2      /XY", true, {1, 2}, 0},
        {"bare R before items", "#221R/XYZ", true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = pp::ReadReferences(c.header);
        EXPECT_EQ(r.present, c.present);
        EXPECT_EQ(r.message, c.message) << r.Why;
        // The row's own list is left empty for this case; the size is compared instead of 500
        // written-out numbers.
        if (std::string(c.name) == "exactly 500") {
            EXPECT_EQ(r.numbers.size(), 500u);
        } else {
            EXPECT_EQ(r.numbers, c.numbers);
        }
        if (c.message != 0) {
            EXPECT_FALSE(r.Why.empty());
        }
        // The reason must quote the token as it was written, not the "20000" that five characters
        // would leave.
        if (std::string(c.name) == "six digits") {
            EXPECT_NE(r.Why.find("\"200002\""), std::string::npos) << r.Why;
        }
    }
}

TEST(ProgramLines, StepHeadersAreWrittenAsTheRecorderWritesThem) {
    struct Case {
        pp::HeaderFields f;
        const char* header;
    };
    // The count appears when the two numbers differ, as 5 against 3 gives ".5", and not when they
    // are equal. The first flag writes ".0" whatever the count, here 7. The second flag writes the
    // R even for an empty list. Code 514 drops all of this and stays bare.
    const Case cases[] = {
        {{"111", 1, 1, false, false, {}, "/XYZ"}, "#111/XYZ"},
        {{"141", 5, 3, false, false, {}, "/XY"}, "#141.5/XY"},
        {{"141", 7, 3, true, false, {}, "/XYDF"}, "#141.0/XYDF"},
        {{"211", 0, 0, false, true, {3, 4}, "/XYZ"}, "#211R3- 4/XYZ"},
        {{"221", 0, 0, false, true, {}, "/XYZ"}, "#221R/XYZ"},
        {{"221", 0, 0, false, true, {1, 2}, "/XY"}, "#221R1- 2/XY"},
        {{"514", 4, 3, true, true, {1}, "/XY"}, "#514"},
        {{"111", 1, 1, false, false, {}, ""}, "#111"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pp::BuildStepHeader(c.f), c.header);
}

TEST(ProgramLines, StepHeadersAreSplitIntoTheirParts) {
    // Lower case is accepted; the items come back in capitals and keep their slash.
    const auto h = pp::ParseStepHeader("#141.5r1- 3/xydf");
    EXPECT_EQ(h.code, "141");
    EXPECT_EQ(h.count, "5");
    EXPECT_EQ(h.references.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(h.items, "/XYDF");

    const auto plain = pp::ParseStepHeader("#111");
    EXPECT_EQ(plain.code, "111");
    EXPECT_FALSE(plain.count);
    EXPECT_FALSE(plain.references.present);
    EXPECT_FALSE(plain.items); // nothing ticked

    // The count is read only when "." stands at character 5.
    EXPECT_FALSE(pp::ParseStepHeader("#14.5/XY").count);
    // The count stays text at this stage, so a value that is no number gets through unchanged.
    EXPECT_EQ(pp::ParseStepHeader("#116.S3").count, "S3");
    EXPECT_EQ(pp::ReadTipNumber("#512.2"), 2);
    for (const char* bad : {"#512.", "#512.2;DROP", "#512.-1", "#512"})
        EXPECT_FALSE(pp::ReadTipNumber(bad)) << bad;
}

// A count outside the range is not clamped to the nearer bound: 201 gives 3, not 200. Text, a
// missing count and a number too large for a double fall back to the minimum as well.
TEST(ProgramLines, HeaderCountsGiveThePointCount) {
    struct Case {
        std::optional<std::string> count;
        int expected;
    };
    // Minimum 3, at most 200 points.
    const Case cases[] = {{std::nullopt, 3}, {"0", 3},   {"2", 3}, {"3", 3},    {"5", 5},
                          {"200", 200},      {"201", 3}, {"X", 3}, {"1E400", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(pp::PointCountFromHeader(c.count, 3, 200), c.expected)
            << c.count.value_or("(none)");
}

TEST(ProgramLines, LineKindsDecideWhatRunsAndWhatEndsParameters) {
    struct Case {
        const char* line;
        pp::LineKind kind;
        bool runs;
        bool endsParameters;
    };
    using K = pp::LineKind;
    // The two answers differ for the "[" line alone: it runs on its own but leaves the parameters
    // open. Recognition depends on capitals and on the first character, so "g01 X1" and " #141"
    // count as parameters.
    const Case cases[] = {
        {"#141/XY", K::StepHeader, true, true},
        {"*X   10;0.1;-0.1*", K::Tolerance, true, true},
        {"MEMO 12", K::Memo, true, true},
        {"RECALL", K::Recall, true, true},
        {"G01 X0001.000 Y0002.000 Z0003.000", K::Motion, true, true},
        {"R01 X0001.000 Y0002.000 R0001.000", K::Relative, true, true},
        {"[PT 1.000 2.000 3.000]", K::ImageTool, true, false},
        {" 3", K::Parameter, false, false},
        {"-1.5", K::Parameter, false, false},
        {"1,2,3", K::Parameter, false, false},
        {"g01 X1", K::Parameter, false, false},
        {"memo 3", K::Parameter, false, false},
        {"X", K::Parameter, false, false},
        {"", K::Parameter, false, false},
        {" #141", K::Parameter, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(pp::KindOf(c.line), c.kind);
        EXPECT_EQ(pp::RunsOnItsOwn(c.line), c.runs);
        EXPECT_EQ(pp::EndsParameters(c.line), c.endsParameters);
    }
}

// Whether a tolerance line is passed over depends on the code given with it: 291 and 111 keep it,
// 411, 514 and 999 do not. RECALL and blank lines are passed over here after 141.
TEST(ProgramLines, TheRunPassesOverMarksEmptyLinesAndLateTolerances) {
    EXPECT_TRUE(pp::RunPassesOver("", "141"));
    EXPECT_TRUE(pp::RunPassesOver("   ", "141"));
    EXPECT_TRUE(pp::RunPassesOver("RECALL", "141"));
    EXPECT_TRUE(pp::RunPassesOver("*X   10;0.1;-0.1*", "411"));
    EXPECT_TRUE(pp::RunPassesOver("*X   10;0.1;-0.1*", "514"));
    EXPECT_TRUE(pp::RunPassesOver("*X   10;0.1;-0.1*", "999"));
    EXPECT_FALSE(pp::RunPassesOver("*X   10;0.1;-0.1*", "291"));
    EXPECT_FALSE(pp::RunPassesOver("*X   10;0.1;-0.1*", "111"));
    EXPECT_FALSE(pp::RunPassesOver(" 3", "141"));
    EXPECT_FALSE(pp::RunPassesOver("#141", "141"));
}

TEST(ProgramLines, ToleranceAndStoreLines) {
    // The label is two characters wide, so the blank after X belongs to it and must survive the
    // reading.
    const pp::ToleranceLine t{"X ", "10.000", "0.05", "-0.05"};
    const std::string line = pp::WriteToleranceLine(t);
    EXPECT_EQ(line, "*X   10.000;0.05;-0.05*");
    const auto back = pp::ReadToleranceLine(line);
    EXPECT_EQ(back.label, "X ");
    EXPECT_EQ(back.nominal, "10.000");
    EXPECT_EQ(back.upper, "0.05");
    EXPECT_EQ(back.lower, "-0.05");
    const auto cut = pp::ReadToleranceLine("*D   5;0.1");
    EXPECT_EQ(cut.upper, "0.1");
    EXPECT_EQ(cut.lower, "");

    EXPECT_EQ(pp::WriteMemoLine("12"), "MEMO 12");
    struct Case {
        const char* line;
        std::optional<int> number;
    };
    // The number is read from the sixth character on, which is why "MEMO12" gives 2: the 1 stands
    // where the blank belongs. Trailing blanks are allowed, but a sign or other text gives no
    // number.
    const Case memo[] = {{"MEMO 12", 12},          {"MEMO12", 2},
                         {"MEMO 7 ", 7},           {"MEMO", std::nullopt},
                         {"MEMO x", std::nullopt}, {"MEMO 1;2", std::nullopt},
                         {"MEMO -3", std::nullopt}};
    for (const auto& c : memo)
        EXPECT_EQ(pp::ReadMemoLine(c.line), c.number) << c.line;
}

TEST(ProgramLines, ParameterLines) {
    // Step line 123 writes negated heights in signed text.
    EXPECT_EQ(pp::SignedText(-0.5), "-.5");
    EXPECT_EQ(pp::SignedText(0.25), " .25");
    // Working plane 511.
    EXPECT_EQ(pp::ReadWorkPlane(" 3"), 3);
    EXPECT_EQ(pp::ReadWorkPlane("4"), 4);
    EXPECT_FALSE(pp::ReadWorkPlane(" 5"));
    EXPECT_FALSE(pp::ReadWorkPlane("X"));
    EXPECT_FALSE(pp::ReadWorkPlane(""));
}
