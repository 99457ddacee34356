// The motorised probe head in the running program on the simulated head:
// the greeting at start, the head window from the Machine menu, turns
// picked in its lists, probe calibrations stored per orientation and taken
// back by OK, a bore measured at a turned orientation against the part's
// truth, a replayed "G10" line waiting for the head, and the faults of the
// head each ending with a message and a usable window.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "AppReach.h"
#include "DeviceLog.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ProbeHeadSimReach.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "SphereTouches.h"
#include "app/ProbeHeadLink.h"
#include "lights/frmPHD10.h"
#include "lights/probehead/PositionTable.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Pi.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/simdevices/ProbeHeadSim.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {
using platform::basic::kPi;

struct ProbeHeadProgram : ProgramFixture {
    void BeforeStart() override {
        using platform::profile::WritePrivateProfileString;
        ASSERT_TRUE(WritePrivateProfileString("Probe", "ProbeType", "1", "Tav25D.INI"));
        ASSERT_TRUE(WritePrivateProfileString("SETMEASU", "141", "4", "Tav25D.INI"));
    }
    platform::simdevices::ProbeHeadSim& Sim() {
        return *AppReach::Sim(AppReach::ProbeHead(*application));
    }
    lights::frmPHD10& Window() { return AppReach::ProbeHead(*application).Window(); }
    std::string Msg(int16_t n) { return shell::GetMsgText(n); }
    // Machine > Probe Head...: the head window, modal; `work` runs on it,
    // then its OK (or its Escape).
    void WithHeadWindow(const std::function<void(lights::frmPHD10&)>& work, bool ok = true) {
        bool seen = false;
        auto hand = AnswerShown<lights::frmPHD10>([&](lights::frmPHD10& w) {
            if (seen) return;
            seen = true;
            work(w);
            if (ok)
                QTest::mouseClick(w.cmdOK, Qt::LeftButton);
            else
                w.reject();
        });
        shell::MDIFormType& main = *application->MainWindow();
        ASSERT_TRUE(main.MenuItem("mnuProbeHead")->isEnabled());
        ChooseMenuItem(main, main.MenuItem("mnuProbeHead"));
        ASSERT_TRUE(seen);
    }
    // Picks `text` from a list as the operator does: opens it and clicks
    // the entry.
    static void Pick(QComboBox* list, const QString& text) {
        const int at = list->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        list->showPopup();
        QAbstractItemView* view = list->view();
        view->scrollTo(view->model()->index(at, 0));
        const QRect r = view->visualRect(view->model()->index(at, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTest::qWait(1);
    }
    // While the head turns the window takes no second command: its frame is
    // disabled until the reply, which the window's timer takes.
    static bool Turning(const lights::frmPHD10& w) { return !w.mainFrame->isEnabled(); }
    static bool TurnDone(lights::frmPHD10& w) {
        return QTest::qWaitFor([&] { return !Turning(w); }, 60000);
    }
    // Turns to (a, b) from the lists and waits for the head.
    void TurnTo(lights::frmPHD10& w, const char* a, const char* b) {
        for (auto [list, text] : {std::pair{w.comboSetting[1], b}, {w.comboSetting[0], a}}) {
            Pick(list, text);
            if (Turning(w)) ASSERT_TRUE(TurnDone(w));
        }
        EXPECT_TRUE(w.mainFrame->isEnabled());
    }
    // Five touches on the reference sphere (true tip-centre places).
    void TouchSphere() {
        ::TouchSphere(*this, truth::SphereNamed(Machine().Workpiece(), "sphere1")->centre,
                      {{0, 0}, {90, 10}, {180, 0}, {270, 20}, {45, 80}});
    }
    std::optional<lights::probehead::HeadRow> Row(double a, double b) {
        lights::probehead::PositionTable t(platform::files::ProgramFolder() / "ph10sr.db");
        return t.Find(a, b);
    }
};

} // namespace

TEST_F(ProbeHeadProgram, TurnedCalibratedAndReplayedOnTheSimulatedHead) {
    ShowFrame();
    // The start greets the head and creates the position table without a
    // box (its message would say only "OK").
    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::Received(Sim()).substr(0, 2), "S\r");
    EXPECT_GE(CommandCount(platform::simdevices::ProbeHeadSimReach::Received(Sim()), "S"), 1);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    EXPECT_TRUE(std::filesystem::exists(platform::files::ProgramFolder() / "ph10sr.db"));
    ui.shown.clear();
    const auto& sphere = *truth::SphereNamed(Machine().Workpiece(), "sphere1");
    const auto o = Sim().TipOffset(15, 30);
    ASSERT_GT(std::hypot(o.x, o.y), 10); // far enough to tell the orientations apart

