#pragma once
// The user texts the measuring window's load puts on its own controls and on
// the main window's menus, by message number, in the order they are set.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace measuring {

struct ControlCaption {
    const char* control;
    int16_t message; // 0: the control keeps its caption (only its font is set)
};

// The measuring window's panels and buttons.
const std::vector<ControlCaption>& WindowCaptions();
// The six command buttons whose font size the load sets.
const std::vector<const char*>& CommandButtons();

struct MenuCaption {
    std::string item;
    std::string caption;
};

// The main window's menu captions in their order (an item may appear twice;
// the later caption stands). "&2 " + text where the menu has an access key.
std::vector<MenuCaption> MenuCaptions(const std::function<std::string(int16_t)>& msg);
// Menu items the load hides.
const std::vector<const char*>& HiddenMenuItems();

} // namespace measuring
