#pragma once
// What the counter windows and the unit switch touch of the other windows:
// the option mirrors (they convert nothing), the probe diameters that a unit
// switch converts, the decimals setting and the measuring window's panels.
#include "app/seams/CncSeam.h"
#include "app/seams/CoordSeam.h"
#include "app/seams/DxfSeam.h"
#include "app/seams/MotionSeam.h"
#include "app/seams/ReaderSeam.h"
#include "app/seams/Rs232TestSeam.h"
#include "app/seams/View3DSeam.h"
#include "counters/CounterContext.h"
#include "counters/CounterWindowHooks.h"

namespace app {

struct AppParts;

class CounterLink : public counters::CounterWindowHooks {
public:
    CounterLink(AppParts& parts, CoordSeam& coord, View3DSeam& view3d, DxfSeam& dxf)
        : p_(parts), coord_(coord), view3d_(view3d), dxf_(dxf) {}
    void SelectSystemUnitOption(bool inch) override;
    void SelectSystemAngleOption(bool dms) override;
    void SelectSystemDecimalsOption(int decimals) override;
    int16_t Decimals() const override;
    float* ProbeDia() override;
    std::optional<float> OrgProbeDimeter() const override;
    void ConvertOrgProbeDimeter(bool inch) override;
    void ClearCommandPanels() override;
    void SwitchMcsWcs() override;
    void View3DToWcs() override;
    void View3DZoomAll() override;
    bool DxfSimulate() const override;
    void DxfShowWcs(bool wcs) override;

private:
    AppParts& p_;
    CoordSeam& coord_;
    View3DSeam& view3d_;
    DxfSeam& dxf_;
};

// What the position reader and the interface set-up need of the other
// windows: the program's end on the counter card's Abort, the counter status
// dialog, the main window's button of box "F", the run mode and the motion
// controller of the motorised stage. The part-program replay is not part of
// the program yet: no replay runs, so there is nothing to end.

class ReaderLink : public counters::ReaderNeighbours, public ReaderSeam {
public:
    ReaderLink(AppParts& parts, MotionSeam& motion, Rs232TestSeam& boxTest, CncSeam& cnc,
               counters::CncTickLink& cncTick, DxfSeam& dxf)
        : p_(parts), motion_(motion), boxTest_(boxTest), cnc_(cnc), cncTick_(cncTick), dxf_(dxf) {}
    // The motorised stage answers the controller's commands.
    bool GalilCommand(const std::string& command, std::string& reply) override;
    std::array<float, 3> GalilZero() const override;
    std::array<float, 3> GalilMagEC() const override;
    int16_t ManualMoveState() const override;
    int16_t MGLTSTAT() const override;
    void ZeroGalilAxis(const std::string& axis) override;
    void SetMotionAbort() override;
    void SetupMotionStage() override;
    void SetImageRepeatAuto(int16_t value) override;
    bool ControllerTouchTick() override;
    void BoxBytesIn(const std::string& bytes) override;
    void BoxRequestOut(const std::string& frame) override;
    void RequestProgramExit() override;
    void ShowCounterStatusDialog() override;
    void ShowFBoxButton() override;
    bool RunStateTeaching() const override;
    // The serial CNC box: its driver's counts, its load, the tick's side.
    std::array<int32_t, 3> CncCounts(int16_t readMode) const override;
    void LoadCncWindow() override;
    counters::CncTickLink* Cnc() override;
    // "CS" and "SXY" to the box on Comm1, and "CS" and "SZ" on Comm2 with a
    // third axis (the main window's button of box "F").
    void SendFBoxReset() override;
    // While the DXF view is open its centre is the stage.
    bool DxfSimulate() const override;
    void DxfCentre(float& x, float& y, float& z) const override;
    // A line of its own in the measuring window's result log.
    void TellResultLog(const std::string& line) override;

private:
    AppParts& p_;
    MotionSeam& motion_;
    Rs232TestSeam& boxTest_;
    CncSeam& cnc_;
    counters::CncTickLink& cncTick_;
    DxfSeam& dxf_;
};

} // namespace app
