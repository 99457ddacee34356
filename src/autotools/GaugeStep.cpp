// The concentric-gauge step of a fitted circle: the circle is filed as the
// ring seen through the chosen magnification; after the last magnification
// the centre offset of every magnification against magnification 1 goes to
// the settings file.
#include "autotools/AutoTools.h"
#include "imagetools/EdgeSettings.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"

#include <set>
#include <stdexcept>

namespace autotools {

namespace pb = platform::basic;

namespace {

enum : int16_t {
    kMsgGaugeNoReference = 1585,
    kMsgGaugeTwice = 1586,
};

} // namespace

void AutoTools::SetGauge(GaugeCalibration& gauge, GaugeHooks hooks) {
    gauge_ = &gauge;
    gaugeHooks_ = std::move(hooks);
}

bool AutoTools::GaugeArmed() const {
    return gauge_ && gauge_->Armed();
}

void AutoTools::GaugeStep() {
    GaugeCalibration& g = *gauge_;
    const int16_t L = gaugeHooks_.Magnifications ? gaugeHooks_.Magnifications() : int16_t{0};
    const int16_t s = g.scaleNo_gaugeConcircle, c = g.scale_cmdok_number;
    const int t = L - c + 1;
    if (t < 1 || t > 101) throw std::out_of_range("gauge step beyond the magnifications");
    g.GaugeConcircleStepScale[static_cast<size_t>(t)] = s;
    if (s == 1) g.GaugeConcircleRefStep = static_cast<int16_t>(t);
    kernel::ElemRecord& row = cycle_.Kernel().PointBuf[static_cast<size_t>(t)];
    const ImageResults& r = st_.Results;
    row.V1 = SaveROx_, row.V2 = SaveROy_;
    row.V4 = r.ImgCirCX, row.V5 = r.ImgCirCY, row.V6 = r.ImgCirR;
    g.scale_cmdok_number = static_cast<int16_t>(c - 1);
    if (g.scale_cmdok_number != 0) {
        if (gaugeHooks_.ShowScaleDialog) gaugeHooks_.ShowScaleDialog();
        return;
    }
    // Every offset is taken against magnification 1: without it there is
    // no reference, and nothing is written.
    if (g.GaugeConcircleRefStep < 1 || g.GaugeConcircleRefStep > L ||
        g.GaugeConcircleStepScale[static_cast<size_t>(g.GaugeConcircleRefStep)] != 1) {
        if (gaugeHooks_.Warn) gaugeHooks_.Warn(kMsgGaugeNoReference, "");
    } else {
        const kernel::ElemRecord& ref =
            cycle_.Kernel().PointBuf[static_cast<size_t>(g.GaugeConcircleRefStep)];
        std::set<int16_t> seen, twice;
        for (int i = 1; i <= L; ++i) {
            const int16_t m = g.GaugeConcircleStepScale[static_cast<size_t>(i)];
            if (!seen.insert(m).second) twice.insert(m);
        }
        const char mark = host_.DecimalMark();
        // The centres are in the stage's unit; the settings keep millimetres.
        const double perUnit = cycle_.Kernel().WorkUnitIsInch() ? 25.4 : 1.0;
        for (int i = 1; i <= L; ++i) {
            const int16_t m = g.GaugeConcircleStepScale[static_cast<size_t>(i)];
            // A magnification measured twice keeps its later measurement.
            bool later = false;
            for (int j = i + 1; j <= L; ++j)
                later = later || g.GaugeConcircleStepScale[static_cast<size_t>(j)] == m;
            if (later) continue;
            const kernel::ElemRecord& p = cycle_.Kernel().PointBuf[static_cast<size_t>(i)];
            const std::string n = std::to_string(m);
            imagetools::EdgeSettings::Write(
                "SCALE", "GaugeConcircleOffsetX" + n,
                pb::CStr((static_cast<double>(p.V4) - ref.V4) * perUnit, mark), host_.IniFile());
            imagetools::EdgeSettings::Write(
                "SCALE", "GaugeConcircleOffsetY" + n,
                pb::CStr((static_cast<double>(p.V5) - ref.V5) * perUnit, mark), host_.IniFile());
        }
        for (int16_t m : twice)
            if (gaugeHooks_.Warn) gaugeHooks_.Warn(kMsgGaugeTwice, std::to_string(m));
    }
    g.index_status_gaugeConcircle = 0;
    if (gaugeHooks_.ReloadLens) gaugeHooks_.ReloadLens();
}

} // namespace autotools
