// The drawing's exports in the running program: elements probed on the
// simulated part, then saved from the menu as DXF, IGES, BMP and
// Gerber-style files; each file read back equals the measured elements and
// the part's true geometry, in millimetres whatever the display unit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "AppReach.h"
#include "CircleTouches.h"
#include "DrawingFiles.h"
#include "DxfSceneReach.h"
#include "FileDialogHand.h"
#include "FileFaults.h"
#include "KeyinHand.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "app/DxfLink.h"
#include "counters/frmCounter.h"
#include "drawfiles/view/glDxfDisplay.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Pi.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

namespace {
using platform::basic::kPi;

struct DrawingExport : ProgramFixture {
    shell::MDIFormType* Main() { return application->MainWindow(); }
    view3d::GraphStore& Store() { return AppReach::View3D(*application).Window().Scene().store; }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    static std::string InFolder(const std::string& name) {
        return (platform::files::ProgramFolder() / name).string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The drawing menu's save command, the file dialog answered with `path`
    // (empty: Cancel).
    void SaveAs(const std::string& path) {
        AppReach::View3D(*application).ChooseFile = [path](bool) { return path; };
        ChooseMenuItem(*Main(), Main()->MenuItem("mnuGraphfile"));
    }
    static std::vector<std::pair<Vec3, Vec3>> Around(double cx, double cy, double far, double z,
                                                     std::initializer_list<double> degrees) {
        return TouchesAround(cx, cy, far, z, degrees);
    }
    // A point, a line, a circle, a plane, a sphere, a cylinder and a cone,
    // numbered 1 to 7, from the element menu.
    void MeasureSeven() {
        NewDrawing();
        const auto& part = Machine().Workpiece();
        const auto* bore = truth::Bore(part, "bore1");
        const auto* sphere = truth::SphereNamed(part, "sphere1");
        const auto* boss = truth::Boss(part, "boss1");
        ProbeFromMenu("mPRG111", {{{180, 140, 5}, {0, 0, -1}}});
        ProbeFromMenu("mPRG121", {{{70, 30, -10}, {0, 1, 0}}, {{140, 30, -10}, {0, 1, 0}}});
        ProbeFromMenu("mPRG141", Around(bore->cx, bore->cy, 0, -5, {0, 120, 240}));
        ProbeFromMenu(
            "mPRG131",
            {{{60, 50, 5}, {0, 0, -1}}, {{200, 50, 5}, {0, 0, -1}}, {{60, 150, 5}, {0, 0, -1}}});
        const Vec3 c = sphere->centre;
        ProbeFromMenu("mPRG161", {{{c.x, c.y, c.z + 20}, {0, 0, -1}},
                                  {{c.x - 20, c.y, c.z}, {1, 0, 0}},
                                  {{c.x + 20, c.y, c.z}, {-1, 0, 0}},
                                  {{c.x, c.y - 20, c.z}, {0, 1, 0}}});
        auto cyl = Around(boss->cx, boss->cy, 15, 3, {0, 90, 270});
        for (auto& t : Around(boss->cx, boss->cy, 15, 8, {0, 90, 270}))
            cyl.push_back(t);
        ProbeFromMenu("mPRG171", cyl);
        const auto* cone = truth::ConeNamed(part, "cone1");
        auto co = Around(cone->cx, cone->cy, 14, 2, {0, 90, 270});
        for (auto& t : Around(cone->cx, cone->cy, 14, 8, {0, 90, 270}))
            co.push_back(t);
        ProbeFromMenu("mPRG181", co);
        const int16_t kinds[] = {view3d::kPT, view3d::kLI, view3d::kCI, view3d::kPL,
                                 view3d::kSP, view3d::kCY, view3d::kCO};
        for (int n = 1; n <= 7; ++n) {
            ASSERT_TRUE(Store().IsGraphed(n)) << n;
            ASSERT_EQ(Store().Rec(n)->Kind, kinds[n - 1]) << n;
        }
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
        ui.shown.clear();
    }
    const std::array<float, 12>& D(int n) { return Store().Rec(n)->D; }
    // A program the tests read the files back with.
    static std::string Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << program.toStdString() << " did not run (scripts/setup installs it)";
            return {};
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().toStdString();
    }
};

struct GerberDrawingExport : DrawingExport {
    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "SaveGerberFile", "1", "Tav25D.INI");
    }
};

} // namespace

