#include "platform/files/Files.h"
#include "TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(ReplaceFile(f, "second"));
    EXPECT_EQ(ReadWholeFile(f).value(), "second");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home.path())) ++entries;
    EXPECT_EQ(entries, 1);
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
    EXPECT_EQ(FindNoCase(home.path(), "Other.db"), home.file("Other.db"));
}
