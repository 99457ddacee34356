#pragma once
// The index search offered at start on a motorised stage.
#include "app/seams/MotionSeam.h"
#include "shell/StartUp.h"

namespace app {

struct AppParts;

class IndexSearchLink : public shell::IndexSearchSteps {
public:
    IndexSearchLink(AppParts& parts, MotionSeam& motion) : p_(parts), motion_(motion) {}
    // The home search runs in the motion control's home window.
    void RunHomeSearch() override;
    void EnableMeasuringTimers() override;
    void WaitForHome() override;

private:
    AppParts& p_;
    MotionSeam& motion_;
};

} // namespace app