    WithHeadWindow([&](lights::frmPHD10& w) {
        // B first: with A empty nothing turns; A then turns both axes.
        Pick(w.comboSetting[1], "30.0");
        EXPECT_EQ(CommandCount(platform::simdevices::ProbeHeadSimReach::Received(Sim()), "U"), 0);
        Pick(w.comboSetting[0], "15.0");
        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::Received(Sim()).substr(
                      platform::simdevices::ProbeHeadSimReach::Received(Sim()).size() - 13),
                  "A15.0B30.0\rU\r");
        ASSERT_TRUE(TurnDone(w));
        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::A(Sim()), 15);
        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::B(Sim()), 30);
        EXPECT_TRUE(w.mainFrame->isEnabled());
        // The row (15, 30): probe number 2 x 49 + 28 + 1, the angles shown.
        const auto row = w.CurrentRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Anglea, 15);
        EXPECT_EQ(row->Angleb, 30);
        EXPECT_EQ(w.lblPHD10[0]->text(), "127");
        EXPECT_EQ(w.lblPHD10[1]->text(), "15.0");
        EXPECT_EQ(w.lblPHD10[2]->text(), "30.0");
        EXPECT_EQ(w.txtNo->text(), "127");
        // Never calibrated: the offsets stay as they were.
        EXPECT_EQ(w.statusLine->text().toStdString(), Msg(1759));

        // The probe calibration on the reference sphere, started here.
        QTest::mouseClick(w.cmdProbe, Qt::LeftButton);
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "415");
        TouchSphere();
    });
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "PH10");
    // The scales read the carriage; the tip stands `o` from it at (15, 30).
    // Touches resolve 1 um on the scales, so the sphere's centre comes out
    // within a micrometre or two.
    const auto stored = Row(15, 30);
    ASSERT_TRUE(stored && stored->Calibrated()) << TakeBoxes(ui);
    EXPECT_NEAR(*stored->X, sphere.centre.x - o.x - zero.x, 2e-3);
    EXPECT_NEAR(*stored->Y, sphere.centre.y - o.y - zero.y, 2e-3);
    EXPECT_NEAR(*stored->Z, sphere.centre.z - o.z - zero.z, 2e-3);
    EXPECT_NEAR(*stored->d, Machine().Probe().tipDiameter, 2e-3);
    EXPECT_EQ(stored->Remark, " ");
    EXPECT_FALSE(Row(0, 30)->Calibrated());

    // At A 0, B 0 another calibration: other offsets, also the reference's.
    WithHeadWindow([&](lights::frmPHD10& w) {
        TurnTo(w, "0.0", "0.0");
        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::A(Sim()), 0);
        QTest::mouseClick(w.cmdProbe, Qt::LeftButton);
        TouchSphere();
    });
    const auto& cs = AppReach::Counters(*application).State();
    EXPECT_NEAR(cs.PosiOffsetX, sphere.centre.x - zero.x, 2e-3);
    EXPECT_NEAR(application->Parts().coord.RefTipOfsX, sphere.centre.x - zero.x, 2e-3);
    EXPECT_NEAR(Row(0, 0)->X.value_or(0), sphere.centre.x - zero.x, 2e-3);

    // Back to (15, 30) by its probe number; OK takes that row's offsets.
    WithHeadWindow([&](lights::frmPHD10& w) {
        w.txtNo->setFocus();
        w.txtNo->selectAll();
        QTest::keyClicks(w.txtNo, "127");
        QTest::keyClick(w.txtNo, Qt::Key_Return);
        ASSERT_TRUE(TurnDone(w));
        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::A(Sim()), 15);
        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::B(Sim()), 30);
    });
    EXPECT_NEAR(cs.PosiOffsetX, *stored->X, 1e-4);
    EXPECT_NEAR(cs.PosiOffsetZ, *stored->Z, 1e-4);
    EXPECT_NEAR(
        MeasuringWindowOf(*application)->findChild<QLabel*>("pnlProbeDimeter")->text().toDouble(),
        *stored->d, 1e-4);
    // A bore measured with the turned probe: its centre from the sphere's,
    // as the part has it.
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    std::vector<std::pair<Vec3, Vec3>> touches;
    for (double deg : {10.0, 100.0, 190.0, 280.0})
        touches.push_back(
            {{bore.cx, bore.cy, -5}, {std::cos(deg * kPi / 180), std::sin(deg * kPi / 180), 0}});
    ProbeFromMenu("mPRG141", touches);
    const kernel::ElemRecord circle = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(circle.Type, "CI");
    EXPECT_NEAR(circle.V1, bore.cx - sphere.centre.x, 2e-3);
    EXPECT_NEAR(circle.V2, bore.cy - sphere.centre.y, 2e-3);
    EXPECT_NEAR(circle.V7, bore.diameter, 2e-3);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);

    // A replayed "G10" waits for the head, then the run goes on.
    const int turns = CommandCount(platform::simdevices::ProbeHeadSimReach::Received(Sim()), "U");
    OpenSaved(*application, {"G10 A7.5 B-90.0", "#999"}, "HEAD.REP");
    AppReach::Program(*application).Timer1_Timer();
    EXPECT_EQ(CommandCount(platform::simdevices::ProbeHeadSimReach::Received(Sim()), "U"),
              turns + 1);
    const int16_t waitingOn = AppReach::Program(*application).RepeatLineNo();
    AppReach::Program(*application).Timer1_Timer();
    EXPECT_EQ(AppReach::Program(*application).RepeatLineNo(), waitingOn);
    ASSERT_TRUE(TurnDone(Window()));
    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::A(Sim()), 7.5);
    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::B(Sim()), -90);
    EXPECT_TRUE(TickToEnd(*application, 10)) << TakeBoxes(ui);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
}

