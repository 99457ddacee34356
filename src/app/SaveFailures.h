#pragma once
// Tells the operator of a settings write that failed: one message box naming
// the file and the system's reason per burst of writes (the writes one
// operator action makes), so a full disk does not pass unseen and does not
// bury the screen in boxes. Installed for as long as the object lives.
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/profile/Profile.h"

namespace platform {
class UserPrompt;
}

namespace app {

class SaveFailures : public QObject {
public:
    // `title` is read at each report: the program sets it in its load step.
    SaveFailures(platform::UserPrompt& ui, std::function<std::string(int16_t)> msg,
                 const std::string& title);
    ~SaveFailures() override;

    void Report(const std::filesystem::path& file, const std::string& reason);

private:
    platform::UserPrompt& ui_;
    std::function<std::string(int16_t)> msg_;
    const std::string& title_;
    platform::profile::WriteFailureReporter before_;
    bool inBurst_ = false;
};

} // namespace app
