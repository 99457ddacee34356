/*
 * Joins the measuring window's light calls to a controller on two serial ports, which a simulated
 * device may stand in for. Attach must come first: until then there is no measuring window and the
 * settings read as fixed defaults. Level changes made here go through that window's LC_Control,
 * while Send is the link's own way to the controller and turns its runtime errors into message
 * boxes. The light window and the port dialog are built on first use, call each other through
 * callbacks set here, and share the controller's ports.
 */
#include "app/LightsLink.h"

#include "app/AppParts.h"
#include "lights/control/LightProtocol.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <filesystem>

namespace app {

namespace b = platform::basic;

namespace {
// A light step's level or mask that no light takes.
constexpr int16_t kMsgBadLevel = 1765;
} // namespace

LightsLink::LightsLink(AppParts& p, ImageSeam& image)
    : p_(p), image_(image), ctrl_(p.state.IniFileName) {
    // The callback looks at sim_ each time it runs, so Attach can create or drop the simulator
    // later without wiring this again.
    ctrl_.service = [this] {
        if (sim_) sim_->Service();
    };
}

// Both pointers are QPointers: a dialog its parent has already destroyed reads as null here, and
// deleting null does nothing. Deleting in the body also means ctrl_, whose ports the dialogs use
// through Comm3 and Comm4, still exists while they go.
LightsLink::~LightsLink() {
    delete window_.data();
    delete serial_.data();
}

void LightsLink::Attach(measuring::frmVEMM& vemm) {
    vemm_ = &vemm;
    vemm.Lights = this;
    // The controller was built with the file name held at construction; it gets the name again as
    // it stands now.
    ctrl_.SetIniFile(p_.state.IniFileName);
    const std::string ini = p_.state.IniFileName;
    // A missing key reads as "1", so simulation is on by default and just the exact text "0" turns
    // it off.
    const bool simulate = platform::profile::GetPrivateProfileString("SERIAL", "SimulatedLights",
                                                                     "1", 10, ini) != "0";
    sim_.reset();
    if (!simulate) return;
    try {
        // The controller type the measuring window reads, with its default.
        const int type = platform::profile::GetCheckedInt16("SYSTEM", "LC_ControlType", "1", 10,
                                                            ini, {0, 32767});
        sim_ = std::make_unique<platform::simdevices::LightSim>(&image_.Camera(), type);
        ctrl_.Comm3.SetDeviceOverride(sim_->MainDevice());
        ctrl_.Comm4.SetDeviceOverride(sim_->SecondDevice());
    } catch (const std::exception&) {
        sim_.reset(); // no pseudo-terminal: the ports open what the settings name
    }
}

void LightsLink::Connect() {
    if (p_.w.main) p_.w.main->WireKey("Light", [this] { ShowLightWindow(); });
}

lights::LEDSerial& LightsLink::PortDialog() {
    // A dialog marked unloaded is replaced, not reused. Deleting it clears the QPointer, so the
    // next test sees null and builds a new one.
    if (serial_ && serial_->unloaded) {
        delete serial_.data();
    }
    if (!serial_) {
        serial_ = new lights::LEDSerial(*this, p_.w.main);
        // These callbacks test window_ instead of calling Window(), so the port dialog can load
        // without creating the light window.
        serial_->SetNo = [this] {
            return window_ ? window_->txt_SetNo->text().toStdString() : std::string();
        };
        serial_->SetStatus = [this](bool enable, const QString& port, const QString& baud) {
            if (window_) window_->SetStatus(enable, port, baud);
        };
        // The load comes last because serial_ and the callbacks must be in place: a call to
        // PortDialog() during the load then gets this dialog, not a second one.
        serial_->Form_Load();
    }
    return *serial_;
}

lights::LEDSet& LightsLink::Window() {
    if (!window_) {
        window_ = new lights::LEDSet(*this, p_.w.main);
        window_->ShowPortDialog = [this] { PortDialog().exec(); };
        window_->PortTexts = [this] {
            lights::LEDSerial& d = PortDialog();
            return std::make_pair(d.Combo1->currentText(), d.Combo2->currentText());
        };
        // Sends level 1 to channel 6 and takes an exchange without a timeout as a yes.
        window_->ProbeRing = [this] {
            LC_Control(6, 1);
            return !ctrl_.LastTimedOut();
        };
        window_->Form_Load();
    }
    return *window_;
}

void LightsLink::ShowLightWindow() {
    if (ControlType() == 4) {
        // The outside light program, only from its own place below the
        // program folder and started directly, never through a shell.
        const std::filesystem::path exe = platform::files::ProgramFolder() / "zkm" / "CTROL.EXE";
        // With an error code, a path that cannot be examined counts as missing instead of
        // throwing. A missing program and a failed start both end in the same box, which names the
        // path.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(exe, ec) ||
            !QProcess::startDetached(QString::fromStdString(exe.string()), {}))
            p_.ui.MsgBox(p_.msg(1754) + exe.string(), platform::vbExclamation, p_.state.AppTitle);
        return;
    }
    // Must be read before Window(), which fills window_ and would make every window look old.
    const bool fresh = !window_;
    lights::LEDSet& w = Window();
    // "Cancel" returns to the levels the window was opened with.
    if (!fresh && ControlType() == 1)
        for (size_t i = 0; i < 4; ++i)
            w.CHBACK[i] = Levels()[i];
    w.exec();
}

