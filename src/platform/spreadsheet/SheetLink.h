#pragma once
// The link the result output writes through: the equivalent of a DDE
// conversation with a spreadsheet's active sheet. A poke names the topic
// ("Excel|" + sheet name) and the cell item, "R<row>C<col>" or the German
// form "Z<row>S<col>". Every operation throws std::runtime_error (or
// std::out_of_range) when the sheet is closed or refuses it.
#include <cstdint>
#include <string>

#include "platform/spreadsheet/Sheet.h"

namespace platform {

class SpreadsheetLink {
public:
    virtual ~SpreadsheetLink() = default;
    virtual std::string ActiveSheetName() = 0;
    virtual int64_t ActiveRow() = 0;
    virtual int64_t ActiveCol() = 0;
    virtual void Activate(int64_t row, int64_t col) = 0;
    virtual void Poke(const std::string& topic, const std::string& item,
                      const std::string& text) = 0;
};

// Row and column of a cell item; false when `item` is not of the form
// "R<row>C<col>" / "Z<row>S<col>" (letters in either case, digits only).
bool ParseCellItem(const std::string& item, int64_t& row, int64_t& col);

// The link over the program's own sheet. Closed until Open.
class SheetLink : public SpreadsheetLink {
public:
    explicit SheetLink(Sheet& sheet) : sheet_(sheet) {}
    void Open() { open_ = true; }
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }

    std::string ActiveSheetName() override;
    int64_t ActiveRow() override;
    int64_t ActiveCol() override;
    void Activate(int64_t row, int64_t col) override;
    void Poke(const std::string& topic, const std::string& item, const std::string& text) override;

private:
    void CheckOpen() const;
    Sheet& sheet_;
    bool open_ = false;
};

} // namespace platform
