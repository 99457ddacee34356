#pragma once
// The spreadsheet the result output writes into: one sheet kept by the
// program, cells addressed by row and column (both from 1) holding the text
// that was poked, and an active cell the operator moves. It is saved as an
// OpenDocument flat XML spreadsheet (.fods): a single XML file that
// LibreOffice, Gnumeric and other spreadsheet programs open directly, written
// with Qt's XML writer, so no archive format has to be produced.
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

    explicit Sheet(std::string name = "Sheet1");

    const std::string& Name() const { return name_; }
    void SetName(std::string name);

    int64_t ActiveRow() const { return activeRow_; }
    int64_t ActiveCol() const { return activeCol_; }
    // Moves the active cell; throws std::out_of_range outside the sheet.
    void Activate(int64_t row, int64_t col);

    // Writes a cell's text; an empty text clears the cell. Throws
    // std::out_of_range outside the sheet.
    void SetCell(int64_t row, int64_t col, const std::string& text);
    std::string Cell(int64_t row, int64_t col) const;
    const std::map<std::pair<int64_t, int64_t>, std::string>& Cells() const { return cells_; }
    void Clear();

    // The sheet as a flat OpenDocument spreadsheet. A cell whose text is a
    // plain decimal number ("." or "," as decimal mark) is stored as a number,
    // everything else as text.
    std::string ToFlatOds() const;
    // Atomic save; false (and `error`) when the file cannot be written.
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

// A cell text as a number: a plain decimal with optional sign and at most
// one decimal mark ("." or ","), nothing else. False for anything else.
bool SheetNumber(const std::string& text, double& value);

} // namespace platform
