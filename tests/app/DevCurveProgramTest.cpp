// The deviation curve in the running program: elements probed on the
// simulated part, the window opened from the Element menu and driven
// through its toolbar, dialogs, scroll bars and pointer; the deviations
// checked against the fitted element computed apart, the band of a circle
// probed on the elliptic boss against the boss's semi-axes, and the
// printout read back from its PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <fstream>

#include "AppReach.h"
#include "PartTruth.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "kernel/KernelState.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Pi.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "preview/devcurve/DevDialogs.h"
#include "preview/devcurve/frmDevCu.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {
using platform::basic::kPi;

struct DevCurveProgram : ProgramFixture {
    using Touches = std::vector<std::pair<Vec3, Vec3>>;
    static Touches Inside(double cx, double cy, double z, std::initializer_list<double> degrees) {
        Touches t;
        for (double deg : degrees) {
            const double a = deg * kPi / 180;
            t.push_back({{cx, cy, z}, {std::cos(a), std::sin(a), 0}});
        }
        return t;
    }
    static Touches Around(double cx, double cy, double far, double z,
                          std::initializer_list<double> degrees) {
        Touches t;
        for (double deg : degrees) {
            const double a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
            t.push_back({{cx + far * c, cy + far * s, z}, {-c, -s, 0}});
        }
        return t;
    }
    void Points(const char* code, int n) {
        ASSERT_TRUE(platform::profile::WritePrivateProfileString("SETMEASU", code,
                                                                 std::to_string(n), "Tav25D.INI"));
    }
    std::string Msg(int16_t n) { return shell::GetMsgText(n); }
    // Element > Deviation Curve, as the operator picks it.
    preview::frmDevCu* OpenFromMenu() {
        QAction* item = application->MainWindow()->MenuItem("mnuDevCurve");
        EXPECT_TRUE(item && item->isEnabled());
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        QCoreApplication::processEvents();
        return AppReach::Window(AppReach::DevCurve(*application));
    }
    void CloseWindow() {
        if (auto* w = AppReach::Window(AppReach::DevCurve(*application))) {
            w->close();
            QCoreApplication::processEvents();
        }
    }
    void Click(preview::frmDevCu* w, const char* key) {
        QAction* a = w->DevToolbar->findChild<QAction*>(key);
        ASSERT_TRUE(a && a->isEnabled()) << key;
        QWidget* button = w->DevToolbar->widgetForAction(a);
        ASSERT_TRUE(button) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    const resultdoc::ResultRecord& NewestRecord() {
        const auto& doc = AppReach::Reports(*application).Document();
        const int32_t m = AppReach::Cycle(*application).Get_MeasuNo() - 1;
        const int16_t slot = static_cast<int16_t>(m % 500 == 0 ? 500 : m % 500);
        return doc.ResultRecords.at(static_cast<size_t>(doc.ResultTextNos[slot]));
    }
    // The picture's pixel nearest to drawing units (x, y) of a flat kind.
    static QPoint PixelOf(preview::frmDevCu* w, double x, double y) {
        const QPointF d = w->DevPicture->Surface.Device(x, y);
        return QPoint(int(std::floor(d.x())), int(std::floor(d.y())));
    }
    // Some pixel of `colour` within `r` pixels of p.
    static std::optional<QPoint> Near(const QImage& img, QPoint p, int r, QRgb colour) {
        for (int d = 0; d <= r; ++d)
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx) {
                    const QPoint q = p + QPoint(dx, dy);
                    if (img.rect().contains(q) && (img.pixel(q) & 0xFFFFFF) == (colour & 0xFFFFFF))
                        return q;
                }
        return std::nullopt;
    }
    // Some pixel of the (smoothed) green of the numbers within `r` of p.
    static bool Greenish(const QImage& img, QPoint p, int r) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (!img.rect().contains(q)) continue;
                const QColor c(img.pixel(q));
                if (c.green() > c.red() + 60 && c.green() > c.blue() + 60) return true;
            }
        return false;
    }
    // Each point's dot and number drawn where its magnified position lies.
    void ExpectDotsAndNumbers(preview::frmDevCu* w) {
        preview::DevCurve& dc = AppReach::Curve(AppReach::DevCurve(*application));
        for (int i = 1; i <= dc.DevDevPts.Count(); ++i) {
            float dx, dy, dz;
            const auto& c = dc.DevDevPts.Cols[size_t(i)];
            preview::Tolerance(dc.Nominal(), c[1], c[2], c[3], dx, dy, dz);
            const double mx = (c[1] - dx + dx * dc.Magni) * dc.DevScale;
            const double my = (c[2] - dy + dy * dc.Magni) * dc.DevScale;
            if (std::fabs(mx) > 480 || std::fabs(my) > 480) continue;
            EXPECT_TRUE(Near(w->DevPicture->Image, PixelOf(w, mx, my), 1, 0x000080)) << i;
            EXPECT_TRUE(Greenish(w->DevPicture->Image, PixelOf(w, mx - 5, my - 25), 8))
                << "number " << i;
        }
    }
};

} // namespace