TEST_F(ProbeHeadProgram, HeadFaultsEndWithAMessageAndAUsableWindow) {
    ShowFrame();
    ui.shown.clear();
    struct Case {
        const char* name;
        bool silent, split, refuse;
        int msg; // 0: the turn is reached
    } cases[] = {
        {"a reply in three pieces", false, true, false, 0},
        {"a refusal", false, false, true, 1756},
        {"a silent head", true, false, false, 1755},
    };
    // The first turn sets both axes; the others turn B only.
    const char* turnsB[] = {"30.0", "45.0", "60.0"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Sim().silent = c.silent;
        Sim().splitReplies = c.split;
        Sim().refuseNext = c.refuse;
        WithHeadWindow(
            [&](lights::frmPHD10& w) {
                // The silent head's wait is long enough to look at the
                // window while the head is taken to be turning.
                w.Head().replyTimeout = c.silent ? 3 : 1;
                const size_t sent = platform::simdevices::ProbeHeadSimReach::Received(Sim()).size();
                Pick(w.comboSetting[1], turnsB[i]);
                if (i == 0) Pick(w.comboSetting[0], "15.0");
                // A command went out (a quick refusal may already be in).
                ASSERT_NE(
                    platform::simdevices::ProbeHeadSimReach::Received(Sim()).find("U\r", sent),
                    std::string::npos)
                    << c.name;
                if (c.silent) {
                    // While the head turns the window greys: its lists, its
                    // probe number and its keys take no second command.
                    EXPECT_FALSE(w.mainFrame->isEnabled());
                    for (QWidget* control : std::initializer_list<QWidget*>{
                             w.comboSetting[0], w.comboSetting[1], w.txtNo, w.cmdProbe})
                        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
                }
                ASSERT_TRUE(TurnDone(w)) << c.name;
                EXPECT_TRUE(w.mainFrame->isEnabled()) << c.name;
                if (c.msg == 0) {
                    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::B(Sim()), 30) << c.name;
                    EXPECT_EQ(w.lblPHD10[2]->text(), "30.0") << c.name;
                    EXPECT_TRUE(ui.shown.empty()) << c.name << TakeBoxes(ui);
                } else {
                    ASSERT_EQ(ui.shown.size(), 1u) << c.name << TakeBoxes(ui);
                    EXPECT_EQ(ui.shown[0].text.substr(0, Msg(c.msg).size()), Msg(c.msg)) << c.name;
                    ui.shown.clear();
                    if (c.refuse) {
                        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::B(Sim()), 30);
                    } // not turned
                }
            },
            false);
    }
    // A replay waiting on the silent head is freed: the run ends and says why.
    Window().Head().replyTimeout = 1;
    OpenSaved(*application, {"G10 A7.5 B-90.0", "#999"}, "SILENT.REP");
    AppReach::Program(*application).Timer1_Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Replaying(*application); }, 60000));
    ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
    EXPECT_EQ(ui.shown[0].text.substr(0, Msg(1755).size()), Msg(1755));
    ui.shown.clear();
    // A line that fails the checks is told and the run goes on past it.
    Sim().silent = false;
    OpenSaved(*application, {"G10 A3.7 B0.0", "#999"}, "BADHEAD.REP");
    EXPECT_TRUE(TickToEnd(*application, 10));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, Msg(1762) + "G10 A3.7 B0.0");
}

