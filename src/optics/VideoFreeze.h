#pragma once
// The frozen or live state of the capture card's picture, and the rules of
// the freeze command: which step a use of it takes for a capture source, and
// the suffix the main window's title carries while the picture is frozen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace optics {

enum class FreezeStep {
    None,        // the source has no freeze (a still picture, the FlashPoint card)
    BringSensor, // no card, the outside edge-sensor program linked
    Freeze,      // the IV4 card's live picture stops
    GoLive,      // the IV4 card grabs again
};

// The step a use of the command takes: `grabCard` the capture source (1 the
// IV4 card), `frozen` the present state.
FreezeStep NextFreezeStep(int16_t grabCard, int16_t edgeSensorLinked, bool frozen);

// The title suffix: the live caption (message 731) as the menu shows it,
// after three blanks; empty for a caption without text.
std::string FrozenTitleSuffix(const std::string& liveCaption);
// The title with the suffix at its end once (frozen) or without it (live);
// a title that already is as asked stays as it is.
std::string TitleFor(const std::string& title, const std::string& suffix, bool frozen);

// The state the freeze caption, the title, the marks menu and the quick
// panel follow. Changing it tells every follower.
class VideoFreeze {
public:
    bool Frozen() const { return frozen_; }
    void Set(bool frozen) {
        frozen_ = frozen;
        for (const auto& f : followers_)
            f(frozen_);
    }
    void Follow(std::function<void(bool frozen)> follower) {
        followers_.push_back(std::move(follower));
    }

private:
    bool frozen_ = false;
    std::vector<std::function<void(bool)>> followers_;
};

} // namespace optics
