#pragma once
// What the other links ask of the elements typed by their values.
#include <string>

#include "keyin/Keyin.h"

namespace app {

class KeyinSeam {
public:
    virtual ~KeyinSeam() = default;
    virtual keyin::KeyinState& State() = 0;
    // Starts typing an element for a command code; false when it is none.
    virtual bool Start(const std::string& code) = 0;
    // A taught key-in step; anything but Done changed nothing.
    virtual keyin::ReplayResult ReplayStep(const std::string& code,
                                           const std::string& parameterLine) = 0;
};

} // namespace app