TEST_F(GerberDrawingExport, SevenElementsSavedInEveryTypeReadBackAsMeasured) {
    ShowFrame();
    MeasureSeven();
    // The save items go with the drawing; the exports' own items stay
    // hidden (the save command's file names reach them).
    EXPECT_TRUE(Main()->MenuItem("mnuGraphfile")->isEnabled());
    for (const char* item : {"mnuDXFfile", "mnuSaveIGES", "mnuSaveRs274", "mnuSaveBmp"})
        EXPECT_FALSE(Main()->MenuItem(item)->isVisible()) << item;
    const auto& part = Machine().Workpiece();
    const auto* bore = truth::Bore(part, "bore1");
    const auto* sphere = truth::SphereNamed(part, "sphere1");
    const auto* boss = truth::Boss(part, "boss1");
    // A single point is the tip's centre, 1 mm above the face it touched.
    const double tipAbove = 1;
    const double plateTop = 0 - zero.z,
                 plateFront = truth::BlockNamed(part, "plate")->min.y - zero.y;
    const double tol = 3e-3; // the measuring tolerance on the simulated machine

    // The displays in inches: the files stay in millimetres.
    counters::frmCounter* counter = application->CounterWindow();
    QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                      QPoint(8, counter->OptINCH->height() / 2));
    ASSERT_EQ(VemmPanel(MeasuringWindowOf(*application), "Unit")->text(), "INCH");

    const std::string dxf = InFolder("part.DXF"), igs = InFolder("part.igs"),
                      bmp = InFolder("part.bmp"), gbr = InFolder("part.gbr");
    SaveAs(dxf);
    SaveAs(igs);
    SaveAs(bmp);
    SaveAs(gbr);
    std::vector<std::string> boxes;
    for (const auto& box : ui.shown)
        boxes.push_back(box.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{Message(1460), Message(1444), Message(1008),
                                               Message(1462)}));

    // DXF: the entities in element order, each at its measured values.
    const auto ents = drawingfiles::DxfEntities(Read(dxf));
    ASSERT_EQ(ents.size(), 1u + 1 + 1 + 1 + 10 + 6 + 6);
    EXPECT_EQ(ents[0].name, "POINT");
    EXPECT_NEAR(ents[0].Num("10"), D(1)[0], 6e-5);
    EXPECT_NEAR(ents[0].Num("30"), D(1)[2], 6e-5);
    EXPECT_NEAR(ents[0].Num("30"), plateTop + tipAbove, tol);
    EXPECT_EQ(ents[1].name, "LINE");
    EXPECT_NEAR(ents[1].Num("20"), plateFront, tol);
    EXPECT_NEAR(ents[1].Num("21"), plateFront, tol);
    EXPECT_NEAR(std::fabs(ents[1].Num("11") - ents[1].Num("10")), D(2)[6], 2e-4);
    const auto& circle = ents[2];
    ASSERT_EQ(circle.name, "CIRCLE");
    const double flip = circle.Num("230") < 0 ? -1 : 1; // the object X of a normal down is -X
    EXPECT_NEAR(std::fabs(circle.Num("230")), 1, 1e-4);
    EXPECT_NEAR(flip * circle.Num("10"), bore->cx - zero.x, tol);
    EXPECT_NEAR(circle.Num("20"), bore->cy - zero.y, tol);
    EXPECT_NEAR(circle.Num("40"), bore->diameter / 2, tol);
    EXPECT_NEAR(flip * circle.Num("10"), D(3)[0], 6e-5);
    EXPECT_EQ(ents[3].name, "3DFACE");
    for (const char* z : {"30", "31", "32", "33"})
        EXPECT_NEAR(ents[3].Num(z), plateTop, tol) << z;
    for (int k = 4; k < 14; ++k) {
        ASSERT_EQ(ents[k].name, "CIRCLE");
        EXPECT_NEAR(ents[k].Num("40"), sphere->diameter / 2, tol);
    }
    EXPECT_NEAR(ents[13].Num("10"), sphere->centre.x - zero.x, tol);
    EXPECT_NEAR(ents[13].Num("20"), sphere->centre.y - zero.y, tol);
    EXPECT_NEAR(ents[13].Num("30"), sphere->centre.z - zero.z, tol);
    for (int k = 14; k < 18; ++k)
        EXPECT_EQ(ents[k].name, "LINE");
    for (int k = 18; k < 20; ++k) {
        ASSERT_EQ(ents[k].name, "CIRCLE");
        const double f = ents[k].Num("230") < 0 ? -1 : 1;
        EXPECT_NEAR(f * ents[k].Num("10"), boss->cx - zero.x, tol);
        EXPECT_NEAR(ents[k].Num("20"), boss->cy - zero.y, tol);
        EXPECT_NEAR(ents[k].Num("40"), boss->diameter / 2, tol);
    }

    // An outside reader takes the file and puts the circles at their work
    // centres.
    const std::string script = "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "for e in doc.modelspace():\n"
                               "    if e.dxftype() == 'CIRCLE':\n"
                               "        c = e.ocs().to_wcs(e.dxf.center)\n"
                               "        print(c.x, c.y, c.z, e.dxf.radius)\n";
    std::istringstream circles(Run(
        "/usr/bin/python3", {"-c", QString::fromStdString(script), QString::fromStdString(dxf)}));
    double x = 0, y = 0, z = 0, r = 0;
    ASSERT_TRUE(circles >> x >> y >> z >> r);
    EXPECT_NEAR(x, bore->cx - zero.x, tol);
    EXPECT_NEAR(y, bore->cy - zero.y, tol);
    EXPECT_NEAR(z, D(3)[2], 1e-3);
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(circles >> x >> y >> z >> r);
        EXPECT_NEAR(std::hypot(x - (sphere->centre.x - zero.x), y - (sphere->centre.y - zero.y)), 0,
                    tol);
    }

    EXPECT_EQ(ents[20].name, "LINE");
    EXPECT_EQ(ents[25].name, "CIRCLE");

    // IGES: eight entities of eight types, at the measured values.
    const auto records = drawingfiles::IgesRecords(Read(igs));
    ASSERT_EQ(records.size(), 8u);
    std::map<std::string, std::vector<double>> byType;
    for (const auto& [line, record] : records)
        byType[record.substr(0, 3)] = drawingfiles::IgesNumbers(record);
    EXPECT_NEAR(byType["116"].at(2), plateTop + tipAbove, tol);
    EXPECT_NEAR(byType["110"].at(1), plateFront, tol);
    EXPECT_NEAR(byType["108"].at(8), D(4)[9] * D(4)[10], 1e-2);
    EXPECT_NEAR(byType["158"].at(0), sphere->diameter / 2, tol);
    EXPECT_NEAR(byType["158"].at(1), sphere->centre.x - zero.x, tol);
    EXPECT_NEAR(byType["154"].at(1), boss->diameter / 2, tol);
    EXPECT_NEAR(byType["154"].at(2), boss->cx - zero.x, tol);
    EXPECT_NEAR(byType["100"].at(3) - byType["100"].at(1), bore->diameter / 2, tol);
    EXPECT_EQ(byType.count("124"), 1u);
    EXPECT_NEAR(byType["156"].at(0), D(7)[8], 1e-4);
    EXPECT_GE(byType["156"].at(1), byType["156"].at(2)); // the larger face first

    // An outside reader lists the eight types and finds the point, the
    // line, the circle and the plane in millimetres.
    const std::string tcl = InFolder("read.tcl");
    {
        std::ofstream f(tcl);
        f << "pload ALL\nigesread {" << igs << "} s *\nputs [listtypes]\nexplode s\n"
          << "foreach sh [lsort -dictionary [info globals s_*]] {\n"
          << "  set w [whatis $sh]\n"
          << "  if {[string first VERTEX $w] >= 0} { mkpoint p $sh; coord p x y z;"
             " puts \"POINT [dval x] [dval y] [dval z]\" }\n"
          << "  if {[string first EDGE $w] >= 0} { mkcurve c $sh; puts [dump c] }\n"
          << "  if {[string first FACE $w] >= 0} { mksurface f $sh; puts [dump f] }\n"
          << "}\n";
    }
    const std::string occt = Run("/usr/bin/occt-draw", {"-b", "-f", QString::fromStdString(tcl)});
    for (const char* type :
         {"116 0   Point", "124 0   TransformationMatrix", "100 0   CircularArc", "110 0   Line",
          "108 0   Plane", "158 0   Sphere", "154 0   Cylinder", "156 0   ConeFrustum"})
        EXPECT_NE(occt.find(type), std::string::npos) << type << "\n" << occt;
    EXPECT_NE(occt.find("Nb Total:8  for 8 items"), std::string::npos) << occt;
    auto after = [&occt](const std::string& key) {
        std::vector<double> v;
        const size_t at = occt.find(key);
        if (at == std::string::npos) {
            ADD_FAILURE() << key << " not read:\n" << occt;
            return v;
        }
        std::string text = occt.substr(at + key.size(), 200);
        for (char& c : text)
            if (c == ',') c = ' ';
        std::istringstream in(text);
        double a = 0;
        while (v.size() < 3 && in >> a)
            v.push_back(a);
        return v;
    };
    const std::vector<double> point = after("POINT "), centre = after("Center :"),
                              radius = after("Radius :"), origin = after("Origin :");
    ASSERT_EQ(point.size(), 3u);
    EXPECT_NEAR(point[0], D(1)[0], 1e-4);
    EXPECT_NEAR(point[2], plateTop + tipAbove, tol);
    ASSERT_EQ(centre.size(), 3u);
    EXPECT_NEAR(centre[0], bore->cx - zero.x, tol);
    EXPECT_NEAR(centre[1], bore->cy - zero.y, tol);
    ASSERT_FALSE(radius.empty());
    EXPECT_NEAR(radius[0], bore->diameter / 2, tol);
    ASSERT_EQ(origin.size(), 3u);
    EXPECT_NEAR(origin[1], plateFront, tol); // the line comes before the plane

    // BMP: the view's picture with its margin.
    QImage picture(QString::fromStdString(bmp));
    ASSERT_FALSE(picture.isNull());
    QWidget* canvas = AppReach::View3D(*application).Window().Canvas();
    EXPECT_EQ(picture.width(), canvas->width() + 4);
    EXPECT_EQ(picture.height(), canvas->height() + 4);

    // Gerber: the point's flash, the line and the circle's flash in
    // thousandths of a millimetre.
    const std::vector<std::string> blocks = drawingfiles::CrLfLines(Read(gbr));
    ASSERT_GE(blocks.size(), 4u);
    auto xy = [](const std::string& b, double& bx, double& by) {
        return std::sscanf(b.c_str(), "X%lfY%lf", &bx, &by) == 2;
    };
    double bx = 0, by = 0;
    ASSERT_TRUE(xy(blocks[0], bx, by));
    EXPECT_NEAR(bx, std::round(D(1)[0] * 1000), 1);
    EXPECT_NEAR(by / 1000, 140 - zero.y, 1.5e-3);
    ASSERT_TRUE(xy(blocks[3], bx, by));
    EXPECT_EQ(blocks[3].substr(blocks[3].size() - 4), "D03*");
    EXPECT_NEAR(bx / 1000, bore->cx - zero.x, tol);
    EXPECT_NEAR(by / 1000, bore->cy - zero.y, tol);
    EXPECT_EQ(blocks.back(), "M02*");
    // An outside reader takes a copy with a format and unit statement in
    // front, and writes the point's flash back in millionths of an inch.
    const std::string framed = InFolder("framed.gbr"), again = InFolder("again.gbr");
    {
        std::ofstream f(framed, std::ios::binary);
        f << "%FSLAX43Y43*%%MOMM*%\r\n" << Read(gbr);
    }
    Run("/usr/bin/gerbv",
        {"-x", "rs274x", "-o", QString::fromStdString(again), QString::fromStdString(framed)});
    const std::string exported = Read(again);
    const size_t flash = exported.find("D03*");
    ASSERT_NE(flash, std::string::npos) << exported;
    const size_t at = exported.rfind('X', flash);
    double gx = 0, gy = 0;
    ASSERT_EQ(std::sscanf(exported.c_str() + at, "X%lfY%lf", &gx, &gy), 2);
    EXPECT_NE(exported.find("%MOIN*%"), std::string::npos);
    EXPECT_NEAR(gx / 1e6 * 25.4, D(1)[0], 1e-3);
    EXPECT_NEAR(gy / 1e6 * 25.4, 140 - zero.y, 2e-3);

    // The DXF opened in the program's own DXF view: the point, the line, the
    // bore, the sphere's ten great circles about its centre (seen from
    // above), the cylinder's and the cone's lines and circles; the plane's
    // face is told as left out.
    ui.shown.clear();
    ChooseFileFromMenu(*Main(), Main()->MenuItem("mnuOpenDXFOn"), "part.DXF", false);
    ASSERT_NE(AppReach::View(AppReach::Dxf(*application)), nullptr);
    const drawfiles::DxfScene& scene = AppReach::View(AppReach::Dxf(*application))->Scene();
    ASSERT_EQ(scene.EntityCount(), 1 + 1 + 1 + 10 + 6 + 6);
    const auto& seen = DxfSceneReach::Entities(scene);
    EXPECT_EQ(seen[0].Type, "PT");
    EXPECT_NEAR(seen[1].V_(2), plateFront, tol);
    EXPECT_NEAR(seen[2].V_(1), bore->cx - zero.x, tol);
    EXPECT_NEAR(seen[2].V_(2), bore->cy - zero.y, tol);
    for (size_t k = 3; k < 13; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(seen[k].Type, "CI");
        EXPECT_NEAR(seen[k].V_(1), sphere->centre.x - zero.x, tol);
        EXPECT_NEAR(seen[k].V_(2), sphere->centre.y - zero.y, tol);
        EXPECT_NEAR(seen[k].V_(7), sphere->diameter, 2 * tol);
        // Seen from above, the drawn great circle reaches the sphere's rim
        // and no further.
        const drawfiles::DxfGraphRecord* r = scene.RecordOf(static_cast<int>(k + 1));
        ASSERT_NE(r, nullptr);
        double reach = 0;
        for (int32_t v = r->First; v < r->First + r->Count; ++v) {
            const drawfiles::DxfVertex& p = DxfSceneReach::VertsMC(scene)[static_cast<size_t>(v)];
            reach = std::max(reach,
                             std::hypot(double(p.x) - seen[k].V_(1), double(p.y) - seen[k].V_(2)));
        }
        EXPECT_NEAR(reach, sphere->diameter / 2, 0.01);
    }
    for (size_t k : {17u, 18u}) {
        EXPECT_NEAR(seen[k].V_(1), boss->cx - zero.x, tol) << k;
        EXPECT_NEAR(seen[k].V_(2), boss->cy - zero.y, tol) << k;
    }
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(Message(1869) + "\n3DFACE 1"), std::string::npos)
        << ui.shown[0].text;
}

