#pragma once
// What the main window needs of the windows and devices of the later
// subsystems while it loads, handles its status panels and ends the program.
// The application implements it over the real windows.
#include <cstdint>
#include <string>

#include "shell/ExitSequence.h"
#include "shell/StatusPanelClick.h"

namespace shell {

class MainWindowHost : public ExitSteps, public StatusPanelServices {
public:
    // Load-step child windows, in the order the load step uses them.
    virtual void CreateImageWindow() = 0; // frmIMAGE created, not yet shown
    virtual void ShowImageWindow() = 0;
    virtual void ShowQuickPanel() = 0;      // frmVEQUICK
    virtual void ShowMeasuringWindow() = 0; // frmVEMM: its load opens the counter interface
    virtual void ShowCounterWindow() = 0;   // frmCounter
    virtual void HideResultWindow() = 0;    // frmRESULT
    virtual void ShowResultWindow() {}      // frmRESULT, modeless
    virtual void ShowResultDocument() = 0;  // frmEdit; raised, or opened again once closed
    // The edge-detection dialog's offset frame (frmSet.fraOffset).
    virtual void ShowEdgeOffsetFrame(bool visible) = 0;
    // The gray-profile test window (frmPixels), modeless.
    virtual void ShowPixelsWindow() = 0;
    // The scale command behind its access code: the calibration of a
    // magnification picked in the lens list, or the lens list without its
    // editing buttons.
    virtual void StartScaleCalibration() = 0;
    virtual void ShowLensListReadOnly() = 0;
    // Current folder when the measuring window loaded.
    virtual std::string StartDir() = 0;
    // Captions of the measuring window's panels Panel3D29 and Panel3D37.
    virtual void SetFolderPanels(const std::string& appPath, const std::string& appPathNoDrive) = 0;
    // The new-drawing command (mnuStartDrawing_Click).
    virtual void StartNewDrawing() = 0;
    // Before a new drawing: false when the result document has unsaved
    // changes and the operator cancels (or a chosen save did not happen).
    virtual bool OfferResultSave() { return true; }
    // A command of the result outline's node menu, by item name.
    virtual void ResultNodeCommand(const std::string& item) { (void)item; }
    // Sends "S" CR to the probe head when it is motorised and its port is open.
    virtual void GreetProbeHead() = 0;
    virtual int16_t UCardType() = 0;
    // CA220 card: passed-zero clearing off on X and Y (card 0, value 0), and
    // the X clearing no longer pending (CAXZeroPending false).
    virtual void SwitchOffPassedZeroClear() = 0;
    // Zero set of one counter axis (0 X, 1 Y, 2 Z) of a "B" card: the
    // lsi3113 clears the counter, homes hard and shows the axis in red; the
    // CA220 arms its passed-zero clearing for X or Y and marks it pending.
    virtual void ZeroSetAxis(int axis) { (void)axis; }

    // Dialogs opened by the main window's own commands.
    virtual void ShowConfig() = 0;           // frmVECONFIG, modeless
    virtual void ShowSystemSettings() = 0;   // frmVESYSST, modeless
    virtual void ShowExcelOrientation() = 0; // frmExcelSet, modeless
    // The button of counter box "F": "CS", "SXY" on Comm1 ("CS", "SZ" on
    // Comm2 with a third axis).
    virtual void SendFBoxReset() {}
};

} // namespace shell
