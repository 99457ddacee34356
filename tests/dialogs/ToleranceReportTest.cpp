// The output-item panel and the tolerance dialog in the running program: a
// bore probed as a circle with X, Y, D1 ticked and tolerance on, each item
// judged against the typed nominal and deviations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QTimer>
#include <cmath>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "app/ProgramLink.h"
#include "dialogs/frmVEMEASU.h"
#include "dialogs/frmVETOLIN.h"
#include "kernel/Transforms.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

struct ToleranceReport : ProgramFixture {};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> f;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    return f;
}

} // namespace

TEST_F(ToleranceReport, ProbedBoreJudgedItemByItem) {
    auto& cycle = AppReach::Cycle(*application);
    cycle.State().ProbeDia = static_cast<float>(Machine().Probe().tipDiameter);
    MeasuringWindowOf(*application)->Set_TOL(1);
    ASSERT_TRUE(AppReach::StartCommand(*application, "141", 0));
    ASSERT_EQ(cycle.State().CurMeasuCode, "141");
    // Four touches, as a kept setting of "4" points would ask.
    kernel::ParseMeasuSetting(AppReach::Kernel(*application), cycle.State().Panel, "4", &cycle);
    ASSERT_EQ(AppReach::Kernel(*application).MeasuPtCount, 4);
    // The operator ticks X, Y and D1 on the shown panel (and nothing else).
    auto* panel = MeasuPanelOf(*application);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    for (int i = 1; i <= 49; ++i)
        panel->Check3D(i)->setChecked(false);
    for (const char* name : {"Check3D1", "Check3D4", "Check3D15"})
        panel->findChild<QCheckBox*>(name)->setChecked(true);
    EXPECT_EQ(panel->Check3D(kernel::item::D1)->text(), "D1");
    const auto& state = cycle.State().Panel;
    for (int i = 1; i <= 49; ++i)
        EXPECT_EQ(state.Check3D(i),
                  i == kernel::item::X || i == kernel::item::Y || i == kernel::item::D1)
            << i;

    // Bore1: centre (100, 80), diameter 20, on the zeroed scales, shown in
    // the current work system. The probe centre runs on a circle one probe
    // diameter smaller.
    float wx = static_cast<float>(100 - zero.x), wy = static_cast<float>(80 - zero.y), wz = 0;
    kernel::MachToWorkPoint(AppReach::Kernel(*application), wx, wy, wz);
    // Under the SetABS setting the judged values are absolute.
    const bool abs = MeasuringWindowOf(*application)->Settings().SetABS;
    const double x = abs ? std::fabs(wx) : wx, y = abs ? std::fabs(wy) : wy,
                 d = 20; // bore1, the probe radius taken off
    // Asked in report order: X, Y, D1.
    const std::vector<std::array<std::string, 3>> typed = {
        {std::to_string(x), "0.005", "-0.005"},      // OK
        {std::to_string(y + 0.05), "0.01", "-0.01"}, // NG: 0.05 short
        {"20", "0.005", "-0.005"}};                  // OK
    std::vector<std::string> asked;
    AppReach::Reports(*application).TolDialogAnswer = [&](kernel::TolDialogState& dlg) {
        ASSERT_LT(asked.size(), typed.size()) << dlg.pnl3dMeasuName;
        const auto& t = typed[asked.size()];
        asked.push_back(dlg.pnl3dMeasuName);
        dlg.txtNominal = t[0], dlg.UpperTol = t[1], dlg.LowerTol = t[2];
    };
    // The wait window after the last point: the probe backed off to the bore's
    // middle, its position taken as the approach point.
    auto operatorHand = AnswerWaitWindow({100, 80, -10});
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{-1, 0, 0}, Vec3{0, -1, 0}})
        Touch({100, 80, -10}, dir);
    operatorHand->stop();
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    EXPECT_EQ(asked, (std::vector<std::string>{shell::GetMsgText(489), shell::GetMsgText(490),
                                               shell::GetMsgText(454)}));

    const auto& doc = AppReach::Reports(*application).Document();
    const auto& rec = doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[1])];
    EXPECT_EQ(rec.Name.rfind("No. 1", 0), 0u) << rec.Name;
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    while (at < rec.DetailText.size()) {
        const size_t end = rec.DetailText.find("\r\n", at);
        rows.push_back(SplitTabs(rec.DetailText.substr(at, end - at)));
        at = end == std::string::npos ? rec.DetailText.size() : end + 2;
    }
    ASSERT_EQ(rows.size(), 3u) << rec.DetailText;
    // Each row: the item's label, then M, N, U, L, M-N, OK|NG.
    const char* labels[] = {"X", "Y", "D"};
    const char* judged[] = {"OK", "NG", "OK"};
    const double measured[] = {x, y, d};
    for (size_t i = 0; i < 3; ++i) {
        const auto& row = rows[i];
        ASSERT_GE(row.size(), 6u) << rec.DetailText;
        const std::string& first = row[row.size() - 6]; // label and M share a field
        EXPECT_EQ(first.find_first_not_of(' '), first.find(labels[i])) << first;
        const std::string m = first.substr(first.find_first_of("-0123456789", 1));
        EXPECT_NEAR(std::stod(m), measured[i], 2e-3) << i;
        EXPECT_EQ(row.back(), judged[i]) << rec.DetailText;
    }
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

