// The coordinate-system commands without an element (rotation, working
// plane, reset, display switch) and the probe tips and typed diameter, on
// the command cycle with a recording host.
#include "coordsys/CoordSystem.h"
#include "CycleParts.h"
#include "coordsys/TipTable.h"
#include "kernel/KernelState.h"
#include "platform/basic/Basic.h"
#include "platform/db/Database.h"
#include "programlines/StepParameters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

namespace coordsys {
namespace {

// The parameter lines a coordinate step of `code` is taught with: its
// description's lines, each from the dialogs' state.
std::vector<std::string> CoordStepLines(std::string_view code, const CoordState& s,
                                        int16_t workPlane) {
    // The callback answers by line kind alone and ignores its second argument. The working plane
    // comes in apart from the state, so the text of a 511 step follows the plane passed here and
    // not s.PlaneOption.
    return partprogram::TaughtParameterLines(code, [&](partprogram::ParamLine kind, int) {
        return CoordParameterText(kind, s, workPlane);
    });
}

// Counts recorded learn steps. The tests compare totals, so a command that records twice fails
// just as one that records nothing does.
struct Host : measuring::MeasuringHost {
    int steps = 0;
    void RecordLearnStep() override { ++steps; }
};

// Keeps the result document and the printer output apart, because the commands send them different
// text, for instance with and without a line end.
struct Doc : CoordHost {
    std::vector<std::string> doc, printed;
    bool teaching = false;
    int pending = 0;
    // Empty by default, so showing machine coordinates does nothing. The reset test puts the real
    // display switch here to get the nested call.
    std::function<void()> onMcs;
    void AddResultText(const std::string& t) override { doc.push_back(t); }
    void PrintResultLine(const std::string& t) override { printed.push_back(t); }
    void ShowMachineCoordinates() override {
        if (onMcs) onMcs();
    }
    bool Teaching() override { return teaching; }
    int PendingLineCount() override { return pending; }
    void ClearPendingLines() override { pending = 0; }
};

// The cycle, kernel state, prompt, status bar and host that the tests use come from CycleParts.
// Each test gets a fresh fixture, so counts and shown prompts start from nothing.
struct CoordSystemTest : ::testing::Test, CycleParts<Host> {
    CoordState s;
    Doc doc;
    QTemporaryDir dir;
    CoordSystemTest() {
        // Messages read as their number, so the expected texts show which message was used and
        // where values were inserted: "M57730M400" is message 577, the angle 30 and message 400.
        ctx.msgText = [](int16_t n) { return "M" + std::to_string(n); };
    }
    // Lies in the fixture's own temporary folder, so each test begins without a tip table and the
    // first TipTable opened on this path lays one out.
    std::filesystem::path TipFile() const { return dir.filePath("TIPDATA.db").toStdString(); }
};

// The tolerance absorbs the rounding of sine and cosine, which need not give an exact 0 or 1 at 90
// degrees.
void ExpectAxis(float l, float m, float n, double el, double em, double en) {
    EXPECT_NEAR(l, el, 1e-6);
    EXPECT_NEAR(m, em, 1e-6);
    EXPECT_NEAR(n, en, 1e-6);
}

TEST_F(CoordSystemTest, RotationsTurnTheFrameRightHanded) {
    struct Case {
        Axis about;
        const char* angle;
        // The nine values run origin, Z axis, X axis. In the first case Z stays (0, 0, 1) and X
        // goes from (1, 0, 0) to (0, 1, 0).
        Frame want; // origin (5, 6, 7) stays
    } cases[] = {
        // About Z by 90: X onto the former Y.
        {Axis::Z, "90", {5, 6, 7, 0, 0, 1, 0, 1, 0}},
        // About X by 90: Z onto the former -Y.
        {Axis::X, "90", {5, 6, 7, 0, -1, 0, 1, 0, 0}},
        // About Y by 90: Z onto the former X, X onto the former -Z.
        {Axis::Y, "90", {5, 6, 7, 1, 0, 0, 0, 0, -1}},
        // A text without a leading number turns by 0; "30 deg" by 30.
        {Axis::Z, "abc", {5, 6, 7, 0, 0, 1, 1, 0, 0}},
        {Axis::Z, "30 deg", {5, 6, 7, 0, 0, 1, 0.8660254f, 0.5f, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        // The rotation turns the current work frame, so each case has to start from the same
        // unturned one or the angles would add up.
        PutWorkFrame(ks, {5, 6, 7, 0, 0, 1, 1, 0, 0});
        s.RotateOption = k.about;
        s.RotateAngle = k.angle;
        ApplyCoordRotate(cycle, s, doc, 0);
        const Frame f = WorkFrame(ks);
        EXPECT_EQ(f.OrgX, 5);
        EXPECT_EQ(f.OrgZ, 7);
        ExpectAxis(f.ZL, f.ZM, f.ZN, k.want.ZL, k.want.ZM, k.want.ZN);
        ExpectAxis(f.XL, f.XM, f.XN, k.want.XL, k.want.XM, k.want.XN);
    }
    // An angle beyond the number range turns nothing and says so.
    PutWorkFrame(ks, {5, 6, 7, 0, 0, 1, 1, 0, 0});
    // Beyond the largest double, about 1.8e308, so the text reads as a number but has no finite
    // value. It is refused, while "abc" above is accepted as 0.
    s.RotateAngle = "1e999";
    // Show is on for this call, so the empty log, document and printer checked below also prove
    // that a refused angle writes nothing.
    ApplyCoordRotate(cycle, s, doc, 1);
    // Compared exactly, without a tolerance: a refused angle must leave the frame alone, not turn
    // it by 0 and round it.
    EXPECT_EQ(WorkFrame(ks), (Frame{5, 6, 7, 0, 0, 1, 1, 0, 0}));
    // Exactly one message in the whole test, so none of the earlier cases, "abc" included, raised
    // one.
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "M372");
    // Without show nothing is written anywhere.
    EXPECT_TRUE(cycle.Model().Text1.empty());
    EXPECT_TRUE(doc.doc.empty());
    EXPECT_TRUE(doc.printed.empty());
    EXPECT_EQ(host.steps, 0);
}

TEST_F(CoordSystemTest, ShownRotationWritesLogDocumentPrinterAndStep) {
    // Text already in the log shows that the command appends to it and puts a line break in front
    // of its own line.
    cycle.Model().Text1 = "before";
    s.RotateOption = Axis::Z;
    s.RotateAngle = "30";
    ApplyCoordRotate(cycle, s, doc, 1);
    EXPECT_EQ(cycle.Model().Text1, "before\r\nM57730M400\r\n");
    // The document gets a separate blank line first; the printer gets the text line alone.
    EXPECT_EQ(doc.doc, (std::vector<std::string>{" ", "M57730M400\r\n"}));
    EXPECT_EQ(doc.printed, (std::vector<std::string>{"M57730M400\r\n"}));
    EXPECT_EQ(host.steps, 1);
    // A 552 step holds the axis as a number, 3 for Z and 2 for Y, followed by the angle text as it
    // was typed.
    EXPECT_EQ(CoordStepLines("552", s, 1), (std::vector<std::string>{"3", "30"}));
    s.RotateOption = Axis::Y;
    s.RotateAngle = "-12.5";
    EXPECT_EQ(CoordStepLines("552", s, 1), (std::vector<std::string>{"2", "-12.5"}));
}

TEST_F(CoordSystemTest, WorkingPlaneIsChosenLoggedAndRecorded) {
    cycle.Model().Text1 = "";
    s.PlaneOption = 4;
    bool shown = false;
    // The callback stands for the dialog: true means OK, false means it was left. The choice
    // itself is already in s.PlaneOption.
    SelWorkPlane(cycle, s, doc, 0, [&] {
        shown = true;
        return true;
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(ks.WorkPlane, 4);
    EXPECT_EQ(bar.Get_StatusBar("RefPL_V"), "M300");
    // The leading line break is written even when the log is empty. The document line below has no
    // line end, the printed one has.
    EXPECT_EQ(cycle.Model().Text1, "\r\nM299 : M300\r\n");
    EXPECT_EQ(doc.doc, (std::vector<std::string>{"M299 : M300"}));
    EXPECT_EQ(doc.printed, (std::vector<std::string>{"M299 : M300\r\n"}));
    EXPECT_EQ(cycle.Panel3D12Text(), "");
    EXPECT_EQ(cycle.State().CurMeasuCode, "511");
    EXPECT_EQ(host.steps, 1);
    // The plane number carries a leading blank, unlike the numbers of a 552 step, and the recorded
    // text has to match to the character.
    EXPECT_EQ(CoordStepLines("511", s, ks.WorkPlane), (std::vector<std::string>{" 4"}));

    // The dialog left without OK changes nothing, the step is still recorded.
    s.PlaneOption = 2;
    SelWorkPlane(cycle, s, doc, 0, [] { return false; });
    EXPECT_EQ(ks.WorkPlane, 4);
    EXPECT_EQ(host.steps, 2);
}

TEST_F(CoordSystemTest, WorkingPlaneWhileTeachingWithWaitingLinesAsksFirst) {
    doc.teaching = true;
    doc.pending = 2;
    s.PlaneOption = 3;
    cycle.State().CurMeasuCode = "141";
    // The answer is queued before the call, because the question is asked while SelWorkPlane runs.
    prompt.answers = {platform::vbCancel};
    SelWorkPlane(cycle, s, doc, 0, [] { return true; });
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "M1388");
    EXPECT_EQ(prompt.shown[0].title, "Operate Error");
    EXPECT_EQ(doc.pending, 2);
    EXPECT_EQ(ks.WorkPlane, 1);
    // The code is still that of the earlier command, so the question must come before SelWorkPlane
    // sets 511. After a Cancel nothing has to be undone.
    EXPECT_EQ(cycle.State().CurMeasuCode, "141");
    EXPECT_EQ(host.steps, 0);

    prompt.answers = {platform::vbOK};
    SelWorkPlane(cycle, s, doc, 0, [] { return true; });
    // OK drops the waiting lines before the plane is changed and the step is recorded.
    EXPECT_EQ(doc.pending, 0);
    EXPECT_EQ(ks.WorkPlane, 3);
    EXPECT_EQ(bar.Get_StatusBar("RefPL_V"), "Z-X");
    EXPECT_EQ(host.steps, 1);
    // With nothing waiting no question.
    SelWorkPlane(cycle, s, doc, 0, [] { return true; });
    // Shown prompts add up over the test: one answered with Cancel, one with OK, none from the
    // third call, although teaching is still on.
    EXPECT_EQ(prompt.shown.size(), 2u);
}

TEST_F(CoordSystemTest, ResetGivesTheMachineSystemAndRecordsOneStep) {
    PutWorkFrame(ks, {1, 2, 3, 0, 1, 0, 1, 0, 0});
    auto& st = cycle.State();
    st.InclOrgX = 9, st.InclZN = 0, st.InclZM = 1;
    ks.WorkPlane = 3;
    cs.PosiOffsetX = 1, cs.PosiOffsetY = 2, cs.PosiOffsetZ = 3;
    cs.ProbeTouched = true;
    // The reset shows the machine coordinates through the host, and the switch hooked in here
    // would record a 517 step of its own. SuppressMcsLearn has to hold that back, or the reset
    // would count two steps.
    doc.onMcs = [&] { SwitchMcsWcs(cycle, s); };
    ResetCoordSys(cycle, s, doc);
    // A default Frame is the machine system: origin 0, Z axis (0, 0, 1), X axis (1, 0, 0).
    EXPECT_EQ(WorkFrame(ks), Frame{});
    EXPECT_EQ(ks.WorkPlane, 1);
    EXPECT_EQ(bar.Get_StatusBar("RefPL_V"), "X-Y");
    EXPECT_EQ(cs.PosiOffsetX, 0);
    EXPECT_EQ(cs.PosiOffsetZ, 0);
    EXPECT_FALSE(cs.ProbeTouched);
    // The inclined-plane system is kept.
    EXPECT_EQ(st.InclOrgX, 9);
    EXPECT_EQ(st.InclZM, 1);
    EXPECT_EQ(cycle.Model().Text1, "\r\nM571\r\n");
    EXPECT_EQ(doc.doc, (std::vector<std::string>{"M571"}));
    EXPECT_EQ(doc.printed, (std::vector<std::string>{"M571\r\n"}));
    // One step (514); the display switch inside records none.
    EXPECT_EQ(host.steps, 1);
    // The flag must be down again after the reset, otherwise the separate switch below would not
    // be recorded either.
    EXPECT_FALSE(s.SuppressMcsLearn);
    // A switch on its own records its 517 step.
    SwitchMcsWcs(cycle, s);
    EXPECT_EQ(cycle.State().CurMeasuCode, "517");
    EXPECT_EQ(host.steps, 2);
}

// Row 1 (1, 2, 3, D 2), row 2 (0.5, -0.5, 10, D 1), row 30 (4, 5, 6, D 0).
struct TipCase : CoordSystemTest {
    // Held by pointer so that a test can replace the table with a new one opened on the same file.
    std::unique_ptr<TipTable> tips;
    TipCase() {
        tips = std::make_unique<TipTable>(TipFile(), 2.0);
        tips->Put(1, {1, 2, 3, 2});
        tips->Put(2, {0.5, -0.5, 10, 1});
        // Row 30 belongs to the probe head and may have diameter 0, which is refused for tip 1.
        tips->Put(30, {4, 5, 6, 0});
    }
};

TEST_F(TipCase, LoadingATipSetsOffsetsAndDiameterInTheHeldUnit) {
    struct Case {
        const char* name;
        const char* unit;
        const char* card;
        int16_t probeType;
        const char* tip;
        float x, y, z, dia;
    } cases[] = {
        {"tip 2 mm", "mm", "B", 0, "2", 1.5f, 1.5f, 13, 1},
        {"tip 1 mm", "mm", "B", 0, "1", 1, 2, 3, 2},
        {"tip 1 inch held", "INCH", "B", 0, "1", 1 / 25.4f, 2 / 25.4f, 3 / 25.4f, 2 / 25.4f},
        {"tip 1 inch on O stays mm", "INCH", "O", 0, "1", 1, 2, 3, 2},
        // The probe head: row 30 over the reference tip, whatever the number.
        {"probe head", "mm", "B", 1, "7", 14, 25, 36, 0},
    };
    // Tips other than 1 are measured against tip 1, so the offsets add: tip 2 gives 1 + 0.5, 2 -
    // 0.5 and 3 + 10, that is 1.5, 1.5 and 13. The probe head adds row 30 to the reference tip: 10
    // + 4, 20 + 5 and 30 + 6.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ks.Unit = k.unit;
        ks.LinearCard = k.card;
        s.ProbeType = k.probeType;
        // Set for every case, though only the probe head uses them. The other cases would fail if
        // the reference offsets leaked into a plain tip.
        s.RefTipOfsX = 10, s.RefTipOfsY = 20, s.RefTipOfsZ = 30;
        ASSERT_TRUE(LoadProbeTipData(cycle, s, *tips, k.tip));
        EXPECT_NEAR(cs.PosiOffsetX, k.x, 1e-6);
        EXPECT_NEAR(cs.PosiOffsetY, k.y, 1e-6);
        EXPECT_NEAR(cs.PosiOffsetZ, k.z, 1e-6);
        EXPECT_NEAR(cycle.State().ProbeDia, k.dia, 1e-6);
        // The chosen text is kept even for the probe head, where "7" did not pick the row.
        EXPECT_EQ(s.TipText, k.tip);
    }
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(TipCase, ATipWithoutARowIsRefusedAndNothingChanges) {
    cs.PosiOffsetX = 7;
    cycle.State().ProbeDia = 3;
    // The whole text has to be a tip number. Reading only a leading number, as the rotation angle
    // does, would take "1 OR 1=1" for tip 1 and "2.5" for tip 2.
    for (const char* tip : {"31", "abc", "1 OR 1=1", "2.5", ""}) {
        SCOPED_TRACE(tip);
        prompt.shown.clear();
        EXPECT_FALSE(LoadProbeTipData(cycle, s, *tips, tip));
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].text, "M603");
        EXPECT_EQ(cs.PosiOffsetX, 7);
        EXPECT_EQ(cycle.State().ProbeDia, 3);
        // The current tip is still "1", the state's initial value, so a refused choice does not
        // become current.
        EXPECT_EQ(s.TipText, "1");
    }
    // The table is as it was.
    EXPECT_EQ(*tips->Row(1), (TipRow{1, 2, 3, 2}));
}

TEST_F(TipCase, TypedDiameterGoesToTheCurrentTipsRow) {
    struct Case {
        const char* name;
        const char* unit;
        const char* card;
        const char* typed;
        double rowD;
        float held;
        // Message 453 followed by the diameter in the typed unit, with three decimals for
        // millimetres and four for inches: 0.1 inch reads "0.1000".
        const char* shown; // the result document's line
    } cases[] = {
        {"mm", "mm", "B", " 1.5 ", 1.5, 1.5f, "M4531.500"},
        {"inch held", "INCH", "B", "0.1", 2.54, 0.1f, "M4530.1000"},
        {"inch on O held as mm", "INCH", "O", "0.1", 2.54, 2.54f, "M4530.1000"},
    };
    s.TipText = "2";
    // The row is kept in millimetres whatever the unit, so 0.1 inch is stored as 0.1 * 25.4 =
    // 2.54. The held value follows the unit, except on interface O, which holds millimetres.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ks.Unit = k.unit;
        ks.LinearCard = k.card;
        doc.doc.clear();
        std::string offered;
        // The callback plays the input box: it is handed the current diameter as text and returns
        // the typed text, or nullopt when the box is cancelled.
        SetProbeDia(cycle, s, *tips, doc, [&](const std::string& now) {
            offered = now;
            return std::optional<std::string>(k.typed);
        });
        EXPECT_NEAR(tips->Row(2)->D, k.rowD, 1e-6);
        EXPECT_NEAR(cycle.State().ProbeDia, k.held, 1e-6);
        EXPECT_EQ(doc.doc, (std::vector<std::string>{k.shown}));
        EXPECT_EQ(cycle.State().CurMeasuCode, "411");
        // The step keeps the typed text, trimmed but not converted, so an inch entry is recorded
        // as "0.1" and not as 2.54.
        EXPECT_EQ(CoordStepLines("411", s, 1),
                  (std::vector<std::string>{platform::basic::Trim(k.typed)}));
    }
    EXPECT_EQ(host.steps, 3);
    // Interface O in inches offers the held millimetres as inches.
    ks.Unit = "INCH", ks.LinearCard = "O";
    cycle.State().ProbeDia = 2.54f;
    std::string offered;
    SetProbeDia(cycle, s, *tips, doc, [&](const std::string& now) {
        offered = now;
        return std::nullopt;
    });
    // Compared as a number, since the exact format of the offered text is not what matters: 2.54 /
    // 25.4 gives 0.1.
    EXPECT_NEAR(std::stod(offered), 0.1, 1e-6);
    // A cancelled box records no step, so the count stays at the three accepted entries.
    EXPECT_EQ(host.steps, 3);
}

TEST_F(TipCase, TypedDiameterRefusals) {
    struct Case {
        const char* name;
        const char* unit;
        const char* tip;
        const char* typed;
        const char* message;
    } cases[] = {
        // A number that is no tip's diameter is answered with the range.
        {"negative", "mm", "2", "-1", "M1612"},
        {"not a number", "mm", "2", "x", "M378"},
        {"not finite", "mm", "2", "1e999", "M1612"},
        {"zero", "mm", "2", "0", "M1612"},
        {"below the smallest tip", "mm", "2", "0.0099", "M1612"},
        {"a thousandth of an inch below the smallest", "INCH", "2", "0.0003", "M1612"},
        {"beyond any stylus", "mm", "2", "1e9", "M1612"},
        {"just above the largest", "mm", "2", "20.001", "M1612"},
        {"an inch is 25.4 mm", "INCH", "2", "1", "M1612"},
        {"tip without a row", "mm", "31", "1.0", "M603"},
    };
    cycle.State().ProbeDia = 2;
    // The range of 0.01 to 20 mm is checked after conversion: 0.0003 inch is 0.00762 mm and too
    // small, 1 inch is 25.4 mm and too large. "1e999" counts as a number out of range, "x" as no
    // number, hence the different messages.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ks.Unit = k.unit;
        s.TipText = k.tip;
        prompt.shown.clear();
        SetProbeDia(cycle, s, *tips, doc,
                    [&](const std::string&) { return std::optional<std::string>(k.typed); });
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].text, k.message);
        EXPECT_EQ(cycle.State().ProbeDia, 2);
        // Tip 2 keeps its diameter in every case, also when the refused entry was meant for tip
        // 31.
        EXPECT_EQ(tips->Row(2)->D, 1);
    }
    EXPECT_EQ(host.steps, 0);
    EXPECT_TRUE(doc.doc.empty());
    // A replayed 411 line likewise.
    ks.Unit = "mm";
    // Replay is given no table, so it can change only the held diameter. It applies the same
    // limits and reports a refusal through its return value.
    for (const char* line : {"-0.5", "nan", "0", "0.005", "1e9", "20.5"})
        EXPECT_FALSE(ReplayProbeDia(cycle, line)) << line;
    EXPECT_EQ(cycle.State().ProbeDia, 2);
    // The upper limit itself is accepted, and the next line shows that a leading blank is too.
    EXPECT_TRUE(ReplayProbeDia(cycle, "20"));
    EXPECT_TRUE(ReplayProbeDia(cycle, " 3.25"));
    EXPECT_EQ(cycle.State().ProbeDia, 3.25f);
}

