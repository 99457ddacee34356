#pragma once
// A scratch program folder for harnesses that read and write files: made once
// per process in memory (/dev/shm, where flushing a save to disk costs
// nothing) or else under the system's temporary folder, named by
// TAV25D_HOME, and removed when the process ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

inline const std::filesystem::path& ScratchHome() {
    static const std::filesystem::path home = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string t = (base / "tav25d-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        setenv("TAV25D_HOME", t.c_str(), 1);
        static std::string removeAtExit = t;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return std::filesystem::path(t);
    }();
    return home;
}

} // namespace fuzz
