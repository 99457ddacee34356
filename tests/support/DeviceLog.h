#pragma once
// What a simulated serial device received, read as its commands: the texts
// between carriage returns, in order (a command not yet ended is not one).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> CrCommands(std::string_view received) {
    std::vector<std::string> commands;
    for (size_t cr; (cr = received.find('\r')) != std::string_view::npos;) {
        commands.emplace_back(received.substr(0, cr));
        received.remove_prefix(cr + 1);
    }
    return commands;
}

// How many of the commands received read `command`.
inline int CommandCount(std::string_view received, std::string_view command) {
    const std::vector<std::string> all = CrCommands(received);
    return static_cast<int>(std::count(all.begin(), all.end(), command));
}