TEST_F(CoordSystemTest, NewTipTableHoldsThirtyRowsWithTheGivenTipDiameter) {
    {
        // The inner block closes this table before the file is opened again, so the values checked
        // afterwards come from the file.
        TipTable tips(TipFile(), 2.0);
        EXPECT_EQ(*tips.Row(1), (TipRow{0, 0, 0, 2}));
        EXPECT_EQ(*tips.Row(29), (TipRow{0, 0, 0, 2}));
        // The given diameter goes to rows 1 to 29 only; the probe head's row starts with 0.
        EXPECT_EQ(*tips.Row(30), (TipRow{0, 0, 0, 0}));
        EXPECT_FALSE(tips.Row(31));
        EXPECT_FALSE(tips.Put(31, {1, 1, 1, 1}));
        // One offset that is not a number is enough to refuse the whole row.
        EXPECT_FALSE(tips.Put(3, {NAN, 1, 1, 1}));
        EXPECT_TRUE(tips.PutDiameter(3, 0.5));
    }
    // An existing file keeps its rows whatever diameter the opener gives.
    TipTable again(TipFile(), 3.0);
    EXPECT_EQ(again.Row(3)->D, 0.5);
    // The untouched row still has the 2 from the first opening, not the 3 given now.
    EXPECT_EQ(again.Row(4)->D, 2);
}

