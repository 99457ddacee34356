#pragma once
// The spreadsheet the result output writes into: one sheet kept by the
// program, cells addressed by row and column (both from 1) holding the text
// that was poked, and an active cell the operator moves. It is saved as an
// Office Open XML workbook (.xlsx) written by libxlsxwriter, the format that
// Excel, LibreOffice and Gnumeric all open; the library, not this program,
// produces the zipped XML parts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace platform {

class Sheet {
public:
    // Largest row and column a sheet holds (the limits of current spreadsheet
    // programs); a cell beyond them cannot be written or activated.
    static constexpr int64_t kMaxRow = 1048576;
    static constexpr int64_t kMaxCol = 16384;

    // A sheet name as workbooks accept it: 1 to 31 characters (UTF-8 code
    // points), none of []:*?/\ and no apostrophe at the start or end. The
    // constructor throws std::invalid_argument for any other name
    // (it is not altered: the link addresses the sheet by this very name).
    static constexpr size_t kMaxNameLength = 31;
    static bool ValidName(const std::string& name, std::string* why = nullptr);

    explicit Sheet(std::string name = "Sheet1");

    const std::string& Name() const { return name_; }

    int64_t ActiveRow() const { return activeRow_; }
    int64_t ActiveCol() const { return activeCol_; }
    // Moves the active cell; throws std::out_of_range outside the sheet.
    void Activate(int64_t row, int64_t col);

    // Writes a cell's text; an empty text clears the cell. Throws
    // std::out_of_range outside the sheet.
    void SetCell(int64_t row, int64_t col, const std::string& text);
    const std::map<std::pair<int64_t, int64_t>, std::string>& Cells() const { return cells_; }

    // Saves the sheet as a one-sheet .xlsx workbook that opens on the active
    // cell. A cell whose text is a plain decimal number ("." or "," as
    // decimal mark) is stored as a number, everything else as text. The file
    // is made beside `path` and renamed over it, so an earlier workbook stays
    // whole when the save fails; false and `error` then.
    bool Save(const std::string& path, std::string* error = nullptr) const;

    // Runs after every change of a cell or of the active cell (the window).
    std::function<void()> Changed;

private:
    static void CheckRange(int64_t row, int64_t col);
    void Notify() const;
    std::string name_;
    int64_t activeRow_ = 1, activeCol_ = 1;
    std::map<std::pair<int64_t, int64_t>, std::string> cells_; // (row, col)
};

// A cell text as a number: a decimal with optional sign, at most one
// decimal mark ("." or ",") and an optional exponent ("1.5E-05", "1E+30", as
// the number text of very small and very large values reads), nothing else.
// False for anything else, and for a value beyond the range of a double.
bool SheetNumber(const std::string& text, double& value);

} // namespace platform
