#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SavedProgram.h"
#include "platform/files/Files.h"
#include "programlines/CommandTable.h"
#include "programlines/LineReading.h"
#include "programlines/ProgramFile.h"
#include "programlines/StepChecks.h"
#include "programlines/StepParameters.h"

namespace pp = partprogram;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "tav-rep-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

std::vector<std::string> Numbered(size_t count, const std::string& last) {
    std::vector<std::string> lines;
    for (size_t i = 1; i < count; ++i)
        lines.push_back("G01 X" + std::to_string(i));
    lines.push_back(last);
    return lines;
}

} // namespace

TEST(ProgramFile, SavedAsStandingWithCrLfAndEndLineAndLoadedBack) {
    TempDir dir;
    const fs::path file = dir.path / "Part.rep";
    // Lines are neither trimmed nor upper-cased; an empty item stays an empty
    // line; a byte above 127 (the code page's degree sign) passes unchanged.
    const std::vector<std::string> lines = {"#141.5/XY", "1,2,3,4,5,6,7,8,9,10,11,12,1 ",
                                            "",          "*An  10\xB0;0.1;-0.1*",
                                            "MEMO 12",   "g01 lower"};
    std::string error;
    ASSERT_TRUE(pp::SaveProgram(file, lines, &error)) << error;
    const auto bytes = platform::files::ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "#141.5/XY\r\n1,2,3,4,5,6,7,8,9,10,11,12,1 \r\n\r\n*An  10\xB0;0.1;-0.1*\r\n"
                      "MEMO 12\r\ng01 lower\r\n#999\r\n");
    auto back = SavedProgramLines(file);
    ASSERT_TRUE(back);
    auto expected = lines;
    expected.push_back("#999");
    EXPECT_EQ(*back, expected);

    // Saving again replaces the file whole.
    ASSERT_TRUE(pp::SaveProgram(file, {}, &error)) << error;
    EXPECT_EQ(*platform::files::ReadWholeFile(file), "#999\r\n");
}