// A new table's tips start with the settings' diameter only when it is a
// tip's diameter: above 0 and at most 20 mm.
TEST_F(CoordSystemTest, NewTipTableIsSeededOnlyWithATipsDiameter) {
    const struct {
        double given, seeded;
    } cases[] = {{2, 2},      {20, 20}, {20.0001, 0}, {5000, 0},     {1e300, 0},
                 {1e-300, 0}, {0, 0},   {-1, 0},      {INFINITY, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // A new machine's: the table and the mark that the folder had one.
        std::filesystem::remove(TipFile());
        // If the mark stayed, the missing table would count as one that was lost, not as a new
        // machine's first.
        std::filesystem::remove(TipFile().string() + ".made");
        TipTable tips(TipFile(), c.given);
        // A tip left without a diameter loads with none: its row is told.
        for (int tip : {1, 29}) {
            // An unusable diameter is seeded as 0. The row then exists in the file, but Row
            // returns nothing for it and RowFault gives the reason. 1e-300 shows that being above
            // 0 is not enough.
            EXPECT_EQ(tips.Row(tip).has_value(), c.seeded > 0);
            EXPECT_EQ(tips.RowFault(tip), c.seeded > 0 ? "" : "D = 0");
            if (c.seeded > 0) EXPECT_EQ(tips.Row(tip)->D, c.seeded);
        }
        // Row 30 is returned with diameter 0 in every case, because the size check for tips does
        // not apply to the probe head.
        EXPECT_EQ(tips.Row(30)->D, 0);
    }
}

// A row whose diameter or offsets lie out of range is told as the tip's
// problem with the table's file, and the typed diameter mends it.
TEST_F(TipCase, ADamagedTipRowIsToldByTipAndFileAndCanBeMended) {
    // Writes straight to the file over a second connection, past the checks of TipTable, to get a
    // damaged row in.
    auto set = [&](const char* field, double v) {
        auto db = platform::db::Database::Open(TipFile());
        // A column name cannot be a bound parameter, so it is joined into the statement; the value
        // is bound.
        auto st = db.Prepare(std::string("UPDATE TipData SET ") + field + " = ?1 WHERE TipNo = 1");
        st.Bind(1, v);
        st.Run();
    };
    const struct {
        const char* field;
        double value;
        bool usable;
        const char* told; // message and field named
    } cases[] = {
        {"D", 20, true, ""},
        {"D", 20.001, false, "M1612\r\n"},
        {"D", 1e300, false, "M1612\r\n"},
        {"D", -1, false, "M1612\r\n"},
        {"D", 0, false, "M1612\r\n"}, // no tip: the compensation would have no radius
        {"D", 1e-300, false, "M1612\r\n"},
        {"D", 0.009, false, "M1612\r\n"}, // below the smallest tip
        {"D", 0.01, true, ""},
        {"X", 999999, true, ""},
        {"X", 1e300, false, "M1405\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        tips = std::make_unique<TipTable>(TipFile(), 2.0);
        // Restores the row damaged by the previous case. The damage follows while the table is
        // open, so loading must read the row from the file and not from a copy made at the
        // opening.
        ASSERT_TRUE(tips->Put(1, {1, 2, 3, 2}));
        set(c.field, c.value);
        prompt.shown.clear();
        cycle.State().ProbeDia = 3;
        EXPECT_EQ(LoadProbeTipData(cycle, s, *tips, "1"), c.usable);
        EXPECT_EQ(LoadProbeTipData(cycle, s, *tips, "2"), c.usable); // tip 2 keeps against 1
        if (c.usable) {
            EXPECT_TRUE(prompt.shown.empty());
            continue;
        }
        ASSERT_EQ(prompt.shown.size(), 2u);
        const std::string where = TipFile().string() + ", tip 1: " + c.field + " = ";
        // Only the beginning is compared: message, file, tip and field. How the damaged value
        // itself is printed is left open.
        EXPECT_EQ(prompt.shown[0].text.rfind(c.told + where, 0), 0u) << prompt.shown[0].text;
        // Choosing tip 2 gives the same text, naming tip 1, because that is the row at fault.
        EXPECT_EQ(prompt.shown[1].text, prompt.shown[0].text);
        EXPECT_EQ(cycle.State().ProbeDia, 3);
    }
    // The diameter typed for tip 1 writes its row anew.
    tips = std::make_unique<TipTable>(TipFile(), 2.0);
    ASSERT_TRUE(tips->Put(1, {1, 2, 3, 2}));
    set("D", 1e300);
    s.TipText = "1";
    EXPECT_EQ(tips->TipNumber("1"), 1);
    // Writing a diameter must work on a row that cannot be loaded, otherwise a damaged tip could
    // not be mended by typing its size.
    EXPECT_TRUE(tips->PutDiameter(1, 1.5));
    EXPECT_TRUE(LoadProbeTipData(cycle, s, *tips, "1"));
    EXPECT_FLOAT_EQ(cycle.State().ProbeDia, 1.5f);
}

TEST_F(CoordSystemTest, ParameterLinesOfTheDialogs) {
    s.OriginOption = 5;
    s.AxisOption = AxisChoice::Y;
    s.AddressText = "3";
    EXPECT_EQ(CoordStepLines("532", s, 1), (std::vector<std::string>{"5"}));
    // Steps 542 and 544 name the axis by its letter, whereas a 552 step gives it as a number.
    EXPECT_EQ(CoordStepLines("542", s, 1), (std::vector<std::string>{"Y"}));
    EXPECT_EQ(CoordStepLines("544", s, 1), (std::vector<std::string>{"Y"}));
    EXPECT_EQ(CoordStepLines("561", s, 1), (std::vector<std::string>{"3"}));
    // The 2 comes from the plane passed in; s.PlaneOption is not set in this test.
    EXPECT_EQ(CoordStepLines("511", s, 2), (std::vector<std::string>{" 2"}));
    // Steps 521 and 514 have no parameters, so their line list is empty and not a list with a
    // blank line.
    EXPECT_TRUE(CoordStepLines("521", s, 1).empty());
    EXPECT_TRUE(CoordStepLines("514", s, 1).empty());
}

} // namespace
} // namespace coordsys