std::string LightsLink::Replay(const std::string& line) {
    if (!vemm_) return "no measuring window";
    const int16_t type = ControlType();
    const lights::ReplayPlan plan = lights::RepeatControlData(type, line);
    // A level no light takes reaches neither the controller nor the stored
    // levels: the line is refused with the field named.
    if (plan.badField > 0)
        return p_.msg(kMsgBadLevel) + " " + std::to_string(plan.badField) + " \"" + plan.badText +
               "\"";
    // A bad field has already returned above, before any step ran. A short line is different: the
    // steps planned for it are carried out first, and the missing field is reported after them.
    for (const lights::ReplayStep& s : plan.steps) {
        if (s.viaSlider) {
            // Channels count from 1 and sliders from 0, so channel 1 moves HScroll[0]. The level
            // is held to the slider's own range.
            QScrollBar* slider = Window().HScroll[static_cast<size_t>(s.channel - 1)];
            slider->setValue(std::clamp<int>(s.level, slider->minimum(), slider->maximum()));
            continue;
        }
        vemm_->KeepLightLevel(s.channel, s.level);
        vemm_->LC_Control(s.channel, s.level);
    }
    if (plan.shortLine)
        return "light level field " + std::to_string(plan.missingField) + " is missing";
    // Steps sent directly bypass the sliders, so all six are set from the stored levels
    // afterwards.
    if (plan.syncSliders) {
        lights::LEDSet& w = Window();
        for (size_t i = 0; i < 6; ++i)
            w.HScroll[i]->setValue(std::clamp<int>(vemm_->LightLevels()[i], w.HScroll[i]->minimum(),
                                                   w.HScroll[i]->maximum()));
    }
    return {};
}

std::string LightsLink::SaveControlData() {
    return lights::SaveControlData(ControlType(), Levels(), previous_);
}

// With UseLightControl at 2, anyOn false and UseLightControlOnOff at 1, the first test adds a line
// and sets the value to 1, and the second test then adds another: two lines. Starting from 1 gives
// one line, and from 0 none.
std::vector<std::string> LightsLink::TaughtLightSteps(bool anyOn) {
    std::vector<std::string> lines;
    auto due = [&] {
        const int16_t u = UseLightControl();
        return anyOn ? u == 1 || u == 2 : u == 2;
    };
    if (due()) {
        lines.push_back(SaveControlData());
        SetUseLightControl(1);
    }
    const bool everyTool = platform::profile::GetCheckedInt16("SYSTEM", "UseLightControlOnOff", "0",
                                                              3, IniFile(), {0, 32767}) == 1;
    // The value is read again here because the block above may just have changed it from 2 to 1.
    if (everyTool && (anyOn ? due() : UseLightControl() == 1)) {
        lines.push_back(SaveControlData());
        SetUseLightControl(1);
    }
    return lines;
}

