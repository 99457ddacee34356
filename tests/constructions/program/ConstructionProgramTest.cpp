// The constructions in the running program on the simulated part, driven as
// an operator drives them: elements probed from the element menu or typed in
// the key-in dialog, the construction chosen from the Construction menu, the
// toolbar or the measuring window, its inputs picked in the 3-D view or
// recalled in the recall dialog. Each result is checked against the part's
// true geometry (program coordinates are the stage's less where the load
// zeroed the scales). Then the same constructions taught and replayed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AppReach.h"
#include "KeyinHand.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "UserClicks.h"
#include "ViewPick.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "app/ReportLink.h"
#include "app/View3DLink.h"
#include "kernel/ElementMemory.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/frmVEMM.h"
#include "programlines/StepChecks.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

using Vec3 = platform::sim::Vec3;
using Touches = std::vector<std::pair<Vec3, Vec3>>;

// A plane or line from touches a few tens of millimetres apart with the
// scales' 1 um resolution: each position within a few micrometres (the
// 3-D view's checks of the same probing hold 3 um). Constructions of two
// such elements, whose points may lie up to 100 mm from the touches, get
// twice that.
constexpr double kProbed = 3e-3, kConstructed = 6e-3;
// Directions from touches 70 mm and more apart: within 1e-4.
constexpr double kDirection = 1e-4;

// Horizontal touches from the axis of a bore outwards, at height z.
Touches Inside(double cx, double cy, double z, std::initializer_list<double> degrees) {
    Touches t;
    for (double deg : degrees) {
        const double a = deg * 3.14159265358979 / 180;
        t.push_back({{cx, cy, z}, {std::cos(a), std::sin(a), 0}});
    }
    return t;
}

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

struct ConstructionProgram : ProgramFixture {
    const platform::sim::Part* part = nullptr;
    void SetUp() override {
        ProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        ShowFrame();
        AppReach::SetHandTicks(AppReach::Program(*application));
        part = &Machine().Workpiece();
        NewDrawing();
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    measuring::CommandCycle& Cycle() { return AppReach::Cycle(*application); }
    const kernel::ElemRecord& Newest() { return Ks().ElemStack[1]; }
    std::string Code() { return Cycle().State().CurMeasuCode; }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    // A point of the part in program coordinates.
    Vec3 P(double x, double y, double z) const { return {x - zero.x, y - zero.y, z - zero.z}; }

    // An element probed from its menu item; each touch backs off to where it
    // started.
    kernel::ElemRecord Probe(const char* item, const Touches& t) {
        const int32_t before = Cycle().Get_MeasuNo();
        ProbeFromMenu(item, t);
        EXPECT_EQ(Cycle().Get_MeasuNo(), before + 1) << item;
        return Newest();
    }
    // An element typed from its key-in item.
    kernel::ElemRecord Typed(const char* item, const std::vector<std::string>& values) {
        std::vector<const char*> texts;
        for (const std::string& v : values)
            texts.push_back(v.c_str());
        KeyInElement([this, item] { ChooseMenuItem(*Main(), Main()->MenuItem(item)); }, texts);
        return Newest();
    }
    void Menu(const char* item, const char* code) {
        ChooseMenuItem(*Main(), Main()->MenuItem(item));
        EXPECT_EQ(Code(), code) << item;
    }
    void Key(const char* key, const char* code) {
        UserClick(
            Main()->findChild<QToolBar*>("Toolbar1")->widgetForAction(Main()->ToolbarButton(key)));
        EXPECT_EQ(Code(), code) << key;
    }
    // An element of element memory recalled by its number in the recall
    // dialog, opened by the measuring window's recall button.
    void Recall(int number) {
        Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
        auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
        ASSERT_NE(recall, nullptr);
        if (!recall->Option3D1->isChecked()) Click(recall->Option3D1);
        ::Type(recall->Text1, QString::number(number));
        Click(recall->Command1);
    }
    view3d::Dx7Canvas& View() { return AppReach::View3D(*application).Window(); }
    // The newest graphed element of a kind, `back` kinds before it.
    int Graphed(int16_t kind, int back = 0) {
        for (int n = view3d::kGraphElemLast; n >= 1; --n)
            if (const auto* r = View().Scene().store.Rec(n); r && r->Kind == kind && back-- == 0)
                return n;
        return 0;
    }
    void Pick(int no) { PickInView(View(), no); }
    // Closes the output-item panel that the element menus leave open.
    static void ClosePanel() {
        if (QWidget* w = Shown("frmVEMEASU")) w->close();
    }
    void ExpectNoBoxes() {
        for (const auto& b : ui.shown)
            ADD_FAILURE() << "box: " << b.text;
        ui.shown.clear();
    }

    // The plate's faces and edges, probed.
    kernel::ElemRecord Top() {
        return Probe(
            "mPRG131",
            {{{60, 50, 5}, {0, 0, -1}}, {{200, 50, 5}, {0, 0, -1}}, {{60, 150, 5}, {0, 0, -1}}});
    }
    kernel::ElemRecord LeftFace() {
        return Probe(
            "mPRG131",
            {{{40, 60, -5}, {1, 0, 0}}, {{40, 140, -5}, {1, 0, 0}}, {{40, 100, -15}, {1, 0, 0}}});
    }
    kernel::ElemRecord FaceY(double fromY, double dir) {
        return Probe("mPRG131", {{{70, fromY, -8}, {0, dir, 0}},
                                 {{200, fromY, -8}, {0, dir, 0}},
                                 {{130, fromY, -16}, {0, dir, 0}}});
    }
    kernel::ElemRecord EdgeY(double fromY, double dir) {
        return Probe("mPRG121",
                     {{{70, fromY, -10}, {0, dir, 0}}, {{140, fromY, -10}, {0, dir, 0}}});
    }
    kernel::ElemRecord LeftEdge() {
        return Probe("mPRG121", {{{40, 60, -10}, {1, 0, 0}}, {{40, 140, -10}, {1, 0, 0}}});
    }
    kernel::ElemRecord Bore(const char* name) {
        const auto* b = truth::Bore(*part, name);
        return Probe("mPRG141", Inside(b->cx, b->cy, -5, {0, 120, 240}));
    }
};

} // namespace