namespace {

// A position table cut short: refused with a message and left as it was;
// the head still turns, without stored offsets.
struct DamagedHeadTable : ProbeHeadProgram {
    std::string cut;
    void BeforeStart() override {
        ProbeHeadProgram::BeforeStart();
        const auto file = platform::files::ProgramFolder() / "ph10sr.db";
        { lights::probehead::PositionTable t(file); }
        const auto whole = platform::files::ReadWholeFile(file);
        ASSERT_TRUE(whole);
        cut = whole->substr(0, whole->size() / 2);
        ASSERT_TRUE(platform::files::ReplaceFile(file, cut));
    }
};

} // namespace

TEST_F(DamagedHeadTable, IsRefusedAndLeftUntouched) {
    ShowFrame();
    ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
    EXPECT_EQ(ui.shown[0].text.substr(0, Msg(1758).size()), Msg(1758));
    ui.shown.clear();
    EXPECT_EQ(platform::files::ReadWholeFile(platform::files::ProgramFolder() / "ph10sr.db"), cut);
    WithHeadWindow([&](lights::frmPHD10& w) {
        EXPECT_FALSE(w.TDBGrid3->isEnabled());
        EXPECT_FALSE(w.cmdClrAll->isEnabled());
        Pick(w.comboSetting[1], "30.0");
        Pick(w.comboSetting[0], "15.0");
        ASSERT_TRUE(TurnDone(w));
        EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::A(Sim()), 15);
    });
}

namespace {

// The grid row of an orientation, wherever the order put it.
int GridRow(QTableWidget* g, const char* a, const char* b) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 1) && g->item(r, 1)->text() == a && g->item(r, 2)->text() == b) return r;
    return -1;
}
void ClickHeader(QTableWidget* g, int column) {
    QHeaderView* h = g->horizontalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}
// A cell edited as the operator does: double-click, the text, Enter.
void EditCell(QTableWidget* g, int row, int column, const QString& text) {
    g->scrollToItem(g->item(row, column));
    const QPoint at = g->visualItemRect(g->item(row, column)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* e : g->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) editor = e;
            return editor != nullptr;
        },
        60000));
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the entry once the key's handling is through.
    const QPointer<QLineEdit> open = editor;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 60000));
}
std::string Cell(QTableWidget* g, int row, int column) {
    return g->item(row, column) ? g->item(row, column)->text().toStdString() : std::string();
}

} // namespace

