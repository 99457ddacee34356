// Every shown item of the main window's menus and of the result outline's
// node menu, and every shown key of its toolbar, chosen as an operator does
// on a new machine: each must be enabled and must do what its row says the
// operator sees. The walk names every item that is greyed, reaches nothing
// or has no row.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppReach.h"
#include "ImageWindowReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "NodeMenuHand.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "app/CoordLink.h"
#include "coordsys/TipTable.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "platform/files/Files.h"
#include "resultdoc/frmEdit.h"
#include "shell/CommandMenus.h"
#include "shell/MDIFormType.h"
#include "shell/StatusStore.h"
#include "shell/messages/Messages.h"
#include "view3d/Dx7Canvas.h"

namespace {

namespace fs = std::filesystem;

std::string Box(int16_t n) {
    return "box:" + shell::GetMsgText(n);
}

// What one item did, as the operator sees it, in words such as
// "modal:frmAbout", "window:frmSetting", "box:<text>", "armed:111".
struct Seen {
    std::vector<std::string> what;
    std::string Text() const {
        std::string s;
        for (const auto& w : what)
            s += " " + w;
        return s;
    }
    bool Has(const std::string& expected) const {
        for (const auto& w : what)
            if (w == expected || (expected.back() == ':' && w.rfind(expected, 0) == 0)) return true;
        return false;
    }
};

// Counts the paints of the widget it watches: the 3-D view's canvas paints
// each time the view draws its picture anew.
struct PaintCount : QObject {
    int paints = 0;
    QPointer<QWidget> watched;
    void Watch(QWidget* w) {
        if (!w || w == watched) return;
        w->installEventFilter(this);
        watched = w;
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// An item's row: what it must show ("view:" and the like match any
// change of that kind), what the operator does before and after it.
struct Row {
    std::function<std::string()> expected;
    std::function<void()> before{}, after{};
    int answer = 0;               // the answer to its question box, 0 for the default
    std::function<bool()> done{}; // its work, where no window or box shows it
};

struct MainWindowWalk : ProgramFixture {
    void BeforeStart() override { CopyShippedSettings(); }
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    view3d::Dx7Canvas& View() { return AppReach::View3D(*application).Window(); }

    std::set<std::string> InView() {
        std::set<std::string> names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w) && w != &Main())
                names.insert(w->objectName().toStdString());
        for (QMdiSubWindow* sub : Main().MdiArea()->subWindowList())
            if (sub->isVisible() && sub->widget())
                names.insert(sub->widget()->objectName().toStdString());
        return names;
    }
    void CloseByName(const std::string& name) {
        for (QMdiSubWindow* sub : Main().MdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName().toStdString() == name) sub->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().toStdString() == name) w->close();
    }
    std::vector<std::string> Panels() {
        std::vector<std::string> texts;
        const shell::StatusBarModel& bar = AppReach::StatusBar(*application);
        for (int i = 0; i < shell::StatusBarModel::kPanelCount; ++i)
            texts.push_back(bar.Panel(i).key + "=" + bar.Panel(i).text);
        return texts;
    }
    PaintCount viewPaints;
    std::string ViewState() {
        view3d::Dx7Canvas& v = View();
        viewPaints.Watch(v.Canvas());
        return std::to_string(viewPaints.paints) + " " + std::to_string(v.MousePickMode) +
               std::to_string(v.MouseZoomMode) + std::to_string(v.MouseRotateMode) +
               std::to_string(v.MouseMoveMode) + std::to_string(v.MouseSelectMode);
    }
    std::map<std::string, fs::file_time_type> Files() {
        std::map<std::string, fs::file_time_type> files;
        for (const auto& e : fs::directory_iterator(platform::files::ProgramFolder()))
            if (e.is_regular_file()) files[e.path().filename().string()] = e.last_write_time();
        return files;
    }
    int OutlineNodes() {
        resultdoc::frmEdit* edit = ResultDocumentOf(*application);
        return edit ? edit->tvOutLine->topLevelItemCount() : -1;
    }

