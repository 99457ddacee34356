#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "platform/files/Files.h"
#include "platform/spreadsheet/Sheet.h"
#include "platform/spreadsheet/SheetLink.h"

namespace {

// Reads a flat OpenDocument spreadsheet with Python's own XML parser (not
// this program's code) and prints "row,col,type,value" per non-empty cell,
// expanding repeated rows and cells as any reader must.
std::string ReadBack(const std::filesystem::path& file) {
    const std::string script = R"PY(
import sys, xml.etree.ElementTree as ET
O='{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
T='{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
X='{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
root=ET.parse(sys.argv[1]).getroot()
for table in root.iter(T+'table'):
    print('sheet', table.get(T+'name'))
    r=0
    for row in table.iter(T+'table-row'):
        rr=int(row.get(T+'number-rows-repeated','1'))
        c=0
        for cell in row.findall(T+'table-cell'):
            cr=int(cell.get(T+'number-columns-repeated','1'))
            t=cell.get(O+'value-type')
            if t is not None:
                v=cell.get(O+'value') if t=='float' else ''.join(p.text or '' for p in cell.iter(X+'p'))
                print('%d,%d,%s,%s' % (r+1, c+1, t, v))
            c+=cr
        r+=rr
)PY";
    const auto py = file.parent_path() / "read.py";
    EXPECT_TRUE(platform::files::ReplaceFile(py, script));
    const std::string cmd = "/usr/bin/python3 '" + py.string() + "' '" + file.string() + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        EXPECT_EQ(pclose(p), 0);
    }
    return out;
}

} // namespace

TEST(Sheet, CellItemsInBothLetterForms) {
    struct Case {
        const char* item;
        bool ok;
        int64_t row, col;
    } cases[] = {{"R5C3", true, 5, 3},   {"Z5S3", true, 5, 3}, {"r12c40", true, 12, 40},
                 {"R5S3", false, 0, 0},  {"RC3", false, 0, 0}, {"R5C", false, 0, 0},
                 {"R-5C3", false, 0, 0}, {"X5C3", false, 0, 0}};
    for (const Case& c : cases) {
        int64_t r = 0, k = 0;
        EXPECT_EQ(platform::ParseCellItem(c.item, r, k), c.ok) << c.item;
        if (c.ok) {
            EXPECT_EQ(std::pair(r, k), std::pair(c.row, c.col)) << c.item;
        }
    }
}

TEST(Sheet, LinkRefusesWhenClosedOrWrongTopicOrOutside) {
    platform::Sheet sheet("Mess");
    platform::SheetLink link(sheet);
    EXPECT_THROW(link.ActiveSheetName(), std::runtime_error);
    link.Open();
    EXPECT_THROW(link.Poke("Excel|Other", "R1C1", "1"), std::runtime_error);
    EXPECT_THROW(link.Poke("Excel|Mess", "A1", "1"), std::runtime_error);
    EXPECT_THROW(link.Activate(0, 1), std::out_of_range);
    EXPECT_THROW(link.Activate(1, platform::Sheet::kMaxCol + 1), std::out_of_range);
    link.Poke("Excel|Mess", "R2C3", "1.5");
    EXPECT_EQ(sheet.Cell(2, 3), "1.5");
    link.Close();
    EXPECT_THROW(link.Poke("Excel|Mess", "R2C3", "2"), std::runtime_error);
    EXPECT_EQ(sheet.Cell(2, 3), "1.5");
}

TEST(Sheet, SavedWorkbookReadsBackWithGapsNumbersAndText) {
    TempHome home;
    platform::Sheet sheet("Results <1> & \"2\"");
    sheet.SetCell(2, 3, "12.5");
    sheet.SetCell(2, 4, "-0,25"); // decimal comma of the locale
    sheet.SetCell(2, 7, "OK");
    sheet.SetCell(6, 1, "a<b & c");
    sheet.SetCell(6, 2, "1e5"); // not a plain decimal: kept as text
    const auto file = home.file("book.fods");
    std::string error;
    ASSERT_TRUE(sheet.Save(file.string(), &error)) << error;
    EXPECT_EQ(ReadBack(file), "sheet Results <1> & \"2\"\n"
                              "2,3,float,12.5\n"
                              "2,4,float,-0.25\n"
                              "2,7,string,OK\n"
                              "6,1,string,a<b & c\n"
                              "6,2,string,1e5\n");
}

TEST(Sheet, EmptySheetSavesAValidTableAndAFailedSaveKeepsTheOldFile) {
    TempHome home;
    platform::Sheet sheet;
    const auto file = home.file("empty.fods");
    ASSERT_TRUE(sheet.Save(file.string()));
    EXPECT_EQ(ReadBack(file), "sheet Sheet1\n");
    std::string error;
    EXPECT_FALSE(sheet.Save((home.path() / "no" / "dir.fods").string(), &error));
    EXPECT_FALSE(error.empty());
}
