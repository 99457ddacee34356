/*
 * Composes the title, version and caption texts, splits the drive from a folder and wraps the
 * message catalogue as a callable.
 */
#include "shell/ShellState.h"

#include <cstdio>

#include "shell/ShellServices.h"
#include "shell/messages/Messages.h"

namespace shell {

std::string MakeAppTitle() {
    std::string t = kProgramName;
    t.resize(kAppTitleWidth, ' ');
    return t;
}

std::string MakeVersionText(int major, int minor) {
    auto two = [](int v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d", v);
        // The format sets only a minimum width, so the cut matters from 100 on: 5 gives "05", 123
        // gives "12".
        return std::string(buf).substr(0, 2);
    };
    return two(major) + "." + two(minor);
}

namespace {
// Requires one ASCII letter and a colon; "/opt/tav" has no drive and stays whole.
bool HasDrive(const std::string& folder) {
    return folder.size() >= 2 && folder[1] == ':' &&
           ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}
} // namespace

std::string DriveOf(const std::string& folder) {
    return HasDrive(folder) ? folder.substr(0, 2) : std::string();
}

std::string PathWithoutDrive(const std::string& folder) {
    return HasDrive(folder) ? folder.substr(2) : folder;
}

std::string MakeMainCaption(const std::string& versionText) {
    std::string caption = kProgramName;
    caption += " 3-Axis";
    caption += "   Version " + versionText;
    return caption;
}

MessageText CatalogueTexts(platform::UserPrompt* errors) {
    // The pointer is kept, so its prompt must outlive the returned function.
    return [errors](int16_t number) { return GetMsgText(number, errors); };
}

} // namespace shell
