#pragma once
// The serial CNC box's console: a view over the driver for trying the box's
// commands by hand. The send box shows the last frame the driver composed,
// the receive box the lines the box sent since.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "motion/cncbox/CncDriver.h"

namespace motion::cncbox {

class frmCNCWindow : public QWidget {
    Q_OBJECT
public:
    // `exitProgram`: the program's normal exit (its question and shut-down).
    frmCNCWindow(frmCNC& driver, platform::UserPrompt& ui, std::string appTitle,
                 std::function<void()> exitProgram, QWidget* parent = nullptr);
    ~frmCNCWindow() override;

    QLineEdit* txtABSMove[6];
    QPushButton *cmdABSMove, *cmdRELMove, *cmdZero, *cmdHome, *cmdQAPStop, *cmdSTAT, *cmdLATF,
        *cmdRDKB, *cmdREVD, *Command1, *cmdHSpeed, *cmdLSpeed, *cmdChangeH, *cmdChangeL, *cmdPCMD,
        *cmdVCMD, *cmdSpeed, *CmdSend, *CmdExit;
    QComboBox* cmbAxisSP;
    QLineEdit* txtSpeed[3];
    QLineEdit* txtLatchPosi[3];
    QLineEdit* txtSend;
    QPlainTextEdit* txtReceive;

private:
    // Runs a console action; a port error is shown, never thrown.
    void Run(const std::function<void()>& action);
    frmCNC& d_;
    platform::UserPrompt& ui_;
    std::string appTitle_;
};

} // namespace motion::cncbox
