#pragma once
// The save window shown when teaching ends from the measuring window: the
// folder, its program files, the file name, and Save / Don't save / Exit.
#include <filesystem>
#include <string>
#include <vector>

namespace partprogram {

class frmVEREPSV {
public:
    enum class Outcome { Open, Saved, NotSaved, Exited };

    explicit frmVEREPSV(std::filesystem::path folder) : DirPath(std::move(folder)) {}

    std::filesystem::path DirPath; // the folder the file goes into
    std::string Text1 = "*.REP";   // the file name

    // Save is enabled for a name of at least 5 characters that holds no
    // wildcard: the start text "*.REP" is the list's filter, not a name.
    static bool NameCanBeSaved(const std::string& name) {
        return name.size() >= 5 && name.find_first_of("*?") == std::string::npos;
    }
    bool Command1Enabled() const { return NameCanBeSaved(Text1); }

    // Save: every program line, then "#999", replacing the file. True when
    // written (the window is done); false with ErrorText() set otherwise
    // (the window stays open).
    bool Command1_Click(const std::vector<std::string>& lines);
    // Don't save: teaching ends, the program stays in the list.
    void Command2_Click() { outcome_ = Outcome::NotSaved; }
    // Exit: nothing changes; teaching goes on.
    void Command3D1_Click() { outcome_ = Outcome::Exited; }

    Outcome Result() const { return outcome_; }
    // "ERROR CODE IS " + number + CR LF + the description in double quotes.
    const std::string& ErrorText() const { return error_; }

private:
    Outcome outcome_ = Outcome::Open;
    std::string error_;
};

} // namespace partprogram
