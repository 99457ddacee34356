/*
 * Links the report output to a sheet held inside the program and saves that sheet as a workbook.
 * StartNew has to create the window first, because AttachRunning and SetVisible return false
 * without one. Output passes the values to SendResultToExcel and then saves, and a failure in
 * either step switches the link off.
 */
#include "report/SpreadsheetBook.h"

#include <QCoreApplication>
#include <filesystem>

#include "platform/files/Files.h"
#include "platform/spreadsheet/SheetWindow.h"

namespace report {

// The free name is chosen once, so every save of this run goes to the same file.
SpreadsheetBook::SpreadsheetBook(std::string path)
    : path_(platform::files::FreeFileName(path).string()) {}

// Defined here because the unique_ptr needs the complete SheetWindow type, which the header only
// declares.
SpreadsheetBook::~SpreadsheetBook() = default;

void SpreadsheetBook::Release() {
    link_.Close();
}

bool SpreadsheetBook::AttachRunning() {
    if (!window_) return false;
    link_.Open();
    return true;
}

bool SpreadsheetBook::TakeActiveSheet() {
    return link_.IsOpen();
}

bool SpreadsheetBook::StartNew() {
    if (!window_) window_ = std::make_unique<platform::SheetWindow>(sheet_, path_);
    link_.Open();
    return true;
}

bool SpreadsheetBook::SetVisible(bool visible) {
    if (!window_) return false;
    // Placed once only, so hiding and showing the window again keeps its later position.
    if (visible && !placed_ && PlaceWindow) {
        PlaceWindow(*window_);
        placed_ = true;
    }
    window_->setVisible(visible);
    return true;
}

bool SpreadsheetBook::AddWorkbook() {
    link_.Open();
    return true;
}

void SpreadsheetBook::Output(const ReportValues& values, const kernel::MeasuPanelState& ticks,
                             const SpreadsheetSettings& set, bool& linkOn,
                             const std::function<void(const std::string&)>& onError) {
    // Read before the call, which clears linkOn on failure; the cells written until then are still
    // saved.
    const bool wasOn = linkOn;
    std::string error;
    const bool ok = SendResultToExcel(
        values, ticks, set, linkOn, st_, &link_, [] { QCoreApplication::processEvents(); }, &error);
    if (!ok && onError) onError(error);
    if (!wasOn) return;
    std::string saveError;
    if (!sheet_.Save(path_, &saveError)) {
        linkOn = false;
        if (onError && ok) onError("the workbook " + path_ + " could not be saved: " + saveError);
    }
}

} // namespace report