// A drawing whose circle holds a negative diameter (as a damaged drawing
// file gives it) or a normal without length: the DXF file is written
// without it, the message after saving names how many and which were left
// out, and the program's own DXF view opens the file.
TEST_F(DrawingExport, DxfLeavesOutCirclesItsReaderWouldRefuse) {
    ShowFrame();
    NewDrawing();
    const auto* bore1 = truth::Bore(Machine().Workpiece(), "bore1");
    const auto* bore2 = truth::Bore(Machine().Workpiece(), "bore2");
    ProbeFromMenu("mPRG121", {{{70, 30, -10}, {0, 1, 0}}, {{140, 30, -10}, {0, 1, 0}}});
    ProbeFromMenu("mPRG141", Around(bore1->cx, bore1->cy, 0, -5, {0, 120, 240}));
    ProbeFromMenu("mPRG141", Around(bore2->cx, bore2->cy, 0, -5, {0, 120, 240}));
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(Store().IsGraphed(n)) << n;
    ui.shown.clear();
    Store().Rec(2)->D[6] = -Store().Rec(2)->D[6];
    Store().Rec(3)->D[3] = Store().Rec(3)->D[4] = Store().Rec(3)->D[5] = 0;
    const std::string dxf = InFolder("leftout.DXF");
    SaveAs(dxf);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Message(1460) + "\n" + Message(1877) + " 2 (2, 3)");
    const auto ents = drawingfiles::DxfEntities(Read(dxf));
    ASSERT_EQ(ents.size(), 1u);
    EXPECT_EQ(ents[0].name, "LINE");
    ui.shown.clear();
    ChooseFileFromMenu(*Main(), Main()->MenuItem("mnuOpenDXFOn"), "leftout.DXF", false);
    ASSERT_NE(AppReach::View(AppReach::Dxf(*application)), nullptr);
    EXPECT_EQ(AppReach::View(AppReach::Dxf(*application))->Scene().EntityCount(), 1);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
}

