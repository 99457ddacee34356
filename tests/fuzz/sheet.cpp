// Workbook cells and sheet names: texts from the input (0x1F between them;
// the first is the sheet name, the rest fill cells along a row) saved as a
// workbook. A name the rule lets through and any cell texts save.
#include "platform/spreadsheet/Sheet.h"
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "SheetCell.h"
#include "platform/basic/Basic.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& home = fuzz::ScratchHome();
    auto parts = fuzz::Split(fuzz::Bytes(data, size), '\x1f', 40);
    const std::string name(parts[0]);
    if (!platform::Sheet::ValidName(name)) {
        try {
            platform::Sheet refused(name);
            FUZZ_CHECK(false);
        } catch (const std::invalid_argument&) {
        }
    }
    platform::Sheet sheet(platform::Sheet::ValidName(name) ? name : "Sheet1");
    for (size_t i = 1; i < parts.size(); ++i) {
        sheet.SetCell(3, static_cast<int64_t>(i), std::string(parts[i]));
        FUZZ_CHECK(platform::basic::IsValidUtf8(CellText(sheet, 3, static_cast<int64_t>(i))));
        double v = 0;
        (void)platform::SheetNumber(std::string(parts[i]), v);
    }
    std::string error;
    const bool saved = sheet.Save((home / "book.xlsx").string(), &error);
    // Only a text beyond a cell's 32767 characters may refuse the save.
    if (!saved) {
        bool tooLong = false;
        for (size_t i = 1; i < parts.size(); ++i)
            tooLong |= parts[i].size() > 32767;
        FUZZ_CHECK(tooLong);
    }
    return 0;
}
