#include "optics/VideoFreeze.h"

namespace optics {

FreezeStep NextFreezeStep(int16_t grabCard, int16_t edgeSensorLinked, bool frozen) {
    switch (grabCard) {
    case 0:
        return edgeSensorLinked != 0 ? FreezeStep::BringSensor : FreezeStep::None;
    case 1:
        return frozen ? FreezeStep::GoLive : FreezeStep::Freeze;
    default:
        return FreezeStep::None;
    }
}

std::string FrozenTitleSuffix(const std::string& liveCaption) {
    // The caption as the menu shows it: "&" marks the key letter and "&&"
    // stands for one "&".
    std::string shown;
    for (size_t i = 0; i < liveCaption.size(); ++i) {
        if (liveCaption[i] == '&') {
            if (i + 1 < liveCaption.size() && liveCaption[i + 1] == '&') shown += '&', ++i;
            continue;
        }
        shown += liveCaption[i];
    }
    const size_t first = shown.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    shown = shown.substr(first, shown.find_last_not_of(' ') - first + 1);
    // Set off from the version as the title sets off its own parts.
    return "   " + shown;
}

std::string TitleFor(const std::string& title, const std::string& suffix, bool frozen) {
    const bool ends = !suffix.empty() && title.size() >= suffix.size() &&
                      title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (frozen && !ends && !suffix.empty()) return title + suffix;
    if (!frozen && ends) return title.substr(0, title.size() - suffix.size());
    return title;
}

} // namespace optics
