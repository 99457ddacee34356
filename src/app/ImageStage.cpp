// What the image window asks of the stage: the motion controller, the
// joystick, the moves to a clicked point and the focus box of the CNC box.
#include "app/ImageLink.h"
#include "app/WindowTimers.h"
#include "imagetools/ElementSearch.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>

#include <QCheckBox>
#include <QColorDialog>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>

#include "counters/PositionReader.h"
#include "image/EdgeSensorLink.h"
#include "kernel/Transforms.h"
#include "measuring/frmVEMM.h"
#include "motion/controller/Coordinates.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

namespace app {

std::string ImageLink::LinearCard() {
    return p_.counters.State().LinearCard;
}

int16_t ImageLink::GalilDMC() {
    return p_.counters.State().GalilDMC;
}

void ImageLink::SendGalilCmd(const std::string& command) {
    std::string reply;
    p_.counters.Context().Neighbours().GalilCommand(command, reply);
}

void ImageLink::SetJoystickTimerEnabled(bool enabled) {
    SetJoystickTimer(p_, enabled);
}

bool ImageLink::MoveXY(float x, float y) {
    return MoveStage && MoveStage(x, y, 1);
}

bool ImageLink::MoveXYZCorrected(float x, float y) {
    return MoveStage && MoveStage(x, y, 2);
}

bool ImageLink::GetScalePosi(float& x, float& y, float& z) {
    try {
        counters::GetScalePosi(p_.counters.Context(), x, y, z, 0, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

double ImageLink::MmPerStageUnit() {
    // The hand-moved stage reads inches while the work unit is inch.
    return p_.kernel.WorkUnitIsInch() ? 25.4 : 1.0;
}

void ImageLink::FocusBoxStatus() {
    if (!cnc_.Active()) return;
    try {
        cnc_.Driver().R_STAT();
    } catch (const std::exception&) {
        // A failed port: the driver's reader has nothing more to report.
    }
}

void ImageLink::FocusBoxClimb() {
    if (!cnc_.Active()) return;
    motion::cncbox::frmCNC& box = cnc_.Driver();
    try {
        box.DoCMD(3, 0);
        box.DoCMD(7, 0);
        auto pause = [this] {
            const double until = cnc_.Monotonic() + 0.2;
            while (cnc_.Monotonic() <= until)
                cnc_.WaitRound(false);
        };
        // 10 mm up from where the stage stands: the target is a machine
        // position, sent in the box's own frame (its Z may count downward).
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(p_.counters.Context(), x, y, z, 0, 0);
        z += 10;
        motion::MachToStagePoint(p_.counters.Context(), x, y, z);
        box.C_ABSS(x, y, z);
        pause();
        box.C_STAT();
        pause();
    } catch (const std::exception&) {
        // As above.
    }
}

void ImageLink::FocusBoxStop() {
    if (!cnc_.Active()) return;
    try {
        cnc_.Driver().DoCMD(11, 0);
        cnc_.Driver().DoCMD(2, 1);
    } catch (const std::exception&) {
        // As above.
    }
}

void ImageLink::FocusBetweenLimits(const std::function<double()>& read,
                                   focus::FocusReadingState& s) {
    autoTools_->FocusBetweenLimits(read, s);
}

std::array<float, 3> ImageLink::PosiOffsets() {
    const counters::CounterState& cs = p_.counters.State();
    return {cs.PosiOffsetX, cs.PosiOffsetY, cs.PosiOffsetZ};
}

std::array<float, 2> ImageLink::AxisFactors() {
    const counters::CounterState& cs = p_.counters.State();
    return {cs.Xoffset, cs.Yoffset};
}

void ImageLink::Beep() {
    p_.ui.Beep();
}

void ImageLink::SetProbeTouched(bool touched) {
    p_.counters.State().ProbeTouched = touched;
}

} // namespace app
