// The image marks' dialogs: the gauge calibration's ring table with its
// entry box, the magnification dialog's lists, its OK loading the chosen
// magnification's scale values and its Cancel disarming the run; the auto
// focus's rating choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "TempHome.h"
#include "marks/GaugeDialogs.h"
#include "marks/frmAFSelCalType.h"
#include "platform/profile/Profile.h"

TEST(GaugeDialogs, RingTableTakesTypedNumbersOnly) {
    autotools::GaugeCalibration gauge;
    // Leftover values that differ from those expected after OK, so the checks at the end prove
    // that OK sets both: 1 becomes 3, and 4 becomes 0.
    gauge.scale_cmdok_number = 1;
    gauge.GaugeConcircleRefStep = 4; // of an earlier run
    int shown = 0;
    // Created with new because the dialog deletes itself after closing, as the QPointer at the end
    // confirms; an object on the stack would be destroyed twice.
    auto* d = new marks::frmGaugeConcentric(2, 3, gauge, [&] { ++shown; });
    d->show();
    QTableWidget* grid = d->MSFlexGrid1;
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Radius");
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), "1");
    EXPECT_EQ(grid->verticalHeaderItem(2)->text(), "");
    EXPECT_FALSE(d->Text1->isVisible());
    // Second row, column 2, the one headed "Radius"; the entry below goes into this cell.
    grid->setCurrentCell(1, 2);
    // Enter on the grid does nothing.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(d->Text1->isVisible());
    EXPECT_TRUE(d->isVisible());
    // Typed on the grid, the entry box takes over; Enter puts the number in.
    QTest::keyClick(grid, '1');
    // The key that opens the entry box is also its first character, so "1" followed by "2.5" gives
    // the 12.5 expected in the cell.
    EXPECT_TRUE(d->Text1->isVisible());
    QTest::keyClicks(d->Text1, "2.5");
    QTest::keyClick(d->Text1, Qt::Key_Return);
    ASSERT_NE(grid->item(1, 2), nullptr);
    EXPECT_EQ(grid->item(1, 2)->text(), "12.5");
    EXPECT_FALSE(d->Text1->isVisible());
    // The box must be empty again, or the next entry would be appended to the old text.
    EXPECT_EQ(d->Text1->text(), "");
    // Two letters are dropped; the cell keeps its text.
    QTest::keyClick(grid, 'a');
    QTest::keyClicks(d->Text1, "b");
    QTest::keyClick(d->Text1, Qt::Key_Return);
    // The text "ab" is no number, so Enter closes the box without writing to the cell.
    EXPECT_EQ(grid->item(1, 2)->text(), "12.5");
    EXPECT_FALSE(d->Text1->isVisible());
    // OK starts a run over the three magnifications, nothing measured yet.
    QPointer<QWidget> alive = d;
    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(gauge.scale_cmdok_number, 3);
    EXPECT_EQ(gauge.GaugeConcircleRefStep, 0);
    // The test runs no event loop, so a deletion posted with deleteLater happens only when it is
    // delivered by hand. Until then alive would still point to the dialog.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(GaugeDialogs, MagnificationOkLoadsItsScaleAndCancelDisarms) {
    TempHome home;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a dialog reads it.
    std::ofstream(home.file("Tav25D.INI"))
        << "[SCALE]\nScaleLength2=20.5\nScaleLengthX2=0\nScaleLengthY2=-19.97\n"
           "ScaleLength3=50\nScaleLengthX3=50.09\nScaleLengthY3=-49.95\nScaleAngle3=0.001\n";
    autotools::GaugeCalibration gauge;
    struct Case {
        const char* what;
        int scale, ring;
        marks::ScaleValues loaded;
    };
    // The list index plus 1 is the number at the end of the keys: index 1 reads ScaleLength2 and
    // its companions. A missing length, or a stored X length of 0, becomes 1, and a missing angle
    // becomes 0. With index -1 the keys end in 0, and the file has none of them.
    const Case cases[] = {
        {"a stored X length of 0 and no angle", 1, 1, {20.5, 1, -19.97, 0}},
        {"every value stored", 2, 0, {50, 50.09, -49.95, 0.001}},
        {"nothing chosen: the keys of 0, none stored", -1, -1, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value -5 occurs in no expected result, so a callback that never ran would show up in
        // the comparisons.
        marks::ScaleValues got{-5, -5, -5, -5};
        auto* d = new marks::frmScaleConcentric({"1X", "2X", "5X"}, 2, gauge, "Tav25D.INI", '.',
                                                [&](const marks::ScaleValues& v) { got = v; });
        d->show();
        ASSERT_EQ(d->Combo1->count(), 3);
        EXPECT_EQ(d->Combo1->itemText(2), "5X");
        ASSERT_EQ(d->Combo2->count(), 2);
        EXPECT_EQ(d->Combo1->currentIndex(), -1);
        d->Combo1->setCurrentIndex(c.scale);
        d->Combo2->setCurrentIndex(c.ring);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        EXPECT_EQ(gauge.index_status_gaugeConcircle, 1);
        // Combo box indexes start at 0 and these numbers at 1, so "nothing chosen", index -1, is
        // recorded as 0.
        EXPECT_EQ(gauge.scaleNo_gaugeConcircle, c.scale + 1);
        EXPECT_EQ(gauge.circleNo_gaugeConcircle, c.ring + 1);
        EXPECT_DOUBLE_EQ(got.ScaleLength, c.loaded.ScaleLength);
        EXPECT_DOUBLE_EQ(got.ScaleLengthX, c.loaded.ScaleLengthX);
        EXPECT_DOUBLE_EQ(got.ScaleLengthY, c.loaded.ScaleLengthY);
        EXPECT_DOUBLE_EQ(got.ScaleAngle, c.loaded.ScaleAngle);
        EXPECT_FALSE(d->isVisible());
    }
    // Cancel disarms and keeps the rest.
    auto* d = new marks::frmScaleConcentric({"1X"}, 2, gauge, "Tav25D.INI", '.', {});
    d->show();
    QTest::mouseClick(d->cmdCancle, Qt::LeftButton);
    EXPECT_EQ(gauge.index_status_gaugeConcircle, 0);
    // This 0 is not set by Cancel; it is what the last case left, index -1 plus 1.
    EXPECT_EQ(gauge.scaleNo_gaugeConcircle, 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AutoFocusType, StoredTypeChosenOkWritesCancelFlags) {
    TempHome home;
    // Only 1, 2 and 3 are choices. A missing key, "0" and "4" fall back to 1, while "31" selects
    // 3.
    struct Case {
        const char* stored; // nullptr: no key
        int chosen;
    } cases[] = {{nullptr, 1}, {"2", 2}, {"3", 3}, {"31", 3}, {"0", 1}, {"4", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        // Each pass truncates the file and writes it anew, so no key of the previous case is left,
        // and the temporary stream is closed before the dialog reads it.
        std::ofstream(home.file("Tav25D.INI"))
            << "[SYSTEM]\n"
            << (c.stored ? std::string("FocusType=") + c.stored + "\n" : "");
        marks::frmAFSelCalType d("Tav25D.INI", [](int16_t n) { return std::to_string(n); });
        EXPECT_EQ(d.Chosen(), c.chosen);
        // The caption function returns its number as text, which shows that the OK button asks for
        // text 10.
        EXPECT_EQ(d.cmdOK->text(), "10");
    }
    // Profile chosen: OK writes "2" and leaves the flag; Cancel writes
    // nothing and sets it.
    marks::frmAFSelCalType d("Tav25D.INI", {});
    d.show();
    d.Option2->setChecked(true);
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    // The loop left "4" in the file and the default here is empty, so "2" can only come from the
    // click on OK.
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SYSTEM", "FocusType", "", 10, "Tav25D.INI"),
        "2");
    EXPECT_EQ(d.ExitFlag, 0);
    EXPECT_FALSE(d.isVisible());
    d.show();
    // A different choice is made before Cancel; with Profile still selected, an unwanted write
    // would store the same "2" and go unnoticed.
    d.Option3->setChecked(true);
    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SYSTEM", "FocusType", "", 10, "Tav25D.INI"),
        "2");
    EXPECT_EQ(d.ExitFlag, -1);
}