// Bore 1 with eight touches: the window shows the circle, its eight
// numbered points and its legend; each point's deviation is its distance
// from the fitted circle; the steps and the dialog redraw; the pointer on a
// point shows its values.
TEST_F(DevCurveProgram, BoreThroughTheMenuWithZoomMagAndPointer) {
    ShowFrame();
    Points("141", 8);
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    ProbeFromMenu("mPRG141", Inside(bore.cx, bore.cy, -5, {5, 50, 95, 140, 185, 230, 275, 320}));
    const kernel::ElemRecord circle = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(circle.Type, "CI");
    preview::frmDevCu* w = OpenFromMenu();
    ASSERT_TRUE(w && w->isVisible());
    preview::DevCurve& dc = AppReach::Curve(AppReach::DevCurve(*application));
    EXPECT_EQ(dc.DevElemKind, "CI");
    ASSERT_EQ(dc.DevDevPts.Count(), 8);
    EXPECT_EQ(w->Panel[7]->text().toStdString(),
              "D:" + platform::basic::Format(circle.V7, "0.000"));
    ExpectDotsAndNumbers(w);
    // The nominal circle at 360 units (under the band's purple where the
    // band is that thin), the legend's ratio.
    EXPECT_FLOAT_EQ(dc.DevScale * dc.DevDiameter / 2, 360);
    EXPECT_TRUE(Near(w->DevPicture->Image, PixelOf(w, 0, 360), 1, 0x000080) ||
                Near(w->DevPicture->Image, PixelOf(w, 0, 360), 1, 0x800080));
    EXPECT_NEAR(dc.DevRatioValue, dc.DevScale * 0.6, 0.01);

    // Each point's deviation against its distance from the fitted circle,
    // from the stored points and the stored element.
    const auto& rec = NewestRecord();
    ASSERT_EQ(rec.PtCount, 8);
    double sumDev = 0;
    for (int i = 1; i <= 8; ++i) {
        const auto& c = dc.DevDevPts.Cols[size_t(i)];
        const int k = dc.DevOrder[size_t(i)];
        const auto& p = rec.Pts[size_t(k)];
        // The circle the tip centres were fitted to: the stored one less
        // the tip's diameter.
        const double apart =
            std::hypot(double(p.X) - circle.V1, double(p.Y) - circle.V2) - (circle.V7 - 2) / 2.0;
        float dx, dy, dz;
        preview::Tolerance(dc.Nominal(), c[1], c[2], c[3], dx, dy, dz);
        const double r = std::hypot(c[1], c[2]);
        const double signedDev = (dx * c[1] + dy * c[2]) / r;
        EXPECT_NEAR(signedDev, apart, 1e-4) << i;
        sumDev += signedDev;
    }
    // A least-squares circle: the deviations balance out; the perfect bore
    // leaves only the scales' steps and the probe's noise.
    EXPECT_NEAR(sumDev / 8, 0, 1e-3);
    EXPECT_NEAR(circle.V7, bore.diameter, 2e-3);

    // Zoom In from 5 draws at 4; Mag 0.5 draws at half the deviations.
    const float before = dc.DevMaxSqRad;
    Click(w, "ZmMinTools");
    EXPECT_EQ(dc.Magni, 4);
    EXPECT_NE(dc.DevMaxSqRad, before);
    ExpectDotsAndNumbers(w);
    Click(w, "MagTools");
    ASSERT_TRUE(w->Mag && w->Mag->isVisible());
    w->Mag->DevText->setFocus();
    QTest::keyClicks(w->Mag->DevText, "0.5");
    QTest::mouseClick(w->Mag->CmOk, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dc.Magni, 0.5f);
    EXPECT_TRUE(w->Mag.isNull() || !w->Mag->isVisible());
    ExpectDotsAndNumbers(w);

    // The pointer resting on point 1's dot: its coordinates, then its
    // deviation.
    float dx, dy, dz;
    const auto& c1 = dc.DevDevPts.Cols[1];
    preview::Tolerance(dc.Nominal(), c1[1], c1[2], c1[3], dx, dy, dz);
    const QPoint dot = *Near(w->DevPicture->Image,
                             PixelOf(w, (c1[1] - dx + dx * dc.Magni) * dc.DevScale,
                                     (c1[2] - dy + dy * dc.Magni) * dc.DevScale),
                             3, 0x000080);
    const QPoint global = w->DevPicture->mapToGlobal(dot);
    w->CursorPos = [global] { return global; };
    QTRY_VERIFY_WITH_TIMEOUT(w->frmTltp->isVisible(), 3000);
    const int first = dc.DevOrder[1];
    const auto& p1 = rec.Pts[size_t(first)];
    char expect[96];
    // The working plane X-Y: the point as the drawing holds it, Z 0.
    std::snprintf(expect, sizeof expect, "(%.4f,%.4f,%.4f)", p1.X, p1.Y, 0.0);
    EXPECT_EQ(w->frmTltp->text().toStdString(), expect);
    w->DevCombo->setCurrentIndex(1);
    emit w->DevCombo->activated(1);
    QTRY_VERIFY_WITH_TIMEOUT(w->frmTltp->text().toStdString() != expect, 3000);
    EXPECT_EQ(w->frmTltp->text().at(0), '(');
    CloseWindow();
}

