#pragma once
// The motorised probe head in the program: its window loaded hidden at the
// measuring window's load when [Probe] ProbeType is 1, the greeting of the
// main window's load, the status panel "Tip" opening the window, the
// replay of "G10" lines waiting for the head, the store of a probe
// calibration into the shown orientation's row, and the simulated head on
// a pseudo-terminal.
#include <QPointer>
#include <memory>
#include <string>

#include "app/seams/CoordSeam.h"
#include "app/seams/DxfSeam.h"
#include "app/seams/ProbeHeadSeam.h"
#include "app/seams/ProgramSeam.h"
#include "lights/frmPHD10.h"
#include "platform/simdevices/ProbeHeadSim.h"

struct AppReach;
namespace app {

struct AppParts;

class ProbeHeadLink : public ProbeHeadSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    ProbeHeadLink(AppParts& p, CoordSeam& coord, DxfSeam& dxf, ProgramSeam& program);
    ~ProbeHeadLink();

    // The Machine menu's "Probe Head...", usable with a head present.
    void Connect();
    // The measuring window's load: with a head the window loads hidden and
    // opens the head's port.
    void AtMeasuringLoad() override;
    // The main window's load: "S" + CR when the head's port is open.
    void Greet() override;
    // The window, modal (status panel "Tip").
    void ShowWindow() override;
    // The window, loaded (not shown) when it is not yet.
    lights::frmPHD10& Window();
    // A replayed "G10" line. True: the head turns and the run waits for it;
    // false: the step is done at once (`why` says why when it was refused).
    bool ReplayG10(const std::string& line, std::string& why) override;
    bool TurnAwaited() const override { return !waitingLine_.empty(); }
    // A head is fitted: [Probe] ProbeType 1 loaded its window.
    bool Fitted() const override { return window_ && window_->ProbeType() == 1; }
    // A probe calibration done: its offsets and diameter into the row of the
    // shown orientation; at A 0, B 0 they are also the reference tip's.
    void StoreCalibration() override;

private:
    void MakeSim();
    bool TurnEnded(bool reached, const std::string& why);

    AppParts& p_;
    CoordSeam& coord_;
    DxfSeam& dxf_;
    ProgramSeam& program_;
    std::unique_ptr<platform::simdevices::ProbeHeadSim> sim_;
    QPointer<lights::frmPHD10> window_;
    // The replayed "G10" line that waits for the head's reply.
    std::string waitingLine_;
};

} // namespace app
