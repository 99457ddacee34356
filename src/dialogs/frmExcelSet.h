#pragma once
#include <QDialog>

namespace dialogs {

// Spreadsheet Output.
class frmExcelSet : public QDialog {
    Q_OBJECT
public:
    explicit frmExcelSet(QWidget* parent = nullptr);
};

} // namespace dialogs