// A line on the plate's front edge and an arc on bore 1, each shown after
// its measurement; after a construction the item gives message 1437.
TEST_F(DevCurveProgram, LineArcAndTheConstructionGuard) {
    ShowFrame();
    const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
    Points("121", 4);
    Touches edge;
    for (double x : {70.0, 120.0, 170.0, 220.0})
        edge.push_back({{x, plate.min.y - 5, -5}, {0, 1, 0}});
    ProbeFromMenu("mPRG121", edge);
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "LI");
    preview::frmDevCu* w = OpenFromMenu();
    ASSERT_TRUE(w);
    EXPECT_EQ(AppReach::Curve(AppReach::DevCurve(*application)).DevElemKind, "LI");
    EXPECT_EQ(AppReach::Curve(AppReach::DevCurve(*application)).DevDevPts.Count(), 4);
    // Measured from left to right: the numbers run 1 to 4.
    EXPECT_EQ(AppReach::Curve(AppReach::DevCurve(*application)).DevOrder,
              (std::vector<int16_t>{0, 1, 2, 3, 4}));
    ExpectDotsAndNumbers(w);
    CloseWindow();

    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    Points("145", 4);
    ProbeFromMenu("mnuPrg145", Inside(bore.cx, bore.cy, -5, {10, 40, 70, 100}));
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "AR");
    w = OpenFromMenu();
    ASSERT_TRUE(w);
    EXPECT_EQ(AppReach::Curve(AppReach::DevCurve(*application)).DevElemKind, "AR");
    EXPECT_NEAR(AppReach::Curve(AppReach::DevCurve(*application)).arc_angle_start, 10 * kPi / 180,
                0.02);
    EXPECT_NEAR(AppReach::Curve(AppReach::DevCurve(*application)).arc_angle_end, 100 * kPi / 180,
                0.02);
    ExpectDotsAndNumbers(w);
    EXPECT_TRUE(w->Panel[8]->text().startsWith("A:90."));
    CloseWindow();

    // A construction armed from the toolbar: the item refuses with
    // message 1437.
    shell::MDIFormType* main = application->MainWindow();
    QWidget* dist =
        main->findChild<QToolBar*>("Toolbar1")->widgetForAction(main->ToolbarButton("Dist"));
    ASSERT_TRUE(dist && dist->isEnabled());
    QTest::mouseClick(dist, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "215");
    ui.shown.clear();
    application->MainWindow()->MenuItem("mnuDevCurve")->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Msg(1437));
    EXPECT_EQ(AppReach::Window(AppReach::DevCurve(*application)), nullptr);
}

// A circle probed round the elliptic boss: the band of the extreme radii
// is the two semi-axes apart, magnified.
TEST_F(DevCurveProgram, CircleOnTheEllipticBossShowsItsSemiAxesInTheBand) {
    const auto* e = truth::EllipticBossNamed(Machine().Workpiece(), "ellipse1");
    ASSERT_NE(e, nullptr);
    Points("141", 8);
    Touches rays;
    for (int k = 0; k < 8; ++k) {
        const double a = (e->angleDeg + 45.0 * k) * kPi / 180;
        const double c = std::cos(a), s = std::sin(a), far = e->semiMajor + 6;
        rays.push_back(
            {{e->cx + far * c, e->cy + far * s, (e->zBottom + e->zTop) / 2}, {-c, -s, 0}});
    }
    ProbeFromMenu("mPRG141", rays);
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    preview::frmDevCu* w = OpenFromMenu();
    ASSERT_TRUE(w);
    const preview::DevCurve& dc = AppReach::Curve(AppReach::DevCurve(*application));
    // At magnification 5 the innermost points are carried past the centre;
    // "Zoom All" draws the deviations at their true size.
    ShowFrame();
    Click(w, "ZmAllTools");
    ASSERT_EQ(dc.Magni, 1);
    const double band = std::sqrt(dc.DevMaxSqRad) - std::sqrt(dc.DevMinSqRad);
    EXPECT_NEAR(band, e->semiMajor - e->semiMinor, 0.005);
    CloseWindow();
}