// A circle and a sphere typed with a diameter of 11.9999 (at positive
// places: the shipped settings show values without their sign): an outside
// reader of the DXF export gets the values the result window shows, each to
// its last digit shown (half of 11.9999 written to four decimals gave
// 11.9998 back).
TEST_F(DrawingExport, AnOutsideReaderGetsTheValuesShown) {
    ShowFrame();
    NewDrawing();
    auto& doc = AppReach::Reports(*application).Document();
    // The values the newest block of the result window shows, by their names.
    auto shown = [&doc] {
        std::map<std::string, std::string> v;
        const std::string detail = doc.Record(doc.DocOrder.back()).DetailText;
        // A negative value's sign may stand apart from its digits ("-   7.0001").
        const std::regex value(R"((?:^|\n)([XYZD])\s*=\s*(-?)\s*([0-9]+\.[0-9]+))");
        for (std::sregex_iterator i(detail.begin(), detail.end(), value), e; i != e; ++i)
            v[(*i)[1]] = (*i)[2].str() + (*i)[3].str();
        EXPECT_TRUE(v.count("X") && v.count("D")) << detail;
        v["detail"] = detail;
        return v;
    };
    auto type = [this](const char* item, const std::vector<const char*>& texts) {
        KeyInElement([this, item] { ChooseMenuItem(*Main(), Main()->MenuItem(item)); }, texts);
    };
    type("mPRG149", {"12.3456", "7.0001", "0", "0", "0", "1", "11.9999"});
    const auto circle = shown();
    type("mPRG169", {"20.0003", "30", "4.5", "123.4567"});
    const auto sphere = shown();
    ASSERT_EQ(circle.at("D"), "11.9999");
    ASSERT_EQ(sphere.at("D"), "123.4567");
    ui.shown.clear();
    const std::string dxf = InFolder("typed.DXF");
    SaveAs(dxf);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Message(1460));

    // Each circle's centre and diameter, written to as many decimals as the
    // window shows.
    const std::string script = "import sys, ezdxf\n"
                               "decimals = int(sys.argv[2])\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "for e in doc.modelspace().query('CIRCLE'):\n"
                               "    c = e.ocs().to_wcs(e.dxf.center)\n"
                               "    print(*(f'{v:.{decimals}f}' for v in"
                               " (c.x, c.y, c.z, 2 * e.dxf.radius)))\n";
    const size_t decimals = circle.at("D").size() - circle.at("D").find('.') - 1;
    std::istringstream read(
        Run("/usr/bin/python3", {"-c", QString::fromStdString(script), QString::fromStdString(dxf),
                                 QString::number(decimals)}));
    std::vector<std::map<std::string, std::string>> circles;
    for (std::string x, y, z, d; read >> x >> y >> z >> d;)
        circles.push_back({{"X", x}, {"Y", y}, {"Z", z}, {"D", d}});
    ASSERT_EQ(circles.size(), 1u + 10);
    // Every value the window shows, as the reader has it.
    auto expectShown = [](const std::map<std::string, std::string>& read,
                          const std::map<std::string, std::string>& shown) {
        for (const auto& [name, text] : shown)
            if (name != "detail")
                EXPECT_EQ(read.at(name), text) << name << "\n" << shown.at("detail");
    };
    expectShown(circles[0], circle);
    for (size_t k = 1; k < circles.size(); ++k)
        EXPECT_EQ(circles[k].at("D"), sphere.at("D")) << k;
    expectShown(circles.back(), sphere); // the horizontal great circle
}

