/*
 * Checks a sheet held in memory and the workbook it saves: cell addresses, sheet names, the text
 * link, cell contents and failed saves. Values go in as text through SetCell or the link's Poke.
 * CellText then looks at the sheet itself, while ReadWorkbook and DumpCells look at the saved
 * file, so a fault can be placed before or after Save. The tests that save work in a TempHome
 * folder of their own, and two of them count its entries to find leftovers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "SheetCell.h"
#include "TempHome.h"
#include "WorkbookReader.h"
#include "platform/files/Files.h"
#include "platform/spreadsheet/Sheet.h"
#include "platform/spreadsheet/SheetLink.h"

// An item is R with C or Z with S, in either case, and the two pairs do not mix. Both numbers must
// be present and neither may carry a minus sign.
TEST(Sheet, CellItemsInBothLetterForms) {
    struct Case {
        const char* item;
        bool ok;
        int64_t row, col;
    } cases[] = {{"R5C3", true, 5, 3},   {"Z5S3", true, 5, 3}, {"r12c40", true, 12, 40},
                 {"R5S3", false, 0, 0},  {"RC3", false, 0, 0}, {"R5C", false, 0, 0},
                 {"R-5C3", false, 0, 0}, {"X5C3", false, 0, 0}};
    for (const Case& c : cases) {
        // Row and column are compared only for accepted items, so the test says nothing about what
        // a refused item leaves in them.
        int64_t r = 0, k = 0;
        EXPECT_EQ(platform::ParseCellItem(c.item, r, k), c.ok) << c.item;
        if (c.ok) {
            EXPECT_EQ(std::pair(r, k), std::pair(c.row, c.col)) << c.item;
        }
    }
}

// Misuse of the link falls into two kinds: a closed link, a foreign topic or an unreadable item
// gives runtime_error, while a cell outside the sheet gives out_of_range.
TEST(Sheet, LinkRefusesWhenClosedOrWrongTopicOrOutside) {
    platform::Sheet sheet("Mess");
    platform::SheetLink link(sheet);
    EXPECT_THROW(link.ActiveSheetName(), std::runtime_error);
    link.Open();
    EXPECT_THROW(link.Poke("Excel|Other", "R1C1", "1"), std::runtime_error);
    EXPECT_THROW(link.Poke("Excel|Mess", "A1", "1"), std::runtime_error);
    // Rows count from 1, so row 0 is already outside; the next line goes one past the last column.
    EXPECT_THROW(link.Activate(0, 1), std::out_of_range);
    EXPECT_THROW(link.Activate(1, platform::Sheet::kMaxCol + 1), std::out_of_range);
    link.Poke("Excel|Mess", "R2C3", "1.5");
    EXPECT_EQ(CellText(sheet, 2, 3), "1.5");
    link.Close();
    EXPECT_THROW(link.Poke("Excel|Mess", "R2C3", "2"), std::runtime_error);
    // The refused Poke of 2 must leave the earlier 1.5 in place.
    EXPECT_EQ(CellText(sheet, 2, 3), "1.5");
}

TEST(Sheet, SavedWorkbookReadsBackWithGapsNumbersTextAndTheActiveCell) {
    TempHome home;
    platform::Sheet sheet("Results <1> & \"2\"");
    sheet.SetCell(2, 3, "12.5");
    sheet.SetCell(2, 4, "-0,25"); // decimal comma of the locale
    sheet.SetCell(2, 7, "OK");
    // Markup characters have to be escaped in the file's XML and come back unchanged; the sheet
    // name above carries them too, quotes included.
    sheet.SetCell(6, 1, "a<b & c");
    sheet.SetCell(6, 2, "1e5");        // the exponent form is a number too
    sheet.SetCell(6, 4, "-1.5E-05");   // as the number text of a small value reads
    sheet.SetCell(6, 5, "3E+38");      // and of a large one
    sheet.SetCell(6, 6, "1E");         // no exponent digits: text
    sheet.SetCell(6, 8, "1E+999");     // beyond a double: text
    // Column 3 is set after columns 4 to 8, yet the dump lists it in column order.
    sheet.SetCell(6, 3, "+007");       // a plain decimal after all
    sheet.SetCell(9, 28, " Ø 12 µm "); // column AB, spaces kept
    // The last cell of the sheet, row 1048576 and column 16384 in the dump below, proves that the
    // limits themselves are usable.
    sheet.SetCell(platform::Sheet::kMaxRow, platform::Sheet::kMaxCol, "last");
    // The active cell differs from the last one written, so a save that merely used the latest
    // cell would fail here.
    sheet.Activate(6, 2);
    const auto file = home.file("book.xlsx");
    std::string error;
    ASSERT_TRUE(sheet.Save(file.string(), &error)) << error;
    const Workbook book = ReadWorkbook(file);
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"Results <1> & \"2\""}));
    EXPECT_EQ(book.activeSheet, "Results <1> & \"2\"");
    EXPECT_EQ(book.activeRow, 6);
    EXPECT_EQ(book.activeCol, 2);
    // The letter after the equals sign tells a number (n) from text (s). Numbers come back by
    // value, not as typed: 1e5 reads 1e+05 and +007 reads 7. Text keeps its exact characters, and
    // cells never set do not appear.
    EXPECT_EQ(DumpCells(book), "R2C3=n:12.5\n"
                               "R2C4=n:-0.25\n"
                               "R2C7=s:OK\n"
                               "R6C1=s:a<b & c\n"
                               "R6C2=n:1e+05\n"
                               "R6C3=n:7\n"
                               "R6C4=n:-1.5e-05\n"
                               "R6C5=n:3e+38\n"
                               "R6C6=s:1E\n"
                               "R6C8=s:1E+999\n"
                               "R9C28=s: Ø 12 µm \n"
                               "R1048576C16384=s:last\n");
    EXPECT_EQ(EntriesIn(home.path()), 1); // no temporary file left beside it
}

// The limit is 31 characters, not bytes: 31 times Ä takes 62 bytes and passes, and one more is
// refused.
TEST(Sheet, NamesFollowTheWorkbookRule) {
    const std::string ae = "\xC3\x84"; // Ä: two bytes, one character
    std::string long31, ae31;
    for (int i = 0; i < 31; ++i) {
        long31 += 'x';
        ae31 += ae;
    }
    // Apart from length, the refused names hold one of the characters []:*?/\, an apostrophe at
    // either end, a control character or broken UTF-8. An apostrophe inside is fine. The name with
    // a NUL needs its explicit length of 3, as the literal would otherwise end after the a.
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {{"Mess", true},
                 {long31, true},
                 {ae31, true},
                 {"it's", true},
                 {"", false},
                 {long31 + "x", false},
                 {ae31 + ae, false},
                 {"a[1]", false},
                 {"a:b", false},
                 {"a*", false},
                 {"a?", false},
                 {"a/b", false},
                 {"a\\b", false},
                 {"'quoted", false},
                 {"quoted'", false},
                 {std::string("a\0b", 3), false},
                 {"tab\there", false},
                 {"bad\xC3", false},
                 {"\xE6\xB8\xAC\xE9\x87\x8F", true}};
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(platform::Sheet::ValidName(c.name, &why), c.ok) << c.name;
        // A reason is given exactly when the name is refused.
        EXPECT_EQ(why.empty(), c.ok) << c.name;
        // The constructor applies the same rule as ValidName, so a Sheet with a refused name
        // cannot exist.
        if (c.ok)
            EXPECT_EQ(platform::Sheet{c.name}.Name(), c.name);
        else
            EXPECT_THROW(platform::Sheet{c.name}, std::invalid_argument) << c.name;
    }
    // The longest names the rule lets through are the ones the workbook holds.
    TempHome home;
    // Both names go to the same path, so the second save also has to replace the first workbook.
    for (const std::string& name : {long31, ae31}) {
        platform::Sheet sheet(name);
        std::string error;
        ASSERT_TRUE(sheet.Save(home.file("names.xlsx").string(), &error)) << error;
        EXPECT_EQ(ReadWorkbook(home.file("names.xlsx")).activeSheet, name);
    }
}

// Each byte that belongs to no well-formed sequence becomes one U+FFFD. In B4 FA B6 71 the first
// three are such bytes, while 71 is a plain q and stays.
TEST(Sheet, CellTextsThatAreNotUtf8BecomeReplacementCharacters) {
    TempHome home;
    platform::Sheet sheet;
    const std::string big5 = "\xB4\xFA\xB6\x71"; // two characters of another code page
    sheet.SetCell(1, 1, "D1 " + big5);
    // The two bytes of the cut sequence give two replacement characters, not one for the whole
    // sequence.
    sheet.SetCell(1, 2, "cut \xE6\xB8");                  // a sequence cut short
    sheet.SetCell(1, 3, "\xC0\xAF \xED\xA0\x80");         // overlong form, surrogate
    sheet.SetCell(1, 4, "\xE6\xB8\xAC \xF0\x9F\x93\x8F"); // well-formed: kept
    const std::string fffd = "\xEF\xBF\xBD";
    // The replacement is already visible before Save, so the sheet in memory holds valid UTF-8
    // too.
    EXPECT_EQ(CellText(sheet, 1, 1), "D1 " + fffd + fffd + fffd + "q");
    const auto file = home.file("book.xlsx");
    std::string error;
    ASSERT_TRUE(sheet.Save(file.string(), &error)) << error;
    const Workbook book = ReadWorkbook(file);
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(DumpCells(book), "R1C1=s:D1 " + fffd + fffd + fffd + "q\n" + "R1C2=s:cut " + fffd +
                                   fffd + "\n" + "R1C3=s:" + fffd + fffd + " " + fffd + fffd +
                                   fffd + "\n" + "R1C4=s:\xE6\xB8\xAC \xF0\x9F\x93\x8F\n");
}

TEST(Sheet, EmptySheetSavesAndAFailedSaveKeepsTheOldWorkbook) {
    TempHome home;
    platform::Sheet sheet;
    const auto file = home.file("book.xlsx");
    std::string error;
    ASSERT_TRUE(sheet.Save(file.string(), &error)) << error;
    Workbook book = ReadWorkbook(file);
    ASSERT_TRUE(book.ok) << book.error;
    // A sheet built without a name is called Sheet1, and with no cells it still gives a readable
    // workbook.
    EXPECT_EQ(book.activeSheet, "Sheet1");
    EXPECT_TRUE(book.cells.empty());

    sheet.SetCell(3, 1, "9.5");
    ASSERT_TRUE(sheet.Save(file.string(), &error)) << error;

    // The folder is missing.
    error.clear();
    EXPECT_FALSE(sheet.Save((home.path() / "no" / "dir.xlsx").string(), &error));
    // The message has to name the path that failed.
    EXPECT_NE(error.find("/no"), std::string::npos) << error;

    // The library refuses a cell (a text longer than a cell holds): the
    // earlier workbook stays as it was and no temporary file is left.
    sheet.SetCell(3, 1, "1.5");
    // SetCell takes the long text without complaint; the refusal comes only at Save, whose message
    // names the cell as R4C2.
    sheet.SetCell(4, 2, std::string(40000, 'x'));
    error.clear();
    EXPECT_FALSE(sheet.Save(file.string(), &error));
    EXPECT_NE(error.find("R4C2"), std::string::npos) << error;
    book = ReadWorkbook(file);
    ASSERT_TRUE(book.ok) << book.error;
    // The 1.5 set just before the failed save is in the sheet but not in the file, which still
    // holds 9.5 from the last good save.
    EXPECT_EQ(DumpCells(book), "R3C1=n:9.5\n");
    EXPECT_EQ(EntriesIn(home.path()), 1);
}
