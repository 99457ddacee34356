/*
 * Keeps a table view and the sheet in step in both directions. A cell chosen in the table goes to
 * Sheet::Activate, which notifies through Changed, and that runs Refresh, which rebuilds the table
 * from the sheet. The flag refreshing_ cuts this loop. The window takes the sheet's single Changed
 * slot in its constructor and empties it in its destructor, so the sheet must outlive the window.
 */
#include "platform/spreadsheet/SheetWindow.h"

#include <filesystem>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

namespace {
// Rows and columns shown beyond the used range and the active cell.
constexpr int kMarginCells = 20;
} // namespace

SheetWindow::SheetWindow(Sheet& sheet, std::string path, QWidget* parent)
    : QWidget(parent), sheet_(sheet), path_(std::move(path)) {
    setWindowTitle(QString::fromStdString(sheet_.Name()) + " - " +
                   QString::fromStdString(std::filesystem::path(path_).filename().string()));
    resize(640, 400);
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(this);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table scrolls: the window may be as low as the space it is given
    // beside the other windows, a few rows high.
    table_->setMinimumHeight(60);
    layout->addWidget(table_);
    auto* bottom = new QHBoxLayout();
    status_ = new QLabel(this);
    auto* save = new QPushButton(tr("Save"), this);
    bottom->addWidget(status_, 1);
    bottom->addWidget(save);
    layout->addLayout(bottom);
    connect(save, &QPushButton::clicked, this, [this] { SaveWorkbook(); });
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // Qt reports -1 when there is no current cell, and Refresh itself moves the current cell;
        // neither may reach the sheet. Table indexes count from 0, sheet cells from 1.
        if (refreshing_ || row < 0 || col < 0) return;
        sheet_.Activate(row + 1, col + 1);
    });
    sheet_.Changed = [this] { Refresh(); };
    Refresh();
}

SheetWindow::~SheetWindow() {
    // The callback holds a pointer to this window and must not run once the window is gone.
    sheet_.Changed = nullptr;
}

void SheetWindow::Refresh() {
    refreshing_ = true;
    int64_t rows = sheet_.ActiveRow(), cols = sheet_.ActiveCol();
    for (const auto& [rc, text] : sheet_.Cells()) {
        rows = std::max(rows, rc.first);
        cols = std::max(cols, rc.second);
    }
    table_->clearContents();
    // With the active cell at R1C1 and a used cell at R30C2 the table gets 50 rows and 22 columns.
    table_->setRowCount(static_cast<int>(std::min<int64_t>(rows + kMarginCells, Sheet::kMaxRow)));
    table_->setColumnCount(
        static_cast<int>(std::min<int64_t>(cols + kMarginCells, Sheet::kMaxCol)));
    for (const auto& [rc, text] : sheet_.Cells())
        table_->setItem(static_cast<int>(rc.first - 1), static_cast<int>(rc.second - 1),
                        new QTableWidgetItem(QString::fromStdString(text)));
    table_->setCurrentCell(static_cast<int>(sheet_.ActiveRow() - 1),
                           static_cast<int>(sheet_.ActiveCol() - 1));
    refreshing_ = false;
}

bool SheetWindow::SaveWorkbook() {
    std::string error;
    if (sheet_.Save(path_, &error)) {
        status_->setText(tr("Saved %1").arg(QString::fromStdString(path_)));
        return true;
    }
    status_->setText(tr("Not saved: %1").arg(QString::fromStdString(error)));
    return false;
}

} // namespace platform
