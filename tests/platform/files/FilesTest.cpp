/*
 * Checks the file helpers inside a TempHome, a home folder made for each test. ReplaceFile and
 * ProduceFile must either put the complete new contents in place or leave the old file as it was,
 * with a message and no temporary beside it. The reading tests insist that a failure is reported
 * and not passed off as short or empty contents. The rest covers finding and choosing names, and
 * clearing up what interrupted saves left.
 */
#include "platform/files/Files.h"
#include "FileFaults.h"
#include "TempHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform::files;

TEST(Files, FoldersFollowTheHomeVariable) {
    TempHome home;
    EXPECT_EQ(SystemFolder(), home.path());
    EXPECT_EQ(ProgramFolder(), home.path());
}

TEST(Files, ReplaceWritesWholeFileAndKeepsNoTemporary) {
    TempHome home;
    auto f = home.file("a.txt");
    ASSERT_TRUE(ReplaceFile(f, "first version, longer"));
    // The second text is shorter than the first, so writing over the old bytes without truncating
    // would leave a tail and fail the comparison.
    ASSERT_TRUE(ReplaceFile(f, "second"));
    EXPECT_EQ(ReadWholeFile(f).value(), "second");
    EXPECT_EQ(EntriesIn(home.path()), 1);
}

TEST(Files, ReplaceIntoMissingFolderFailsAndReportsIt) {
    TempHome home;
    std::string err;
    EXPECT_FALSE(ReplaceFile(home.file("no/such/folder.txt"), "x", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(ReadWholeFile(home.file("missing")).has_value());
}

TEST(Files, FindNoCaseMatchesExistingSpelling) {
    TempHome home;
    ASSERT_TRUE(ReplaceFile(home.file("VEMO.INX"), "x"));
    EXPECT_EQ(FindNoCase(home.path(), "Vemo.inx"), home.file("VEMO.INX"));
    // With no match in any spelling, the wanted path comes back as given, so a caller can use it
    // to create the file.
    EXPECT_EQ(FindNoCase(home.path(), "Other.db"), home.file("Other.db"));
}

TEST(Files, ProducedFileReplacesTheOldOnlyWhenTheProducerSucceeds) {
    TempHome home;
    const auto f = home.file("book.bin");
    ASSERT_TRUE(ReplaceFile(f, "old"));
    // The producer writes by name, as a library that opens the file itself.
    auto writes = [](std::string text, bool result) {
        return [text, result](const std::filesystem::path& temp, std::string& why) {
            std::ofstream(temp, std::ios::binary | std::ios::trunc) << text;
            if (!result) why = "the library gave up";
            return result;
        };
    };
    std::string err;
    EXPECT_FALSE(ProduceFile(f, writes("half", false), &err));
    EXPECT_EQ(err, "the library gave up");
    EXPECT_EQ(ReadWholeFile(f).value(), "old");
    EXPECT_EQ(EntriesIn(home.path()), 1);

    // A producer that throws is a failed save, reported like one.
    err.clear();
    EXPECT_FALSE(ProduceFile(
        f,
        [](const std::filesystem::path& temp, std::string&) -> bool {
            // Something is written before the throw, so the entry count below also proves that a
            // half-written temporary is removed when the producer throws.
            std::ofstream(temp) << "partial";
            throw std::runtime_error("out of memory");
        },
        &err));
    EXPECT_NE(err.find("out of memory"), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(f).value(), "old");
    EXPECT_EQ(EntriesIn(home.path()), 1);

    ASSERT_TRUE(ProduceFile(f, writes("new", true), &err)) << err;
    EXPECT_EQ(ReadWholeFile(f).value(), "new");
    EXPECT_EQ(EntriesIn(home.path()), 1);
    // The mask keeps the nine permission bits. 0644 lets the owner write and everyone read, so a
    // replaced file stays readable by other users.
    EXPECT_EQ(std::filesystem::status(f).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
}

TEST(Files, ProduceIntoMissingFolderFailsWithoutCallingTheProducer) {
    TempHome home;
    bool called = false;
    std::string err;
    EXPECT_FALSE(ProduceFile(
        home.file("no/such/book.bin"),
        [&](const std::filesystem::path&, std::string&) { return called = true; }, &err));
    EXPECT_FALSE(called);
    EXPECT_NE(err.find("no/such"), std::string::npos) << err;
}

TEST(Files, FreeFileNameNeverNamesAnExistingFile) {
    TempHome home;
    const auto wanted = home.file("ResultLog.pdf");
    EXPECT_EQ(FreeFileName(wanted), wanted);
    ASSERT_TRUE(ReplaceFile(wanted, "1"));
    // With the plain name and (2) both taken, the next candidate is (3). Numbering starts at 2,
    // the plain name counting as the first.
    ASSERT_TRUE(ReplaceFile(home.file("ResultLog (2).pdf"), "2"));
    EXPECT_EQ(FreeFileName(wanted), home.file("ResultLog (3).pdf"));
}

TEST(Files, AFailedReadIsAnErrorNeverAShortFile) {
    TempHome home;
    const auto f = home.file("Tav25D.INI");
    ASSERT_TRUE(ReplaceFile(f, std::string(300, 'x')));
    std::string err;
    // The fault stays in force until Clear, which is why it is lifted before the full 300 bytes
    // are read back.
    filefaults::FailReadsAfter(f, 120);
    EXPECT_FALSE(ReadWholeFile(f, &err).has_value());
    filefaults::Clear();
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(f).value().size(), 300u);

    // A folder is not an empty file.
    std::filesystem::create_directory(home.file("folder"));
    err.clear();
    EXPECT_FALSE(ReadWholeFile(home.file("folder"), &err).has_value());
    EXPECT_NE(err.find("not a file"), std::string::npos) << err;
}

TEST(Files, TemporariesOfInterruptedSavesAreRemoved) {
    TempHome home;
    // What a kill during two saves left behind, beside files of the user.
    for (const char* name :
         {".a.txt.Ab3xY9", ".Results.xlsx.q1W2e3", ".hidden", ".a.txt.notmine", "a.txt.Ab3xY9"})
        ASSERT_TRUE(ReplaceFile(home.file(name), "left"));
    // Saving a.txt clears the leftovers of a.txt alone; the one belonging to Results.xlsx waits
    // for RemoveStaleTemporaries, which goes through the whole folder.
    ASSERT_TRUE(ReplaceFile(home.file("a.txt"), "new"));
    EXPECT_FALSE(std::filesystem::exists(home.file(".a.txt.Ab3xY9")));
    EXPECT_TRUE(std::filesystem::exists(home.file(".Results.xlsx.q1W2e3")));

    RemoveStaleTemporaries(home.path());
    EXPECT_FALSE(std::filesystem::exists(home.file(".Results.xlsx.q1W2e3")));
    for (const char* kept : {".hidden", ".a.txt.notmine", "a.txt.Ab3xY9", "a.txt"})
        EXPECT_TRUE(std::filesystem::exists(home.file(kept))) << kept;
}
