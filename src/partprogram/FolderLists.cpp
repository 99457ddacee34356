/*
 * Reads folders and works out the drive list for the program file windows. Drives collects the
 * mount points and the home folder, and DriveList filters and orders them. DriveOf then uses
 * IsUnder to match a folder to one of those drives. Failures to read a folder come back as a
 * reason text, not as exceptions.
 */
#include "partprogram/FolderLists.h"

#include <QStorageInfo>
#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "programlines/ProgramFile.h"

namespace fs = std::filesystem;

namespace partprogram {

std::optional<FolderListing> ListFolder(const fs::path& folder, std::string* why) {
    FolderListing out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A failed open or step sets ec and ends the loop; the check after it then drops the partial
    // listing.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
        // listing.
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (name.front() != '.') out.folders.push_back(name);
        } else if (it->is_regular_file(kind) && HasProgramExtension(name)) {
            out.programs.push_back(name);
        }
    }
    if (ec) {
        if (why) *why = folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::sort(out.folders.begin(), out.folders.end());
    std::sort(out.programs.begin(), out.programs.end());
    return out;
}

fs::path WholeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec).lexically_normal();
    // After "/a/b/" the file name is empty, so the parent "/a/b" is taken; the root has no file
    // name either and stays.
    return p.has_filename() || p == p.root_path() ? p : p.parent_path();
}

// Comparing part by part keeps "/mnt/usb2" from counting as under "/mnt/usb", which a plain text
// prefix would allow.
bool IsUnder(const fs::path& folder, const fs::path& drive) {
    const fs::path f = folder.lexically_normal(), d = drive.lexically_normal();
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue; // a trailing separator
        if (fi == f.end() || *fi != *di) return false;
    }
    return true;
}

std::vector<fs::path> DriveList(const fs::path& home, const std::vector<fs::path>& mounts) {
    std::vector<fs::path> drives{"/"};
    std::error_code ec;
    if (!home.empty() && home != "/" && fs::is_directory(home, ec))
        drives.push_back(WholeFolder(home));
    std::vector<fs::path> media;
    for (const fs::path& m : mounts) {
        const fs::path p = WholeFolder(m);
        if (IsUnder(p, "/media") || IsUnder(p, "/mnt")) media.push_back(p);
    }
    std::sort(media.begin(), media.end());
    // The search drops repeated mounts, and a home folder that is itself a mount point.
    for (const fs::path& p : media)
        if (std::find(drives.begin(), drives.end(), p) == drives.end()) drives.push_back(p);
    return drives;
}

std::vector<fs::path> Drives() {
    std::vector<fs::path> mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        mounts.emplace_back(volume.rootPath().toStdString());
    const char* home = std::getenv("HOME");
    return DriveList(home ? fs::path(home) : fs::path(), mounts);
}

fs::path DriveOf(const fs::path& folder, const std::vector<fs::path>& drives) {
    fs::path best = "/";
    // All candidates hold the same folder, so the longest path is the deepest: "/media/usb" beats
    // "/".
    for (const fs::path& d : drives)
        if (IsUnder(folder, d) && d.string().size() > best.string().size()) best = d;
    return best;
}

} // namespace partprogram
