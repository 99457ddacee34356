#pragma once
// What the other links ask of the editor of stored elements.
#include <string>

#include "keyin/RecallEdit.h"

namespace app {

class RecallEditSeam {
public:
    virtual ~RecallEditSeam() = default;
    // A taught re-edit step: `line` the value line after its header.
    virtual keyin::ReEditResult ReplayStep(const std::string& line, std::string& why) = 0;
};

} // namespace app
