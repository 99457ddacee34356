#pragma once
// What a simulated device received, read as its commands: the texts between
// carriage returns, in order (a command not yet ended is not one); and the
// calls a simulated library recorded, counted by function.
#include "DeviceLog.h"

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

// How many of the recorded `calls` ("IV4StartGrab(1)") are of `function`.
inline int CallCount(const std::vector<std::string>& calls, std::string_view function) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.size() > function.size() && c.compare(0, function.size(), function) == 0 &&
               c[function.size()] == '(';
    }));
}