// The position table in the head window: the orientation also shown on the
// measuring window, sorting by number and by date from the headers, the
// grid's edit rules, Clear on one row and Clear All.
TEST_F(ProbeHeadProgram, GridEditsSortingAndClearsInTheHeadWindow) {
    ShowFrame();
    ui.shown.clear();
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);
    auto label = [vemm](int i) { return vemm->findChild<QLabel*>(QString("lblPHD10_%1").arg(i)); };
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(label(i), nullptr) << i;
    auto measuringShows = [label] {
        return label(0)->text() + " " + label(1)->text() + " " + label(2)->text();
    };
    EXPECT_TRUE(label(0)->isVisible());
    WithHeadWindow(
        [&](lights::frmPHD10& w) {
            QTableWidget* g = w.TDBGrid3;
            ASSERT_EQ(g->rowCount(), 735);
            TurnTo(w, "15.0", "30.0");
            EXPECT_EQ(measuringShows(), "127 15.0 30.0");

            // Sorting: by number ascending first, then by date descending.
            ClickHeader(g, 0);
            EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QString::fromUtf8("▲ No."));
            EXPECT_EQ(Cell(g, 0, 0), "1");
            EXPECT_EQ(Cell(g, 734, 0), "735");
            EXPECT_EQ(Cell(g, g->currentRow(), 0), "127"); // the lists' row again
            ClickHeader(g, 4);
            EXPECT_EQ(g->horizontalHeaderItem(4)->text(), QString::fromUtf8("▼Date"));
            EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "No.");
            ClickHeader(g, 0); // each header click turns the order over
            EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QString::fromUtf8("▲ No."));
            EXPECT_EQ(g->horizontalHeaderItem(4)->text(), "Date");
            ClickHeader(g, 0);
            EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QString::fromUtf8("▼ No."));
            ASSERT_EQ(Cell(g, 0, 0), "735");
            int r = GridRow(g, "15.0", "30.0");
            ASSERT_GE(r, 0);

            // A number another row holds: told, and the cell keeps its own.
            EditCell(g, r, 0, "1");
            ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
            EXPECT_EQ(ui.shown[0].text, Msg(1761));
            ui.shown.clear();
            r = GridRow(g, "15.0", "30.0");
            EXPECT_EQ(Cell(g, r, 0), "127");
            // A free number: stored, and shown in the box and on both windows.
            EditCell(g, r, 0, "900");
            EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
            EXPECT_EQ(Row(15, 30)->ProbeNo, 900);
            EXPECT_EQ(w.txtNo->text(), "900");
            EXPECT_EQ(measuringShows(), "900 15.0 30.0");
            // An empty number beeps; a date already there is kept without a
            // word; a remark is free.
            const int beeps = ui.beeps;
            r = GridRow(g, "15.0", "30.0");
            EditCell(g, r, 0, "");
            EXPECT_EQ(ui.beeps, beeps + 1);
            const std::string date = Row(15, 30)->CreateDate;
            ASSERT_FALSE(date.empty());
            r = GridRow(g, "15.0", "30.0");
            EditCell(g, r, 4, "2020-01-01");
            r = GridRow(g, "15.0", "30.0");
            EditCell(g, r, 6, "stylus 2");
            EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
            EXPECT_EQ(Row(15, 30)->CreateDate, date);
            EXPECT_EQ(Row(15, 30)->Remark, "stylus 2");

            // Clear (answered Yes): the row keeps only its angles; its date
            // can then be given.
            r = GridRow(g, "15.0", "30.0");
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualItemRect(g->item(r, 1)).center());
            ui.answers.push_back(platform::vbYes);
            QTest::mouseClick(w.cmdClear, Qt::LeftButton);
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, Msg(937));
            ui.shown.clear();
            auto cleared = Row(15, 30);
            ASSERT_TRUE(cleared);
            EXPECT_FALSE(cleared->ProbeNo);
            EXPECT_TRUE(cleared->CreateDate.empty());
            EXPECT_TRUE(cleared->Remark.empty());
            EXPECT_EQ(Row(0, 30)->ProbeNo, 29); // the others stay
            r = GridRow(g, "15.0", "30.0");
            EditCell(g, r, 4, "2026-12-14");
            EXPECT_EQ(Row(15, 30)->CreateDate, "2026-12-14");

            // Clear All, refused first, then answered Yes.
            ui.answers.push_back(platform::vbNo);
            QTest::mouseClick(w.cmdClrAll, Qt::LeftButton);
            EXPECT_EQ(Row(0, 30)->ProbeNo, 29);
            ui.answers.push_back(platform::vbYes);
            QTest::mouseClick(w.cmdClrAll, Qt::LeftButton);
            ui.shown.clear();
            lights::probehead::PositionTable t(platform::files::ProgramFolder() / "ph10sr.db");
            const auto rows = t.Rows(lights::probehead::RowOrder::CreateDate);
            EXPECT_EQ(rows.size(), 735u);
            EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const auto& row) {
                return !row.ProbeNo && row.Anglea && row.Angleb && !row.X && !row.d &&
                       row.CreateDate.empty() && row.Remark.empty();
            }));
            EXPECT_EQ(g->rowCount(), 735);
            EXPECT_TRUE(w.cmdOK->isEnabled());
        },
        false);
}

