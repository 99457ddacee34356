#pragma once
// What the counter windows and the unit switch touch of the other windows:
// the option mirrors (they convert nothing), the probe diameters that a unit
// switch converts, the decimals setting and the measuring window's panels.
#include "counters/CounterWindowHooks.h"

namespace app {

struct AppParts;

class CounterLink : public counters::CounterWindowHooks {
public:
    explicit CounterLink(AppParts& parts) : p_(parts) {}
    void SelectSystemUnitOption(bool inch) override;
    void SelectSystemAngleOption(bool dms) override;
    int16_t Decimals() const override;
    float* ProbeDia() override;
    float* OrgProbeDimeter() override;
    void ClearCommandPanels() override;

private:
    AppParts& p_;
};

} // namespace app
