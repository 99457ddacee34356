#pragma once
// The serial CNC box ("W") in the program: its driver (loaded hidden by the
// interface set-up, the simulated box behind its port), the polling tick's
// side of it, the keypad's commands on the measuring and main windows, the
// part-program moves, and the console window from the machine menu.
#include <QPointer>
#include <memory>
#include <string>

#include "app/seams/CncSeam.h"
#include "app/seams/CoordSeam.h"
#include "app/seams/DxfSeam.h"
#include "app/seams/ProgramSeam.h"
#include "counters/CounterContext.h"
#include "motion/cncbox/CncDriver.h"
#include "motion/cncbox/frmCNCWindow.h"

namespace app {

struct AppParts;

class CncLink : public motion::cncbox::CncHost, public counters::CncTickLink, public CncSeam {
public:
    CncLink(AppParts& parts, CoordSeam& coord, DxfSeam& dxf, ProgramSeam& program);
    motion::cncbox::frmCNC& Driver() override { return *driver_; }
    // The interface set-up of "W": the driver's load step.
    void LoadCncWindow() override;
    std::array<int32_t, 3> CncCounts(int16_t readMode) const override;
    // The box's driver for the tick: once loaded with letter "W".
    bool Active() const override;
    // The machine menu's console item.
    void WireMenu();
    void mnuCNCConsole_Click();
    // Start of a part-program run, its end, and the end of teaching.
    void RunStarts() override;
    void RunEnds() override;
    void TeachingEnds() override;
    // A replayed motion line ("G01", "G03", "G09"); false when it has not
    // started yet (the box is busy or touches are outstanding): the replay
    // tries it again.
    LineStart RunLine(const std::string& code, float g1x, float g1y, float g1z, float g3x,
                      float g3y, float g3z) override;
    // A part-program step is done: the replay's RepeatAutoStep.
    std::function<void()> stepDone;

    // --- CncHost ---
    double Monotonic() override;
    void WaitRound(bool events) override;
    std::string LinearCard() override;
    int16_t GalilDMC() override;
    std::string PortDevice() override;
    void SetPollingTimer(bool on) override;
    std::string Msg(int16_t number) override;
    std::string AppTitle() override;
    bool ReplayRunning() override;
    void EndRepeatRun() override;
    void StepDone() override;
    void ArmCommand(int16_t code) override;
    void DeleteLast() override;
    void Calculate() override;
    void PressEnter() override;
    void TeachG01() override;
    void TeachG03() override;
    void ClearWCNCG03() override { wcncg03_.clear(); }
    bool TakeLatchedPoint() override;
    bool MotionHeld() override;

    // --- CncTickLink ---
    void R_STAT() override;
    void ReadAxis() override;
    bool& LATFflag() override { return driver_->LATFflag; }
    bool& Return_flag() override { return driver_->Return_flag; }
    float ReturnDist() override { return driver_->ReturnDist; }
    int16_t& TouchPts() override { return driver_->TouchPts; }
    bool Replaying() override { return ReplayRunning(); }
    bool Teaching() override;
    std::string& WCNCG03() override { return wcncg03_; }
    std::vector<std::string> HeldLines() override;
    void ReplaceLastHeld(const std::string& line) override;
    void RemoveLastHeld() override;
    void AppendHeld(const std::string& line) override;
    bool ToolRecInWCS() override;
    void StageToWork(float& x, float& y, float& z) override;

private:
    // The console item enabled with the box, its tip saying what it needs.
    void ShowMenuState();
    // A driver command outside the load step; a closed port does nothing.
    bool Command(int16_t no, int16_t sendType);
    AppParts& p_;
    CoordSeam& coord_;
    DxfSeam& dxf_;
    ProgramSeam& program_;
    std::unique_ptr<motion::cncbox::frmCNC> driver_;
    QPointer<motion::cncbox::frmCNCWindow> console_;
    std::string wcncg03_;
};

} // namespace app