void LightsLink::ErrorBox(int number, const std::string& description) {
    p_.ui.MsgBox(std::to_string(number) + "=" + description, platform::vbInformation, "Error");
}

void LightsLink::LC_initial(int16_t controlType) {
    // The first step line after the start marks every channel as changed.
    previous_ = {};
    // No real level is -1, so each stored channel differs from it. Channels beyond the type's
    // count keep 0.
    for (int n = 0; n < lights::StoredChannels(controlType); ++n)
        previous_[static_cast<size_t>(n)] = -1;
    try {
        ctrl_.Initial(controlType, [this, controlType] {
            if (controlType == 2) return;
            // The light window's load loads the port dialog, whose load opens
            // the port; then slider 1 goes one step and back.
            PortDialog();
            const int16_t level = Levels()[0];
            // The nudge goes down near the top of the range: 100 goes to 101 and back, 254 to 253
            // and back.
            LC_Control(1, static_cast<int16_t>(level < 254 ? level + 1 : level - 1));
            LC_Control(1, level);
        });
        if (controlType == 5) PortDialog();
    } catch (const b::RuntimeError& e) {
        // A controller that fails to start switches light control off before the operator sees the
        // error.
        SetUseLightControl(0);
        ErrorBox(e.Number(), e.what());
    }
}

// True means the exchange ended without a runtime error, even if the controller refused the level;
// a refusal just shows a box. False follows a runtime error, which is shown here and not passed
// on.
bool LightsLink::Send(int16_t controlType, int16_t channel, int16_t level) {
    try {
        const bool refused = ctrl_.Send(controlType, channel, level);
        if (sim_) sim_->Service();
        if (refused) p_.ui.MsgBox(p_.msg(1388), platform::vbOKOnly, p_.state.AppTitle);
        return true;
    } catch (const b::RuntimeError& e) {
        ErrorBox(e.Number(), e.what());
        return false;
    }
}

// Types other than 1, 3 and 5 are refused without a message.
void LightsLink::Refused(int16_t controlType) {
    if (controlType == 1 || controlType == 3 || controlType == 5)
        p_.ui.MsgBox(p_.msg(1494), platform::vbInformation, p_.state.AppTitle);
}

void LightsLink::LC_Finish() {
    ctrl_.Finish(ControlType());
    // Gives the simulated controller a turn to handle what Finish sent.
    if (sim_) sim_->Service();
}

// Without a measuring window the type reads as 1, light control as off and the levels as zeros,
// and changes are dropped.
int16_t LightsLink::ControlType() {
    return vemm_ ? vemm_->Settings().LC_ControlType : 1;
}
int16_t LightsLink::UseLightControl() {
    return vemm_ ? vemm_->Settings().UseLightControl : 0;
}
void LightsLink::SetUseLightControl(int16_t value) {
    if (vemm_) vemm_->SetUseLightControl(value);
}
std::array<int16_t, 6> LightsLink::Levels() {
    return vemm_ ? vemm_->LightLevels() : std::array<int16_t, 6>{};
}
void LightsLink::LC_Control(int16_t channel, int16_t level) {
    if (vemm_) vemm_->LC_Control(channel, level);
}
std::string LightsLink::IniFile() {
    return p_.state.IniFileName;
}
std::string LightsLink::Msg(int number) {
    return p_.msg(static_cast<int16_t>(number));
}
platform::UserPrompt& LightsLink::Prompt() {
    return p_.ui;
}
std::string LightsLink::AppTitle() {
    return p_.state.AppTitle;
}
bool LightsLink::Teaching() {
    return shell::IsTeaching(p_.statusBar);
}

} // namespace app
