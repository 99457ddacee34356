/*
 * Swaps the process-wide TAV25D_HOME for a folder made by mkdtemp, so objects whose lifetimes
 * overlap must be destroyed in reverse order.
 */
#include "TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

TempHome::TempHome() {
    std::string templ = (std::filesystem::temp_directory_path() / "tav25d-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
    dir_ = templ;
    // The flag tells a variable set to empty from one not set.
    if (const char* old = std::getenv("TAV25D_HOME")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv("TAV25D_HOME", dir_.c_str(), 1);
}

TempHome::~TempHome() {
    if (hadPrevious_)
        setenv("TAV25D_HOME", previous_.c_str(), 1);
    else
        unsetenv("TAV25D_HOME");
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

int EntriesIn(const std::filesystem::path& folder) {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}
