// Measurements with the work unit switched to inch on the hand-moved stage:
// the counters read inches, while the lens calibration (pixels per mm) and
// the optical-centre offsets stay in millimetres. Every path that puts a
// millimetre length beside a stage reading must give, in inch, the very
// values it gives in mm divided by 25.4, and both must be the part's truth.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <vector>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "UserClicks.h"
#include "app/View3DLink.h"
#include "counters/frmCounter.h"
#include "imagetools/ToolSet.h"
#include "kernel/KernelState.h"
#include "measuring/frmVEMM.h"
#include "view3d/Dx7Canvas.h"
#include "view3d/GraphStore.h"

namespace {

constexpr double kMmPerInch = 25.4;

struct InchProgram : ImageProgramFixture {
    // The counter window's inch button, as the operator clicks it.
    void SwitchToInch() {
        counters::frmCounter* counter = application->CounterWindow();
        QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                          QPoint(8, counter->OptINCH->height() / 2));
        ASSERT_TRUE(AppReach::Kernel(*application).WorkUnitIsInch());
    }
    QPoint PixelAt(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
    void StandAt(double x, double y) {
        Machine().SetPosition({x, y, Camera().focusZ});
        AppReach::PollOnce(*application);
    }
    void ArmPoint() {
        ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mPRG111"));
    }
};

// One field of the measured element and its truth: a machine coordinate
// (axis 'x' or 'y', taken to the scales' zero) or a length (axis 0).
struct Field {
    int v;
    char axis;
    double truth;
};

struct Path {
    const char* what;
    std::function<void(InchProgram&)> measure; // stage placed, element stored
    const char* type;
    std::vector<Field> fields;
    double tol; // mm, against the truth
};

// The machine's true place of what the cross shows: the image's middle.
Field CrossX(InchProgram& t, int v, bool x) {
    double mx = 0, my = 0;
    truth::MachineOf(t.Camera(), {320, 240}, t.Machine().Position(), mx, my);
    return {v, x ? 'x' : 'y', x ? mx : my};
}

// Each path measured in mm, then again in inch on the same noiseless frame:
// inch x 25.4 equals mm to float reading, and both are the truth.
void MeasureInBothUnits(InchProgram& t, const Path& p, const std::vector<Field>& fields) {
    SCOPED_TRACE(p.what);
    std::vector<double> mm;
    for (const bool inch : {false, true}) {
        if (inch) t.SwitchToInch();
        t.ui.shown.clear();
        p.measure(t);
        ASSERT_TRUE(t.ui.shown.empty()) << t.ui.shown.front().text;
        const kernel::ElemRecord e = AppReach::Kernel(*t.application).ElemStack[1];
        ASSERT_EQ(e.Type, p.type);
        const double k = inch ? kMmPerInch : 1.0;
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            const double got = e.V(f.v) * k;
            const double truth = f.truth - (f.axis == 'x'   ? t.zero.x
                                            : f.axis == 'y' ? t.zero.y
                                                            : 0.0);
            std::printf("%s %s V%d: %.5f %s (mm %.5f, truth %.5f)\n", p.what, inch ? "inch" : "mm",
                        f.v, e.V(f.v), inch ? "in" : "mm", got, truth);
            EXPECT_NEAR(got, truth, p.tol) << (inch ? "inch" : "mm") << " V" << f.v;
            if (inch)
                EXPECT_NEAR(got, mm[i], 0.001) << "V" << f.v << " inch against mm";
            else
                mm.push_back(got);
            // The 3-D view holds the element in millimetres.
            const view3d::GraphElemRecord* shown =
                AppReach::View3D(*t.application).Window().Scene().store.Rec(e.RingNo);
            ASSERT_NE(shown, nullptr);
            EXPECT_NEAR(shown->D[static_cast<size_t>(f.v - 1)], got, 0.001) << "3-D view V" << f.v;
        }
    }
}

} // namespace

// Take Point of the measuring window (its Input button) with the point
// command armed: the stage reading less the lens's optical-centre offset,
// which is the part point the cross shows.
TEST_F(InchProgram, TakePointGivesTheCrossPointInEitherUnit) {
    StartCalibrated();
    Camera().noiseSigma = 0, Camera().Changed();
    const Path p{"take point",
                 [](InchProgram& t) {
                     t.StandAt(49, 120);
                     t.ArmPoint();
                     QTest::mouseClick(
                         VemmButton(MeasuringWindowOf(*t.application), "cmdPointInput"),
                         Qt::LeftButton);
                 },
                 "PT",
                 {},
                 1e-4};
    StandAt(49, 120);
    MeasureInBothUnits(*this, p, {CrossX(*this, 1, true), CrossX(*this, 2, false)});
}