// The plate's top and its left face probed, Construction > Intersection Line,
// both planes picked in the 3-D view: the line on the plate's left top edge
// (X 50, Z 0), along Y. The left face is X = const and the top Z = const.
TEST_F(ConstructionProgram, IntersectionLineOfTwoProbedFacesPickedInTheView) {
    Top();
    LeftFace();
    Menu("mPRG213", "213");
    ASSERT_NE(Shown("frmVEMEASU"), nullptr) << "the menu shows the output items";
    Pick(Graphed(view3d::kPL, 1));
    EXPECT_EQ(Ks().PointBuf[1].Type, "PL");
    Pick(Graphed(view3d::kPL, 0));
    const kernel::ElemRecord& e = Newest();
    ASSERT_EQ(e.Type, "LI");
    const Vec3 edge = P(50, 0, 0);
    EXPECT_NEAR(e.V1, edge.x, kConstructed);
    EXPECT_NEAR(e.V3, edge.z, kConstructed);
    EXPECT_NEAR(std::fabs(e.V5), 1, kDirection);
    EXPECT_EQ(Graphed(view3d::kLI), Graphed(view3d::kPL) + 1) << "the line is in the view";
    ExpectNoBoxes();
    // The same plane picked twice: message 550 and no element.
    const int32_t no = Cycle().Get_MeasuNo();
    Pick(Graphed(view3d::kPL));
    Pick(Graphed(view3d::kPL));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Message(550));
    EXPECT_EQ(ui.shown[0].style, platform::vbExclamation);
    ui.shown.clear();
    EXPECT_EQ(Cycle().Get_MeasuNo(), no);
    EXPECT_EQ(Newest().Type, "LI");
}

// A line typed across bore 1 at Y 83 and the probed bore, Intersection
// Line-Circle: two points on the bore's true circle, 3 mm off its centre
// line, the one met first along the line reported first.
TEST_F(ConstructionProgram, TypedLineAcrossAProbedBore) {
    const auto* b = truth::Bore(*part, "bore1");
    const int16_t bore = Bore("bore1").RingNo;
    const Vec3 start = P(b->cx - 20, b->cy + 3, -5);
    const int16_t line =
        Typed("mPRG129", {Num(start.x), Num(start.y), Num(start.z), "1", "0", "0", "40"}).RingNo;
    ASSERT_EQ(Newest().Type, "LI");
    const int32_t no = Cycle().Get_MeasuNo();
    Menu("mnuPRG211_2", "211");
    Recall(bore);
    Recall(line);
    EXPECT_EQ(Cycle().Get_MeasuNo(), no + 2) << "two points, two measurements";
    const Vec3 c = P(b->cx, b->cy, 0);
    const double half = std::sqrt(b->diameter * b->diameter / 4 - 9);
    const auto &first = Ks().ElemStack[1], &second = Ks().ElemStack[2];
    ASSERT_EQ(first.Type, "PT");
    ASSERT_EQ(second.Type, "PT");
    EXPECT_NEAR(first.V1, c.x - half, kConstructed);
    EXPECT_NEAR(second.V1, c.x + half, kConstructed);
    for (const auto* p : {&first, &second}) {
        EXPECT_NEAR(std::hypot(p->V1 - c.x, p->V2 - c.y), b->diameter / 2, kConstructed);
        EXPECT_NEAR(p->V2, c.y + 3, 1e-4);
    }
    ExpectNoBoxes();
}