// Teaching with the tolerance switch on: the operator types the bore's true
// diameter with 0.01 either side into the real dialog; the judgement is OK
// (the deviation in the fixed three-decimal form of an OK line) and the
// taught program gets the item's tolerance line after the step header,
// tagged by the item's caption.
TEST_F(ToleranceReport, TaughtJudgementAddsItsToleranceLine) {
    auto& cycle = AppReach::Cycle(*application);
    cycle.State().ProbeDia = static_cast<float>(Machine().Probe().tipDiameter);
    MeasuringWindowOf(*application)->Set_TOL(1);
    AppReach::StatusBar(*application).SetRunMode(shell::RunMode::Teaching, shell::GetMsgText(384));
    ASSERT_TRUE(AppReach::StartCommand(*application, "141", 0));
    kernel::ParseMeasuSetting(AppReach::Kernel(*application), cycle.State().Panel, "4/D", &cycle);
    ASSERT_EQ(AppReach::Kernel(*application).MeasuPtCount, 4);
    auto* panel = MeasuPanelOf(*application);
    for (int i = 1; i <= 49; ++i)
        panel->Check3D(i)->setChecked(i == kernel::item::D1);

    std::vector<std::string> asked;
    auto operatorHand = AnswerWaitWindow({100, 80, -10}, [&] {
        auto* tol = qobject_cast<dialogs::frmVETOLIN*>(QApplication::activeModalWidget());
        if (!tol || !tol->isVisible()) return;
        asked.push_back(tol->pnl3dMeasuName->text().toStdString());
        QTest::keyClicks(tol->txtNominal, "20");
        QTest::mouseClick(tol->UpperTol, Qt::LeftButton);
        for (int k : {10, 11, 10, 7}) // "0.01" on the keypad
            QTest::mouseClick(tol->Command3D[static_cast<size_t>(k)], Qt::LeftButton);
        QTest::keyClicks(tol->LowerTol, "-0.01");
        QTest::mouseClick(tol->Command1, Qt::LeftButton);
    });
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{-1, 0, 0}, Vec3{0, -1, 0}})
        Touch({100, 80, -10}, dir);
    operatorHand->stop();
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    EXPECT_EQ(asked, std::vector<std::string>{shell::GetMsgText(454)});
    EXPECT_NE(AppReach::StatusBar(*application).Get_StatusBar("TOL_V"), "");

    const auto& doc = AppReach::Reports(*application).Document();
    const auto& rec = doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[1])];
    const auto row = SplitTabs(rec.DetailText.substr(0, rec.DetailText.find("\r\n")));
    ASSERT_EQ(row.size(), 6u) << rec.DetailText;
    EXPECT_EQ(row[5], "OK");
    // The bore's true diameter: within 3 um, shown in the OK line's form.
    const std::string dev = row[4];
    EXPECT_EQ(dev.size() - dev.find('.') - 1, 5u) << '"' << dev << '"'; // "0.000  "
    EXPECT_NEAR(std::stod(dev), 0, 0.003);

    const std::vector<std::string> taught = AppReach::Program(*application).Program().Lines();
    ASSERT_FALSE(taught.empty());
    // Tagged by the item (D), which the replay judges again.
    const auto line = std::find(taught.begin(), taught.end(), "*D   20;0.01;-0.01*");
    std::string all;
    for (const auto& t : taught)
        all += t + " | ";
    ASSERT_NE(line, taught.end()) << all;
    ASSERT_NE(line, taught.begin());
    EXPECT_EQ((line - 1)->rfind("#141", 0), 0u) << *(line - 1);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}