TEST(ProgramFile, LineEndsAndNames) {
    EXPECT_EQ(pp::SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(pp::SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(pp::SplitLines(""), (std::vector<std::string>{}));
    for (const char* name : {"A.REP", "part.rep", "x.Rep"})
        EXPECT_TRUE(pp::HasProgramExtension(name));
    for (const char* name : {"A.REPX", "rep", "A.RE", "AREP"})
        EXPECT_FALSE(pp::HasProgramExtension(name)) << name;
}

TEST(ProgramFile, SavesRefuseMoreThan32767Lines) {
    TempDir dir;
    const fs::path file = dir.path / "LONG.REP";
    std::string error;
    EXPECT_FALSE(pp::SaveProgram(file, Numbered(32767, "G01 X0"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(pp::SaveProgram(file, Numbered(32766, "G01 X0"), &error)) << error;
    ASSERT_TRUE(SavedProgramLines(file));
    EXPECT_EQ(SavedProgramLines(file)->size(), 32767u);
}

TEST(ProgramFile, ARunLoadsLongFilesInChunks) {
    struct Case {
        const char* name;
        std::vector<std::string> file;
        std::vector<size_t> chunks;
        std::vector<int64_t> starts; // chunk start after each load
    };
    auto endAt30000 = Numbered(30000, "#999");
    endAt30000.push_back("G01 after the end");
    const Case cases[] = {
        {"70000 lines", Numbered(70000, "#999"), {30000, 30000, 10000}, {30000, 60000, 0}},
        {"30000 lines", Numbered(30000, "#999"), {30000}, {30000}},
        {"short", Numbered(12, "#999"), {12}, {0}},
        {"#999 then more", endAt30000, {30000, 1}, {30000, 30000}},
        {"no end line", Numbered(30001, "G01 X0"), {30000, 1}, {30000, 30000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t start = 0;
        for (size_t k = 0; k < c.chunks.size(); ++k) {
            std::vector<std::string> list;
            start = pp::LoadChunk(c.file, start, list);
            EXPECT_EQ(list.size(), c.chunks[k]);
            EXPECT_EQ(start, c.starts[k]);
            if (!list.empty()) {
                EXPECT_EQ(list.front(), c.file[k * 30000]);
            }
        }
    }
}

// A file is checked whole before a run: the first fault names its line (as
// printable text) and why; a sound program, trailing blanks and lines after
// "#999" included, passes.
TEST(ProgramFile, CheckedWholeBeforeARun) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int line; // 0: sound
        const char* text;
    };
    const std::string nul("G01 X1\0Y2", 9);
    const Case cases[] = {
        {"sound",
         {"#141/XY", "R01 X0100.000 Y0080.000 R0010.000", "[CI 1 2 3 4]", "#999", "G01 X1"},
         0,
         ""},
        {"sound with blanks", {"#111/XYZ ", "", "#999"}, 0, ""},
        {"empty", {}, 0, ""},
        {"blank lines only", {"", "  "}, 0, ""},
        {"cut short", {"#141/XY", "[CI 320.000 240.000", ""}, 2, "[CI 320.000 240.000"},
        {"a NUL byte", {"#111/XYZ", nul, "#999"}, 2, "G01 X1?Y2"},
        {"control bytes", {"\x01\x7f#\x02", "#999"}, 1, "??#?"},
        {"beyond every value", {"#111/XYZ", "G01 X1E999 Y0", "#999"}, 2, "G01 X1E999 Y0"},
        {"beyond a float", {"#551", "-4D40", "#999"}, 2, "-4D40"},
        {"400 digits", {"#411/", std::string(400, '9'), "#999"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = pp::CheckProgramLines(c.lines);
        if (std::string(c.what).rfind("sound", 0) == 0) {
            EXPECT_FALSE(fault) << fault->why;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->line, c.line);
        EXPECT_FALSE(fault->why.empty());
        if (c.text) {
            EXPECT_EQ(fault->text, c.text);
        }
        for (char ch : fault->text)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7f);
        EXPECT_LE(fault->text.size(), 83u);
    }
    // Read from a file: the file's name in the operator's text.
    TempDir dir;
    const fs::path file = dir.path / "JUNK.REP";
    ASSERT_TRUE(platform::files::ReplaceFile(file, std::string("PK\x03\x04\x14\0\0\0", 8)));
    pp::ProgramFault fault;
    EXPECT_FALSE(pp::ReadCheckedProgram(file, fault));
    EXPECT_EQ(fault.line, 1);
    const std::string told = pp::DescribeFault(file, fault);
    EXPECT_NE(told.find("JUNK.REP"), std::string::npos) << told;
    EXPECT_NE(told.find("line 1"), std::string::npos) << told;
    EXPECT_FALSE(pp::ReadCheckedProgram(dir.path / "MISSING.REP", fault));
    EXPECT_EQ(fault.line, 0);
}

// Each step is followed by the parameter lines of its kind and no others: a
// parameter line with no step header before it, a step followed by lines of
// another kind of step (two step lines swapped) and a step without the line
// it needs are refused, naming the first line that cannot run as it stands.
TEST(ProgramFile, StepsTakeTheirOwnParameterLines) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int line; // 0: sound
    };
    const Case cases[] = {
        {"sound",
         {"#562/",
          "5",
          "#141/XY",
          "G01 X0100.300 Y0079.800 ",
          "[CI 320.0 240.0 50.0 150.0]",
          "#511",
          " 1",
          "#552",
          "1",
          "30",
          "#123.4/X",
          " .5",
          "-1.25",
          "#542/",
          "y",
          "#532R2/X",
          "2",
          "#149",
          "10,5,0,0,0,1,8,0,0,0,0,0",
          "#199",
          "1,2,3,0,0,1,0,0,0,0,0,0,5 ",
          "#119",
          "1,2,3",
          "4 5 6",
          "#221R3,4/X",
          " RECALL 12",
          "",
          "MEMO 3",
          "*X   1.000;0.010;-0.010*",
          "#511",
          "7",
          "#999",
          " stray after the end"},
         0},
        {"two step lines swapped", {"#141/XY", "5", "#562/", "G01 X0001.000 Y0002.000", "#999"}, 2},
        {"a step line and its parameter swapped", {" 1", "#511", "#999"}, 1},
        {"a parameter after a move", {"#141/XY", "G01 X0001.000 Y0002.000", "5", "#999"}, 3},
        {"a parameter after a tolerance", {"#141/XY", "*X   1;0.1;-0.1*", "5", "#999"}, 3},
        {"a store without its address", {"#561/", "#141/XY", "#999"}, 1},
        {"a typed element without its values", {"#149", "", "10,5", "#999"}, 1},
        {"an axis after the step that follows it", {"#542/", "#141/XY", "X", "#999"}, 3},
        {"a rotation angle that is no number", {"#552", "1", "thirty", "#999"}, 3},
        {"a rotation with a third line", {"#552", "1", "30", "2", "#999"}, 4},
        {"a tip change with a line", {"#512.3", "3", "#999"}, 2},
        {"an address that is no number", {"#562/", "X", "#999"}, 2},
        // The re-edit line as its replay reads it: thirteen numbers, the
        // last an element's number.
        {"a re-edit line of twelve numbers", {"#199", "2,3,0,0,1,0,0,0,0,0,0,5 ", "#999"}, 2},
        {"a re-edit naming no element", {"#199", "1,2,3,0,0,1,0,0,0,0,0,0,1001 ", "#999"}, 2},
        {"a re-edit with a fractional element number",
         {"#199", "1,2,3,0,0,1,0,0,0,0,0,0,5.5", "#999"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = pp::CheckProgramLines(c.lines);
        if (c.line == 0) {
            EXPECT_FALSE(fault) << fault->line << ": " << fault->why;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->line, c.line) << fault->why;
        EXPECT_EQ(fault->text, c.lines[static_cast<size_t>(c.line - 1)]);
        EXPECT_FALSE(fault->why.empty());
    }
}

// The steps' descriptions walked: each described step, written with a line
// of every kind it takes, passes the check (a repeated line also twice), and
// one line more than a step takes is refused on that line. Every described
// step is one the teaching writes.
TEST(ProgramFile, EveryDescribedStepTakesTheLinesItIsTaughtWith) {
    auto sample = [](pp::ParamLine kind) -> std::optional<std::string> {
        using L = pp::ParamLine;
        if (kind == L::ElementValues || kind == L::Point) return "1,2,3";
        if (kind == L::ReEditValues) return "1,2,3,0,0,1,0,0,0,0,0,0,3";
        if (kind == L::AxisLetter) return "X";
        return "2";
    };
    for (const pp::CommandEntry& e : pp::CommandTable()) {
        const pp::StepParameters* params = pp::ParametersOf(e.code);
        if (!params) continue;
        SCOPED_TRACE(std::string(e.code));
        EXPECT_TRUE(e.taught);
        std::vector<std::string> lines = {"#" + std::string(e.code) + "/"};
        const auto taught =
            pp::TaughtParameterLines(e.code, [&](pp::ParamLine kind, int) { return sample(kind); });
        EXPECT_EQ(taught.size(), static_cast<size_t>(params->count));
        lines.insert(lines.end(), taught.begin(), taught.end());
        lines.push_back(params->repeats ? taught.back() : "2");
        lines.push_back("#999");
        const auto fault = pp::CheckStepParameters(lines);
        if (params->repeats) {
            EXPECT_FALSE(fault) << fault->line << ": " << fault->why;
        } else {
            ASSERT_TRUE(fault);
            EXPECT_EQ(fault->line, params->count + 2) << fault->why;
        }
    }
}

// Every step is one the run can carry out: a code a command has, no step
// after the end line, each recalled element given before the step (by the
// program's n-th element step, a row its "MEMO" line stored, or a row beyond
// its own steps that element memory holds before the run), two elements of
// kinds the construction takes, and each reference line followed by the tool
// record it places. The fault names the first line that cannot run and why,
// in a catalogue message.
TEST(ProgramFile, StepsTheRunCannotCarryOutAreRefused) {
    using Lines = std::vector<std::string>;
    const Lines c1 = {"#141/XY", "R01 X0010.000 Y0010.000 R0005.000", "[CI 320.0 240.0 5.0 15.0]"};
    const Lines c2 = {"#141/XY", "R01 X0030.000 Y0010.000 R0005.000", "G01 X0030.000 Y0010.000",
                      "[CI 320.0 240.0 5.0 15.0]"};
    auto join = [](std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Lines fiveSteps = {"#111/XYZ", "#111/XYZ", "#121/XY", "#121/XY", "#111/XYZ"};
    struct Case {
        const char* what;
        Lines lines;
        int line; // 0: sound
        int message;
        const char* detail;
    };
    const Case cases[] = {
        {"sound",
         join({c1,
               c2,
               {"#215R1- 2/D", "#221R1- 2/XY", "MEMO 40", "#215R40, 1/D", "#146/XYD", "#417R1, 2/",
                "#221R700, 1/XY", "#999", "#999", "G01 X1"}}),
         0, 0, ""},
        {"an unknown code", join({c1, {"#777/XY", "#999"}}), 4, pp::kMsgNoCommand, "\"777\""},
        {"the code 000", {"#000", "#999"}, 1, pp::kMsgNoCommand, "\"000\""},
        {"a step after the end line", join({c1, {"#999"}, c2, {"#999"}}), 5, pp::kMsgStepAfterEnd,
         ""},
        {"a distance ahead of the circle it uses", join({c1, {"#215R1- 2/D"}, c2, {"#999"}}), 4,
         pp::kMsgElementNotGiven, "2"},
        {"steps the program does not have", join({fiveSteps, {"#215R8- 9/D", "#999"}}), 6,
         pp::kMsgElementNotGiven, "8"},
        {"a third element after two circles", join({c1, c2, {"#215R1, 3/D", "#999"}}), 8,
         pp::kMsgElementNotGiven, "3"},
        {"a row memory does not hold", join({c1, {"#215R1, 800/D", "#999"}}), 4,
         pp::kMsgElementNotGiven, "800"},
        {"a reference line before its step header",
         join({{c1[1], c1[0], c1[2]}, c2, {"#215R1- 2/D", "#999"}}), 1,
         pp::kMsgReferencePlacesNoTool, ""},
        {"a reference line with no record after it",
         {"#141/XY", c1[1], "#999"},
         2,
         pp::kMsgReferencePlacesNoTool,
         ""},
        {"an intersection line of two circles", join({c1, c2, {"#213R1- 2/XYZ", "#999"}}), 8,
         pp::kMsgKindsNotTaken, "CI, CI"},
        {"an angle of two circles", join({c1, c2, {"#216R1- 2/A", "#999"}}), 8,
         pp::kMsgKindsNotTaken, "CI, CI"},
        {"an intersection line of two stored circles",
         {"#213R700, 701/XYZ", "#999"},
         1,
         pp::kMsgKindsNotTaken,
         "CI, CI"},
        {"a range ending below its start", join({c1, c2, {"#215R2- 1/D", "#999"}}), 8, 0,
         "the range 2 to 1 runs backwards"},
    };
    // Element memory before the run: circles under 700 and 701.
    const pp::StoredRow stored = [](int row) -> std::optional<std::string> {
        if (row == 700 || row == 701) return "CI";
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = pp::CheckProgramLines(c.lines, stored);
        if (c.line == 0) {
            EXPECT_FALSE(fault) << fault->line << ": " << fault->why;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->line, c.line) << fault->why;
        EXPECT_EQ(fault->text, c.lines[static_cast<size_t>(c.line - 1)]);
        EXPECT_EQ(fault->message, c.message) << fault->why;
        if (c.detail) {
            EXPECT_EQ(fault->why, c.detail);
        }
    }
    // As the operator reads it: the file, the line, the message and what follows it.
    const auto fault = pp::CheckProgramLines(join({c1, {"#777/XY", "#999"}}));
    ASSERT_TRUE(fault);
    const std::string told =
        pp::DescribeFault("/p/CIRCLES.REP", *fault, [](int n) { return "M" + std::to_string(n); });
    EXPECT_EQ(told, "/p/CIRCLES.REP\r\nline 4: \"#777/XY\"\r\nM1968 \"777\"");
}

// Damaged copies of a sound program: each is refused before its run, naming
// the line that holds the fault and the real reason, so that no run stops
// part-way (or ends with a value from nothing) on a fault the check can see.
TEST(ProgramFile, DamagedCopiesAreRefusedNamingTheirLine) {
    using Lines = std::vector<std::string>;
    const Lines circles = {"#141/XY", "[CI 320.0 240.0 5.0 15.0]", "#141/XY",
                           "[CI 320.0 240.0 5.0 15.0]"};
    // The circles, then `tail`, then the end line.
    auto with = [&circles](const Lines& tail) {
        Lines all = circles;
        all.insert(all.end(), tail.begin(), tail.end());
        all.push_back("#999");
        return all;
    };
    struct Case {
        const char* what;
        Lines tail;
        int line;         // in `tail`, from 1; 0: sound
        const char* says; // a part of why
    };
    const Case cases[] = {
        {"sound",
         {"#215R1- 2/,XY:LC", "MEMO 1000", "#561/", " 3", "#562/", "3", "#562/", " 5"},
         0,
         ""},
        {"an end line with a blank after it", {"#215R1, 2/,XY:LC", "#999 "}, 0, ""},
        {"a stack recall", {"#215R/,XY:LC"}, 0, ""},
        // References.
        {"one reference for two", {"#215R2/,XY:LC"}, 1, "takes 2 elements and names 1"},
        {"three references for two", {"#216R1- 2, 1/A"}, 1, "takes 2 elements and names 3"},
        {"two for the simple combination", {"#291R1, 2/X"}, 1, "takes 1 element and names 2"},
        {"the same element twice", {"#215R1,1/,XY:LC"}, 1, "names element 1 twice"},
        {"the same stored element twice", {"#221R700, 700/XY"}, 1, "names element 700 twice"},
        // An alignment on the newest elements, as the measuring window's
        // button teaches it: no output items follow its stack recall.
        {"a stack recall with nothing after it", {"#131/WF", "#521R"}, 0, ""},
        {"a number longer than a reference keeps", {"#215R1,200002/D"}, 1, "\"200002\""},
        {"a number pushed past what a reference keeps", {"#215R1,    12/D"}, 1, "\"12\""},
        // Addresses of the coordinate-system store.
        {"a recall of 20", {"#562/", " 20"}, 2, "1 to 19"},
        {"a store of 21", {"#561/", " 21"}, 2, "1 to 20"},
        {"a store of 0", {"#561/", " 0"}, 2, "1 to 20"},
        {"a recall of 7.5", {"#562/", " 7.5"}, 2, "\"7.5\""},
        {"a recall of -3", {"#562/", "-3"}, 2, "\"-3\""},
        {"a recall of a system never stored", {"#562/", " 3"}, 2, "address 3"},
        {"a recall before the program stores it", {"#562/", " 3", "#561/", " 3"}, 2, "address 3"},
        // Element memory rows.
        {"MEMO 5000", {"MEMO 5000"}, 1, "1 to 1000"},
        {"MEMO 0", {"MEMO 0"}, 1, "1 to 1000"},
        {"MEMO x", {"MEMO x"}, 1, "1 to 1000"},
        {"MEMO with no number", {"MEMO"}, 1, "1 to 1000"},
        {"MEMO 7.5", {"MEMO 7.5"}, 1, "1 to 1000"},
        // A tip change.
        {"a tip that is no whole number", {"#512.x"}, 1, "no whole number"},
        {"a tip with more after its number", {"#512.1 OR 1=1"}, 1, "no whole number"},
    };
    // Element memory holds circles under 700 and 701; the store holds a
    // system under 5 only.
    const pp::StoredRow stored = [](int row) -> std::optional<std::string> {
        if (row == 700 || row == 701) return "CI";
        return std::nullopt;
    };
    const pp::StoredAddress storedAddress = [](int address) {
        return pp::AddressAnswer{address == 5, {}};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = with(c.tail);
        const auto fault = pp::CheckProgramLines(lines, stored, storedAddress);
        if (c.line == 0) {
            EXPECT_FALSE(fault) << fault->line << ": " << fault->why;
            continue;
        }
        ASSERT_TRUE(fault);
        const int line = static_cast<int>(circles.size()) + c.line;
        EXPECT_EQ(fault->line, line) << fault->why;
        EXPECT_EQ(fault->text, lines[static_cast<size_t>(line - 1)]);
        EXPECT_NE(fault->why.find(c.says), std::string::npos) << fault->why;
    }
}

// What the run would refuse for what the stores or the machine already tell
// is refused before it, naming the line and why: a store or recall of a work
// system in a store that cannot be read, a stack recall of two kinds the
// construction cannot take where the steps before it give them, a home
// search on a stage that runs none, and a calculation line with nothing
// before it to calculate or finish.
TEST(ProgramFile, WhatTheStoresAndTheMachineTellIsRefusedBeforeTheRun) {
    using Lines = std::vector<std::string>;
    const pp::StoredAddress unreadable = [](int) {
        return pp::AddressAnswer{false, "the table cannot be opened"};
    };
    const pp::StoredAddress stored = [](int) { return pp::AddressAnswer{true, {}}; };
    pp::ReadingRules plain;
    plain.armedBeforeRun = false;
    pp::ReadingRules ownController = plain;
    ownController.runsHomeSearch = false;
    pp::ReadingRules armed = plain;
    armed.armedBeforeRun = true;
    const Lines twoPoints = {"#119/XYZ", "10,20,30", "#119/XYZ", "30,40,50"};
    auto then = [](Lines lines, const Lines& tail) {
        lines.insert(lines.end(), tail.begin(), tail.end());
        lines.push_back("#999");
        return lines;
    };
    struct Case {
        const char* what;
        Lines lines;
        const pp::StoredAddress* store;
        const pp::ReadingRules* rules;
        int line;         // 0: sound
        const char* says; // the reason, or the kinds after message 1972
    };
    const Case cases[] = {
        {"a recall from a store that cannot be read",
         {"#562/", " 3", "#999"},
         &unreadable,
         &plain,
         2,
         "the table cannot be opened"},
        {"a store into a store that cannot be read",
         {"#561/", " 3", "#999"},
         &unreadable,
         &plain,
         2,
         "the table cannot be opened"},
        {"a recall from a store that holds it", {"#562/", " 3", "#999"}, &stored, &plain, 0, ""},
        {"an angle of the two points typed before it", then(twoPoints, {"#216R/"}), &stored, &plain,
         5, "PT, PT"},
        {"an angle of two lines measured before it",
         {"#121/XY", "#121/XY", "#216R/", "#999"},
         &stored,
         &plain,
         0,
         ""},
        {"an angle of a point and what the stack held before the run",
         {"#119/XYZ", "10,20,30", "#216R/", "#999"},
         &stored,
         &plain,
         0,
         ""},
        {"an angle after a distance, which leaves its inputs on the stack",
         then(twoPoints, {"#215R/", "#216R/"}), &stored, &plain, 0, ""},
        {"a home search on the stage's own controller",
         {"G09", "#999"},
         &stored,
         &ownController,
         1,
         "home searches run on the serial CNC box only"},
        {"a home search on the CNC box", {"G09", "#999"}, &stored, &plain, 0, ""},
        {"a calculation alone",
         {"G04", "#999"},
         &stored,
         &plain,
         1,
         "no command is armed and no image tool is placed for the line to calculate"},
        {"a calculation after a circle", {"#141/XY", "G04", "#999"}, &stored, &plain, 0, ""},
        {"a calculation after a tool record",
         {"[CI 320.0 240.0 5.0 15.0]", "G04", "#999"},
         &stored,
         &plain,
         0,
         ""},
        {"a calculation the run passes on to a tool record",
         {"G04", "[CI 320.0 240.0 5.0 15.0]", "#999"},
         &stored,
         &plain,
         0,
         ""},
        {"a calculation before a step",
         {"G04", "#141/XY", "#999"},
         &stored,
         &plain,
         1,
         "no command is armed and no image tool is placed for the line to calculate"},
        {"a calculation of a command armed before the run",
         {"G04", "#999"},
         &stored,
         &armed,
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = pp::CheckProgramLines(c.lines, {}, *c.store, *c.rules);
        if (c.line == 0) {
            EXPECT_FALSE(fault) << fault->line << ": " << fault->why;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->line, c.line) << fault->why;
        EXPECT_EQ(fault->text, c.lines[static_cast<size_t>(c.line - 1)]);
        EXPECT_EQ(fault->why, c.says);
        // The kinds follow the catalogue's words; the other reasons stand alone.
        EXPECT_EQ(fault->message, c.line == 5 ? pp::kMsgKindsNotTaken : 0);
    }
}

// An editor's byte-order mark before the first line is read past, by the
// check and by the run's load alike; "#999 " ends the program.
TEST(ProgramFile, ByteOrderMarkIsReadPast) {
    EXPECT_EQ(pp::SplitLines("\xEF\xBB\xBF#141/XY\r\n#999\r\n"),
              (std::vector<std::string>{"#141/XY", "#999"}));
    // Only at the start of the file.
    EXPECT_EQ(pp::SplitLines("a\r\n\xEF\xBB\xBF"), (std::vector<std::string>{"a", "\xEF\xBB\xBF"}));
    TempDir dir;
    const fs::path file = dir.path / "BOM.REP";
    ASSERT_TRUE(platform::files::ReplaceFile(file, "\xEF\xBB\xBF#562/\r\n 5\r\n#999 \r\n"));
    pp::ProgramFault fault;
    const auto lines = pp::ReadCheckedProgram(file, fault);
    ASSERT_TRUE(lines) << fault.line << ": " << fault.why;
    EXPECT_EQ(lines->front(), "#562/");
    std::vector<std::string> loaded;
    EXPECT_EQ(pp::LoadChunk(*lines, 0, loaded), 0);
    EXPECT_EQ(loaded, *lines);
}

// What the run would refuse part-way for what a line holds is refused before
// the run, by the reader the run reads the line with, naming the line and
// why: a count above the command's most, values the program's tables do not
// take, coordinates that are no numbers, lines of no code, tool records of
// no number or no kind, references that name no element or an element a
// "MEMO" line stored nothing under, and a file longer than the run takes.
TEST(ProgramFile, LinesTheRunWouldRefuseAreRefusedBeforeIt) {
    // The program's rules as a run holds them: commands take at most 200
    // points, a tip is 0.01 to 20 mm, a tolerance value is a number, and
    // the run starts with an empty element stack.
    pp::ReadingRules rules;
    rules.mostPoints = [](std::string_view) { return 200; };
    rules.probeDiameter = [](std::string_view text) -> std::optional<std::string> {
        const double d = std::atof(std::string(text).c_str());
        if (d >= 0.01 && d <= 20) return std::nullopt;
        return "a tip is 0.01 to 20 mm";
    };
    rules.toleranceValue = [](std::string_view v) {
        return std::string(v).find_first_not_of(" -.0123456789") == std::string::npos;
    };
    rules.newestBeforeRun = false;
    const pp::StoredRow stored = [](int row) -> std::optional<std::string> {
        if (row == 401 || row == 402) return "PT";
        return std::nullopt;
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int line;        // the line refused; 0: none
        const char* why; // what the reason says
    };
    const Case cases[] = {
        {"a taught program",
         {"#181.8/XYZ", "#411/", "2", "#221R401- 402/XYZ", "MEMO 3", "#215R3, 402/D", "#999"},
         0,
         ""},
        {"a cone count of 5000",
         {"#181.5000/XYZ", "#999"},
         1,
         "the point count 5000 is above the most the command takes, 200"},
        {"a probe diameter of 700", {"#411/", "700", "#999"}, 2, "a tip is 0.01 to 20 mm"},
        {"a probe diameter after a blank line",
         {"#411/", "", "700", "#999"},
         3,
         "a tip is 0.01 to 20 mm"},
        {"a reference position with blanks in its fields",
         {"R01 X 1.5 Y -2 R 3", "[CI 1.000 2.000 3.000 4.000]", "#999"},
         1,
         "a coordinate of the reference position is no number"},
        {"a move of no code", {"G08", "#999"}, 1, "no motion line has the code \"G08\""},
        {"a move with a letter in Z",
         {"G01 X0001.000 Y0002.000 Z00A3.000", "#999"},
         1,
         "a coordinate of the move is no number"},
        {"a focus speed beyond a whole number",
         {"G02 1 2 3 4 5 99999 1 1 1", "#999"},
         1,
         "a focus setting is out of range"},
        {"a tool record with a letter in a value",
         {"#141/XY", "[BX 119O.100 2.000 3.000 4.000]", "#999"},
         2,
         "the tool record value \"119O.100\" is no number"},
        {"a tool record of no kind",
         {"#141/XY", "[ZZ 1.000 2.000]", "#999"},
         2,
         "\"ZZ\" is no kind of tool"},
        {"a MEMO line before any element", {"MEMO 3", "#215R3,402/D", "#999"}, 2, "3"},
        {"a range from element 0",
         {"#221R0- 2/XYZ", "#999"},
         1,
         "element 0 is no element: elements are numbered from 1"},
        {"an empty reference",
         {"#221R,401/XYZ", "#999"},
         1,
         "a reference is empty: a \",\" or \"-\" with no element number beside it"},
        {"three references joined by two ranges",
         {"#221R401-402-403/XYZ", "#999"},
         1,
         "the range from 401 has a second \"-\": a range is its first and last element "
         "joined by one \"-\""},
        {"a tip of no whole number",
         {"#512.X", "#999"},
         1,
         "the probe tip after \"#512.\" is no whole number"},
        {"a tolerance for the material condition",
         {"#221R401- 402/X", "*M  1;0.1;-0.1*", "#999"},
         2,
         "no material-condition judgement"},
        {"a tolerance label of no item",
         {"#221R401- 402/X", "*9   1;0.1;-0.1*", "#999"},
         2,
         "the label \"9 \" names no output item"},
        {"a tolerance value of no length",
         {"#221R401- 402/X", "*X  1;abc;-0.1*", "#999"},
         2,
         "the value \"abc\" is no length"},
        {"an angle beyond any turn",
         {"#551", "1E30", "#999"},
         2,
         "the angle is no number a turn can be"},
        {"a step height beyond the stage",
         {"#123", "1E30", "1", "#999"},
         2,
         "a height beyond the stage's reach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = pp::CheckProgramLines(c.lines, stored, {}, rules);
        if (c.line == 0) {
            EXPECT_FALSE(fault) << fault->line << ": " << fault->why;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->line, c.line) << fault->why;
        EXPECT_EQ(fault->text, c.lines[static_cast<size_t>(c.line - 1)]);
        EXPECT_EQ(fault->why, c.why);
    }
    // A file longer than the run's list takes, refused at its first line
    // past it; one line fewer runs.
    std::vector<std::string> longest(pp::kMaxWholeFileLines - 1, "G04");
    longest.push_back("#999");
    EXPECT_FALSE(pp::CheckProgramLines(longest, stored, {}, rules));
    std::vector<std::string> tooLong(32800 - 1, "G04");
    tooLong.push_back("#999");
    const auto fault = pp::CheckProgramLines(tooLong, stored, {}, rules);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 32768);
    EXPECT_EQ(fault->why, "the file goes on past line 32767, the most lines a program can have");
}