    // What the window showed before an item was chosen.
    struct Before {
        std::set<std::string> inView;
        std::vector<std::string> panels;
        std::string view;
        std::map<std::string, fs::file_time_type> files;
        int nodes = 0;
        QString clip, points, caption;
        bool ticked = false;
        std::string armed;
        size_t boxes = 0;
    };
    Before Now(QAction* item) {
        return {InView(),
                Panels(),
                ViewState(),
                Files(),
                OutlineNodes(),
                QGuiApplication::clipboard()->text(),
                VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(),
                item->text(),
                item->isChecked(),
                AppReach::Cycle(*application).State().CurMeasuCode,
                ui.shown.size()};
    }
    // What changed since `b`, in the walk's words; changes nothing itself.
    std::vector<std::string> Changes(const Before& b, QAction* item) {
        std::vector<std::string> what;
        for (size_t i = b.boxes; i < ui.shown.size(); ++i)
            what.push_back("box:" + ui.shown[i].text);
        for (const std::string& name : InView())
            if (!b.inView.count(name)) what.push_back("window:" + name);
        const std::vector<std::string> panelsNow = Panels();
        for (size_t i = 0; i < b.panels.size(); ++i)
            if (panelsNow[i] != b.panels[i]) what.push_back("status:" + panelsNow[i]);
        if (ViewState() != b.view) what.push_back("view:" + b.view + " -> " + ViewState());
        for (const auto& [name, time] : Files())
            if (!b.files.count(name) || b.files.at(name) != time) what.push_back("file:" + name);
        if (OutlineNodes() != b.nodes) what.push_back("outline:" + std::to_string(OutlineNodes()));
        if (QGuiApplication::clipboard()->text() != b.clip) what.push_back("clipboard:");
        if (VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text() != b.points)
            what.push_back(
                "points:" +
                VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text().toStdString());
        if (item->text() != b.caption || item->isChecked() != b.ticked) what.push_back("item:");
        const std::string now = AppReach::Cycle(*application).State().CurMeasuCode;
        if (now != b.armed) what.push_back("armed:" + now);
        return what;
    }

    // Runs `choose` and gathers what it did. A hand closes each modal window
    // as it comes up; windows it brought into view are closed after; a
    // command it armed is ended. With `enough`, the walk waits until what it
    // saw satisfies it (or a bound generous for a loaded machine passes);
    // without, until the hand has looked twice after `choose` returned.
    Seen Observe(QAction* item, const std::function<void()>& choose,
                 const std::function<bool(const Seen&)>& enough = {}) {
        Seen seen;
        const Before b = Now(item);
        int looks = 0;
        QTimer hand;
        hand.setInterval(5);
        QObject::connect(&hand, &QTimer::timeout, [&seen, &looks] {
            ++looks;
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            seen.what.push_back("modal:" + w->objectName().toStdString());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
        hand.start();
        choose();
        const int looked = looks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return looks >= looked + 2; }, 60000));
        // What it saw is checked by the caller; here the walk only waits for it.
        if (enough)
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    Seen now = seen;
                    for (const std::string& w : Changes(b, item))
                        now.what.push_back(w);
                    return enough(now);
                },
                60000));
        hand.stop();
        for (const std::string& w : Changes(b, item)) {
            seen.what.push_back(w);
            if (w.rfind("window:", 0) == 0) CloseByName(w.substr(7));
            if (w.rfind("armed:", 0) == 0)
                VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click();
        }
        return seen;
    }

    // Chooses the item by `choose` and checks it against its row.
    void Walk(QAction* item, const std::string& name, std::map<std::string, Row>& rows,
              const std::function<void()>& choose) {
        auto row = rows.find(name);
        if (row == rows.end()) {
            ADD_FAILURE() << "no row for the shown item " << name;
            return;
        }
        if (row->second.before) row->second.before();
        if (!item->isEnabled()) {
            ADD_FAILURE() << "greyed: " << name;
            return;
        }
        if (row->second.answer) ui.answers.push_back(row->second.answer);
        const Row& r = row->second;
        const Seen seen = Observe(
            item, choose, [&r](const Seen& s) { return r.done ? r.done() : s.Has(r.expected()); });
        if (row->second.done) {
            EXPECT_TRUE(row->second.done()) << name << " did not do its work";
        } else {
            const std::string expected = row->second.expected();
            EXPECT_TRUE(seen.Has(expected))
                << name << " should show " << expected
                << "; it did:" << (seen.what.empty() ? " nothing" : seen.Text());
        }
        // What the after-step asks (the end of teaching, say) is answered too.
        if (row->second.after) Observe(item, row->second.after);
        ui.answers.clear();
        rows.erase(row);
    }
};

