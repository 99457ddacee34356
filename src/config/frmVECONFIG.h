#pragma once
// The configuration dialog: the counter interface and its line, the axis
// factors, the reticle cross point, the image window's place, the display
// switches and the compensation tables. It is made once and only hidden by
// OK and Cancel; each showing fills it from the settings file and locks it
// behind the access code again.
#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "config/CompFiles.h"
#include "config/ConfigRecord.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace config {

class ConfigHost;

class frmVECONFIG : public QDialog {
    Q_OBJECT
public:
    explicit frmVECONFIG(ConfigHost& host, QWidget* parent = nullptr);

    // Access panel
    QLabel* pnlPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    // Leaves the code unasked for: the dialog goes as on a wrong code, without
    // its box (Escape does the same).
    QPushButton* cmdPasswordCancel = nullptr;
    // Settings panel
    QWidget* pnlConfig = nullptr;
    QComboBox *cboXADDRESS, *cboYADDRESS, *cboZADDRESS, *cboComPortNo, *cboBaudRate;
    QComboBox *cboLinearCard, *cboB_Type_ADDRESS, *cboComp, *cboDispErr, *cboCoordType;
    QComboBox *cboMemoAD, *cboSetABS, *cboLineType, *cboCurveType, *cboAutoDummy;
    QLineEdit *txtXOffset, *txtYOffset, *txtZOffset, *txtCroseLineXPosi, *txtCroseLineYPosi;
    QLineEdit *txtORGProbeDimeter, *txtImgHeight, *txtImgWidth, *txtImgTop, *txtImgLeft;
    QLabel *Panel3D1, *Panel3D10, *Panel3D11, *pnl3dComPortNo, *pnlBaudRate, *Panel3D7;
    QLabel *Panel3D8, *Panel3D9, *Panel3D2, *Panel3D3, *Panel3D4;
    QPushButton *cmd3dStriSet, *cmd3dCompSet, *cmd3DCoordComp, *cmd3DCoordCompY, *cmd3DCoordCompXY;
    QPushButton *Command3D1, *Command3D2; // OK, CANCEL
    // Serial record layout panel
    QWidget* pnl3dStriSet = nullptr;
    QLineEdit *txtComInStriLeng, *txtXStPosi, *txtYStPosi, *txtZStPosi, *txtXLeng, *txtYLeng,
        *txtZLeng;
    QPushButton *cmd3dStriSetOK, *cmd3dStriSetQuit;
    // Compensation-table editor
    QWidget* pnl3dComp = nullptr;
    QTableWidget* grdComp = nullptr;
    QLineEdit* mskComp = nullptr;
    QPushButton *cmd3dCompOK, *cmd3dCompQuit;

    // The counter error box's text, set by the measuring window's load.
    void SetCounterErrorChoice(bool on);
    void Form_Activate();
    void Command3D1_Click();
    void Command3D2_Click();
    void cboLinearCard_Click();
    void cboComp_Click();
    void cmd3dCompSet_Click();
    void cmd3DCoordComp_Click(char axis);
    void cmd3DCoordCompXY_Click();
    void cmd3dCompOK_Click();
    void cmd3dCompQuit_Click();
    void cmd3dStriSetOK_Click();
    char CompType() const { return compType_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildAccessPanel();
    void BuildSettingsPanel();
    void BuildRecordLayoutPanel();
    void BuildCompEditor();
    void EnterAccessCode();
    void ShowLetterRows(const LetterRows& rows);
    void ShowCompView(char type);
    void OffsetChanged(QLineEdit* box);
    void CellEntered();
    CompGrid GridCells() const;
    void ShowGrid(const CompGrid& g);
    ConfigTexts Texts() const;
    void ShowTexts(const ConfigTexts& t);
    // The boxes and lists that show one text of ConfigTexts each and are
    // read back alike.
    template <typename Control> using TextField = std::pair<Control*, std::string ConfigTexts::*>;
    std::vector<TextField<QLineEdit>> TextBoxes() const;
    std::vector<TextField<QComboBox>> TextLists() const;

    ConfigHost& host_;
    char compType_ = '1';
    char coordAxis_ = 0;
    int compCols_ = 6;
    bool checkingOffset_ = false;
    int16_t curveType_ = 1; // the curve mode in force
    int16_t adMemo_ = 1;    // the element memo switch in force
};

} // namespace config
