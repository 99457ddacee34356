/*
 * Hooks into the profile writer's failure reporter and turns its calls into message boxes, with a
 * flag that drops further reports until a zero-delay timer clears it.
 */
#include "app/SaveFailures.h"

#include <QTimer>

#include "platform/prompt/UserPrompt.h"

namespace app {

// Message numbers of the box.
constexpr int16_t kMsgNotSaved = 1600, kMsgReason = 1601;

// `title` is kept as a reference, so the caller's string must outlive this object.
SaveFailures::SaveFailures(platform::UserPrompt& ui, std::function<std::string(int16_t)> msg,
                           const std::string& title)
    : ui_(ui), msg_(std::move(msg)), title_(title) {
    before_ = platform::profile::SetWriteFailureReporter(
        [this](const std::filesystem::path& file, const std::string& reason) {
            Report(file, reason);
        });
}

SaveFailures::~SaveFailures() {
    // Puts back the reporter found at construction, so nested objects must go in reverse order.
    platform::profile::SetWriteFailureReporter(std::move(before_));
}

void SaveFailures::Report(const std::filesystem::path& file, const std::string& reason) {
    if (inBurst_) return;
    inBurst_ = true;
    // The burst ends when the program is back in its event loop.
    QTimer::singleShot(0, this, [this] { inBurst_ = false; });
    ui_.MsgBox(msg_(kMsgNotSaved) + "\n" + file.string() + "\n" + msg_(kMsgReason) + " " + reason,
               platform::vbExclamation, title_);
}

} // namespace app
