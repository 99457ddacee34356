/*
 * Checks the folder chooser's lists: which places count as drives, which drive a folder belongs
 * to, and what a folder holds. The drive tests work on a made-up mount list, with the temp folder
 * standing as home, and feed the resulting drives into the lookup. The listing test builds a real
 * folder and removes it at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "partprogram/FolderLists.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;
using namespace partprogram;

TEST(FolderLists, DrivesAreTheRootTheHomeAndMediaMounts) {
    const fs::path home = fs::temp_directory_path();
    // "/mnt/usb/" and "/mnt/usb" must merge into one drive, and "/mediafiles" must not pass as
    // lying under "/media". The result has the root and home first, then the mounts in sorted
    // order rather than as given.
    const std::vector<fs::path> mounts{"/",           "/proc",    "/mnt/usb/",  "/media/op/CARD",
                                       "/mediafiles", "/mnt/usb", "/home/x/mnt"};
    const std::vector<fs::path> drives = DriveList(home, mounts);
    EXPECT_EQ(drives, (std::vector<fs::path>{"/", home, "/media/op/CARD", "/mnt/usb"}));
    // No home, or a home that is no folder, leaves the root alone.
    EXPECT_EQ(DriveList("", {}), std::vector<fs::path>{"/"});
    EXPECT_EQ(DriveList(home / "no-such-folder", {}), std::vector<fs::path>{"/"});

    const struct {
        fs::path folder, drive;
    } cases[] = {
        {"/media/op/CARD/parts", "/media/op/CARD"},
        {"/media/op/CARD", "/media/op/CARD"},
        {"/media/op/CARDS", "/"}, // a longer name is another folder
        {"/mnt/usb/", "/mnt/usb"},
        {home / "a" / "b", home},
        {"/etc", "/"},
    };
    // "/" contains every one of these folders, so the deepest matching drive has to win.
    for (const auto& c : cases)
        EXPECT_EQ(DriveOf(c.folder, drives), c.drive) << c.folder;
}

TEST(FolderLists, ListsSubFoldersAndProgramsAndSaysWhyAFolderCannotBeRead) {
    std::string tmpl = (fs::temp_directory_path() / "tav-dirs-XXXXXX").string();
    // `mkdtemp` overwrites the X's in place, so it needs the writable buffer of a string.
    const fs::path dir = mkdtemp(tmpl.data());
    // "C.REP" is a folder despite its program extension, so it must appear among the folders only.
    for (const char* sub : {"b", "a", ".hidden", "C.REP"})
        fs::create_directory(dir / sub);
    for (const char* file : {"X.REP", "lower.rep", "notes.txt"})
        ASSERT_TRUE(platform::files::ReplaceFile(dir / file, "#999\r\n"));
    const auto listing = ListFolder(dir);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->folders, (std::vector<std::string>{"C.REP", "a", "b"}));
    EXPECT_EQ(listing->programs, (std::vector<std::string>{"X.REP", "lower.rep"}));

    std::string why;
    EXPECT_FALSE(ListFolder(dir / "gone", &why));
    // `rfind` with position 0 tests for a prefix; the next check's 2 is the length of ": ", so
    // some reason must follow it.
    EXPECT_EQ(why.rfind((dir / "gone").string() + ": ", 0), 0u) << why;
    EXPECT_GT(why.size(), (dir / "gone").string().size() + 2) << why;
    why.clear();
    EXPECT_FALSE(ListFolder(dir / "X.REP", &why)); // a file is no folder
    EXPECT_FALSE(why.empty());
    fs::remove_all(dir);
}