TEST_F(DrawingExport, UnknownEndingCancelAndAFailedWriteLeaveFilesAlone) {
    ShowFrame();
    NewDrawing();
    ui.shown.clear();
    // Without [SYSTEM] SaveGerberFile a .gbr is an unknown ending too.
    for (const char* name : {"part.gbr", "part.txt", "part"}) {
        SaveAs(InFolder(name));
        EXPECT_FALSE(std::filesystem::exists(InFolder(name))) << name;
        ASSERT_EQ(ui.shown.size(), 1u) << name;
        EXPECT_EQ(ui.shown[0].text, Message(1704) + " " + InFolder(name));
        ui.shown.clear();
    }
    EXPECT_FALSE(Main()->MenuItem("mnuSaveRs274")->isEnabled());
    // Cancel: nothing written, nothing said.
    SaveAs("");
    EXPECT_TRUE(ui.shown.empty());

    // A full disk: the old drawing stays and the reason is shown.
    const std::string old = InFolder("old.DXF");
    {
        std::ofstream f(old, std::ios::binary);
        f << "old";
    }
    filefaults::FailWritesUnder(platform::files::ProgramFolder());
    SaveAs(old);
    filefaults::Clear();
    EXPECT_EQ(Read(old), "old");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(Message(942), 0), 0u) << ui.shown[0].text;
    EXPECT_GT(ui.shown[0].text.size(), Message(942).size());
    ui.shown.clear();
    // The hidden DXF item, run as other windows run it, writes the empty
    // drawing.
    AppReach::View3D(*application).ChooseFile = [old](bool) { return old; };
    Main()->MenuItem("mnuDXFfile")->trigger();
    EXPECT_EQ(Read(old), " 0\r\nSECTION\r\n 2\r\nENTITIES\r\n 0\r\nENDSEC\r\n 0\r\nEOF\r\n");
}

