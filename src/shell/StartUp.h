#pragma once
// The steps of the program start that do not depend on the windows of the
// later subsystems: the shipped data files on first start and the question
// for the axis index search on a motorised stage.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/ShellServices.h"

class QString;

namespace platform {
class UserPrompt;
}

namespace shell {

// Sets aside each settings file of `target` named as one in `sourceFolder`
// that cannot be read as the program's text (a folder, another encoding, a
// binary or an outsized file), so that the shipped one is copied in its
// place as for a missing file: renamed to "<name>.unreadable" (or the next
// free name), and noted once with its reason for the start's message. A
// file that cannot be moved stays and counts as missing. Returns the files
// set aside.
std::vector<std::filesystem::path> SetAsideUnreadableSettings(const QString& sourceFolder,
                                                              const std::filesystem::path& target);

// Copies every file below `sourceFolder` (a folder or a Qt resource path
// such as ":/data") into `target` when it is missing there; existing files
// are never overwritten. Returns the names copied; `errors` receives one line
// per file that could not be copied.
std::vector<std::string> CopyShippedFiles(const QString& sourceFolder,
                                          const std::filesystem::path& target,
                                          std::vector<std::string>* errors = nullptr);

// The index search is offered for interface "O" with [SYSTEM] InitialGoHome 1
// and the motion controller present (GalilDMC 1); never for the serial motion box.
bool IndexSearchOffered(const std::string& linearCard, int16_t initialGoHome, int16_t galilDMC);

class IndexSearchSteps {
public:
    virtual ~IndexSearchSteps() = default;
    virtual void RunHomeSearch() = 0;         // frmEdgeIndex.cmdGo_Click
    virtual void EnableMeasuringTimers() = 0; // frmVEMM Timer1 and Timer2
    virtual void WaitForHome() = 0;           // until all three index marks are found or aborted
};

// Asks message 1456 (Yes/No) when the search is offered; Yes runs the search,
// enables the measuring window's timers and waits for the index positions.
// Returns true when the search ran.
bool OfferIndexSearch(const std::string& linearCard, int16_t initialGoHome, int16_t galilDMC,
                      IndexSearchSteps& steps, platform::UserPrompt& ui, const MessageText& msg,
                      const std::string& appTitle);

} // namespace shell
