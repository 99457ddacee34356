#pragma once
// The workbook the main window's "Excel" button links: the program's own
// sheet (there is no outside spreadsheet application to drive), shown in the
// sheet window and saved as an .xlsx workbook after every result output, so
// what was written is on disk even if the program ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kernel/MeasuSetting.h"
#include "platform/spreadsheet/Sheet.h"
#include "platform/spreadsheet/SheetLink.h"
#include "report/SpreadsheetOutput.h"
#include "shell/ErrorReports.h"

class QWidget;
struct SpreadsheetBookReach;

namespace platform {
class SheetWindow;
}

namespace report {

class SpreadsheetBook : public shell::SpreadsheetAutomation {
    // The tests look inside through tests/support/SpreadsheetBookReach.h.
    friend struct ::SpreadsheetBookReach;

public:
    // `path`: the workbook file. A file of that name left by an earlier run
    // is never overwritten: this run then writes "name (2).xlsx", "name
    // (3).xlsx" ... instead.
    explicit SpreadsheetBook(std::string path);
    ~SpreadsheetBook() override;

    // --- shell::SpreadsheetAutomation (the link's opening)
    void Release() override;
    bool AttachRunning() override; // the sheet window is already open
    bool TakeActiveSheet() override;
    bool StartNew() override;
    bool SetVisible(bool visible) override;
    // There is no reader for saved workbooks: the link always continues the
    // program's sheet, which starts empty at each program start.
    std::optional<std::string> GetOpenFilename() override { return std::nullopt; }
    bool OpenWorkbook(const std::string& path) override { return false; }
    bool AddWorkbook() override;
    bool ShowFirstWindow() override { return SetVisible(true); }

    // The output of one report. `linkOn` is the shell's ExcelLinkOn; a
    // failure switches it off and runs `onError` once with the reason. The
    // workbook is saved after the cells are written.
    void Output(const ReportValues& values, const kernel::MeasuPanelState& ticks,
                const SpreadsheetSettings& set, bool& linkOn,
                const std::function<void(const std::string&)>& onError);

    SpreadsheetOutState& State() { return st_; }
    // Places the sheet's window before it first shows.
    std::function<void(QWidget&)> PlaceWindow;

private:
    std::string path_;
    platform::Sheet sheet_;
    platform::SheetLink link_{sheet_};
    SpreadsheetOutState st_;
    std::unique_ptr<platform::SheetWindow> window_;
    bool placed_ = false;
};

} // namespace report
