/*
 * Checks the calls of the result output and passes them on to the program's own sheet. CheckOpen
 * stands before each access, so a closed link throws and leaves the sheet untouched. Poke also
 * matches the topic and has ParseCellItem turn the item into row and column; the limits of the
 * sheet are checked by Sheet itself.
 */
#include "platform/spreadsheet/SheetLink.h"

#include <cctype>
#include <stdexcept>

namespace platform {

namespace {
bool Digits(const std::string& s, size_t from, size_t to, int64_t& value) {
    // At most nine digits, so value stays far below the int64_t limit; an empty range is refused
    // too.
    if (from >= to || to - from > 9) return false;
    value = 0;
    for (size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}
} // namespace

bool ParseCellItem(const std::string& item, int64_t& row, int64_t& col) {
    if (item.size() < 4) return false;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
    char sep;
    if (first == 'R')
        sep = 'C';
    else if (first == 'Z')
        sep = 'S';
    else
        return false;
    size_t at = std::string::npos;
    for (size_t i = 1; i < item.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(item[i])) == sep) {
            at = i;
            break;
        }
    if (at == std::string::npos) return false;
    // For "z12s3" at is 3, so positions 1 and 2 give row 12 and position 4 gives column 3.
    return Digits(item, 1, at, row) && Digits(item, at + 1, item.size(), col);
}

void SheetLink::CheckOpen() const {
    if (!open_) throw std::runtime_error("the spreadsheet is not open");
}

std::string SheetLink::ActiveSheetName() {
    CheckOpen();
    return sheet_.Name();
}

int64_t SheetLink::ActiveRow() {
    CheckOpen();
    return sheet_.ActiveRow();
}

int64_t SheetLink::ActiveCol() {
    CheckOpen();
    return sheet_.ActiveCol();
}

void SheetLink::Activate(int64_t row, int64_t col) {
    CheckOpen();
    sheet_.Activate(row, col);
}

void SheetLink::Poke(const std::string& topic, const std::string& item, const std::string& text) {
    CheckOpen();
    if (topic != "Excel|" + sheet_.Name())
        throw std::runtime_error("no sheet named by the link topic \"" + topic + "\"");
    int64_t row = 0, col = 0;
    if (!ParseCellItem(item, row, col))
        throw std::runtime_error("the link item \"" + item + "\" names no cell");
    sheet_.SetCell(row, col, text);
}

} // namespace platform
