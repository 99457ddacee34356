#pragma once
// The index search offered at start on a motorised stage.
#include "shell/StartUp.h"

namespace app {

struct AppParts;

class IndexSearchLink : public shell::IndexSearchSteps {
public:
    explicit IndexSearchLink(AppParts& parts) : p_(parts) {}
    void RunHomeSearch() override;
    void EnableMeasuringTimers() override;
    void WaitForHome() override;

private:
    AppParts& p_;
};

} // namespace app
