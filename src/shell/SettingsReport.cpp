/*
 * Builds the text that tells the operator about replaced settings and shows it in message boxes.
 * Notes gathered so far are taken and shown together; from then on a registered reporter passes
 * later ones through the same text builder. That reporter refers to the prompt it was given, so
 * StopTellingReplacedSettings has to run before the prompt goes away.
 */
#include "shell/SettingsReport.h"

#include "platform/prompt/UserPrompt.h"

namespace shell {

constexpr int16_t kMsgSettingsReplaced = 1956, kMsgSettingUsed = 1957;
// A settings file that is no text: the heading, the reasons, where it went.
constexpr int16_t kMsgFilesUnreadable = 1961, kMsgNotAFile = 1962, kMsgTooLarge = 1963,
                  kMsgNotText = 1964, kMsgCannotRead = 1965, kMsgSetAsideAs = 1966;

namespace {

std::string WhyUnreadable(const platform::profile::SettingsFileProblem& p, const MessageText& msg) {
    using platform::profile::SettingsFileFault;
    switch (p.fault) {
    case SettingsFileFault::NotAFile:
        return msg(kMsgNotAFile);
    case SettingsFileFault::TooLarge:
        return msg(kMsgTooLarge);
    case SettingsFileFault::NotText:
        return msg(kMsgNotText);
    // Faults without a case of their own share the general message, and only that one carries the
    // detail text.
    default:
        return msg(kMsgCannotRead) + " " + p.detail;
    }
}

} // namespace

std::string ReplacedSettingsText(const std::vector<platform::profile::ReplacedSetting>& replaced,
                                 const MessageText& msg) {
    // Whole files first: what they held is not listed key by key.
    std::string files;
    for (const auto& r : replaced) {
        if (!r.wholeFile) continue;
        files += "\n" + r.file + ": " + WhyUnreadable(*r.wholeFile, msg);
        // The name is empty when the file could not be moved, and the line then ends with the
        // reason.
        if (!r.setAsideAs.empty()) files += "; " + msg(kMsgSetAsideAs) + " " + r.setAsideAs;
    }
    std::string keys;
    const std::string used = msg(kMsgSettingUsed);
    // MachineSetting holding 99999 with default 0 gives [SYSTEM] MachineSetting = "99999", message
    // 1957, then 0.
    for (const auto& r : replaced)
        if (!r.wholeFile)
            keys += "\n" + r.file + " [" + r.section + "] " + r.key + " = \"" +
                    platform::profile::ShownSettingValue(r.found) + "\" " + used + " " + r.used;
    std::string text;
    if (!files.empty()) text = msg(kMsgFilesUnreadable) + files;
    // The blank line appears only between two filled parts.
    if (!keys.empty()) text += (text.empty() ? "" : "\n\n") + msg(kMsgSettingsReplaced) + keys;
    return text;
}

void TellReplacedSettings(platform::UserPrompt& ui, const MessageText& msg,
                          const std::string& appTitle) {
    const auto replaced = platform::profile::TakeReplacedSettings();
    if (!replaced.empty())
        ui.MsgBox(ReplacedSettingsText(replaced, msg), platform::vbExclamation, appTitle);
    // Texts and title are copied because the reporter outlives this call.
    platform::profile::SetReplacedSettingReporter(
        [&ui, msg, appTitle](const std::vector<platform::profile::ReplacedSetting>& told) {
            ui.MsgBox(ReplacedSettingsText(told, msg), platform::vbExclamation, appTitle);
        });
}

void StopTellingReplacedSettings() {
    platform::profile::SetReplacedSettingReporter({});
    platform::profile::ResetReplacedSettings();
}

} // namespace shell