// A DXF or Gerber-style file written puts the element recall window away; an
// IGES file or a failed write leaves it where it is.
TEST_F(GerberDrawingExport, DxfAndGerberExportsHideTheRecallWindow) {
    ShowFrame();
    NewDrawing();
    ui.shown.clear();
    const struct {
        const char* name;
        bool failing;
        bool shownAfter;
    } cases[] = {{"part.igs", false, true},
                 {"part.DXF", false, false},
                 {"failed.DXF", true, true},
                 {"part.gbr", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
        QWidget* recall = Shown("frmVERECALL");
        ASSERT_NE(recall, nullptr);
        if (c.failing) filefaults::FailWritesUnder(platform::files::ProgramFolder());
        SaveAs(InFolder(c.name));
        filefaults::Clear();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text.rfind(Message(942), 0) == 0, c.failing) << ui.shown[0].text;
        ui.shown.clear();
        EXPECT_EQ(std::filesystem::exists(InFolder(c.name)), !c.failing);
        EXPECT_EQ(recall->isVisible(), c.shownAfter);
    }
}

// The view's picture and print items sit hidden in the drawing menu as
// designed; the image menu holds neither. "Print Graph" prints the view (to
// a PDF in the program folder without a printer), making the view first.
TEST_F(DrawingExport, PrintGraphPrintsTheViewAndTheDirectItemsStayHidden) {
    ShowFrame();
    auto* image = Main()->findChild<QMenu*>("mnuImage");
    ASSERT_NE(image, nullptr);
    for (const char* item : {"mnuSaveBmp", "mnuCanvasPrint"}) {
        QAction* a = Main()->MenuItem(item);
        ASSERT_NE(a, nullptr) << item;
        EXPECT_FALSE(a->isVisible()) << item;
        EXPECT_FALSE(image->actions().contains(a)) << item;
    }
    const std::string pdf = InFolder("Graph.pdf");
    std::filesystem::remove(pdf);
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuGraphEditPrint"));
    EXPECT_NE(AppReach::View3D(*application).Window().Canvas(), nullptr);
    EXPECT_EQ(Read(pdf).substr(0, 5), "%PDF-");
    // The operator is told where the page went; a second print keeps the first.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(pdf), std::string::npos) << ui.shown[0].text;
    const std::string second = InFolder("Graph (2).pdf");
    std::filesystem::remove(second);
    ChooseMenuItem(*Main(), Main()->MenuItem("mnuGraphEditPrint"));
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_NE(ui.shown[1].text.find(second), std::string::npos) << ui.shown[1].text;
    EXPECT_EQ(Read(second).substr(0, 5), "%PDF-");
    EXPECT_EQ(Read(pdf).substr(0, 5), "%PDF-");
}

