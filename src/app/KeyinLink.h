#pragma once
// Elements typed by their values in the program: the eight key-in commands
// from the menus and the measuring window's key-in button, through the modal
// key-in dialog to a typed element that is logged, taught, stored and
// reported like a measured one; and the replay of taught key-in steps.
#include <optional>
#include <string>

#include "keyin/Keyin.h"

namespace app {

struct AppParts;

class KeyinLink {
public:
    explicit KeyinLink(AppParts& parts) : p_(parts) {}

    keyin::KeyinState& State() { return state_; }
    // The key-in command of `code` ("119" .. "189"), dialog included; false
    // for a code that is no key-in.
    bool Start(const std::string& code);
    // A taught key-in step: `code` from its header, `parameterLine` the line
    // after it. Anything but Done changed nothing.
    keyin::ReplayResult ReplayStep(const std::string& code, const std::string& parameterLine);

private:
    AppParts& p_;
    keyin::KeyinState state_;
};

} // namespace app
