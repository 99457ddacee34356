// The workbook linked by the main window's spreadsheet button: three reports
// fill three rows from the start cell and the saved file reads back with a
// workbook reader that is not this program's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SpreadsheetBookReach.h"
#include "TempHome.h"
#include "WorkbookReader.h"
#include "report/SpreadsheetBook.h"
#include "shell/ShellState.h"

namespace {

kernel::MeasuPanelState TicksXYZ() {
    kernel::MeasuPanelState ticks;
    ticks.Check3D(kernel::item::X) = ticks.Check3D(kernel::item::Y) =
        ticks.Check3D(kernel::item::Z) = true;
    return ticks;
}

TEST(SpreadsheetBook, ThreeReportsFillThreeRowsAndTheWorkbookReadsBack) {
    TempHome home;
    const auto file = home.file("Results.xlsx");
    report::SpreadsheetBook book(file.string());
    shell::ShellState state;
    // The main window's button: OpenExcelBook, then the link on.
    ASSERT_TRUE(shell::OpenExcelBook(state, &book));
    state.ExcelLinkOn = true;
    ASSERT_NE(SpreadsheetBookReach::Window(book), nullptr);
    SpreadsheetBookReach::Sheet(book).Activate(5, 3); // the operator picks C5

    const kernel::MeasuPanelState ticks = TicksXYZ();
    report::SpreadsheetSettings set;
    int errors = 0;
    for (int i = 0; i < 3; ++i) {
        report::ReportValues v;
        v.RptValX = 10.5f + i;
        v.RptValY = -20.25f;
        v.RptValZ = static_cast<float>(i);
        book.Output(v, ticks, set, state.ExcelLinkOn, [&](const std::string&) { ++errors; });
    }
    EXPECT_EQ(errors, 0);
    const Workbook saved = ReadWorkbook(file);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(DumpCells(saved), "R5C3=n:10.5\nR5C4=n:-20.25\nR5C5=n:0\n"
                                "R6C3=n:11.5\nR6C4=n:-20.25\nR6C5=n:1\n"
                                "R7C3=n:12.5\nR7C4=n:-20.25\nR7C5=n:2\n");
    // The file opens where the next report goes.
    EXPECT_EQ(saved.activeRow, SpreadsheetBookReach::Sheet(book).ActiveRow());
    EXPECT_EQ(saved.activeCol, SpreadsheetBookReach::Sheet(book).ActiveCol());

    // The next run keeps this workbook and writes its own beside it.
    report::SpreadsheetBook next(file.string());
    EXPECT_EQ(SpreadsheetBookReach::Path(next), home.file("Results (2).xlsx").string());

    // The sheet closed: the next output reports once and switches off.
    book.Release();
    report::ReportValues v;
    book.Output(v, ticks, set, state.ExcelLinkOn, [&](const std::string&) { ++errors; });
    book.Output(v, ticks, set, state.ExcelLinkOn, [&](const std::string&) { ++errors; });
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(state.ExcelLinkOn);
}

TEST(SpreadsheetBook, AFailedSaveReportsSwitchesOffAndKeepsTheSavedWorkbook) {
    TempHome home;
    const kernel::MeasuPanelState ticks = TicksXYZ();
    report::SpreadsheetSettings set;
    report::ReportValues v;
    v.RptValX = 1.5f;
    std::vector<std::string> errors;
    auto onError = [&](const std::string& e) { errors.push_back(e); };

    // The workbook's folder is missing.
    {
        report::SpreadsheetBook book((home.path() / "gone" / "Results.xlsx").string());
        shell::ShellState state;
        ASSERT_TRUE(shell::OpenExcelBook(state, &book));
        state.ExcelLinkOn = true;
        book.Output(v, ticks, set, state.ExcelLinkOn, onError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("could not be saved"), std::string::npos) << errors[0];
        EXPECT_FALSE(state.ExcelLinkOn);
        EXPECT_FALSE(std::filesystem::exists(home.path() / "gone"));
    }

    // The workbook cannot take what the sheet holds (a text longer than a
    // cell's limit): the file saved before stays whole.
    errors.clear();
    const auto file = home.file("Results.xlsx");
    report::SpreadsheetBook book(file.string());
    shell::ShellState state;
    ASSERT_TRUE(shell::OpenExcelBook(state, &book));
    state.ExcelLinkOn = true;
    book.Output(v, ticks, set, state.ExcelLinkOn, onError);
    ASSERT_TRUE(errors.empty()) << errors[0];
    const std::string before = DumpCells(ReadWorkbook(file));
    ASSERT_FALSE(before.empty());

    SpreadsheetBookReach::Sheet(book).SetCell(1, 1, std::string(40000, 'x'));
    v.RptValX = 99.0f;
    book.Output(v, ticks, set, state.ExcelLinkOn, onError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_FALSE(state.ExcelLinkOn);
    EXPECT_EQ(DumpCells(ReadWorkbook(file)), before);
    EXPECT_EQ(EntriesIn(home.path()), 1);
}

} // namespace
