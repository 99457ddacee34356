// Items in tolerance mode: what the dialog shows, the judged line's label,
// and the label left for a running part program.
#include <optional>

#include "ReportFixture.h"

// The case tables leave trailing fields at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace reporttest {
namespace {

namespace item = kernel::item;

// One item of one element or pair, with what is expected from both runs: the dialog and judged
// line when repeat is off, the pending label when it is on.
struct TolCase {
    const char* name;
    std::string type1;
    std::vector<float> v1;
    std::string type2; // empty: no second element
    std::vector<float> v2;
    int box;
    std::string caption; // empty: the item opens no dialog and adds nothing
    // Compared exactly, padding blanks included.
    std::string shown;
    std::string lineLabel;
    std::string pending;
    // Decides which coordinate an item means: J on plane 3 shows V1, 12.5, under an X caption.
    int16_t workPlane = 1;
    std::string tag; // TolCompTag while the dialog is open
    report::AxisChoice axis{};
};

// Runs table cases one after another on the same host, document and element stack, so Run has to
// reset whatever a former case could leave behind.
class ToleranceItems : public ReportTest {
protected:
    // Same as Push, but for the vectors of the table, which cannot be passed as an initializer
    // list.
    void Put(const std::string& type, const std::vector<float>& v) {
        kernel::PushElemStack(ks);
        kernel::ElemRecord& r = ks.ElemStack[1];
        r = kernel::ElemRecord{};
        r.Type = type;
        for (size_t i = 0; i < v.size(); ++i)
            r.V(static_cast<int>(i + 1)) = v[i];
    }
    void Run(const TolCase& c, bool repeat) {
        // A box left from the former case would report a second item and open a second dialog.
        Untick();
        host.tolCaptions.clear();
        host.tolShown.clear();
        host.tagsSeen.clear();
        // Emptied so that a label found afterwards was set by this run and not by the one before
        // it.
        st.PendingTolLabel.clear();
        st.TolCompTag.clear();
        host.tol = 1;
        host.repeat = repeat;
        host.axis = c.axis;
        host.settings.SetABS = true; // the dialog shows the signed value all the same
        ks.WorkPlane = c.workPlane;
        // The second element goes in first, so that the first ends up in slot 1. Differences are
        // first minus second: the XD case has 4 and 10 and shows -6. In the wrong order the sign
        // would flip.
        if (!c.type2.empty()) Put(c.type2, c.v2);
        Put(c.type1, c.v1);
        Tick({c.box});
        report::ReportElemResult(cx, 0);
    }
};

TEST_F(ToleranceItems, DialogCaptionValueAndLabels) {
    // The shown values follow from the element values. A diameter of 10 gives the circle area
    // 3.14159 * 5 * 5 = 78.5398, a cylinder diameter of 20 gives the radius 10, and a cone angle
    // of -0.5 radians gives -28.6479 degrees. JD on plane 2 takes the third coordinates, 3 - 1 =
    // 2, and KD on plane 3 the second ones, 1 - 5 = -4. The last three cases ask for a value the
    // element lacks.
    const std::vector<TolCase> cases = {
        {"J on Z-X",
         "PT",
         {12.5f, -4, 7},
         "",
         {},
         item::J,
         "X" + M(583),
         "    12.5000   ",
         "X" + M(584),
         "X" + M(584),
         3,
         "J "},
        {"D1 of a cylinder uses 458",
         "CY",
         {0, 0, 0, 0, 0, 1, 20, 0, 5},
         "",
         {},
         item::D1,
         M(454),
         "    20.0000   ",
         M(458),
         M(458)},
        {"R of a cylinder uses 510",
         "CY",
         {0, 0, 0, 0, 0, 1, 20, 0, 5},
         "",
         {},
         item::R,
         M(509),
         "    10.0000   ",
         M(510),
         M(510)},
        {"circle area",
         "CI",
         {0, 0, 0, 0, 0, 1, 10},
         "",
         {},
         item::E,
         M(1163),
         "    78.5398   ",
         M(1163),
         M(1163)},
        {"form error",
         "PL",
         {0, 0, 0, 0, 0, 1, 1, 0, 0, 5, 5, -0.004f},
         "",
         {},
         item::F,
         "F " + M(471),
         "   -0.0040  ",
         "F " + M(471) + " =",
         "F " + M(471)},
        {"cone angle in decimal degrees",
         "CO",
         {0, 0, 0, 0, 0, 1, 10, -0.5f, 20},
         "",
         {},
         item::T,
         M(513),
         "  -28.6479 ",
         M(513),
         M(513)},
        {"XD signed",
         "CI",
         {4, 0, 0, 0, 0, 1, 2},
         "CI",
         {10, 0, 0, 0, 0, 1, 2},
         item::XD,
         M(517),
         "   -6.0000  ",
         M(518),
         M(518)},
        {"ID",
         "CI",
         {10, 0, 0, 0, 0, 1, 2},
         "CI",
         {4, 0, 0, 0, 0, 1, 2},
         item::ID,
         M(517) + "  ",
         "     6.0000   ",
         M(517) + " = ",
         M(517),
         1,
         "ID"},
        // The caption names the axis, the tag the plane's own item.
        {"JD on Y-Z is dZ",
         "CI",
         {0, 0, 3, 0, 0, 1, 2},
         "CI",
         {0, 0, 1, 0, 0, 1, 2},
         item::JD,
         M(521) + "  ",
         "     2.0000   ",
         M(521) + " = ",
         M(521),
         2,
         "JD"},
        {"KD on Z-X is dY",
         "CI",
         {0, 1, 0, 0, 0, 1, 2},
         "CI",
         {0, 5, 0, 0, 0, 1, 2},
         item::KD,
         M(519) + "  ",
         "   -4.0000  ",
         M(519) + " = ",
         M(519),
         3,
         "KD"},
        {"UD on option Y",
         "CI",
         {0, 5, 0, 0, 0, 1, 2},
         "CI",
         {0, 1, 0, 0, 0, 1, 2},
         item::UD,
         "YD" + M(583),
         "     4.0000   ",
         "YD" + M(584),
         "YD" + M(584),
         1,
         "",
         {false, true}},
        {"parallelism",
         "PL",
         {0, 0, 0, 0, 0, 1, 1, 0, 0, 5, 5},
         "CI",
         {0, 0, 0, 0, 0, 1, 2},
         item::PA,
         M(593),
         "     0.0000   ",
         M(631),
         M(631)},
        {"R of a point: nothing", "PT", {1, 2, 3}, "", {}, item::R, "", "", "", ""},
        {"B of a line: nothing", "LI", {1, 2, 3, 1, 0, 0, 4}, "", {}, item::B, "", "", "", ""},
        {"D2 of a circle: nothing", "CI", {1, 2, 3, 0, 0, 1, 4}, "", {}, item::D2, "", "", "", ""},
    };
    for (const TolCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c, false);
        // The document is kept through the loop, so the exact comparisons below also prove that no
        // text of the former case remains in record 1.
        const std::string text = doc.Record(1).DetailText;
        if (c.caption.empty()) {
            EXPECT_TRUE(host.tolCaptions.empty());
            EXPECT_EQ(text, "");
        } else {
            // Fatal, because the checks below index entry 0 of the host's vectors.
            ASSERT_EQ(host.tolCaptions.size(), 1u);
            EXPECT_EQ(host.tolCaptions[0], c.caption);
            EXPECT_EQ(host.tolShown[0], c.shown);
            // The judgement part is taken from the dialog itself, so this checks the label and how
            // the two are joined, not the wording of the judgement.
            EXPECT_EQ(text, c.lineLabel + host.dlg.txtTolJudgeResult);
            EXPECT_EQ(host.tagsSeen[0], c.tag.empty() ? std::string() : c.tag);
        }
        // The dialog's OK was not run here: the tag does not outlive the item.
        EXPECT_EQ(st.TolCompTag, "");
        // The same case with repeat on: no dialog may open, and the label is left in
        // PendingTolLabel instead. An item without a value must leave it empty.
        Run(c, true);
        EXPECT_TRUE(host.tolCaptions.empty());
        EXPECT_EQ(st.PendingTolLabel, c.pending);
    }
}

TEST_F(ToleranceItems, JudgementAgainstTypedNominal) {
    Push("CI", {0, 0, 0, 0, 0, 1, 10.02f});
    Tick({item::D1});
    host.tol = 1;
    // The dialog is found by its caption, message 454, although the judged line is labelled with
    // message 458.
    host.nominals[M(454)] = {"10", "0.01", "-0.01"};
    report::ReportElemResult(cx, 0);
    EXPECT_EQ(doc.Record(1).DetailText, M(458) + host.dlg.txtTolJudgeResult);
    // The deviation 10.02 - 10 = 0.02 exceeds the upper limit 0.01, so the line has to end with
    // NG.
    EXPECT_NE(host.dlg.txtTolJudgeResult.find("\tNG\r\n"), std::string::npos);
}

} // namespace
} // namespace reporttest
