#pragma once
// The camera optics' seam: the lens list, the scale calibration command and
// the field rescaling table of the current magnification, on the program's
// shared optics state.
#include <QPointer>
#include <functional>
#include <memory>

#include "app/LateSeam.h"
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/ImageSeam.h"
#include "app/seams/OpticsSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/ReportSeam.h"
#include "optics/EdgeOffsetCalibration.h"
#include "optics/LensChanger.h"
#include "optics/ScaleCommand.h"
#include "optics/frmSet.h"
#include "optics/frmSetting.h"
#include "platform/serial/SerialPort.h"
#include "platform/simdevices/LensChangerSim.h"

namespace shell {
class MDIFormType;
}
namespace quickpanel {
class frmVEQUICK;
}

struct AppReach;
namespace app {

struct AppParts;

class OpticsLink : public OpticsSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    OpticsLink(AppParts& parts, ImageSeam& image, ProgramSeam& program, ReportSeam& report);
    // The tools, which call the lenses too.
    void Bind(AutoToolsSeam& autoTools) { autoTools_.Bind(autoTools); }

    // Connects the calibration's finish and its watch to the command cycle.
    void Connect();
    // The main window's edge-offset calibration items.
    void WireMenus(shell::MDIFormType& main);
    // After the image window's load: the calibration of the current
    // magnification and its rescaling table.
    void TakeImageCalibration() override;

    // The lens list, modal: the select layout for the "Mag" panel, else the
    // edit layout with or without its editing buttons.
    void ShowLensList(bool selectLayout, bool editing) override;
    // The scale command behind its access code.
    void StartScaleCalibration() override;
    void LoadRescaleTable(int16_t n) override;
    // The scale values the tools and the image window convert with, the
    // lens number unchanged (the gauge calibration measures each
    // magnification with its own).
    void SetLensScale(double length, double lengthX, double lengthY, double angle) override;
    void TakeLensScale(int16_t n) override;

    optics::ScaleCommand& Scale() override { return *scale_; }
    // What the edge-detection settings dialog stores into and reads from.
    optics::EdgeSetHost EdgeSetHost() override;
    // The tool-button editor's call: the dialog for a tool type (1 line ..
    // 5 point) in the full or the reduced layout, modal.
    int ShowEdgeSettings(int16_t toolType, bool fullLayout);
    // The quick panel's tool-button editor: the right button released over
    // a tool button asks for the code and opens that tool's settings.
    void AttachQuickPanel(quickpanel::frmVEQUICK& quick) override;
    void EditToolButton(int index);
    // The video adjustment of the capture card, modeless; the one shown is
    // brought to the front.
    void ShowVideoSettings();

    // The measuring window's load with a lens changer fitted: its port
    // opened from NCNTPortNo and NCNTCommSet (the simulated changer stands
    // behind it unless [SERIAL] SimulatedLensChanger is "0").
    void OpenLensChanger() override;
    // The tick's steps before its trigger poll: the frozen picture's title
    // and the lens changer's status query.
    void BeforeTrigger() override;
    void PollLensChanger();
    bool LensChangerFitted() const;
    // The quick panel's lens buttons: the lens position the changer last
    // reported, and a change to position `n` (1..5), waited for.
    int LensNow() const override;
    void ChangeLens(int16_t n) override;
    // The simulated changer, when one runs.
    platform::simdevices::LensChangerSim* LensChangerSim() { return lensSim_.get(); }
    platform::serial::SerialPort& LensChangerPort() { return lensComm4_; }
    // The clock of the lens changer's waits: seconds on a monotonic clock.
    std::function<double()> lensClock;

private:
    void SetUpOutputItems();
    bool MeasureNewestDistance();
    // The lens number where the other subsystems read it.
    void SyncLens();

    AppParts& p_;
    ImageSeam& image_;
    LateSeam<AutoToolsSeam> autoTools_;
    ProgramSeam& program_;
    ReportSeam& report_;
    std::unique_ptr<optics::ScaleCommand> scale_;
    std::unique_ptr<optics::EdgeOffsetCalibration> offsets_;
    QPointer<optics::frmSetting> videoSettings_;
    std::unique_ptr<platform::simdevices::LensChangerSim> lensSim_;
    platform::serial::SerialPort lensComm4_;
    optics::LensChangerPort lensPort_;
    std::unique_ptr<optics::LensChanger> changer_;
};

} // namespace app
