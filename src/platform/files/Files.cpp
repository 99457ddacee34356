/*
 * Locates the program's folders, and reads and replaces whole files so that a path holds either
 * its old or its new contents. Both ways of saving, bytes from memory and a producer that writes
 * by name, begin with makeTemporary and end in finish, which syncs the temporary file and renames
 * it over the target. The temporary files share one name pattern, so leftovers can be recognised
 * and swept, for one target before a save or for a whole folder. Reading and saving report failure
 * through the return value and an optional error text.
 */
#include "platform/files/Files.h"

#include "platform/basic/NoCase.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {
namespace {

// A TAV25D_HOME that is set is used as it is, without subPath, so the settings and program folders
// are then the same. An empty variable counts as unset, and without HOME the path goes under the
// system's temporary folder.
fs::path homeOr(const char* subPath) {
    if (const char* home = std::getenv("TAV25D_HOME"); home && *home) return fs::path(home);
    const char* user = std::getenv("HOME");
    fs::path base = (user && *user) ? fs::path(user) : fs::temp_directory_path();
    return base / subPath;
}

// A failed creation is not reported here: the path comes back anyway, and FolderProblem can tell
// the reason.
fs::path ensured(fs::path p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

// Reads errno, so it has to run before clean-up calls such as unlink that may overwrite it.
void setError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

} // namespace

fs::path SystemFolder() {
    return ensured(homeOr(".config/Tav25D"));
}

fs::path ProgramFolder() {
    return ensured(homeOr(".local/share/Tav25D"));
}

std::optional<std::string> FolderProblem(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(folder, ec)) return std::string(std::strerror(ENOTDIR));
    // Making a real file also shows a read-only mount or missing rights. mkstemp writes the unique
    // name into probe itself, so the same string then serves for unlink.
    std::string probe = (folder / ".write-test.XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::string(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

fs::path FindNoCase(const fs::path& folder, std::string_view name) {
    fs::path exact = folder / std::string(name);
    std::error_code ec;
    // The exact spelling wins when several entries differ only in case; otherwise the first match
    // in directory order, which is unspecified, is taken.
    if (fs::exists(exact, ec)) return exact;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (platform::basic::EqualsNoCase(it->path().filename().string(), name)) return it->path();
    }
    return exact;
}

std::optional<std::string> ReadWholeFile(const fs::path& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = path.string() + " is not a file";
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    // The size only sets the first allocation; the loop below reads until end of file, whatever
    // the size was at this moment.
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, "cannot read " + path.string());
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

namespace {

// The name mkstemp gives a replacement of `target` (".name.XXXXXX"), or of
// any file when `target` is empty.
bool isTemporaryName(std::string_view name, std::string_view target) {
    constexpr size_t kSuffix = 7; // "." and six letters or digits
    // For ".a.INI.x7Kq2P" (13 characters) the second dot must stand at index 6, the last six
    // characters must be alphanumeric, and inner is the 5 characters "a.INI". The shortest name
    // accepted has 9 characters, one of them for inner.
    if (name.size() < 2 + kSuffix || name.front() != '.' || name[name.size() - kSuffix] != '.')
        return false;
    for (char c : name.substr(name.size() - kSuffix + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    std::string_view inner = name.substr(1, name.size() - 1 - kSuffix);
    return target.empty() ? !inner.empty() : inner == target;
}

void removeTemporaries(const fs::path& folder, std::string_view target) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that an entry that cannot be examined or removed does not end the
        // walk.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc) && isTemporaryName(it->path().filename().string(), target))
            fs::remove(it->path(), typeEc);
    }
}

// A new empty file beside `path` (mkstemp: unique name, mode 0600) for
// writing its replacement; -1 and `error` when the folder refuses it. What an
// interrupted save of the same file left behind is removed first.
int makeTemporary(const fs::path& path, std::string& temp, std::string* error) {
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    removeTemporaries(folder, path.filename().string());
    // The temporary file lies in the target's own folder because rename cannot move a file to
    // another file system.
    temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) setError(error, "cannot create a temporary file in " + folder.string());
    return fd;
}

// Gives the temporary file the permissions of the file it replaces (else the
// usual 0644), flushes it to disk, closes `fd` and renames it over `path`.
// On failure the temporary file is removed and `path` is untouched.
bool finish(int fd, const std::string& temp, const fs::path& path, std::string* error) {
    // mkstemp creates files as 0600, so without the mode change a replaced file would lose its
    // permissions. The mask 07777 drops the file type bits from st_mode.
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    // The sync comes before the rename, so that the final name is not given to contents still
    // waiting to be written. The descriptor is closed even when the sync fails.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        setError(error, "cannot flush " + temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        setError(error, "cannot rename over " + path.string());
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool ReplaceFile(const fs::path& path, std::string_view bytes, std::string* error) {
    std::string tmpl;
    int fd = makeTemporary(path, tmpl, error);
    if (fd < 0) return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    // One write may take only part of the bytes: if 4 of 10 are taken, p moves on by 4 and left
    // becomes 6. Empty input skips the loop and yields an empty file.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, "cannot write " + tmpl);
            ::close(fd);
            ::unlink(tmpl.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return finish(fd, tmpl, path, error);
}

bool ProduceFile(const fs::path& path, const FileProducer& produce, std::string* error) {
    std::string temp;
    int fd = makeTemporary(path, temp, error);
    if (fd < 0) return false;
    // The producer opens the file by name and writes it through its own
    // handle; ours stays shut meanwhile.
    ::close(fd);
    std::string why;
    bool made = false;
    // An exception from the producer must not escape before the temporary file is removed, so it
    // is turned into an ordinary failure here.
    try {
        made = produce(fs::path(temp), why);
    } catch (const std::exception& e) {
        why = std::string("cannot write ") + path.string() + ": " + e.what();
        made = false;
    } catch (...) {
        why = "cannot write " + path.string();
        made = false;
    }
    if (!made) {
        if (error) *error = why.empty() ? "cannot write " + temp : why;
        ::unlink(temp.c_str());
        return false;
    }
    // finish needs a descriptor for the mode change and the sync; fsync through this new one also
    // covers what the producer wrote through its own handle.
    fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot reopen " + temp);
        ::unlink(temp.c_str());
        return false;
    }
    return finish(fd, temp, path, error);
}

void RemoveStaleTemporaries(const fs::path& folder) {
    // An empty target makes isTemporaryName accept the pattern around any file name.
    removeTemporaries(folder, {});
}

// Each candidate is built from wanted, not from the previous one, so the numbers do not pile up:
// with "plot.pdf" and "plot (2).pdf" present the result is "plot (3).pdf".
std::filesystem::path FreeFileName(const std::filesystem::path& wanted) {
    std::filesystem::path p = wanted;
    std::error_code ec;
    // A link counts as a file whether its target is there or not.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(p, ec)) && n < 10000;
         ++n)
        p = wanted.parent_path() /
            (wanted.stem().string() + " (" + std::to_string(n) + ")" + wanted.extension().string());
    return p;
}

} // namespace platform::files
