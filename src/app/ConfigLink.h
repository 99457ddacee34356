#pragma once
// What the configuration and system-settings dialogs reach of the program:
// the counter runtime, the measuring window's polling timer and decimals,
// the image window's place and reticle, and the counter window's unit and
// angle options.
#include "config/ConfigHost.h"

namespace app {

struct AppParts;

class ConfigLink : public config::ConfigHost {
public:
    explicit ConfigLink(AppParts& parts) : p_(parts) {}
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
};

} // namespace app
