#pragma once
// The index search offered at start on a motorised stage.
#include "shell/StartUp.h"

namespace app {

struct AppParts;
class MotionLink;

class IndexSearchLink : public shell::IndexSearchSteps {
public:
    explicit IndexSearchLink(AppParts& parts) : p_(parts) {}
    // The home search runs in the motion control's home window.
    void SetMotion(MotionLink* motion) { motion_ = motion; }
    void RunHomeSearch() override;
    void EnableMeasuringTimers() override;
    void WaitForHome() override;

private:
    AppParts& p_;
    MotionLink* motion_ = nullptr;
};

} // namespace app
