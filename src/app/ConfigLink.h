#pragma once
// What the configuration and system-settings dialogs reach of the program:
// the counter runtime, the measuring window's polling timer and decimals,
// the image window's place and reticle, and the counter window's unit and
// angle options.
#include "app/seams/ProgramSeam.h"
#include "app/seams/View3DSeam.h"
#include "config/ConfigHost.h"

namespace app {

struct AppParts;

class ConfigLink : public config::ConfigHost {
public:
    ConfigLink(AppParts& parts, ProgramSeam& program, View3DSeam& view3d)
        : p_(parts), program_(program), view3d_(view3d) {}
    counters::CounterContext& Counters() override;
    platform::UserPrompt& Prompt() override;
    std::string Msg(int16_t number) const override;
    char DecimalMark() const override;
    bool PollingOn() const override;
    void SetPolling(bool on) override;
    bool InchShown() const override;
    void PlaceImageWindow(double top, double left, double height, double width) override;
    void MoveCrossPoint(double x, double y) override;
    void ReSetupInterface() override;
    void ApplySwitches(const config::DisplaySwitches& s) override;
    void AfterConfig() override;
    void SelectCounterUnit(bool inch) override;
    void SelectCounterAngle(bool dms) override;
    void SetDecimals(int16_t decimals) override;
    int16_t Decimals() const override;

private:
    AppParts& p_;
    ProgramSeam& program_;
    View3DSeam& view3d_;
};

} // namespace app
