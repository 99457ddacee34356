#include "platform/spreadsheet/Sheet.h"

#include <dlfcn.h>
#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"

namespace platform {

namespace {

std::string CellName(int64_t row, int64_t col) {
    return "R" + std::to_string(row) + "C" + std::to_string(col);
}

// The calls of libxlsxwriter the workbook takes. The library is loaded at
// the first workbook written, not at the program's start: with the
// compression and crypto libraries it needs it would lengthen every start,
// and most sessions write no workbook. TAV_XLSXWRITER_SONAME is the name the
// linker would record for it (found by the build).
struct XlsxCalls {
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_activate) worksheet_activate = nullptr;
    decltype(&::worksheet_set_selection) worksheet_set_selection = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_workbook_free) lxw_workbook_free = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    std::string failure; // why the library could not be used; empty when it can
};

template <typename F> void Resolve(void* library, const char* name, F& call, std::string& failure) {
    call = reinterpret_cast<F>(dlsym(library, name));
    if (!call && failure.empty()) failure = std::string("the workbook library lacks ") + name;
}

const XlsxCalls& Xlsx() {
    static const XlsxCalls calls = [] {
        XlsxCalls c;
        void* library = dlopen(TAV_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            c.failure = std::string("cannot load the workbook library ") + TAV_XLSXWRITER_SONAME +
                        (why ? std::string(": ") + why : std::string());
            return c;
        }
        Resolve(library, "workbook_new", c.workbook_new, c.failure);
        Resolve(library, "workbook_add_worksheet", c.workbook_add_worksheet, c.failure);
        Resolve(library, "worksheet_write_number", c.worksheet_write_number, c.failure);
        Resolve(library, "worksheet_write_string", c.worksheet_write_string, c.failure);
        Resolve(library, "worksheet_activate", c.worksheet_activate, c.failure);
        Resolve(library, "worksheet_set_selection", c.worksheet_set_selection, c.failure);
        Resolve(library, "workbook_close", c.workbook_close, c.failure);
        Resolve(library, "lxw_workbook_free", c.lxw_workbook_free, c.failure);
        Resolve(library, "lxw_strerror", c.lxw_strerror, c.failure);
        return c;
    }();
    return calls;
}

struct WorkbookFree {
    void operator()(lxw_workbook* book) const { Xlsx().lxw_workbook_free(book); }
};

// Writes `sheet` as an .xlsx workbook at `path` (the library opens the file
// itself when the workbook is closed). Rows and columns count from 0 there.
bool WriteXlsx(const Sheet& sheet, const std::string& path, std::string& error) {
    const XlsxCalls& x = Xlsx();
    if (!x.failure.empty()) {
        error = x.failure;
        return false;
    }
    std::unique_ptr<lxw_workbook, WorkbookFree> book(x.workbook_new(path.c_str()));
    if (!book) {
        error = "cannot start a workbook: out of memory";
        return false;
    }
    lxw_worksheet* ws = x.workbook_add_worksheet(book.get(), sheet.Name().c_str());
    if (!ws) {
        error = "the workbook refuses the sheet name \"" + sheet.Name() + "\"";
        return false;
    }
    for (const auto& [rc, text] : sheet.Cells()) {
        const auto row = static_cast<lxw_row_t>(rc.first - 1);
        const auto col = static_cast<lxw_col_t>(rc.second - 1);
        double value = 0;
        const lxw_error e = SheetNumber(text, value)
                                ? x.worksheet_write_number(ws, row, col, value, nullptr)
                                : x.worksheet_write_string(ws, row, col, text.c_str(), nullptr);
        if (e != LXW_NO_ERROR) {
            error = "cell " + CellName(rc.first, rc.second) + ": " + x.lxw_strerror(e);
            return false;
        }
    }
    x.worksheet_activate(ws);
    const auto row = static_cast<lxw_row_t>(sheet.ActiveRow() - 1);
    const auto col = static_cast<lxw_col_t>(sheet.ActiveCol() - 1);
    x.worksheet_set_selection(ws, row, col, row, col);
    // workbook_close writes the file and frees the workbook, whatever it
    // returns.
    const lxw_error e = x.workbook_close(book.release());
    if (e != LXW_NO_ERROR) {
        error = std::string("cannot write the workbook: ") + x.lxw_strerror(e);
        return false;
    }
    return true;
}

} // namespace

bool SheetNumber(const std::string& text, double& value) {
    std::string t;
    bool digit = false, mark = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if ((c == '-' || c == '+') && i == 0) {
            if (c == '-') t.push_back(c);
        } else if (c >= '0' && c <= '9') {
            digit = true;
            t.push_back(c);
        } else if ((c == '.' || c == ',') && !mark) {
            mark = true;
            t.push_back('.');
        } else if ((c == 'E' || c == 'e') && digit) {
            break; // the exponent of a very large or very small value
        } else {
            return false;
        }
    }
    if (!digit) return false;
    if (i < text.size()) {
        // "E", an optional sign and at least one digit, as 1.5E-05 or 1E+30.
        t.push_back('e');
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) t.push_back(text[j++]);
        if (j == text.size()) return false;
        for (; j < text.size(); ++j) {
            if (text[j] < '0' || text[j] > '9') return false;
            t.push_back(text[j]);
        }
    }
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(value);
}

bool Sheet::ValidName(const std::string& name, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = "sheet name \"" + name + "\" " + reason;
        return false;
    };
    size_t length = 0; // code points: every byte that does not continue one
    for (char c : name)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
    if (length == 0) return refuse("is empty");
    if (length > kMaxNameLength)
        return refuse("is longer than " + std::to_string(kMaxNameLength) + " characters");
    if (name.find_first_of("[]:*?/\\") != std::string::npos)
        return refuse("contains one of [ ] : * ? / \\");
    if (name.front() == '\'' || name.back() == '\'')
        return refuse("starts or ends with an apostrophe");
    // A workbook holds XML text: no control characters (NUL included) and
    // nothing that is not UTF-8.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return refuse("contains a control character");
    if (!basic::IsValidUtf8(name)) return refuse("is not UTF-8 text");
    return true;
}

Sheet::Sheet(std::string name) {
    std::string why;
    if (!ValidName(name, &why)) throw std::invalid_argument(why);
    name_ = std::move(name);
}

void Sheet::CheckRange(int64_t row, int64_t col) {
    if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
        throw std::out_of_range("cell R" + std::to_string(row) + "C" + std::to_string(col) +
                                " is outside the sheet");
}

void Sheet::Notify() const {
    if (Changed) Changed();
}

void Sheet::Activate(int64_t row, int64_t col) {
    CheckRange(row, col);
    activeRow_ = row;
    activeCol_ = col;
    Notify();
}

void Sheet::SetCell(int64_t row, int64_t col, const std::string& text) {
    CheckRange(row, col);
    if (text.empty())
        cells_.erase({row, col});
    else
        // A workbook holds UTF-8 only: bytes of another encoding become the
        // replacement character rather than a file spreadsheet programs reject.
        cells_[{row, col}] = basic::ToValidUtf8(text);
    Notify();
}

bool Sheet::Save(const std::string& path, std::string* error) const {
    return files::ProduceFile(
        path,
        [this](const std::filesystem::path& temp, std::string& why) {
            return WriteXlsx(*this, temp.string(), why);
        },
        error);
}

} // namespace platform
