/*
 * Answers the stage's motion dialog from the program's live state. A position goes from the
 * counters through stage and machine to work coordinates, and a target goes the opposite way
 * through WorkToStage before a move takes it. Taught moves go to the program list, and a cancel
 * raises the abort flag in the shared MotionState.
 */
#include "app/OcardSetLink.h"

#include <cmath>

#include "app/AppParts.h"
#include "counters/PositionReader.h"
#include "kernel/Transforms.h"
#include "motion/controller/Coordinates.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"

namespace app {

void OcardSetLink::WireMenus() {
    shell::MDIFormType* main = p_.w.main;
    if (!main) return;
    main->WireItem("mnuOcardMove2", [this] { ShowMotionDialog(1); });
    main->WireItem("mnuOcardMoveZ", [this] { ShowMotionDialog(3); });
    main->WireItem("mnuOcardSpeed2", [this] { ShowMotionDialog(2); });
}

void OcardSetLink::ShowMotionDialog(int16_t mode) {
    motion::frmOcardSet dialog(*this, mode, p_.w.main);
    dialog.Form_Load();
    dialog.exec();
}

std::string OcardSetLink::LinearCard() {
    return p_.counters.State().LinearCard;
}

int16_t OcardSetLink::GalilDMC() {
    return p_.counters.State().GalilDMC;
}

void OcardSetLink::CurrentWorkPosition(float& x, float& y, float& z) {
    counters::CounterContext& ctx = p_.counters.Context();
    counters::GetScalePosi(ctx, x, y, z, 0, -1);
    const counters::CounterState& cs = ctx.cs;
    // On the controlled stage the reading is divided by the size of the axis factor, its sign
    // ignored: x 10 with Xoffset -2 gives 5. A zero factor leaves the axis as read, so nothing is
    // divided by zero.
    if (cs.LinearCard == "O" && cs.GalilDMC == 1) {
        if (cs.Xoffset != 0) x /= std::fabs(cs.Xoffset);
        if (cs.Yoffset != 0) y /= std::fabs(cs.Yoffset);
        if (cs.Zoffset != 0) z /= std::fabs(cs.Zoffset);
    }
    motion::StageToMachPoint(ctx, x, y, z);
    kernel::MachToWorkPoint(p_.kernel, x, y, z);
}

// Converts in place, the reverse of CurrentWorkPosition. On false the step to counts was never
// reached, so the three values are no stage target.
bool OcardSetLink::WorkToStage(float& x, float& y, float& z) {
    try {
        kernel::WorkToMachPoint(p_.kernel, x, y, z);
    } catch (const std::exception&) {
        return false;
    }
    motion::PosToCounts(p_.counters.Context(), x, y, z);
    return true;
}

bool OcardSetLink::Teaching() {
    return p_.statusBar.GetRunMode() == shell::RunMode::Teaching;
}

void OcardSetLink::TeachLine(const std::string& line) {
    auto& program = program_.Program();
    // While lines are pending, the new one joins them instead of going straight into the list.
    if (program.Pending().empty())
        program.Append(line);
    else
        program.AppendPending(line);
}

std::string OcardSetLink::ReadSaveSpeed() {
    return platform::profile::GetPrivateProfileString("SYSTEM", "SaveSpeed", "4", 256,
                                                      p_.counters.Context().iniFile);
}

void OcardSetLink::WriteSaveSpeed(const std::string& text) {
    platform::profile::WritePrivateProfileString("SYSTEM", "SaveSpeed", text,
                                                 p_.counters.Context().iniFile);
}

void OcardSetLink::CancelMotion() {
    motion::MotionState& ms = motion_.State();
    // The abort flag is set with or without a controller. On the controller, ST stops the axes
    // before XQ starts its program at label #BBB.
    ms.MotionAbort = -1;
    if (p_.counters.State().GalilDMC == 1) {
        ms.ManualMoveState = 0;
        motion::SendGalilCmd(motion_.Context(), "ST");
        motion::SendGalilCmd(motion_.Context(), "XQ#BBB");
    }
}

void OcardSetLink::Message(int16_t number) {
    p_.ui.MsgBox(p_.msg(number), platform::vbOKOnly, p_.state.AppTitle);
}

} // namespace app