// The camera tools that place their points by the stage reading plus pixel
// distances (mm by the lens calibration), each on a feature of the part.
TEST_F(InchProgram, CameraToolsGiveTheTruthInEitherUnit) {
    constexpr double kPx = 0.125; // mm, at the first zoom step
    const std::vector<Path> paths = {
        {"circle tool on bore 1",
         [](InchProgram& t) {
             const auto& b = *truth::Bore(t.Machine().Workpiece(), "bore1");
             t.StandAt(b.cx + 0.3, b.cy - 0.2);
             const QPoint c = t.PixelAt(b.cx, b.cy);
             t.QuickClick(22);
             t.DragOnImage(c - QPoint(112, 0), c + QPoint(112, 0));
             t.QuickClick(37);
         },
         "CI",
         {{1, 'x', 100}, {2, 'y', 80}, {7, 0, 20}},
         0.1 * kPx},
        {"find circle on bore 1",
         [](InchProgram& t) {
             const auto& b = *truth::Bore(t.Machine().Workpiece(), "bore1");
             t.StandAt(b.cx + 4, b.cy - 2);
             t.QuickClick(33);
             UserClick(&t.Window(), t.PixelAt(b.cx, b.cy + b.diameter / 2 - 4 * kPx));
             t.QuickClick(37);
         },
         "CI",
         {{1, 'x', 100}, {2, 'y', 80}, {7, 0, 20}},
         0.2 * kPx},
        {"box tool on the plate's left edge",
         [](InchProgram& t) {
             t.StandAt(50.2, 100);
             t.QuickClick(20);
             t.DragOnImage({280, 160}, {360, 320});
             t.QuickClick(37);
         },
         "LI",
         {{1, 'x', 50}},
         0.1 * kPx},
        {"arc tool on the boss",
         [](InchProgram& t) {
             t.StandAt(150, 130);
             t.QuickClick(23);
             t.DragOnImage({224, 240}, {416, 240});
             t.Window().Tools.ArcToolA1 = 0;
             t.Window().Tools.ArcToolA2 = static_cast<float>(imagetools::kPi / 2);
             t.QuickClick(37);
         },
         "AR",
         {{1, 'x', 150}, {2, 'y', 130}, {10, 0, 16}},
         1.5 * kPx},
        {"point tool across the plate's left edge",
         [](InchProgram& t) {
             t.StandAt(50.2, 100);
             t.ArmPoint();
             t.QuickClick(30);
             t.DragOnImage({280, 240}, {360, 240});
             t.QuickClick(37);
         },
         "PT",
         {{1, 'x', 50}},
         0.1 * kPx},
        {"point clicked on the plate's left edge",
         [](InchProgram& t) {
             t.StandAt(50.3, 60);
             t.ArmPoint();
             QTest::mouseClick(&t.Window(), Qt::LeftButton, {}, t.PixelAt(50, 61));
         },
         "PT",
         {{1, 'x', 50}},
         // The press's own pixel, to half a pixel, taken about the cross
         // without the lens's centre offset (0.075 mm here) in either unit.
         0.1},
    };
    for (const Path& p : paths) {
        StartCalibrated();
        if (HasFatalFailure()) return;
        Camera().noiseSigma = 0, Camera().Changed();
        MeasureInBothUnits(*this, p, p.fields);
        application.reset();
        ui.shown.clear();
    }
}

// A point touched by the probe (2 mm tip) on the plate's front face: the
// tip's centre, 1 mm before the face.
TEST_F(InchProgram, ProbePointGivesTheTruthInEitherUnit) {
    StartCalibrated();
    AppReach::Cycle(*application).State().ProbeDia = 2;
    const Path p{"probe point",
                 [](InchProgram& t) {
                     t.ProbeFromMenu("mPRG111", {{{80, 35, -10}, {0, 1, 0}}});
                     t.Machine().SetPosition({80, 35, 30});
                 },
                 "PT",
                 {},
                 0.002};
    MeasureInBothUnits(*this, p, {{2, 'y', 39}, {1, 'x', 80}});
}
