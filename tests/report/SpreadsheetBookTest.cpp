// The workbook linked by the main window's spreadsheet button: three reports
// fill three rows from the start cell and the saved file reads back with an
// XML reader that is not this program's.
#include <gtest/gtest.h>

#include <cstdio>

#include "TempHome.h"
#include "platform/files/Files.h"
#include "report/SpreadsheetBook.h"
#include "shell/ShellState.h"

namespace {

std::string ReadBack(const std::filesystem::path& file) {
    const std::string script = R"PY(
import sys, xml.etree.ElementTree as ET
O='{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
T='{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
root=ET.parse(sys.argv[1]).getroot()
for table in root.iter(T+'table'):
    r=0
    for row in table.iter(T+'table-row'):
        c=0
        for cell in row.findall(T+'table-cell'):
            if cell.get(O+'value-type') == 'float':
                print('R%dC%d=%s' % (r+1, c+1, cell.get(O+'value')))
            c+=int(cell.get(T+'number-columns-repeated','1'))
        r+=int(row.get(T+'number-rows-repeated','1'))
)PY";
    const auto py = file.parent_path() / "read.py";
    EXPECT_TRUE(platform::files::ReplaceFile(py, script));
    std::string out;
    const std::string cmd = "/usr/bin/python3 '" + py.string() + "' '" + file.string() + "'";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        EXPECT_EQ(pclose(p), 0);
    }
    return out;
}

TEST(SpreadsheetBook, ThreeReportsFillThreeRowsAndTheWorkbookReadsBack) {
    TempHome home;
    const auto file = home.file("Results.fods");
    report::SpreadsheetBook book(file.string());
    shell::ShellState state;
    // The main window's button: OpenExcelBook, then the link on.
    ASSERT_TRUE(shell::OpenExcelBook(state, &book));
    state.ExcelLinkOn = true;
    ASSERT_NE(book.Window(), nullptr);
    book.Sheet().Activate(5, 3); // the operator picks C5

    kernel::MeasuPanelState ticks;
    ticks.Check3D(kernel::item::X) = ticks.Check3D(kernel::item::Y) =
        ticks.Check3D(kernel::item::Z) = true;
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
    EXPECT_EQ(ReadBack(file), "R5C3=10.5\nR5C4=-20.25\nR5C5=0\n"
                              "R6C3=11.5\nR6C4=-20.25\nR6C5=1\n"
                              "R7C3=12.5\nR7C4=-20.25\nR7C5=2\n");

    // The next run keeps this workbook and writes its own beside it.
    report::SpreadsheetBook next(file.string());
    EXPECT_EQ(next.Path(), home.file("Results (2).fods").string());

    // The sheet closed: the next output reports once and switches off.
    book.Release();
    report::ReportValues v;
    book.Output(v, ticks, set, state.ExcelLinkOn, [&](const std::string&) { ++errors; });
    book.Output(v, ticks, set, state.ExcelLinkOn, [&](const std::string&) { ++errors; });
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(state.ExcelLinkOn);
}

} // namespace
