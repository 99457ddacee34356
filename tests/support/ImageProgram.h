#pragma once
// The program on the simulated machine started on image-window settings of
// the test's own, with no outside edge-sensor program in reach.
#include <QByteArray>
#include <QCoreApplication>
#include <QPoint>
#include <QPointF>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ManualClock.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "platform/sim/Clock.h"
#include "platform/sim/SimCamera.h"
#include "platform/sim/SimMachine.h"
#include "shell/MDIFormType.h"

// The program on the simulated machine with the image window's settings of
// the test; `beforeLoad` runs between the application's making and its load.
struct ImageProgramFixture : ProgramFixture {
    bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    QByteArray oldTmp = qgetenv("TMPDIR");
    void SetUp() override {}
    void TearDown() override {
        application.reset();
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
    }
    void Start(const std::string& ini,
               const std::function<void(app::Application&)>& beforeLoad = {}) {
        // No outside edge-sensor program answers in this test's folder.
        qputenv("TMPDIR", QByteArray::fromStdString(home.path().string()));
        std::ofstream(home.file("Tav25D.INI")) << ini;
        if (keepBuiltInScale) KeepBuiltInScale();
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        application = std::make_unique<app::Application>(ui);
        if (beforeLoad) beforeLoad(*application);
        StartMainWindow(*application);
        MeasuringWindowOf(*application)->SetPolling(false);
    }
    // The [SCALE] keys of lens `n` at zoom step `step`'s true calibration,
    // as a calibration would store them.
    static std::string TrueLensKeys(int step, int n) {
        platform::sim::ManualClock clock;
        platform::sim::SimMachine probe(clock);
        platform::sim::SimCamera cam(probe);
        const platform::sim::ZoomStep& z = cam.Steps()[static_cast<size_t>(step)];
        const double c = std::cos(z.rotation), s = std::sin(z.rotation);
        // The edge finder takes the gauge offset off every edge point: the
        // shift of the optical centre, turned back into the stage axes.
        const double px = z.shiftX * c + z.shiftY * s, py = -z.shiftX * s + z.shiftY * c;
        std::ostringstream ini;
        ini.precision(10);
        ini << "ScaleLength" << n << "=" << (std::fabs(z.scaleX) + std::fabs(z.scaleY)) / 2
            << "\nScaleLengthX" << n << "=" << z.scaleX << "\nScaleLengthY" << n << "=" << z.scaleY
            << "\nScaleAngle" << n << "=" << -z.rotation << "\nGaugeConcircleOffsetX" << n << "="
            << px / z.scaleX << "\nGaugeConcircleOffsetY" << n << "=" << py / z.scaleY << "\n";
        return ini.str();
    }
    // Started on zoom step `step`'s true calibration (the first by default),
    // as a calibration would store it for lens 1, with `more` settings after
    // it; the main window shown.
    void StartCalibrated(const std::string& more = {}, int step = 0) {
        std::ostringstream ini;
        ini << "[SCALE]\nScaleNo=1\n" << TrueLensKeys(step, 1) << "ScaleName1=1X\n" << more;
        Start(ini.str());
        Camera().SetStep(step);
        zero = Machine().Position();
        application->MainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(application->MainWindow()));
    }
    // A click on the quick panel's button `index`, which must be enabled.
    void QuickClick(int index) {
        auto* b = application->MainWindow()->findChild<QPushButton*>(
            QStringLiteral("cmdRepeat_%1").arg(index));
        ASSERT_NE(b, nullptr) << index;
        ASSERT_TRUE(b->isEnabled()) << index;
        b->click();
    }
    // The auto focus as the operator starts it on the controller's stage:
    // the quick panel's focus key, then the rating dialog answered with
    // rating `type` (1 texture, 2 profile, 3 automatic) and OK.
    void FocusFromQuickPanel(int type) {
        WhenModal("frmAFSelCalType", [type](QWidget& d) {
            auto* o = d.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(type));
            ASSERT_NE(o, nullptr) << type;
            o->setChecked(true);
            Click(d.findChild<QPushButton*>("cmdOK"));
        });
        QuickClick(38);
    }
    // A left-button drag on the camera image from p to q.
    void DragOnImage(QPoint p, QPoint q) {
        image::frmIMAGE* w = ImageWindowOf(*application);
        QTest::mousePress(w, Qt::LeftButton, {}, p);
        QTest::mouseMove(w, (p + q) / 2);
        QTest::mouseMove(w, q);
        QTest::mouseRelease(w, Qt::LeftButton, {}, q);
    }
    // A left-button drag on the camera image through the points of `path`
    // (image pixels), the pointer resting on its first point before the
    // press, as a hand picks up a tool's edge.
    void DragAlong(const std::vector<QPointF>& path) {
        image::frmIMAGE* w = ImageWindowOf(*application);
        const QPoint first = path.front().toPoint();
        QTest::mouseMove(w, first);
        QTest::mousePress(w, Qt::LeftButton, {}, first);
        for (const QPointF& p : path)
            QTest::mouseMove(w, p.toPoint());
        QTest::mouseRelease(w, Qt::LeftButton, {}, path.back().toPoint());
    }
    // The double-rectangle tool laid on the part's pad (16 x 10 mm about
    // (128, 13)) as seen from the stage where it stands: its first and third
    // points 95 px either side of the centre along one diagonal, the second
    // 55 px out along the other.
    void PlaceDoubleRectangleOnThePad() {
        const platform::sim::Vec3 at = Machine().Position();
        auto pix = [&](double x, double y) { return truth::PixelOf(Camera(), x, y, at); };
        const auto c = pix(128, 13), v1 = pix(136, 18), v2 = pix(120, 18);
        auto unit = [&](platform::sim::PixelPoint v) {
            const double d = std::hypot(v.u - c.u, v.v - c.v);
            return std::pair{(v.u - c.u) / d, (v.v - c.v) / d};
        };
        const auto [u1x, u1y] = unit(v1);
        const auto [u2x, u2y] = unit(v2);
        imagetools::ToolSet& t = Window().Tools;
        t.DoubleRectToolPts = {float(c.u - 95 * u1x), float(c.v - 95 * u1y), float(c.u + 55 * u2x),
                               float(c.v + 55 * u2y), float(c.u + 95 * u1x), float(c.v + 95 * u1y)};
        t.DoubleRectToolState = 0;
    }
    // The stage over a back-lit pane's middle, the quick panel's Count
    // armed and its box laid 1 mm inside the pane.
    void ArmCountOver(const platform::sim::BackLitPane& pane) {
        Machine().SetPosition({(pane.x0 + pane.x1) / 2, (pane.y0 + pane.y1) / 2, 30});
        QuickClick(25);
        const platform::sim::Vec3 at = Machine().Position();
        const auto a = truth::PixelOf(Camera(), pane.x0 + 1, pane.y1 - 1, at);
        const auto c = truth::PixelOf(Camera(), pane.x1 - 1, pane.y0 + 1, at);
        imagetools::ToolSet& t = Window().Tools;
        t.BoxToolX1 = float(a.u), t.BoxToolY1 = float(a.v);
        t.BoxToolX2 = float(a.u), t.BoxToolY2 = float(c.v);
        t.BoxToolX3 = float(c.u), t.BoxToolY3 = float(c.v);
        t.BoxToolX4 = float(c.u), t.BoxToolY4 = float(a.v);
        t.BoxToolState = 0;
    }
    image::frmIMAGE& Window() { return *ImageWindowOf(*application); }
    // The element measured last.
    const kernel::ElemRecord& Newest() { return AppReach::Kernel(*application).ElemStack[1]; }
    platform::sim::SimCamera& Camera() { return AppReach::Image(*application).Camera(); }
};
