#pragma once
// The light controller in the program: the measuring window's controller
// link on the light ports, the light window and port dialog behind the
// toolbar's "Light" key, the replay of light steps, and the simulated
// controllers on their pseudo-terminals.
#include <QPointer>
#include <memory>
#include <string>

#include "app/seams/ImageSeam.h"
#include "app/seams/LightsSeam.h"
#include "lights/LEDSerial.h"
#include "lights/LEDSet.h"
#include "lights/LightHost.h"
#include "lights/control/LightController.h"
#include "measuring/frmVEMM.h"
#include "platform/simdevices/LightSim.h"

struct AppReach;
namespace app {

struct AppParts;

class LightsLink : public measuring::LightControllerLink,
                   public lights::LightHost,
                   public LightsSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    LightsLink(AppParts& p, ImageSeam& image);
    ~LightsLink() override;

    // Before the measuring window's load: the link in place and, unless
    // [SERIAL] SimulatedLights is "0", the simulated controller of the
    // configured type on the light ports.
    void Attach(measuring::frmVEMM& vemm) override;
    // The toolbar's "Light" key.
    void Connect();
    // "Light": the light window, modal; with type 4 the outside program.
    void ShowLightWindow();
    // A replayed "R02" line; empty when done, else why it failed.
    std::string Replay(const std::string& line) override;
    // The step line of the current levels (teaching).
    std::string SaveControlData();
    // The light-step lines of a tool taught now (see autotools): one when
    // the controller is on (`anyOn`) or its levels changed while teaching,
    // another with [SYSTEM] UseLightControlOnOff 1; the controller is then
    // back at 1.
    std::vector<std::string> TaughtLightSteps(bool anyOn) override;

    lights::LightController& Controller() { return ctrl_; }
    // The light window, loaded (not shown) when it is not yet.
    lights::LEDSet& Window();
    // The port dialog, loaded (not shown) when it is not yet.
    lights::LEDSerial& PortDialog();

    // measuring::LightControllerLink
    void LC_initial(int16_t controlType) override;
    bool Send(int16_t controlType, int16_t channel, int16_t level) override;
    void Refused(int16_t controlType) override;
    void LC_Finish() override;

    // lights::LightHost
    int16_t ControlType() override;
    int16_t UseLightControl() override;
    void SetUseLightControl(int16_t value) override;
    std::array<int16_t, 6> Levels() override;
    void LC_Control(int16_t channel, int16_t level) override;
    platform::serial::SerialPort& Comm3() override { return ctrl_.Comm3; }
    platform::serial::SerialPort& Comm4() override { return ctrl_.Comm4; }
    std::string IniFile() override;
    std::string Msg(int number) override;
    platform::UserPrompt& Prompt() override;
    std::string AppTitle() override;
    bool Teaching() override;

private:
    void ErrorBox(int number, const std::string& description);

    AppParts& p_;
    ImageSeam& image_;
    measuring::frmVEMM* vemm_ = nullptr;
    lights::LightController ctrl_;
    std::unique_ptr<platform::simdevices::LightSim> sim_;
    QPointer<lights::LEDSet> window_;
    QPointer<lights::LEDSerial> serial_;
    lights::Levels previous_{};
};

} // namespace app