// A plane, a circle, a line and the distance of two circles measured on the
// simulated part, saved as DXF through the save dialog with its DXF type
// chosen and the name typed without an ending; an outside reader finds each
// entity at the part's true geometry within 5 um, the distance adds none,
// and the program's own DXF view shows them where they were measured.
TEST_F(DrawingExport, MeasuredElementsSavedAsDxfReadBackAtThePartsGeometry) {
    ShowFrame();
    NewDrawing();
    const auto& part = Machine().Workpiece();
    const auto* bore1 = truth::Bore(part, "bore1");
    const auto* bore2 = truth::Bore(part, "bore2");
    const double plateTop = 0 - zero.z,
                 plateFront = truth::BlockNamed(part, "plate")->min.y - zero.y;
    const double tol = 5e-3;
    ProbeFromMenu("mPRG121", {{{70, 30, -10}, {0, 1, 0}}, {{140, 30, -10}, {0, 1, 0}}});
    ProbeFromMenu("mPRG141", Around(bore1->cx, bore1->cy, 0, -5, {0, 120, 240}));
    const std::vector<Vec3> touched = {{60, 50, 5}, {200, 50, 5}, {60, 150, 5}};
    ProbeFromMenu("mPRG131",
                  {{touched[0], {0, 0, -1}}, {touched[1], {0, 0, -1}}, {touched[2], {0, 0, -1}}});
    ProbeFromMenu("mPRG141", Around(bore2->cx, bore2->cy, 0, -5, {0, 120, 240}));
    // The distance of the two bores, recalled by their numbers.
    auto* bar = Main()->findChild<QToolBar*>("Toolbar1");
    UserClick(bar->widgetForAction(Main()->ToolbarButton("Dist")));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "215");
    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    Click(recall->Option3D1);
    for (const char* number : {"2", "4"}) {
        Type(recall->Text1, number);
        ASSERT_EQ(recall->Text3->text().toStdString(), "CI") << number;
        Click(recall->Command1);
    }
    const double trueDistance = std::hypot(bore1->cx - bore2->cx, bore1->cy - bore2->cy);
    EXPECT_NEAR(AppReach::Reports(*application).State().LastMeasuDist, trueDistance, tol);
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(Store().IsGraphed(n)) << n;
    EXPECT_FALSE(Store().IsGraphed(5)); // the distance is no element of the drawing
    ui.shown.clear();

    // The save dialog, in the program folder: the DXF type chosen, the name
    // typed without an ending.
    const std::string name = InFolder("measured");
    auto dialog = [] { return qobject_cast<QFileDialog*>(Shown("CMDialog1")); };
    OperatorSteps steps;
    steps.Then(
        "the save dialog",
        [&] { return dialog() && dialog()->findChild<QComboBox*>("fileTypeCombo"); },
        [&] {
            auto* types = dialog()->findChild<QComboBox*>("fileTypeCombo");
            types->setFocus();
            while (!types->currentText().startsWith("DXF"))
                QTest::keyClick(types, Qt::Key_Down);
            Type(dialog()->findChild<QLineEdit*>("fileNameEdit"), "measured");
        });
    steps.Then(
        "the name taken",
        [&] {
            auto* buttons = dialog()->findChild<QDialogButtonBox*>("buttonBox");
            return buttons && buttons->button(QDialogButtonBox::Save)->isEnabled();
        },
        [&] {
            Click(dialog()
                      ->findChild<QDialogButtonBox*>("buttonBox")
                      ->button(QDialogButtonBox::Save));
        });
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        ChooseMenuItem(*Main(), Main()->MenuItem("mnuGraphfile"));
        chosen = true;
    });
    ASSERT_TRUE(steps.Run([&] { return chosen && !dialog(); })) << steps.Waiting();
    const std::string dxf = name + ".DXF";
    ASSERT_TRUE(std::filesystem::exists(dxf));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Message(1460));

    // An outside reader: each entity with its world values.
    const std::string script = "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "for e in doc.modelspace():\n"
                               "    t = e.dxftype()\n"
                               "    if t == 'LINE':\n"
                               "        v = [*e.dxf.start, *e.dxf.end]\n"
                               "    elif t == 'CIRCLE':\n"
                               "        v = [*e.ocs().to_wcs(e.dxf.center), e.dxf.radius]\n"
                               "    elif t == '3DFACE':\n"
                               "        v = [c for p in e.wcs_vertices() for c in p]\n"
                               "    else:\n"
                               "        v = []\n"
                               "    print(t, len(v), *v)\n";
    std::istringstream out(Run(
        "/usr/bin/python3", {"-c", QString::fromStdString(script), QString::fromStdString(dxf)}));
    std::vector<std::pair<std::string, std::vector<double>>> ents;
    std::string type;
    size_t count = 0;
    while (out >> type >> count) {
        std::vector<double> v(count);
        for (double& x : v)
            out >> x;
        ents.push_back({type, v});
    }
    ASSERT_EQ(ents.size(), 4u);
    const auto& line = ents[0].second;
    ASSERT_EQ(ents[0].first, "LINE");
    EXPECT_NEAR(line[1], plateFront, tol);
    EXPECT_NEAR(line[4], plateFront, tol);
    EXPECT_NEAR(std::fabs(line[3] - line[0]), 70, tol); // the touches were 70 mm apart
    for (auto [k, bore] : {std::pair{1, bore1}, std::pair{3, bore2}}) {
        ASSERT_EQ(ents[k].first, "CIRCLE") << k;
        const auto& c = ents[k].second;
        EXPECT_NEAR(c[0], bore->cx - zero.x, tol) << k;
        EXPECT_NEAR(c[1], bore->cy - zero.y, tol) << k;
        EXPECT_NEAR(c[3], bore->diameter / 2, tol) << k;
    }
    // The face lies on the plate top and covers the touched points.
    ASSERT_EQ(ents[2].first, "3DFACE");
    const auto& face = ents[2].second;
    ASSERT_EQ(face.size(), 12u);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(face[size_t(3 * k + 2)], plateTop, tol) << k;
        minX = std::min(minX, face[size_t(3 * k)]), maxX = std::max(maxX, face[size_t(3 * k)]);
        minY = std::min(minY, face[size_t(3 * k + 1)]),
        maxY = std::max(maxY, face[size_t(3 * k + 1)]);
    }
    for (const Vec3& t : touched) {
        EXPECT_GE(t.x - zero.x, minX - tol);
        EXPECT_LE(t.x - zero.x, maxX + tol);
        EXPECT_GE(t.y - zero.y, minY - tol);
        EXPECT_LE(t.y - zero.y, maxY + tol);
    }

    // In the program's own DXF view: the line and the two bores where they
    // were measured, the face told as left out.
    ChooseFileFromMenu(*Main(), Main()->MenuItem("mnuOpenDXFOn"), "measured.DXF", false);
    ASSERT_NE(AppReach::View(AppReach::Dxf(*application)), nullptr);
    const auto& seen =
        DxfSceneReach::Entities(AppReach::View(AppReach::Dxf(*application))->Scene());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0].V_(2), plateFront, tol);
    EXPECT_NEAR(seen[1].V_(1), bore1->cx - zero.x, tol);
    EXPECT_NEAR(seen[2].V_(2), bore2->cy - zero.y, tol);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_NE(ui.shown[1].text.find("3DFACE 1"), std::string::npos) << ui.shown[1].text;
}

