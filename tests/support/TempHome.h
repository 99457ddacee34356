#pragma once
#include <filesystem>
#include <string>

// A fresh run-time folder for one test: TAV25D_HOME points at a new empty
// directory for the lifetime of the object and is restored afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// How many entries a folder holds (a save must leave no temporary file).
int EntriesIn(const std::filesystem::path& folder);
