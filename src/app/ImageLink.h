#pragma once
// The image window's seam: the simulated camera and its capture libraries on
// the program's simulated machine, the main window's parts the image window
// sets (status panel, image menus, the image-probe button), and the image
// window's load and unload.
#include <QPointer>
#include <functional>
#include <memory>

#include "app/AppParts.h"
#include "app/LateSeam.h"
#include "image/ImageHost.h"
#include "optics/VideoFreeze.h"
#include "optics/frmVideo.h"
#include "platform/devices/Scanner.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include "app/seams/AutoToolsSeam.h"
#include "app/seams/CncSeam.h"
#include "app/seams/ImageSeam.h"
#include "app/seams/MarksSeam.h"
#include "app/seams/OpticsSeam.h"
#include "app/seams/View3DSeam.h"
#include <QPushButton>

struct AppReach;
namespace app {

class ImageLink : public image::ImageHost, public ImageSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    ImageLink(AppParts& parts, CncSeam& cnc, View3DSeam& view3d, MarksSeam& marks);
    // The element search, the tools and the lenses, which call the image
    // window too.
    void Bind(imagetools::ElementSearchHost& search, AutoToolsSeam& autoTools, OpticsSeam& optics) {
        search_.Bind(search);
        autoTools_.Bind(autoTools);
        optics_.Bind(optics);
    }
    ~ImageLink() override;

    void Create() override; // the window, not loaded yet
    void Load() override;   // its load step, ending with the capture set-up
    void Unload() override; // releases the capture source

    platform::sim::SimCamera& Camera() override { return *camera_; }
    platform::devices::SimIv4& Iv4() override { return *iv4_; }

    // --- image::ImageHost
    void Set_StatusBar(const std::string& key, const std::string& value) override;
    std::string GetMsgText(int16_t number) override;
    void ShowMessage(const std::string& text) override;
    void SetMenuEnabled(const std::string& item, bool enabled) override;
    void SetMenuVisible(const std::string& item, bool visible) override;
    void SetToolbarButtonVisible(int index, bool visible) override;
    std::string ProbeButtonCaption() override;
    void DisableProbeButton() override;

    // The quick panel's tool buttons and mouse boxes.
    void AttachQuickPanel(quickpanel::frmVEQUICK& quick) override;
    // A line held for the next taught step (the taught-steps window's).
    std::function<void(const std::string&)> AppendHeld;
    // The stage move of click-to-move, when the motion control offers one;
    // until then the quick panel's click-to-move box stays disabled.
    std::function<bool(float x, float y, int16_t motorType)> MoveStage;

    void ShowSetScale(float pixelDistance) override;
    QuickChecks QuickPanelChecks() override;
    bool QuickButtonEnabled(int index) override;
    void AutoToolsSub(int16_t command) override;
    int32_t AutoToolKind() override;
    void SetAutoToolKind(int32_t kind) override;
    int16_t AutoToolCalType() override;
    std::string LinearCard() override;
    int16_t GalilDMC() override;
    int16_t MotorType() override;
    void SendGalilCmd(const std::string& command) override;
    std::array<int32_t, 3> MaxJoyStickSpeed() override;
    std::array<int16_t, 3> MouseMoveDirect() override;
    void SetJoystickTimerEnabled(bool enabled) override;
    bool MoveXY(float x, float y) override;
    bool MoveXYZCorrected(float x, float y) override;
    bool GetScalePosi(float& x, float& y, float& z) override;
    double MmPerStageUnit() override;
    void FocusBoxStatus() override;
    void FocusBoxClimb() override;
    void FocusBoxStop() override;
    void FocusBetweenLimits(const std::function<double()>& read,
                            focus::FocusReadingState& s) override;
    std::array<float, 3> PosiOffsets() override;
    std::array<float, 2> AxisFactors() override;
    void Beep() override;
    void SetProbeTouched(bool touched) override;
    int32_t RemainingPoints() override;
    int16_t MeasuPtCount() override;
    std::string CurMeasuCode() override;
    int32_t PointCountLabel() override;
    bool StorePoint(int32_t index, float x, float y) override;
    void CountDownPoint() override;
    bool NewestElement(Element& e) override;
    bool MachToWorkPoint(float& x, float& y, float& z) override;
    bool WorkToMachPoint(float& x, float& y, float& z) override;
    void TurnWorkAxes(double angle) override;
    std::string Get_StatusBar(const std::string& key) override;
    bool Teaching() override;
    bool ProgramRunning() override;
    void AppendHeldLine(const std::string& line) override;
    void ShowCrossLineMenu() override;
    // The main window's items that reach the image window.
    void WireMenus(shell::MDIFormType& main);
    // The freeze item: the IV4 card's picture frozen or live again, the
    // marks menu with it when the mark functions are on.
    void mnuFREEZE_Click();
    optics::VideoFreeze& Freeze() { return freeze_; }
    // The tick's step for a frozen picture: the title ends with the frozen
    // suffix again when another window has set it anew.
    void KeepFrozenTitle() override;
    // The image menu's picture files: open a still picture into the card's
    // frame, save the frame, load and clear the grid picture.
    void mnuImageOpen_Click();
    void mnuImageSave_Click();
    void mnuLoadGridPicture_Click();
    void ClearGridPicture_Click();
    // The scanner, while the still picture is the source: its source
    // choice, and a page scanned into the still picture through
    // "temp101.bmp" in the program folder.
    void mnuTwainSelect_Click();
    void mnuCapture_Click();
    int16_t MarkMode() override;
    // The reticle's colour from the colour dialog (the cross-line popup).
    void ChooseCrossLineColour();
    imagetools::ElementSearchHost* SearchHost() override;

private:
    AppParts& p_;
    std::unique_ptr<platform::sim::SimCamera> camera_;
    std::unique_ptr<platform::devices::SimIv4> iv4_;
    std::unique_ptr<platform::devices::SimFlashPoint> flashPoint_;
    std::unique_ptr<platform::devices::SimVcmd> vcmd_;
    std::unique_ptr<platform::devices::SimScanner> scanner_ =
        std::make_unique<platform::devices::SimScanner>();
    QPointer<QPushButton> probe_;
    LateSeam<imagetools::ElementSearchHost> search_;
    LateSeam<AutoToolsSeam> autoTools_;
    CncSeam& cnc_;
    View3DSeam& view3d_;
    LateSeam<OpticsSeam> optics_;
    optics::VideoFreeze freeze_;
    QPointer<optics::frmVideo> videoInput_;
    // The annotation marks of the frozen picture, attached to each window made.
    MarksSeam& marks_;
    void FollowFreeze();
    void WirePictureFiles(shell::MDIFormType& main);
    // The file dialog; the empty name when it is cancelled.
    std::string ChooseFile(bool save, const char* filter, const char* title);
    // A picture the card refused: its message unless the card's own was shown.
    void TellPictureFailure(int32_t code, int16_t message);
};

} // namespace app
