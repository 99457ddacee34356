#pragma once
// The pixel-scale calibration as a measuring command ("116", caption
// "Calibration"): arming with the lens list and the question whether to
// calibrate now, the finish that computes and stores the result, and the
// stored result's keys. While it is armed the conversions run in pixel units
// (ScaleLength 1, ScaleLengthX 1, ScaleLengthY -1; method 5 ScaleLengthY 1
// and no angle); a command left without a stored result gives the previous
// calibration back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "optics/OpticsState.h"
#include "optics/ScaleCalibration.h"

namespace measuring {
class CommandCycle;
}
namespace commands {
class CommandFinishTable;
}

namespace optics {

// What the command reaches outside the command cycle.
struct ScaleCommandHost {
    // The lens list in its edit layout, modal (picks ScaleChosen).
    std::function<void()> ShowLensList;
    // The two crosses of method 3 on the image, and clearing them.
    std::function<void()> DrawCalibrationCrosses;
    std::function<void()> ClearImageDrawing;
    // The output-item panel's set-up for the calibration.
    std::function<void()> SetUpOutputItems;
    // The typed-length dialog (methods 1 and 2), modal.
    std::function<void()> ShowSetScale;
    // The stage position a stored result belongs to.
    std::function<void(float& x, float& y)> StagePosition;
    std::function<void(int16_t n)> LoadRescaleTable;
    std::function<void(const std::string& key, const std::string& text)> Set_StatusBar;
    // The tools' image reference point goes back to 0 with a new calibration.
    std::function<void()> ResetToolReference;
    // A serial lens changer is fitted.
    std::function<bool()> LensChangerFitted;
};

class ScaleCommand {
public:
    ScaleCommand(OpticsState& optics, ScaleCommandHost host, std::string iniFile, char decimalMark);

    // Arms "116" after the lens list and message 1455; false when nothing
    // was armed (no magnification picked, No, or a ScaleTimes the method
    // cannot split).
    bool EnterCalibrationMode(measuring::CommandCycle& c);
    // The finish of "116" (the dispatcher calls it when the count reaches 0).
    void SaveScaleCalibration(measuring::CommandCycle& c);
    // Registers the finish in the table.
    void Register(commands::CommandFinishTable& table);

    // Watches the cycle: "116" left without a stored result gives the
    // previous calibration back. Called after every change of the cycle.
    void Watch(const measuring::CommandCycle& c);
    // Also after every change: when a circle calibration completes a
    // position, checks it against the method (refusing the calibration when
    // it does not fit) and tells the operator where to move next.
    void Progress(measuring::CommandCycle& c);
    bool Armed() const { return armed_; }

    // Stores `r` for the current magnification at the stage position
    // (x, y): the keys of ScaleNo (or [SYSTEM] for 0), SaveROx, SaveROy.
    // False when the settings could not be written: the failure was told and
    // the lens keeps the calibration it had.
    bool StoreResult(const ScaleResult& r, float x, float y);
    // ScaleChosen back to 0; with the lens changer the status, the rescaling
    // table and the lens pairing of LensNo.
    void CommonEnd(bool lensChanger);

    int16_t ScaleTimes() const;
    float CalLineGap = 0;   // method 2: distance of point 3 from the line of points 1, 2
    float CalPixelDist = 0; // method 1: the clicked distance in pixels

    // The typed-length dialog's boxes on opening: method 1 shows the clicked
    // distance as the image length, method 2 the distance of point 3.
    struct SetScaleTexts {
        std::string Length, LengthPic;
    };
    SetScaleTexts SetScaleLoad() const;
    // Method 1's third click: the dialog with the clicked distance.
    void ThreeClicks(float pixelDistance);
    // The dialog's OK: the scale from the typed actual length (and, in
    // method 2, the image length), stored with the signs the method left in
    // ScaleLengthX/Y. False while the dialog has to stay open: a box that
    // is not a number, or a scale of 0. An actual length of 0 or less gives
    // the scale 1 (the unit signs are stored). Method 1 then runs the
    // common end.
    bool SetScaleOK(const std::string& length, const std::string& lengthPic);

private:
    void Restore();
    void Inform(measuring::CommandCycle& c, const std::string& text);
    // Ends the command with the reasons and without a result.
    void Refuse(measuring::CommandCycle& c, const std::vector<std::string>& reasons);
    std::vector<std::string> Reasons(measuring::CommandCycle& c,
                                     const std::vector<PositionIssue>& issues) const;
    std::vector<CalPoint> Points(measuring::CommandCycle& c) const;
    // Stores a computed result and tells the operator what was stored.
    void StoreComputed(measuring::CommandCycle& c, const ScaleResult& r);
    std::string Number(double v, const char* pattern) const;

    OpticsState& o_;
    ScaleCommandHost host_;
    std::string ini_;
    char mark_;
    bool armed_ = false;
    LensCalibration before_;
    int32_t lastCount_ = 0; // the point count last seen while armed
};

} // namespace optics
