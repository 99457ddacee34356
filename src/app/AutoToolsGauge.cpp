// The gauge calibration of the image tools: the concentric-circle gauge,
// the calibration circle runs and the field rescaling table.
#include "app/AutoToolsLink.h"
#include "programlines/CommandCodes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/AppParts.h"
#include "autotools/FocusSweep.h"
#include "autotools/FrameSnapshot.h"
#include "commands/Arming.h"
#include "counters/PositionReader.h"
#include "focus/FocusArea.h"
#include "focus/FocusLimits.h"
#include "focus/FrameRating.h"
#include "kernel/Transforms.h"
#include "keyin/ImageElements.h"
#include "marks/GaugeDialogs.h"
#include "marks/frmAFSelCalType.h"
#include "marks/frmShowProjectile.h"
#include "motion/controller/Coordinates.h"
#include "motion/controller/Moves.h"
#include "motion/serialbox/BoxFrames.h"
#include "optics/LensTable.h"
#include "optics/ScaleCalibration.h"
#include "optics/ScaleCheck.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

namespace codes = partprogram::codes;

namespace app {

std::vector<std::string> AutoToolsLink::MagnificationNames() {
    // As the lens list offers them: one entry per stored magnification, and
    // its own single entry when the table is empty.
    optics::ScaleTable table;
    table.Read(p_.state.IniFileName, p_.state.DecimalMark);
    const int16_t count = optics::ReadScaleNum(p_.state.IniFileName);
    std::vector<std::string> names;
    for (int n = 1; n <= count && n < static_cast<int>(table.Records.size()); ++n)
        names.push_back(table.Records[static_cast<size_t>(n)].ScaleName);
    if (names.empty()) names.push_back("10x");
    return names;
}

void AutoToolsLink::mnuGuageConcircle_Click() {
    for (;;) {
        const std::string answer =
            p_.ui.InputBox("Please input the number of the concircles ", "", "2");
        // A number beyond any range is asked again.
        const double n = platform::basic::RoundHalfEven(platform::basic::ValOr(answer, 1));
        numberOfConcircles_ = static_cast<int16_t>(std::clamp(n, -32768.0, 32767.0));
        if (numberOfConcircles_ == 0) return;
        if (numberOfConcircles_ >= 2) break;
        p_.ui.MsgBox(p_.msg ? p_.msg(1438) : std::string(), platform::vbOKOnly, p_.state.AppTitle);
    }
    if (gaugeTable_) gaugeTable_->close();
    auto* d = new marks::frmGaugeConcentric(
        numberOfConcircles_, static_cast<int16_t>(MagnificationNames().size()), gauge_,
        [this] { ShowScaleConcentric(); }, p_.w.main);
    d->setWindowFlag(Qt::Tool);
    gaugeTable_ = d;
    d->show();
}

void AutoToolsLink::ShowScaleConcentric() {
    if (scaleConcentric_) scaleConcentric_->close();
    auto* d = new marks::frmScaleConcentric(
        MagnificationNames(), numberOfConcircles_, gauge_, p_.state.IniFileName,
        p_.state.DecimalMark,
        [this](const marks::ScaleValues& v) {
            // A command still holding points (a scale calibration among
            // them) would take the ring's circle as its own and store it
            // under the wrong lens: it ends before the ring is measured.
            if (p_.cycle && p_.cycle->State().CurMeasuCode != codes::kIdle) EndMeasuCmd();
            optics_.SetLensScale(v.ScaleLength, v.ScaleLengthX, v.ScaleLengthY, v.ScaleAngle);
        },
        p_.w.main);
    d->Tell = [this](int16_t message) { ShowMessage(message, false); };
    d->setWindowFlag(Qt::Tool);
    scaleConcentric_ = d;
    d->show();
}

int16_t AutoToolsLink::CalibrationCircleRuns() {
    // The rest of the group under way: a run that found no circle is made up
    // at the same stage position by the next calculation.
    return optics::CircleRunsLeftInGroup(p_.optics.Cal_Scalemode, p_.kernel.MinPointCount,
                                         static_cast<int32_t>(p_.cycle->RemainingPoints()));
}

bool AutoToolsLink::RescaleTableUsable() {
    return p_.optics.Rescale.RescaleTableLoaded == -1;
}

double AutoToolsLink::RescaleFactorAt(double x, double y) {
    optics::RescaleState& r = p_.optics.Rescale;
    r.RescaleFactor = optics::GetRescaleFactor(r, x, y);
    return r.RescaleFactor;
}

int32_t AutoToolsLink::RescaleCount() {
    return p_.optics.Rescale.RescaleCount;
}

double AutoToolsLink::AddRescaleCircle(double cx, double cy, double radius) {
    return p_.optics.Rescale.AddCalibrationCircle(cx, cy, radius);
}

void AutoToolsLink::SaveRescaleTable() {
    optics::RescaleState& r = p_.optics.Rescale;
    r.RescaleTableLoaded = -1;
    std::string why;
    if (!optics::SaveRescaleTable(r, p_.optics.Lens.ScaleNo, platform::files::ProgramFolder(),
                                  &why))
        ShowError(why);
}

void AutoToolsLink::EnterCalibrationMode() {
    if (p_.cycle) optics_.Scale().EnterCalibrationMode(*p_.cycle);
}

void AutoToolsLink::EnterScaleCheckMode() {
    if (p_.cycle) optics::EnterScaleCheckMode(*p_.cycle, p_.optics.Rescale);
}

} // namespace app