namespace {
// The plate top probed in a field 130 mm along X and 60 mm along Y: with
// three points (a corner and the ends of its two edges) or with five (the
// four corners and the middle).
struct PlaneFaceExport : DrawingExport, ::testing::WithParamInterface<int> {
    void BeforeStart() override {
        platform::profile::WritePrivateProfileString(
            "SETMEASU", "131", std::to_string(GetParam()).c_str(), "Tav25D.INI");
    }
};
} // namespace

// The measured plane's face covers the touched field and no more, on the
// plate top, in the 3-D view's mesh and in the DXF read by an outside reader.
TEST_P(PlaneFaceExport, FaceCoversTheTouchedField) {
    ShowFrame();
    NewDrawing();
    const double x0 = 60, y0 = 45, x1 = 190, y1 = 105;
    std::vector<std::pair<double, double>> field = {{x0, y0}, {x1, y0}, {x0, y1}};
    if (GetParam() == 5) field = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {125, 75}};
    std::vector<std::pair<Vec3, Vec3>> touches;
    for (auto [x, y] : field)
        touches.push_back({{x, y, 5}, {0, 0, -1}});
    ProbeFromMenu("mPRG131", touches);
    ASSERT_TRUE(Store().IsGraphed(1));
    ASSERT_EQ(Store().Rec(1)->Kind, view3d::kPL);
    const auto& doc = AppReach::Reports(*application).Document();
    EXPECT_EQ(doc.Record(doc.CurResultTextNo).PtCount, GetParam()); // one plane of them all
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    const double plateTop = 0 - zero.z, tol = 5e-3;
    // The corners of the field in work coordinates, the order not minded.
    auto expectField = [&](const std::vector<Vec3>& corners) {
        ASSERT_EQ(corners.size(), 4u);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const Vec3& c : corners) {
            EXPECT_NEAR(c.z, plateTop, tol);
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
            // Each corner is a corner of the field.
            EXPECT_TRUE(
                (std::fabs(c.x - (x0 - zero.x)) < tol || std::fabs(c.x - (x1 - zero.x)) < tol) &&
                (std::fabs(c.y - (y0 - zero.y)) < tol || std::fabs(c.y - (y1 - zero.y)) < tol))
                << c.x << " " << c.y;
        }
        EXPECT_NEAR(minX, x0 - zero.x, tol);
        EXPECT_NEAR(maxX, x1 - zero.x, tol);
        EXPECT_NEAR(minY, y0 - zero.y, tol);
        EXPECT_NEAR(maxY, y1 - zero.y, tol);
    };

    // The 3-D view's mesh (its vertices are kept mirrored in Y).
    const view3d::GraphElemRecord& mesh = *Store().Rec(1);
    ASSERT_EQ(mesh.VertexNum, 4);
    std::vector<Vec3> inView;
    for (int32_t k = mesh.FirstVertex; k < mesh.FirstVertex + 4; ++k) {
        const view3d::GraphVertex& p = Store().VertsMC[static_cast<size_t>(k)];
        inView.push_back({p.X, -p.Y, p.Z});
    }
    {
        SCOPED_TRACE("3-D view");
        expectField(inView);
    }

    // The DXF, read by an outside reader.
    const std::string dxf = InFolder("face.DXF");
    SaveAs(dxf);
    const std::string script = "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "for e in doc.modelspace().query('3DFACE'):\n"
                               "    for p in e.wcs_vertices():\n"
                               "        print(p.x, p.y, p.z)\n";
    std::istringstream out(Run(
        "/usr/bin/python3", {"-c", QString::fromStdString(script), QString::fromStdString(dxf)}));
    std::vector<Vec3> inFile;
    double x = 0, y = 0, z = 0;
    while (out >> x >> y >> z)
        inFile.push_back({x, y, z});
    {
        SCOPED_TRACE("DXF");
        expectField(inFile);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeAndFivePoints, PlaneFaceExport, ::testing::Values(3, 5));
