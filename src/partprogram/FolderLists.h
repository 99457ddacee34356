#pragma once
// What the drive and folder lists of the program file windows offer. On this
// system the "drives" are the places an operator keeps files under: the file
// system's root, the home folder, and media mounted under /media or /mnt.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace partprogram {

struct FolderListing {
    std::vector<std::string> folders;  // sub-folders by name, hidden ones left out
    std::vector<std::string> programs; // ".REP" files in any letter case
};

// The folder's sub-folders and program files, each sorted by name; nullopt
// and `why` ("<folder>: <the system's reason>") when it cannot be read.
std::optional<FolderListing> ListFolder(const std::filesystem::path& folder,
                                        std::string* why = nullptr);

// "/", then `home` (when it is a folder other than "/"), then the mount points
// of `mounts` that lie under /media or /mnt, sorted; no entry twice.
std::vector<std::filesystem::path> DriveList(const std::filesystem::path& home,
                                             const std::vector<std::filesystem::path>& mounts);
// The drives of this machine: DriveList of $HOME and the mounted file systems.
std::vector<std::filesystem::path> Drives();

// The drive `folder` lies on: the longest drive that holds it ("/" at least).
std::filesystem::path DriveOf(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>& drives);

// The folder as the lists show it: absolute, without "." or ".." or a
// trailing separator.
std::filesystem::path WholeFolder(const std::filesystem::path& folder);

// True when `folder` is `drive` or lies under it (whole names compared).
bool IsUnder(const std::filesystem::path& folder, const std::filesystem::path& drive);

} // namespace partprogram
