// The spreadsheet orientation: rebuilt from its two flags at every opening,
// written back by OK only.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "dialogs/frmExcelSet.h"

namespace {

TEST(ExcelSet, OkWritesBothFlagsCancelKeepsThem) {
    int16_t byRow = 0, byColumn = 0;
    {
        dialogs::frmExcelSet d(byRow, byColumn);
        EXPECT_TRUE(d.optExcelColumn->isChecked()); // neither flag: a row per measurement
        d.optExcelRow->setChecked(true);
        d.Command1->click();
    }
    EXPECT_EQ(byRow, 0);
    EXPECT_EQ(byColumn, -1);
    {
        dialogs::frmExcelSet d(byRow, byColumn);
        EXPECT_TRUE(d.optExcelRow->isChecked());
        d.optExcelColumn->setChecked(true);
        d.Command2->click();
    }
    EXPECT_EQ(byRow, 0);
    EXPECT_EQ(byColumn, -1);
    dialogs::frmExcelSet again(byRow, byColumn);
    EXPECT_TRUE(again.optExcelRow->isChecked());
}

} // namespace