// The sphere probed and a plane Z = 15 typed through it, Intersection
// Circle: the true section (centre on the sphere's axis at Z 15, diameter
// 2 sqrt(12.5^2 - 2.5^2)).
TEST_F(ConstructionProgram, TypedPlaneThroughAProbedSphere) {
    const auto* s = truth::SphereNamed(*part, "sphere1");
    const auto& c = s->centre;
    const int16_t sphere = Probe("mPRG161", {{{c.x, c.y, c.z + 20}, {0, 0, -1}},
                                             {{c.x - 20, c.y, c.z}, {1, 0, 0}},
                                             {{c.x + 20, c.y, c.z}, {-1, 0, 0}},
                                             {{c.x, c.y - 20, c.z}, {0, 1, 0}}})
                               .RingNo;
    const double z = c.z + 2.5;
    const Vec3 at = P(c.x + 3, c.y - 4, z);
    const int16_t plane = Typed("mPRG139", {Num(at.x), Num(at.y), Num(at.z), "0", "0", "1", "1",
                                            "0", "0", "10", "10"})
                              .RingNo;
    ASSERT_EQ(Newest().Type, "PL");
    Menu("mPRG214", "214");
    Recall(plane);
    Recall(sphere);
    const kernel::ElemRecord& e = Newest();
    ASSERT_EQ(e.Type, "CI");
    const Vec3 m = P(c.x, c.y, z);
    EXPECT_NEAR(e.V1, m.x, kProbed);
    EXPECT_NEAR(e.V2, m.y, kProbed);
    EXPECT_NEAR(e.V3, m.z, 1e-4);
    EXPECT_NEAR(std::fabs(e.V6), 1, 1e-6);
    const double r = s->diameter / 2;
    // The section's radius moves with the sphere's: 12.5 / 12.25 of its error.
    EXPECT_NEAR(e.V7, 2 * std::sqrt(r * r - 2.5 * 2.5), 2 * kProbed);
    ExpectNoBoxes();
}

// The plate's front (Y 40) and back (Y 160) faces, Mid-Plane: the plane
// Y 100. Its front and back edges at Z -10, Mid-Line: the line Y 100 in the
// X-Y working plane (work Z 0).
TEST_F(ConstructionProgram, MidPlaneOfTwoFacesAndMidLineOfTwoEdges) {
    const int16_t front = FaceY(30, 1).RingNo;
    const int16_t back = FaceY(170, -1).RingNo;
    Menu("mPRG223", "223");
    Recall(front);
    Recall(back);
    const kernel::ElemRecord plane = Newest();
    ASSERT_EQ(plane.Type, "PL");
    EXPECT_NEAR(plane.V2, P(0, 100, 0).y, kConstructed);
    EXPECT_NEAR(std::fabs(plane.V5), 1, kDirection);

    EdgeY(30, 1);
    EdgeY(170, -1);
    Menu("mPRG222", "222");
    Pick(Graphed(view3d::kLI, 1));
    Pick(Graphed(view3d::kLI, 0));
    const kernel::ElemRecord line = Newest();
    ASSERT_EQ(line.Type, "LI");
    EXPECT_NEAR(line.V2, P(0, 100, 0).y, kConstructed);
    EXPECT_NEAR(line.V3, 0, 1e-4);
    EXPECT_NEAR(std::fabs(line.V4), 1, kDirection);
    ExpectNoBoxes();
}

