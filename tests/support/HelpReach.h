#pragma once
// What the help window keeps to itself, for the tests that look at it.
#include <string>

#include "dialogs/HelpViewer.h"

struct HelpReach {
    // The anchor shown last ("" for the contents).
    static const std::string& Keyword(const dialogs::HelpViewer& v) { return v.keyword_; }
};
