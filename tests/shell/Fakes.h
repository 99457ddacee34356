/*
 * Lets shell code run without real windows or devices by turning each action into a line of text.
 * Tests set the public fields to describe a machine, hand the host to the code under test and then
 * compare the log. Methods that ask for a value answer from those fields and leave no trace, so
 * the log holds actions only. FakeTexts does the same for messages by making the number visible in
 * the text.
 */
#pragma once
// Recording stand-ins for what the shell asks of the windows and devices.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/MainWindowHost.h"
#include "shell/ShellServices.h"

namespace shelltest {

// Message N reads "M<N>".
inline shell::MessageText FakeTexts() {
    // Message 448 becomes "M448", so a test can tell from the box text which number was asked for.
    return [](int16_t n) { return "M" + std::to_string(n); };
}

// The log strings are compared literally by the tests, so changing one here means changing the
// expected lists too. Most name the window or driver call concerned, not the method that was
// called.
class FakeHost : public shell::MainWindowHost {
public:
    std::vector<std::string> log;
    // The shell:: prefix is needed because the RunMode method hides the type's name inside the
    // class. The default is not teaching, so exits are allowed unless a test changes it.
    shell::RunMode runMode = shell::RunMode::Loaded;
    // Together with bCardType 0 this is an interface whose card needs no closing, so a default
    // host logs no card step.
    std::string linearCard = "B";
    int16_t bCardType = 0;
    int16_t uCardType = 0;
    int16_t galil = 0;
    // Sized 3 so that ports 1 and 2 can be used directly as the index. The index is not checked,
    // so a port must stay within 0 to 2.
    bool comm[3] = {false, false, false};
    int16_t probeType = 0;
    int16_t autoZoom = 0;
    int16_t tol = 0;
    int32_t taughtLines = 0;
    int16_t groups = 0;
    int16_t repeatLineNo = 0;
    std::string startDir = "/work";

    // Takes the string by value and moves it into the log, so temporaries built by the callers are
    // not copied.
    void Log(std::string s) { log.push_back(std::move(s)); }

    // ExitSteps
    shell::RunMode RunMode() override { return runMode; }
    std::string LinearCard() override { return linearCard; }
    int16_t BCardType() override { return bCardType; }
    int16_t GalilDMC() override { return galil; }
    bool IsCommOpen(int port) override { return comm[port]; }
    // The command is kept in the entry: sending "ST" logs "Galil ST".
    void SendGalilCmd(const std::string& c) override { Log("Galil " + c); }
    void UnloadResultDocument() override { Log("unload frmEdit"); }
    void UnloadImageWindow() override { Log("unload frmIMAGE"); }
    void UnloadCounterWindow() override { Log("unload frmCounter"); }
    // The two cards get different entries, so a test can tell which close call was chosen.
    void CloseLsiCard() override { Log("lsi3113_close"); }
    void CloseCa220Card() override { Log("CACloseAll"); }
    void UnloadView3D() override { Log("unload Dx7Canvas"); }
    void UnloadMeasuringWindow() override { Log("unload frmVEMM"); }
    void UnloadQuickPanel() override { Log("unload frmVEQUICK"); }
    void RestoreStartFolder() override { Log("restore StartDir"); }
    // Clears the flag as well, so a later IsCommOpen for the same port answers false.
    void CloseComm(int port) override {
        comm[port] = false;
        Log("close Comm" + std::to_string(port));
    }
    // Only logs and returns, so any step run after the end would appear behind "End" and fail a
    // check on the last entry.
    void EndProgram() override { Log("End"); }

    // StatusPanelServices
    int16_t ProbeType() override { return probeType; }
    void SelProbeTip(int16_t f) override { Log("SelProbeTip " + std::to_string(f)); }
    void ShowProbeHeadWindow() override { Log("frmPHD10"); }
    int16_t AutoZoom() override { return autoZoom; }
    void ShowLensList() override { Log("frmConfigScale"); }
    void ShowMeasuNoKeypad() override { Log("Form10"); }
    void SelWorkPlane(int16_t f) override { Log("SelWorkPlane " + std::to_string(f)); }
    int16_t Get_TOL() override { return tol; }
    // Stores the value besides logging it, so the next Get_TOL sees the change.
    void Set_TOL(int16_t v) override {
        tol = v;
        Log("Set_TOL " + std::to_string(v));
    }
    void ShowResultLayout(int16_t t) override { Log("ResultViewType " + std::to_string(t)); }
    int32_t TaughtLineCount() override { return taughtLines; }
    int16_t EdgeGroupCount() override { return groups; }
    int16_t RepeatLineNo() override { return repeatLineNo; }
    // Logs the flag but leaves repeatLineNo alone; a test that needs another line number sets the
    // field itself.
    void SetRepeatStopFlag(int16_t v) override { Log("RepeatStopFlag " + std::to_string(v)); }
    void RunRepeatLine(const std::string& l) override { Log("RunRepeatLine " + l); }
    void EndTeachAndReplay() override { Log("Command3D5_Click"); }
    void ShowTaughtSteps() override { Log("frmVELNDATA"); }
    void SetCircleReticle(int16_t d) override { Log("circle " + std::to_string(d)); }
    void SetImageMeasyType(int16_t t) override { Log("MeasyType " + std::to_string(t)); }
    void ShowCrossLines() override { Log("cross lines shown"); }
    void PlaceCrossLines(int16_t x, int16_t y) override {
        Log("cross lines at " + std::to_string(x) + "," + std::to_string(y));
    }
    void SetArrowPointer() override { Log("arrow"); }
    void EnableQuickButton37(bool e) override {
        // One side of + must be a std::string, as two character pointers cannot be added. The
        // inner parentheses keep ?: from taking the whole sum as its condition.
        Log(std::string("button37 ") + (e ? "on" : "off"));
    }

    // MainWindowHost
    void CreateImageWindow() override { Log("create frmIMAGE"); }
    void ShowImageWindow() override { Log("show frmIMAGE"); }
    void ShowQuickPanel() override { Log("show frmVEQUICK"); }
    void ShowMeasuringWindow() override { Log("show frmVEMM"); }
    void ShowCounterWindow() override { Log("show frmCounter"); }
    void HideResultWindow() override { Log("hide frmRESULT"); }
    void ShowResultDocument() override { Log("show frmEdit"); }
    void ShowEdgeOffsetFrame(bool v) override {
        Log(std::string("fraOffset ") + (v ? "shown" : "hidden"));
    }
    void ShowPixelsWindow() override { Log("frmPixels"); }
    void StartScaleCalibration() override { Log("scale calibration"); }
    void ShowLensListReadOnly() override { Log("lens list read-only"); }
    std::string StartDir() override { return startDir; }
    // Both folders share one entry, for example "panels /a | /b", so their order is checked too.
    void SetFolderPanels(const std::string& a, const std::string& b) override {
        Log("panels " + a + " | " + b);
    }
    void StartNewDrawing() override { Log("mnuStartDrawing_Click"); }
    void GreetProbeHead() override { Log("probe head"); }
    int16_t UCardType() override { return uCardType; }
    // A single call gives a single entry naming both axes; compare it as one string.
    void SwitchOffPassedZeroClear() override { Log("CASetXPassedZeroClear CASetYPassedZeroClear"); }
    void ShowConfig() override { Log("frmVECONFIG"); }
    void ShowSystemSettings() override { Log("frmVESYSST"); }
    void ShowExcelOrientation() override { Log("frmExcelSet"); }
};

} // namespace shelltest
