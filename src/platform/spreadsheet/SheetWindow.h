#pragma once
// The window that shows the program's sheet: the cells as poked, the active
// cell as the table's current cell. Clicking a cell makes it the active
// cell, so the operator steers where the next result output starts; "Save"
// writes the workbook.
#include <QWidget>
#include <string>

#include "platform/spreadsheet/Sheet.h"

class QTableWidget;
class QLabel;

namespace platform {

class SheetWindow : public QWidget {
    Q_OBJECT
public:
    // `path`: the workbook file "Save" writes.
    SheetWindow(Sheet& sheet, std::string path, QWidget* parent = nullptr);
    ~SheetWindow() override;

    void Refresh();
    // Writes the workbook; a failure is shown in the window's status line.
    bool SaveWorkbook();
    const std::string& Path() const { return path_; }
    QTableWidget* Table() const { return table_; }

private:
    Sheet& sheet_;
    std::string path_;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    bool refreshing_ = false;
};

} // namespace platform