// Numbers beyond a double typed into the grid or the probe-number box: each
// told as no number, once, and the row keeps what it held.
TEST_F(ProbeHeadProgram, NumbersBeyondADoubleAreToldAsNoNumber) {
    ShowFrame();
    ui.shown.clear();
    WithHeadWindow(
        [&](lights::frmPHD10& w) {
            QTableWidget* g = w.TDBGrid3;
            TurnTo(w, "15.0", "30.0");
            const auto before = Row(15, 30);
            ASSERT_TRUE(before);
            const struct {
                int column;
                const char* text;
                int message;
            } cases[] = {{3, "1E999", 1763},
                         {3, "-1E999", 1763},
                         {0, "1E999", 1760},
                         {0, "1E4000", 1760},
                         {3, "5000", 1763}};
            for (const auto& c : cases) {
                SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
                EditCell(g, GridRow(g, "15.0", "30.0"), c.column, c.text);
                ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
                EXPECT_EQ(ui.shown[0].text, Msg(c.message));
                ui.shown.clear();
                EXPECT_FALSE(w.statusLine->text().contains("Overflow"))
                    << w.statusLine->text().toStdString();
                const auto now = Row(15, 30);
                EXPECT_EQ(now->ProbeNo, before->ProbeNo);
                EXPECT_EQ(now->d, before->d);
            }
            // The probe-number box: told, and the head is not turned.
            const int turns =
                CommandCount(platform::simdevices::ProbeHeadSimReach::Received(Sim()), "U");
            w.txtNo->setFocus();
            w.txtNo->selectAll();
            QTest::keyClicks(w.txtNo, "1E999");
            QTest::keyClick(w.txtNo, Qt::Key_Return);
            ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
            EXPECT_EQ(ui.shown[0].text, Msg(1760));
            ui.shown.clear();
            EXPECT_EQ(CommandCount(platform::simdevices::ProbeHeadSimReach::Received(Sim()), "U"),
                      turns);
        },
        false);
}

// The quick panel's probe-head preset, enabled because a head is fitted:
// its click greys it and opens the head window; the window's OK gives it
// back, a window left by Escape does not.
TEST_F(ProbeHeadProgram, QuickPanelPresetOpensTheHeadWindowAndItsOkEnablesItAgain) {
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    QPushButton* preset = quick->MouseMove[3];
    EXPECT_EQ(preset->text(), "PH-10");
    ASSERT_TRUE(preset->isEnabled());
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Escape");
        bool seen = false;
        auto hand = AnswerShown<lights::frmPHD10>([&](lights::frmPHD10& w) {
            if (seen) return;
            seen = true;
            EXPECT_TRUE(w.isModal());
            EXPECT_FALSE(preset->isEnabled());
            if (ok)
                QTest::mouseClick(w.cmdOK, Qt::LeftButton);
            else
                QTest::keyClick(&w, Qt::Key_Escape);
        });
        preset->click(); // the move page is hidden: the button's own click
        ASSERT_TRUE(seen);
        EXPECT_EQ(preset->isEnabled(), ok);
        preset->setEnabled(true);
    }
}