// With no magnification in the list OK arms nothing and says why; with one
// it arms as usual.
TEST(GaugeDialogs, MagnificationOkArmsOnlyAMagnificationOfTheList) {
    TempHome home;
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty list" : "one magnification");
        // A new gauge for each pass, so that the armed state of one cannot hide a failure in the
        // other.
        autotools::GaugeCalibration gauge;
        int loads = 0;
        std::vector<int16_t> told;
        auto* d = new marks::frmScaleConcentric(
            empty ? std::vector<std::string>{} : std::vector<std::string>{"1X"}, 2, gauge,
            "Tav25D.INI", '.', [&](const marks::ScaleValues&) { ++loads; });
        d->Tell = [&](int16_t n) { told.push_back(n); };
        d->show();
        // On an empty combo box Qt keeps the index at -1, so the first pass presses OK with
        // nothing selected.
        d->Combo1->setCurrentIndex(0);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        EXPECT_EQ(gauge.index_status_gaugeConcircle, empty ? 0 : 1);
        EXPECT_EQ(gauge.scaleNo_gaugeConcircle, empty ? 0 : 1);
        EXPECT_EQ(loads, empty ? 0 : 1);
        // The refusal is reported once, by its message number, and the successful pass reports
        // nothing.
        EXPECT_EQ(told, empty ? std::vector<int16_t>{1955} : std::vector<int16_t>{});
        EXPECT_EQ(d->isVisible(), empty); // left for Cancel
        // After a refusal the dialog is still open, so the test closes it itself.
        d->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
