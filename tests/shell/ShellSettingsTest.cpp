/*
 * Checks how the shell's settings come out of the INI file: the defaults when the file is missing
 * or empty, how odd texts are cut and converted, and what happens beyond sixteen bits. The reading
 * tests write a small file with WriteIni, call the shell's readers on it and compare the returned
 * fields. One test goes the other way and writes a pending item, then reads it back through the
 * profile functions. The last test covers the text helpers for title, version and drive, which
 * need no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempHome.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/ShellSettings.h"
#include "shell/ShellState.h"

namespace {
// Binary mode keeps the CR LF pairs as given on every platform. Opening the stream truncates, so
// each call replaces the whole file.
void WriteIni(const std::string& text) {
    std::ofstream(platform::files::SystemFolder() / shell::kIniFileName, std::ios::binary) << text;
}
} // namespace

TEST(ShellSettings, MissingOrEmptyFileGivesTheDefaults) {
    // The first pass has no file at all, the second one of zero bytes. The home is made inside the
    // loop, so the passes do not share a folder.
    for (bool createEmpty : {false, true}) {
        TempHome home;
        if (createEmpty) WriteIni("");
        const shell::LoadTimeSettings s = shell::ReadLoadTimeSettings(shell::kIniFileName);
        EXPECT_EQ(s.DecimalMark, '.');
        EXPECT_EQ(s.MachineSetting, 0);
        EXPECT_EQ(s.Edgeoffset, 0);
        EXPECT_EQ(s.TransferToRef, 0);
        EXPECT_TRUE(s.FixedPointCount);
        EXPECT_EQ(s.ExcelMode, 1);
        EXPECT_EQ(s.SynchroDel, 1);
        const shell::ReticleSettings r = shell::ReadReticleSettings(shell::kIniFileName);
        EXPECT_EQ(r.CircleSize, 20);
        EXPECT_EQ(r.XPosi, 320);
        EXPECT_EQ(r.YPosi, 240);
        EXPECT_EQ(shell::ReadRepeatStopMethod(shell::kIniFileName), 0);
        // Reading never creates the file.
        EXPECT_EQ(std::filesystem::exists(platform::files::SystemFolder() / shell::kIniFileName),
                  createEmpty);
    }
}

TEST(ShellSettings, ValuesAreCutAndConvertedAsTheirReadersDo) {
    // Each case is one line of the file and a check of the one field it affects; the lambdas
    // capture nothing, so they convert to plain function pointers. The Edgeoffset cases show that
    // halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const struct {
        const char* line;
        void (*check)(const shell::LoadTimeSettings&);
    } cases[] = {
        {"DecimalMark=,", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.DecimalMark, ','); }},
        {"DecimalMark=,x", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.DecimalMark, ','); }},
        {"Edgeoffset=2abc", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.Edgeoffset, 2); }},
        {"Edgeoffset=abc", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.Edgeoffset, 0); }},
        {"Edgeoffset=2.5", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.Edgeoffset, 2); }},
        {"Edgeoffset=3.5", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.Edgeoffset, 4); }},
        // Length 10 keeps nine characters: cutting the tenth digit would
        // change the number, so the value is refused for the default 0.
        {"MachineSetting=0000000001",
         [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.MachineSetting, 0); }},
        {"MachineSetting=2",
         [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.MachineSetting, 2); }},
        // Length 2 would cut "12" to "1": refused for the default 0.
        {"LimitPoint=12", [](const shell::LoadTimeSettings& s) { EXPECT_TRUE(s.FixedPointCount); }},
        {"LimitPoint=1 ",
         [](const shell::LoadTimeSettings& s) { EXPECT_FALSE(s.FixedPointCount); }},
        {"LimitPoint=0", [](const shell::LoadTimeSettings& s) { EXPECT_TRUE(s.FixedPointCount); }},
        {"ExcelMode=3", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.ExcelMode, 1); }},
        {"ExcelMode=2", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.ExcelMode, 2); }},
        {"ExcelMode=0", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.ExcelMode, 1); }},
        {"SynchroDel=0", [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.SynchroDel, 0); }},
        {"TransferToRef=1",
         [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.TransferToRef, 1); }},
        // Section and key names without regard to case.
        {"transfertoref=5",
         [](const shell::LoadTimeSettings& s) { EXPECT_EQ(s.TransferToRef, 5); }},
    };
    for (const auto& c : cases) {
        TempHome home;
        // The section is written as [System] here and as [SYSTEM] in the next test, so these cases
        // also depend on section names matching in any case.
        WriteIni(std::string("[System]\r\n") + c.line + "\r\n");
        // The checks sit in lambdas far from this loop; the trace names the failing line of the
        // table.
        SCOPED_TRACE(c.line);
        c.check(shell::ReadLoadTimeSettings(shell::kIniFileName));
    }
}

// A value that no 16-bit integer holds reads as the key's default (not 0, and
// without stopping the program); a text without a number still reads 0.
TEST(ShellSettings, ValuesBeyondSixteenBitsReadAsTheKeysDefault) {
    // The bounds are exact: -32768 is the lowest 16-bit value and is kept, while 32768 is one too
    // many and gives the defaults. 1E-300 is a valid number that rounds to 0, and "nan" counts as
    // text without a number.
    const struct {
        std::string value;
        int16_t circle, x, y; // defaults 20, 320, 240
    } cases[] = {
        {"no number", 0, 0, 0},
        {"1E999", 20, 320, 240},
        {std::string(400, '9'), 20, 320, 240},
        {"-1E300", 20, 320, 240},
        {"3.5E38", 20, 320, 240},
        {"32768", 20, 320, 240},
        {"-32768", -32768, -32768, -32768},
        {"1E-300", 0, 0, 0},
        {"nan", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Twelve characters are enough to tell the cases apart and keep the 400 nines out of the
        // trace.
        SCOPED_TRACE(c.value.substr(0, 12));
        TempHome home;
        // One value goes under four keys with different defaults, so a reader that fell back to
        // another key's default would show up.
        WriteIni("[SYSTEM]\r\nCroseLineCircleSize=" + c.value + "\r\nCroseLineXPosi=" + c.value +
                 "\r\nCroseLineYPosi=" + c.value + "\r\nEdgeoffset=" + c.value + "\r\n");
        const shell::ReticleSettings r = shell::ReadReticleSettings(shell::kIniFileName);
        EXPECT_EQ(r.CircleSize, c.circle);
        EXPECT_EQ(r.XPosi, c.x);
        EXPECT_EQ(r.YPosi, c.y);
        // Edgeoffset reads nine characters; its default is 0.
        EXPECT_EQ(shell::ReadLoadTimeSettings(shell::kIniFileName).Edgeoffset,
                  c.circle == -32768 ? -32768 : 0);
    }
}

TEST(ShellSettings, PendingOutputItemSettingIsWrittenUnderItsCommandCode) {
    TempHome home;
    // An empty pending setting counts as success but writes nothing, so the file does not even
    // come into being.
    EXPECT_TRUE(shell::WritePendingMeasuSet("", shell::kIniFileName));
    EXPECT_FALSE(std::filesystem::exists(platform::files::SystemFolder() / shell::kIniFileName));
    // The first three characters are the key and the rest is the value: "1415/XYZD" is stored as
    // 141=5/XYZD.
    EXPECT_TRUE(shell::WritePendingMeasuSet("1415/XYZD", shell::kIniFileName));
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SETMEASU", "141", "", 256, shell::kIniFileName),
        "5/XYZD");
}

TEST(ShellSettings, TitleVersionAndCaption) {
    EXPECT_EQ(shell::MakeAppTitle(), "Tav25D    ");
    EXPECT_EQ(shell::MakeVersionText(1, 5), "01.05");
    // The second number is padded to two digits and cut, not rounded: 5 gives "05" and 345 gives
    // "34".
    EXPECT_EQ(shell::MakeVersionText(12, 345), "12.34");
    EXPECT_EQ(shell::MakeMainCaption("01.05"), "Tav25D 3-Axis   Version 01.05");
    EXPECT_EQ(shell::DriveOf("C:\\TAV"), "C:");
    EXPECT_EQ(shell::PathWithoutDrive("C:\\TAV"), "\\TAV");
    // A path without a drive letter gives an empty drive and comes back whole from
    // PathWithoutDrive.
    EXPECT_EQ(shell::DriveOf("/home/op/Tav25D"), "");
    EXPECT_EQ(shell::PathWithoutDrive("/home/op/Tav25D"), "/home/op/Tav25D");
}
