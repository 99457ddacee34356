#pragma once
// The operator's word on settings that could not be used: at the end of the
// start one message lists every key replaced during it; afterwards each key
// replaced is told as it happens, once.
#include <string>
#include <vector>

#include "platform/profile/CheckedSettings.h"
#include "shell/ShellServices.h"

namespace platform {
class UserPrompt;
}

namespace shell {

// Settings files that could not be read as text, under message 1961: one
// line each with the file, the reason and where it was set aside. Then
// message 1956 followed by one line per setting: the file, [section] and
// key, the value found in quotes and, after message 1957, the value used.
std::string ReplacedSettingsText(const std::vector<platform::profile::ReplacedSetting>& replaced,
                                 const MessageText& msg);

// Shows the replacements noted during the start in one box (none when there
// were none), then tells every later replacement in a box of its own (those
// of one GatheredReplacements in one box).
void TellReplacedSettings(platform::UserPrompt& ui, const MessageText& msg,
                          const std::string& appTitle);

// Ends the telling of TellReplacedSettings and forgets every note: the next
// start begins afresh.
void StopTellingReplacedSettings();

} // namespace shell
