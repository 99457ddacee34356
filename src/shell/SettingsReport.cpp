#include "shell/SettingsReport.h"

#include "platform/prompt/UserPrompt.h"

namespace shell {

constexpr int16_t kMsgSettingsReplaced = 1956, kMsgSettingUsed = 1957;

std::string ReplacedSettingsText(const std::vector<platform::profile::ReplacedSetting>& replaced,
                                 const MessageText& msg) {
    std::string text = msg(kMsgSettingsReplaced);
    const std::string used = msg(kMsgSettingUsed);
    for (const auto& r : replaced)
        text += "\n" + r.file + " [" + r.section + "] " + r.key + " = \"" +
                platform::profile::ShownSettingValue(r.found) + "\" " + used + " " + r.used;
    return text;
}

void TellReplacedSettings(platform::UserPrompt& ui, const MessageText& msg,
                          const std::string& appTitle) {
    const auto replaced = platform::profile::TakeReplacedSettings();
    if (!replaced.empty())
        ui.MsgBox(ReplacedSettingsText(replaced, msg), platform::vbExclamation, appTitle);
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
