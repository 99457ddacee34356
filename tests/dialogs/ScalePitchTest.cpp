// The scale pitch dialog: the axis lists by axis set, the pitch row by mode,
// the axis names the calculation understands and the reading of the inputs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/frmSCPITCH.h"

TEST(ScalePitch, ListsAndAxisNumbers) {
    struct Case {
        int16_t set;
        size_t names;
        std::vector<int> numbers; // of each offered name
    } cases[] = {{0, 0, {}},
                 {1, 4, {1, 2, 3, 4}},
                 {2, 4, {0, 3, 0, 0}}, // only the R axis is understood
                 {3, 2, {0, 0}},
                 {9, 0, {}}};
    for (const Case& c : cases) {
        dialogs::frmSCPITCH d({}, {});
        d.PitchAxisSet = c.set;
        d.cboStartAxis->setEditText("typed");
        d.show();
        ASSERT_EQ(static_cast<size_t>(d.cboStartAxis->count()), c.names) << c.set;
        EXPECT_EQ(d.cboPitchAxis->count(), d.cboEndAxis->count());
        for (size_t i = 0; i < c.names; ++i)
            EXPECT_EQ(
                dialogs::PitchAxisNumber(d.cboEndAxis->itemText(static_cast<int>(i)).toStdString()),
                c.numbers[i])
                << c.set << " " << i;
    }
    EXPECT_EQ(dialogs::PitchAxisNumber("typed"), 0);
}

TEST(ScalePitch, PitchRowByModeAndInputs) {
    std::vector<dialogs::ScalePitchInputs> runs;
    dialogs::frmSCPITCH d([](int16_t n) { return "m" + std::to_string(n); },
                          [&](const dialogs::ScalePitchInputs& in) { runs.push_back(in); });
    EXPECT_EQ(d.windowTitle(), "m337");
    for (int16_t mode : {2, 0, 1, 3}) {
        d.PitchAxisMode = mode;
        d.show();
        // 0 leaves the row as it was (hidden after mode 2).
        EXPECT_EQ(d.pnl3dAxisPitch->isHidden(), mode != 1) << mode;
        EXPECT_EQ(d.cboPitchAxis->isHidden(), mode != 1) << mode;
        d.hide();
    }
    d.PitchAxisSet = 1;
    d.show();
    d.txtStTimeCouunt->setText(" 3 ");
    d.txtEdTimeCouunt->setText("40000"); // no 16-bit count: the dialog stays
    d.txtStValue->setText("1.5mm");
    d.txtEdValue->setText("");
    d.txtPitchValue->setText("-0.25");
    d.cboStartAxis->setCurrentIndex(1);
    d.cboEndAxis->setEditText("nothing");
    d.cboPitchAxis->setCurrentIndex(3);
    d.Command3D1->click();
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(d.isVisible());
    d.txtEdTimeCouunt->setText("12.5");
    d.Command3D1->click();
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(runs.size(), 1u);
    const auto& in = runs[0];
    EXPECT_EQ(in.StartCount, 3);
    EXPECT_EQ(in.EndCount, 12); // halves to the even neighbour
    EXPECT_EQ(in.StartAxis, 2);
    EXPECT_EQ(in.EndAxis, 0);
    EXPECT_EQ(in.PitchAxis, 4);
    EXPECT_DOUBLE_EQ(in.StartValue, 1.5);
    EXPECT_DOUBLE_EQ(in.EndValue, 0);
    EXPECT_DOUBLE_EQ(in.PitchValue, -0.25);

    dialogs::frmSCPITCH none({}, {});
    EXPECT_FALSE(none.Command3D1->isEnabled()); // no calculation to run
}