void ShownItems(const QList<QAction*>& actions, std::vector<QAction*>& out) {
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        if (a->menu())
            ShownItems(a->menu()->actions(), out);
        else
            out.push_back(a);
    }
}

TEST_F(MainWindowWalk, EveryShownItemAndKeyIsEnabledAndActs) {
    ShowFrame();
    std::map<std::string, Row> rows;
    auto is = [](std::string what) { return [what] { return what; }; };
    auto box = [](int16_t n) { return [n] { return Box(n); }; };

    // The element and construction commands arm their command; the key-in
    // ones open the key-in dialog.
    for (const shell::MenuCommand& m : shell::ElementMenuCommands()) {
        const std::string code(m.code);
        rows[m.item].expected = [code] {
            return code.back() == '9' ? std::string("modal:frmVEKEYIN") : "armed:" + code;
        };
    }
    const std::pair<const char*, const char*> coord[] = {
        {"PROBE_D", "modal:Form4"},
        {"PBSET", "armed:431"},
        {"OrgDimeter", "modal:Form4"},
        {"mnuPrg415", "armed:415"},
        {"mnuPrg421", "window:frmVEPBNO"},
        {"mnuImageOrgSet", "armed:417"},
        {"mnuSTRFPL", "armed:521"},
        {"mnuPRG523", "armed:523"},
        {"mnuSEOBRFPL", "armed:522"},
        {"mnuPRG531", "armed:531"},
        {"mnuSTORG", "armed:532"},
        {"mnuSTAXIS", "armed:541"},
        {"mnuPRG542", "armed:542"},
        {"mnuPRG543", "armed:543"},
        {"mnuPRG544", "armed:544"},
        {"mnuROTATEAXIS", "armed:517"},
        {"mnuCSSAVE", "armed:561"},
        {"mnuCSRECALL", "armed:562"},
        {"mnuPRG514", "armed:517"},
        {"mnuStartDrawing", "view:"},
        {"mnuGraphOpen", "modal:QFileDialog"},
        {"mnuGraphfile", "modal:CMDialog1"},
        {"mnuImageSet", "window:frmSetting"},
        {"mnuImageOpen", "modal:CMDialog1"},
        {"mnuOpenDXFOn", "modal:CMDialog1"},
        {"mnuImageSave", "modal:CMDialog1"},
        {"mnuLoadGridPicture", "modal:CMDialog1"},
        {"mnuImageScreenCalibration", "armed:117"},
        {"mnuImageScale", "box:Modify Password"},
        {"mnuGuageConcircle", "box:Please input the number of the concircles "},
        {"mnuZoomAll", "view:"},
        {"mnuMouseZoom", "view:"},
        {"mnuMouseRotate", "view:"},
        {"mnuMouseMove", "view:"},
        {"mnuMouseSelect", "view:"},
        {"mnuFullShape", "view:"},
        {"mnuOutLine", "view:"},
        {"mnuElemColor", "window:Dx7ElemColor"},
        {"mnuDrawPlantSet", "window:frmDrawPlantSet"},
        {"mnuInputDraw", "window:Dx7InputDraw"},
        {"mnuLightSet", "window:Dx7LightSet"},
        {"mnuProcesStep", "window:Dx7ProcesStep"},
        {"mnuDispNo", "item:"},
        {"mnuGraphEditPrint", "file:Graph.pdf"},
        {"mnuResultShow", "window:frmRESULT"},
        {"SYS_SET", "window:frmVESYSST"},
        {"mnuSYS_SETUP", "window:frmVECONFIG"},
        {"repeat", "modal:CMDialog1"},
        {"ABOUT_VEMO1", "modal:frmAbout"},
        {"cmdOpenNode", "modal:cmDialog"},
        {"cmdSaveNode", "modal:cmDialog"},
        {"mnucpnd", "clipboard:"},
        {"cmdUndoNode", "outline:"},
        {"cmdRedoNode", "outline:"},
        {"cmdPrintText", "window:frmPrint"},

        {"Line", "armed:121"},
        {"Circle", "armed:141"},
        {"Arc", "armed:145"},
        {"Curve", "armed:124"},
        {"XYZ", "modal:frmVEMEASU"},
        {"AB", "armed:210"},
        {"Dist", "armed:215"},
        {"Angle", "armed:216"},
        {"IR", "armed:291"},

        {"Axis", "armed:541"},
        {"PlanALN", "armed:521"},
        {"Probe", "armed:415"},
        {"auto", "armed:998"},
        {"Light", "modal:LEDSet"},
        {"Excel", "window:frmExcelSet"},
        {"Repeat", "modal:CMDialog1"},
        {"cmdAUTO", "armed:998"}};
    for (const auto& [item, what] : coord)
        rows[item].expected = is(what);
    rows["mnuDevCurve"].expected = box(1437);
    // The velocity plot stops the polling, which the walk starts again.
    rows["mnuVelocityPlot"] = {is("window:frmFunctionPlot"), {}, [this] {
                                   MeasuringWindowOf(*application)->SetPolling(true);
                               }};
    rows["mnuDelElem"].expected = box(937);
    for (const char* language : {"mnuTriChinese", "mnuLangEnglish", "mnuLangOthers"})
        rows[language].expected = box(917);
    rows["OVER"] = {box(1380), {}, {}, platform::vbNo};
    rows["Exit"] = {box(1380), {}, {}, platform::vbNo};
    rows["cmdNewNode"] = {box(1432), {}, {}, platform::vbCancel};
    rows["cmdRmvNodeNode"] = {box(1433), {}, {}, platform::vbOK};
    // Freeze and teach switch back after their turn.
    rows["mnuFREEZE"] = {is("item:"), {}, [this] { Main().MenuItem("mnuFREEZE")->trigger(); }};
    rows["learn"] = {is("status:"), {}, [this] {
                         ui.answers.push_back(platform::vbNo); // nothing saved
                         Main().MenuItem("learn")->trigger();
                     }};
    // A grid picture to clear; a mode for Pick to leave.
    rows["ClearGridPicture"].before = [this] {
        QImage grid(64, 48, QImage::Format_RGB32);
        grid.fill(Qt::black);
        ImageWindowOf(*application)->SetGridPicture(grid);
    };
    rows["ClearGridPicture"].done = [this] {
        return !ImageWindowReach::HasGridPicture(*ImageWindowOf(*application));
    };
    // The indicator on the edge of the whole picture runs, and the same
    // item stops it; the focus between limits tells that it needs the
    // serial motion box.
    rows["mnuEdgeFocus"].done = [this] { return ImageWindowOf(*application)->FocusIndicatorOn(); };
    rows["mnuEdgeFocus"].after = [this] { Main().MenuItem("mnuEdgeFocus")->trigger(); };
    rows["mnuFocusLimits"].expected = box(1813);
    rows["mnuMousePick"] = {is("view:"),
                            [this] { ChooseMenuItem(Main(), Main().MenuItem("mnuMouseZoom")); }};
    // The result document closed, then opened again from the window menu.
    rows["mnuEditShow"] = {is("window:frmEdit"),
                           [this] {
                               auto* sub = qobject_cast<QMdiSubWindow*>(
                                   ResultDocumentOf(*application)->parentWidget());
                               sub->close();
                               QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                           },
                           [this] { Main().MenuItem("mnuEditShow")->trigger(); }};
    // The camera's offset put back to none: its row in the tip table.
    rows["mnuClearOffset"].before = [this] {
        AppReach::Coord(*application).Tips()->Put(coordsys::kOpticalTipNo, {0.5, -0.25, 1, 0});
    };
    rows["mnuClearOffset"].done = [this] {
        return AppReach::Coord(*application).Tips()->Row(coordsys::kOpticalTipNo) ==
               coordsys::TipRow{};
    };
    // The image probe switched on ("ON"), then off again.
    auto probeKey = [this] {
        return Main().findChild<QToolBar*>("Toolbar1")->findChild<QPushButton*>("Command3D5");
    };
    rows["Command3D5"].done = [probeKey] { return probeKey()->text() == "ON"; };
    rows["Command3D5"].after = [probeKey] { QTest::mouseClick(probeKey(), Qt::LeftButton); };
    // The point key after the node section's own point, which left the
    // point command armed: another command first.
    rows["Point"] = {is("armed:111"), [this] { Main().ToolbarButton("Line")->trigger(); }};
    // With a point on the stack the origin key sets the origin at once and
    // the counters switch to the work system.
    rows["org"].expected = is("armed:517");
    // The recall key gives the armed distance the newest elements, which
    // finishes it into the result document: two points probed on the plate
    // first (the node walk removed its one).
    rows["RA"] = {is("outline:"),
                  [this] {
                      const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
                      for (double dx : {-10.0, 10.0})
                          ProbeFromMenu("mPRG111",
                                        {{{(plate.min.x + plate.max.x) / 2 + dx,
                                           (plate.min.y + plate.max.y) / 2, plate.max.z + 3},
                                          {0, 0, -1}}});
                      Main().ToolbarButton("Dist")->trigger();
                  },
                  [this] { VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click(); }};

    std::vector<QAction*> items;
    ShownItems(Main().menuBar()->actions(), items);
    for (QAction* item : items) {
        const std::string name = item->objectName().toStdString();
        Walk(item, name, rows, [&] { ChooseMenuItem(Main(), item); });
    }

    // The node menu works on a document with one measured point, in the
    // result document opened again from the window menu.
    if (!ResultDocumentOf(*application)) ChooseMenuItem(Main(), Main().MenuItem("mnuEditShow"));
    ASSERT_NE(ResultDocumentOf(*application), nullptr);
    ResultDocumentOf(*application)->showNormal();
    const auto& plate = *truth::BlockNamed(Machine().Workpiece(), "plate");
    ProbeFromMenu("mPRG111", {{{(plate.min.x + plate.max.x) / 2, (plate.min.y + plate.max.y) / 2,
                                plate.max.z + 3},
                               {0, 0, -1}}});
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    QTreeWidget* outline = ResultDocumentOf(*application)->tvOutLine;
    ASSERT_GT(outline->topLevelItemCount(), 0);
    outline->setCurrentItem(outline->topLevelItem(outline->topLevelItemCount() - 1));
    for (QAction* item : NodeMenuOf(*application)->actions()) {
        if (item->isSeparator() || !item->isVisible()) continue;
        const std::string name = item->objectName().toStdString();
        Walk(item, name, rows, [&] { ChooseNodeItem(*application, name.c_str()); });
    }

    auto* bar = Main().findChild<QToolBar*>("Toolbar1");
    for (QAction* key : bar->actions()) {
        if (key->isSeparator() || !key->isVisible()) continue;
        std::string name = key->objectName().toStdString();
        if (name.empty()) name = bar->widgetForAction(key)->objectName().toStdString();
        Walk(key, name, rows,
             [&] { QTest::mouseClick(bar->widgetForAction(key), Qt::LeftButton); });
    }
}

} // namespace