// The toolbar's AB on the two bores gives their midpoint; its Angle on the
// front and left edges picked in the view their right angle; its IR re-registers bore 1 picked
// in the view under the next measure number. The measuring window's space
// intersection button arms quietly and two picks (the front edge, the left
// face) give the point where the edge pierces the face.
TEST_F(ConstructionProgram, ToolbarKeysAndTheSpaceIntersectionButton) {
    const auto *b1 = truth::Bore(*part, "bore1"), *b2 = truth::Bore(*part, "bore2");
    const kernel::ElemRecord c1 = Bore("bore1");
    const int g1 = Graphed(view3d::kCI);
    Bore("bore2");
    const int g2 = Graphed(view3d::kCI);
    ClosePanel();
    Key("AB", "210");
    EXPECT_EQ(Shown("frmVEMEASU"), nullptr) << "AB arms quietly";
    Pick(g1);
    Pick(g2);
    const Vec3 mid = P((b1->cx + b2->cx) / 2, (b1->cy + b2->cy) / 2, 0);
    ASSERT_EQ(Newest().Type, "PT");
    EXPECT_NEAR(Newest().V1, mid.x, kProbed);
    EXPECT_NEAR(Newest().V2, mid.y, kProbed);
    EXPECT_EQ(Code(), "210");

    const kernel::ElemRecord frontLine = EdgeY(30, 1);
    const int front = Graphed(view3d::kLI);
    LeftEdge();
    Key("Angle", "216");
    Pick(front);
    Pick(Graphed(view3d::kLI));
    const double deg = AppReach::Reports(*application).State().Values.RptValCA;
    // Two lines from touches 70 mm apart: each direction within 1e-5 rad.
    EXPECT_NEAR(std::fmod(deg, 180.0), 90, 0.01) << deg;

    Key("IR", "291");
    EXPECT_NE(Shown("frmVEMEASU"), nullptr) << "IR shows the output items";
    const int32_t no = Cycle().Get_MeasuNo();
    Pick(g1);
    kernel::ElemRecord copy = c1;
    copy.RingNo = static_cast<int16_t>(no);
    EXPECT_EQ(Newest(), copy);
    EXPECT_EQ(Cycle().Get_MeasuNo(), no + 1);

    LeftFace();
    const int face = Graphed(view3d::kPL);
    ClosePanel();
    UserClick(MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D12"));
    EXPECT_EQ(Code(), "212");
    EXPECT_EQ(Shown("frmVEMEASU"), nullptr) << "the button arms quietly";
    Pick(front);
    Pick(face);
    ASSERT_EQ(Newest().Type, "PT");
    // The line command keeps the edge in the working plane: the point lies
    // at the line's height.
    const Vec3 pierce = P(50, 40, 0);
    EXPECT_NEAR(Newest().V1, pierce.x, kConstructed);
    EXPECT_NEAR(Newest().V2, pierce.y, kConstructed);
    EXPECT_NEAR(Newest().V3, frontLine.V3, 1e-3);
    ExpectNoBoxes();
}

namespace {

// The result document's blocks: name and detail text.
std::vector<std::pair<std::string, std::string>> Blocks(app::Application& a) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : AppReach::Reports(a).Document().ResultRecords)
        if (!r.Name.empty()) out.push_back({r.Name, r.DetailText});
    return out;
}

} // namespace