// The printout: preview, then two copies into a PDF with the title block;
// a file that cannot be written is reported and the window's scale and
// surface are as before. The picture saved and opened again; a damaged
// picture file is refused.
TEST_F(DevCurveProgram, PreviewPrintSaveAndOpen) {
    ShowFrame();
    Points("141", 6);
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    ProbeFromMenu("mPRG141", Inside(bore.cx, bore.cy, -5, {0, 60, 120, 180, 240, 300}));
    preview::frmDevCu* w = OpenFromMenu();
    ASSERT_TRUE(w);
    preview::DevCurve& dc = AppReach::Curve(AppReach::DevCurve(*application));
    const float scale = dc.DevScale;

    Click(w, "SetTools");
    ASSERT_TRUE(w->TitleSetting);
    w->TitleSetting->Text[1]->setText("Flange 7");
    w->TitleSetting->Text[4]->setText("  Works Ltd ");
    w->TitleSetting->Text[6]->setText("A-42");
    QTest::mouseClick(w->TitleSetting->cmdOK, Qt::LeftButton);
    EXPECT_EQ(AppReach::Title(AppReach::DevCurve(*application)).TitleCompany, "Works Ltd");
    // Opened again it shows the entries; Cancel keeps them.
    Click(w, "SetTools");
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->TitleSetting);
    EXPECT_EQ(w->TitleSetting->Text[1]->text(), "Flange 7");
    w->TitleSetting->Text[1]->setText("changed");
    QTest::mouseClick(w->TitleSetting->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(AppReach::Title(AppReach::DevCurve(*application)).TitleName, "Flange 7");

    Click(w, "PreviewTools");
    ASSERT_TRUE(w->Preview && w->Preview->isVisible());
    EXPECT_EQ(dc.DevScale, scale);
    EXPECT_EQ(dc.DevOutputMode, 1);
    EXPECT_EQ(dc.PictORprinter, &w->DevPicture->Surface);
    // The page is drawn: the frame in black, the curve in dark blue.
    int blue = 0;
    for (int y = 0; y < w->Preview->Page.height(); ++y)
        for (int x = 0; x < w->Preview->Page.width(); ++x)
            blue += (w->Preview->Page.pixel(x, y) & 0xFFFFFF) == 0x000080;
    EXPECT_GT(blue, 20);

    // Print from the preview: two copies into a PDF file.
    const std::string pdf = (platform::files::ProgramFolder() / "curve.pdf").string();
    auto hand = AnswerShown<preview::DevPrintDialog>([&](preview::DevPrintDialog& d) {
        d.cboPrinter->setCurrentIndex(d.cboPrinter->count() - 1);
        d.txtPdfFile->setText(QString::fromStdString(pdf));
        d.spnCopies->setValue(2);
        d.cmdOK->click();
    });
    QTest::mouseClick(w->Preview->cmdPrint, Qt::LeftButton);
    hand.reset();
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
    EXPECT_NE(text.find("Flange 7"), std::string::npos);
    EXPECT_NE(text.find(Msg(1105) + "Works Ltd"), std::string::npos);
    EXPECT_NE(text.find("A-42"), std::string::npos);
    EXPECT_NE(text.find(Msg(1116)), std::string::npos);
    EXPECT_NE(text.find("Scale:"), std::string::npos);
    EXPECT_NE(text.find(" mm"), std::string::npos);
    EXPECT_EQ(dc.DevScale, scale);
    EXPECT_EQ(dc.DevOutputMode, 1);
    EXPECT_EQ(dc.PictORprinter, &w->DevPicture->Surface);

    // A folder that does not exist: reported, nothing changed.
    ui.shown.clear();
    hand = AnswerShown<preview::DevPrintDialog>([&](preview::DevPrintDialog& d) {
        d.cboPrinter->setCurrentIndex(d.cboPrinter->count() - 1);
        d.txtPdfFile->setText("/nonexistent-folder/x/curve.pdf");
        d.cmdOK->click();
    });
    Click(w, "PrintTools");
    hand.reset();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(Msg(1789), 0), 0u);
    EXPECT_EQ(dc.DevScale, scale);
    EXPECT_EQ(dc.PictORprinter, &w->DevPicture->Surface);

    // A logo that is no picture: the print is given up with the reason.
    AppReach::Title(AppReach::DevCurve(*application)).TitleIconFile = pdf;
    ui.shown.clear();
    hand = AnswerShown<preview::DevPrintDialog>([&](preview::DevPrintDialog& d) {
        d.cboPrinter->setCurrentIndex(d.cboPrinter->count() - 1);
        d.txtPdfFile->setText(QString::fromStdString(pdf + "2"));
        d.cmdOK->click();
    });
    Click(w, "PrintTools");
    hand.reset();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("cannot be read as a picture"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pdf + "2"));
    EXPECT_EQ(dc.DevOutputMode, 1);
    AppReach::Title(AppReach::DevCurve(*application)).TitleIconFile.clear();

    // Save as ".wmf": a bitmap all the same; open it again.
    const std::string saved = (platform::files::ProgramFolder() / "curve.wmf").string();
    auto files = AnswerShown<QFileDialog>([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(saved));
        QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
    });
    w->SaveTools();
    std::ifstream in(saved, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    const QImage drawn = w->DevPicture->Image;
    w->DevPicture->Surface.Cls();
    w->OpenTools();
    EXPECT_EQ(w->DevPicture->Image, drawn);
    // A damaged picture file is refused with a message.
    { std::ofstream(saved, std::ios::binary) << "BM damaged"; }
    ui.shown.clear();
    w->OpenTools();
    files.reset();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(Msg(1791), 0), 0u);
    CloseWindow();
}

