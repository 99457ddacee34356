/*
 * Checks how the save window turns a typed name and a list of program lines into a file on disk.
 * Each test makes its own temporary folder, sets Text1, calls Command1_Click directly and then
 * compares its return value with Result, and with the file or ErrorText. A refused or failed save
 * must leave Result at Open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "partprogram/FolderLists.h"
#include "partprogram/frmVEREPSV.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;
using partprogram::frmVEREPSV;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "tav-repsv-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
        // writable buffer and not a constant.
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

TEST(SaveWindow, SavesOverAnExistingFileAndListsProgramsInAnyCase) {
    TempDir dir;
    ASSERT_TRUE(platform::files::ReplaceFile(dir.path / "old.rep", "G01\r\n#999\r\n"));
    ASSERT_TRUE(platform::files::ReplaceFile(dir.path / "NOTES.TXT", "x"));
    // A folder named like a program: the listing below must leave it out, just as it leaves out
    // NOTES.TXT.
    fs::create_directory(dir.path / "SUB.REP");
    frmVEREPSV w(dir.path);
    // The window's file list.
    EXPECT_EQ(partprogram::ListFolder(dir.path)->programs, (std::vector<std::string>{"old.rep"}));
    w.Text1 = "old.rep"; // the listed file clicked
    ASSERT_TRUE(w.Command1_Click({"#141/XY", "MEMO 3"})) << w.ErrorText();
    EXPECT_EQ(w.Result(), frmVEREPSV::Outcome::Saved);
    // The old G01 line is gone, and #999 comes from the save itself, since the two lines passed in
    // hold none.
    EXPECT_EQ(*platform::files::ReadWholeFile(dir.path / "old.rep"),
              "#141/XY\r\nMEMO 3\r\n#999\r\n");
}

TEST(SaveWindow, NamesShorterThanFiveCannotBeSavedAndEmptyProgramsHoldTheEndLine) {
    TempDir dir;
    frmVEREPSV w(dir.path);
    // The start text and names holding a wildcard are patterns, not names.
    for (const char* name : {"", "A.RE", "ABCD", "*.REP", "*.REPBORES.REP", "BO?ES.REP"}) {
        // "A.RE" and "ABCD" fail by length with four characters; "*.REP" has the five needed and
        // fails by its wildcard alone.
        w.Text1 = name;
        EXPECT_FALSE(w.Command1Enabled()) << name;
        EXPECT_FALSE(w.Command1_Click({}));
    }
    EXPECT_EQ(w.Result(), frmVEREPSV::Outcome::Open);
    EXPECT_TRUE(fs::is_empty(dir.path));
    w.Text1 = "A.REP";
    ASSERT_TRUE(w.Command1_Click({})) << w.ErrorText();
    EXPECT_EQ(*platform::files::ReadWholeFile(dir.path / "A.REP"), "#999\r\n");
}

TEST(SaveWindow, AFailedSaveReportsAndStaysOpen) {
    TempDir dir;
    frmVEREPSV w(dir.path / "missing-folder");
    w.Text1 = "PART.REP";
    EXPECT_FALSE(w.Command1_Click({"#111"}));
    EXPECT_EQ(w.Result(), frmVEREPSV::Outcome::Open);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(w.ErrorText().rfind("ERROR CODE IS 75\r\n\"", 0), 0u) << w.ErrorText();
    EXPECT_EQ(w.ErrorText().back(), '"');
    EXPECT_EQ(partprogram::ListFolder(dir.path / "missing-folder"), std::nullopt);
}
