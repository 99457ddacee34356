#pragma once
// The settings a new machine ships with, read straight from the shipped file,
// for tests that compare them with what a calibration gives. For test
// programs that define TAV_SETTINGS_DIR.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

// A number of [SCALE] in the shipped settings.
inline double ShippedScale(const std::string& key) {
    std::ifstream in(std::string(TAV_SETTINGS_DIR) + "/Tav25D.INI");
    std::string line;
    bool scale = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') scale = line == "[SCALE]";
        if (scale && line.rfind(key + "=", 0) == 0) return std::stod(line.substr(key.size() + 1));
    }
    ADD_FAILURE() << "no " << key << " in the shipped settings";
    return 0;
}