// A plane, a sphere, a cylinder and a cone: the window's own load draws
// each as a wire figure, and the scroll bars turn it.
TEST_F(DevCurveProgram, SpatialElementsTurnWithTheScrollBars) {
    ShowFrame();
    const auto& part = Machine().Workpiece();
    const auto* sphere = truth::SphereNamed(part, "sphere1");
    const auto* boss = truth::Boss(part, "boss1");
    const auto* cone = truth::ConeNamed(part, "cone1");
    ASSERT_TRUE(sphere && boss && cone);
    auto both = [](Touches a, const Touches& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto& c = sphere->centre;
    const struct {
        const char* item;
        const char* kind;
        Touches touches;
    } elements[] = {
        {"mPRG131",
         "PL",
         {{{60, 50, 5}, {0, 0, -1}}, {{200, 50, 5}, {0, 0, -1}}, {{60, 150, 5}, {0, 0, -1}}}},
        {"mPRG161",
         "SP",
         {{{c.x, c.y, c.z + 20}, {0, 0, -1}},
          {{c.x - 20, c.y, c.z}, {1, 0, 0}},
          {{c.x + 20, c.y, c.z}, {-1, 0, 0}},
          {{c.x, c.y - 20, c.z}, {0, 1, 0}}}},
        {"mPRG171", "CY",
         both(Around(boss->cx, boss->cy, 15, 3, {0, 90, 270}),
              Around(boss->cx, boss->cy, 15, 8, {0, 90, 270}))},
        {"mPRG181", "CO",
         both(Around(cone->cx, cone->cy, 14, 2, {0, 90, 270}),
              Around(cone->cx, cone->cy, 14, 8, {0, 90, 270}))},
    };
    for (const auto& e : elements) {
        SCOPED_TRACE(e.kind);
        ProbeFromMenu(e.item, e.touches);
        // The report leaves the item to lines, circles and arcs.
        EXPECT_FALSE(application->MainWindow()->MenuItem("mnuDevCurve")->isEnabled());
        AppReach::DevCurve(*application).mnuDevCurve_Click();
        preview::frmDevCu* w = AppReach::Window(AppReach::DevCurve(*application));
        ASSERT_TRUE(w);
        preview::DevCurve& dc = AppReach::Curve(AppReach::DevCurve(*application));
        EXPECT_EQ(dc.DevElemKind, e.kind);
        EXPECT_EQ(dc.DevDevPts.Count(), int(e.touches.size()));
        ASSERT_TRUE(w->DevHScroll->isVisible());
        EXPECT_EQ(w->DevVScroll->value(), 14);
        const QImage before = w->DevPicture->Image;
        w->DevHScroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(w->DevHScroll->value(), 15);
        EXPECT_FLOAT_EQ(dc.DevTheta, float(15 * kPi / 180));
        EXPECT_NE(w->DevPicture->Image, before);
        w->DevVScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_FLOAT_EQ(dc.DevPhil, float(21 * kPi / 180));
        CloseWindow();
    }
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}
