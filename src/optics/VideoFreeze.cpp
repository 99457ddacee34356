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
    return liveCaption.size() > 2 ? liveCaption.substr(2) : std::string();
}

std::string TitleFor(const std::string& title, const std::string& suffix, bool frozen) {
    const bool ends = !suffix.empty() && title.size() >= suffix.size() &&
                      title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (frozen && !ends && !suffix.empty()) return title + suffix;
    if (!frozen && ends) return title.substr(0, title.size() - suffix.size());
    return title;
}

} // namespace optics