// While teaching, typed faces, edges, bores and a sphere of the part, and the
// constructions on them from the menus, the toolbar and the measuring
// window, their inputs picked, recalled by number or from the stack. The
// program replayed on a new drawing gives the same elements and the same
// report blocks; a step whose reference is not stored ends the run naming
// its line.
TEST_F(ConstructionProgram, TaughtConstructionsReplayToTheSameElementsAndReports) {
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    auto plane = [this](Vec3 at, const char* l, const char* m, const char* n, const char* l2,
                        const char* m2) {
        return Typed("mPRG139", {Num(at.x), Num(at.y), Num(at.z), l, m, n, l2, m2, "0", "10", "10"})
            .RingNo;
    };
    auto line = [this](Vec3 at, const char* l, const char* m) {
        return Typed("mPRG129", {Num(at.x), Num(at.y), Num(at.z), l, m, "0", "60"}).RingNo;
    };
    auto circle = [this](const platform::sim::VCylinder* b) {
        const Vec3 c = P(b->cx, b->cy, -5);
        return Typed("mPRG149", {Num(c.x), Num(c.y), Num(c.z), "0", "0", "1", Num(b->diameter)})
            .RingNo;
    };
    std::vector<kernel::ElemRecord> built; // each construction's newest element
    auto keep = [&] { built.push_back(Newest()); };

    const int16_t top = plane(P(60, 50, 0), "0", "0", "1", "1", "0");
    const int16_t left = plane(P(50, 100, -10), "-1", "0", "0", "0", "1");
    ClosePanel();
    Menu("mPRG213", "213");
    Pick(Graphed(view3d::kPL, 1));
    Pick(Graphed(view3d::kPL, 0));
    keep();
    Menu("mPRG223", "223");
    Recall(top);
    Recall(left);
    keep();
    const auto& s = truth::SphereNamed(*part, "sphere1")->centre;
    const Vec3 sc = P(s.x, s.y, s.z);
    const int16_t sphere = Typed("mPRG169", {Num(sc.x), Num(sc.y), Num(sc.z),
                                             Num(truth::SphereNamed(*part, "sphere1")->diameter)})
                               .RingNo;
    const int16_t cut = plane(P(s.x, s.y, s.z + 2.5), "0", "0", "1", "1", "0");
    Menu("mPRG214", "214");
    // The centre and the diameter in its report.
    for (const char* box : {"Check3D1", "Check3D4", "Check3D5", "Check3D15"})
        if (auto* check = MeasuPanelOf(*application)->findChild<QCheckBox*>(box);
            check && !check->isChecked())
            Click(check);
    Recall(sphere);
    Recall(cut);
    keep();
    const int16_t c1 = circle(truth::Bore(*part, "bore1"));
    const int g1 = Graphed(view3d::kCI);
    circle(truth::Bore(*part, "bore2"));
    Key("AB", "210");
    // While teaching, elements come by number or by a pick (the recall
    // dialog offers no stack positions).
    Pick(g1);
    Pick(Graphed(view3d::kCI));
    keep();
    Key("IR", "291");
    Recall(c1);
    keep();
    const int16_t front = line(P(50, 40, -10), "1", "0");
    const int16_t leftEdge = line(P(50, 40, -10), "0", "1");
    Key("Angle", "216");
    Recall(front);
    Recall(leftEdge);
    Menu("mPRG222", "222");
    Recall(front);
    Recall(leftEdge);
    keep();
    ClosePanel();
    UserClick(MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D12"));
    Recall(front);
    Recall(left);
    keep();
    ExpectNoBoxes();
    ui.answers.push_back(platform::vbNo); // kept in the list, not saved
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ui.shown.clear();
    std::vector<std::string> lines = AppReach::Program(*application).Program().Lines();
    const auto taughtBlocks = Blocks(*application);
    std::string program;
    for (const auto& l : lines)
        program += l + "\n";
    // The combination teaches the midpoint it gave, the stack recall a bare R.
    for (const char* step :
         {"#213R", "#223R", "#214R", "#221R", "#291R", "#216R", "#222R", "#212R"})
        EXPECT_NE(program.find(step), std::string::npos) << step << " in\n" << program;
    EXPECT_EQ(program.find("#210"), std::string::npos) << program;

    NewDrawing();
    lines.push_back("#999");
    OpenSaved(*application, lines, "CONSTR.REP");
    ASSERT_TRUE(TickToEnd(*application, 200));
    ExpectNoBoxes();
    // Every construction's element, stored under its number, as taught.
    kernel::ElementMemory memo;
    for (const kernel::ElemRecord& b : built) {
        const auto row = memo.Read(b.RingNo);
        ASSERT_TRUE(row) << b.RingNo;
        EXPECT_EQ(row->Symbol, b.Type) << b.RingNo;
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(row->D[static_cast<size_t>(i)], b.V(i + 1), 1e-4)
                << b.RingNo << " D" << i + 1;
    }
    // The same report blocks; the combination taught the midpoint it gave,
    // which the run reports under its own name.
    auto expected = taughtBlocks;
    for (auto& [name, text] : expected)
        if (const size_t at = name.find(Message(720)); at != std::string::npos)
            name.replace(at, Message(720).size(), Message(470));
    EXPECT_EQ(Blocks(*application), expected);

    // The intersection line's references replaced by elements neither the
    // program nor the element memory gives: refused before the run, naming
    // the file, the line and the element.
    std::string damaged;
    for (std::string& l : lines)
        if (l.rfind("#213R", 0) == 0) {
            const size_t items = l.find('/');
            l = "#213R401,402" + (items == std::string::npos ? "" : l.substr(items));
            damaged = l;
        }
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "CONSTR.REP", lines));
    OpenFromRunButton(MeasuringWindowOf(*application), "constr.rep");
    EXPECT_FALSE(Replaying(*application));
    const std::string boxes = TakeBoxes(ui);
    EXPECT_NE(boxes.find("CONSTR.REP"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find(damaged), std::string::npos) << boxes;
    EXPECT_NE(boxes.find(Message(partprogram::kMsgElementNotGiven) + " 401"), std::string::npos)
        << boxes;
}
