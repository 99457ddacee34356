#pragma once
// How the spreadsheet output lays out a measurement: one column per value
// (a measurement fills a row) or one row per value (it fills a column). The
// dialog is built afresh at every opening from the two flags and writes them
// back on OK; Cancel leaves them as they were.
#include <QDialog>
#include <cstdint>

class QRadioButton;
class QPushButton;

namespace dialogs {

class frmExcelSet : public QDialog {
    Q_OBJECT
public:
    // The flags (-1 true, 0 false) live in the shell's state.
    frmExcelSet(int16_t& excelByRow, int16_t& excelByColumn, QWidget* parent = nullptr);
    QRadioButton* optExcelColumn = nullptr;
    QRadioButton* optExcelRow = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

    void Form_Load();
    void Command1_Click();

private:
    int16_t& byRow_;
    int16_t& byColumn_;
};

} // namespace dialogs
