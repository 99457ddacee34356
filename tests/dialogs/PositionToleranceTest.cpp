// The position-tolerance dialog of item H: judgement against the zone's
// diameter, the marker's place in the picture and the "?" in its stead.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/newMeasu.h"

namespace {

report::NominalPosDialog Boxes(const char* ni, const char* nj, const char* mi, const char* mj,
                               const char* tol) {
    report::NominalPosDialog d;
    d.txtNominali = ni, d.txtNominalj = nj, d.txtMeasuValuei = mi, d.txtMeasuValuej = mj;
    d.UpperTol = tol;
    return d;
}

} // namespace

TEST(PositionTolerance, JudgementAndMarker) {
    const dialogs::PositionPicture pic{60, 50, 50};
    struct Case {
        const char* why;
        report::NominalPosDialog boxes;
        const char* result;
        bool marker;
        float dx, dy;
    } cases[] = {
        // D = 0.1: 0.08 NG, 0.12 OK with the marker a quarter of the circle's
        // height left of the centre mark and a third below it.
        {"0.08", Boxes("10", "20", "10.03", "20.04", "0.08"), "NG", true, -22.5f, -30.0f},
        {"0.12", Boxes("10", "20", "10.03", "20.04", "0.12"), "OK", true, -15.0f, -20.0f},
        {"negative", Boxes("10", "20", "10.03", "20.04", "-0.12"), "OK", true, -15.0f, -20.0f},
        {"on the limit", Boxes("0", "0", "3", "4", "10"), "NG", true, -18.0f, -24.0f},
        {"zero", Boxes("0", "0", "0", "0", "0"), "NG", false, 0, 0},
        {"no number", Boxes("0", "0", "0", "0", "abc"), "NG", false, 0, 0},
        {"empty", Boxes("0", "0", "1", "0", ""), "", false, 0, 0},
        {"beyond the axis", Boxes("0", "0", "1", "0", "1.1"), "NG", false, 0, 0},
    };
    for (const Case& c : cases) {
        const dialogs::PositionJudgement j = dialogs::JudgePosition(c.boxes, pic);
        EXPECT_EQ(j.Result, c.result) << c.why;
        EXPECT_EQ(j.MarkerShown, c.marker) << c.why;
        if (c.marker) {
            EXPECT_NEAR(j.MarkOffsetX, c.dx, 1e-3) << c.why;
            EXPECT_NEAR(j.MarkOffsetY, c.dy, 1e-3) << c.why;
        }
    }
}

// Shown for a new element, the dialog judges the boxes as they stand (not
// the last element's judgement); editing the nominal judges again; Cancel and
// the close box keep the typed boxes for the report and say Cancel.
TEST(PositionTolerance, JudgesOnShowAndEveryEdit) {
    report::NominalPosDialog st = Boxes("10.0", "20.0", "10.03", "20.04", "0.12");
    st.txtResult = "NG"; // left from the element before
    dialogs::newMeasu dlg(st, [](int16_t n) { return "m" + std::to_string(n); });
    EXPECT_EQ(dlg.windowTitle(), "m864");
    EXPECT_EQ(dlg.txtResult->text(), "OK");
    EXPECT_EQ(st.txtResult, "OK");
    EXPECT_TRUE(dlg.Label2->isHidden());
    dlg.txtNominali->setText("10.2");
    EXPECT_EQ(st.txtResult, "NG");
    EXPECT_FALSE(dlg.Label2->isHidden()); // the marker is out of the picture
    dlg.UpperTol->clear();
    EXPECT_EQ(st.txtResult, "");
    st.NewMeasuOK = -1;
    dlg.show();
    dlg.close();
    EXPECT_EQ(st.NewMeasuOK, 0);
    EXPECT_EQ(st.txtNominali, "10.2");

    dialogs::newMeasu again(st, {});
    again.UpperTol->setText("1");
    again.Command1->click();
    EXPECT_EQ(st.NewMeasuOK, -1);
    EXPECT_EQ(st.UpperTol, "1");
    EXPECT_EQ(st.txtResult, "OK");
}
