#pragma once
// The texts the main window's load step takes from the message catalogue:
// status panel labels, toolbar tool tips and menu captions, in the order the
// load step sets them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/ShellServices.h"

namespace shell {

struct KeyedMessage {
    const char* name;
    int16_t message;
};

// Status panels labelled at load, in this order.
std::span<const KeyedMessage> StatusLoadMessages();
// Menu items captioned before the image window is created.
std::span<const KeyedMessage> ImageMenuCaptions();
// Mark and zero-set items captioned after it ("mnuClearAll" is built apart).
std::span<const KeyedMessage> MarkMenuCaptions();

// Tool tip of a Toolbar1 button key, compared exactly (case included);
// nullopt for a key without one, which keeps its designed tip.
std::optional<std::string> ToolbarTip(std::string_view key, const MessageText& msg);

// "&E " followed by message 64.
std::string ClearAllCaption(const MessageText& msg);

} // namespace shell
