#pragma once
// The camera image window: the picture of the part under the camera (live
// through a capture card, a still picture, or none), the measuring tools'
// overlay, the reticle and the edge indicator.
//
// The overlay is a 640 x 480 RGB32 layer that every tool figure is drawn on
// with the not-XOR pen. A capture card's source fills it with the key colour
// and shows the live frame wherever the key colour is left; the still picture
// is drawn on a copy of the picture. Gray reads take the frame, never the
// overlay.
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "focus/FocusMeasure.h"
#include "image/EdgeProbe.h"
#include "image/ImageHost.h"
#include "image/ImageSettings.h"
#include "image/MarkMouse.h"
#include "image/Reticle.h"
#include "image/VideoSettings.h"
#include "imagetools/DrawSurface.h"
#include "imagetools/EdgeFinder.h"
#include "imagetools/EdgeSettings.h"
#include "imagetools/GraySource.h"
#include "imagetools/ToolSet.h"
#include "platform/devices/CaptureLibs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"

namespace image {

class EdgeSensorLink;
class frmRotatingCross;

class frmIMAGE : public QWidget {
    Q_OBJECT
public:
    explicit frmIMAGE(QWidget* parent = nullptr);
    ~frmIMAGE() override;

    // --- Before the load step
    void SetHost(ImageHost* host) { host_ = host; }
    ImageHost* Host() const { return host_; }
    void SetCaptureLibs(platform::devices::CaptureLibs libs) {
        libs_ = libs;
        gray_->SetCaptureLibs(libs);
    }
    std::string IniFileName = "Tav25D.INI";
    char DecimalMark = '.';
    // Empties the marks database; false with a description when it fails.
    std::function<bool(std::string& error)> DelMarkSave;
    // Who takes the mouse while the marks are edited (MarkMode -1).
    void SetMarkMouse(MarkMouse* marks) { markMouse_ = marks; }

    // --- Load and unload
    void Form_Load();
    void Form_Unload();
    void GrabImage();
    // Tells the operator the IV4 card's message for a known failure code
    // (-31 .. -37); any other code passes silently.
    void CheckIV4Result(int32_t code);
    platform::devices::Iv4Lib* Iv4() const { return libs_.iv4; }
    void DefaultWinSize();
    // Keeps the IV4 card's video overlay under the window (its child window
    // in the frame, where it has one): placed again whenever the window's
    // place differs from where it was last put, and always the first time.
    void CheckWinPosition();

    int16_t EdgeSensorLinked = 0;
    ImageSettings Settings; // what the load step read
    Iv4VideoSettings Video;
    int16_t IV4XXMode = 0, ReadDemo = 0, GrabWinMode = 0;
    int16_t KeyColorR = 0, KeyColorG = 0, KeyColorB = 0;
    // The grid picture: a reference picture drawn under the overlay; a null
    // picture clears it.
    void SetGridPicture(const QImage& picture);
    // The still picture's source: `picture` from the top left on white,
    // cut to 640 x 480.
    void ShowPicture(const QImage& picture);

    // --- What the links ask and tell (app). The window's own state stays
    // its own; these calls are its interface to the program around it.

    // The capture source: 0 none, 1 the IV4 card, 2 the VCMD card, -1 a
    // still picture.
    int16_t CaptureSource() const { return GrabCard; }
    // The IV4 card's frame as the gray reads take it: its offsets and its
    // size (640 x 480 while the card has not said).
    imagetools::CaptureState CardFrame() const;
    // The size of the still picture in the card's frame; a TGA or TIFF
    // opened sets it, a BMP opened takes it.
    QSize StillPictureSize() const { return {StillImgWidth, StillImgHeight}; }
    void SetStillPictureSize(QSize size);
    // The image measuring mode (the tool or search the mouse works with).
    void SetMeasureMode(int16_t mode) { MeasyType = mode; }
    // How a replay places the tools: `mode` 0 computes them; otherwise
    // `autoPlace` 1 at the stage's move, any other about the reference.
    struct RepeatState {
        int16_t mode = 0, autoPlace = 0;
    };
    RepeatState Repeat() const { return {RepeatMode, RepeatAuto}; }
    void SetRepeatAuto(int16_t autoPlace) { RepeatAuto = autoPlace; }
    // The reference point a replay places its tools about (stage
    // coordinates and the turn), once a replay has set or reached it.
    struct ReplayReference {
        float x = 0, y = 0, z = 0, r = 0;
    };
    std::optional<ReplayReference> ReplayStart() const;
    void SetReplayStart(const ReplayReference& start);
    // The stage reached the reference of the replay's move.
    void MarkReplayStartReached() { R01_Start = -1; }
    // The tools are recorded in the work system (else on the image).
    bool ToolsInWorkSystem() const { return ToolRecInWCS != 0; }
    // The Z the last image point was measured at.
    float ImageMeasureZ() const { return ImgMeasuZ; }
    // A lens scale calibration starts over: no point clicked yet.
    void RestartScaleCalibration() { CalPtCount = 0; }
    // The cross lines' point: X of the vertical line, Y of the horizontal
    // one (pixels).
    QPointF CrossPoint() const;
    // The configured cross-line place, the camera's origin on the picture:
    // on the card's frame, else the default (told once).
    CrossPlace CameraOrigin() const;
    // The cross lines through (x, y) with the edge indicator, the centre
    // circle and the edge sensor following.
    void MoveCrossPoint(float x, float y);
    // The cross lines turned back square (a new drawing).
    void ResetCrossAngle();
    // The search marker sized to the element search's reach.
    void FitSearchMarkerToReach();
    // The edge finder's levels follow the settings' after an edit.
    void ApplyEdgeLevels();
    // Settings the automatic tools' focus keeps in the window: the sweep's
    // distances and the focus window's corners.
    void SetFocusSweepDistances(float dist, float fineDist);
    void SetFocusWindowCorners(float x1, float y1, float x2, float y2);
    // The gray level the retouch tools take.
    void SetRetouchGray(int16_t gray);
    // The lens calibration the mouse converts its points with.
    void SetLensCalibration(int16_t scaleNo, double length, double lengthX, double lengthY,
                            double angle, float originX, float originY);
    // The focus indicator for focusing by hand is running.
    bool FocusIndicatorOn() const { return FocusIndicate == -1; }
    // The mask the focus measures may use; a rating may switch it to the
    // whole rectangle, and the analysis of the focus window sets it.
    focus::FocusAreaState& FocusAreaMask() { return FocusArea; }
    // The focus window's edit ends (a repaint when one was under way).
    void EndFocusWindowEdit();
    // The focus window is being edited with the mouse.
    bool FocusWindowEditing() const { return Tools.CheckEdit != 0; }
    // The settings the load step read, as the window measures with them.
    const ImageSettings& CurrentSettings() const { return Settings; }
    // The edge-setting dialog's edit of those settings taken over whole;
    // the edge finder's levels follow.
    void TakeEditedSettings(const ImageSettings& edited) {
        Settings = edited;
        ApplyEdgeLevels();
    }
    // The tools on the overlay, which the automatic tools place, run and
    // clear.
    imagetools::ToolSet& OverlayTools() { return Tools; }
    const imagetools::ToolSet& OverlayTools() const { return Tools; }
    // A line tool stands on the overlay.
    bool LineToolPresent() const { return Tools.LineToolState == 0; }

    // --- Tools on the overlay
    imagetools::ToolSet Tools;
    imagetools::DrawSurface& DrawSurface() { return surface_; }
    void DelToolElem(int16_t DelType, int16_t ClearPicture);
    void ClearTools(int16_t ClearType);
    void DrawPointOfSelElem(int16_t kind);
    // The main window's erase before its mark modes.
    void DelToolElem2(int16_t deleteFlag);

    // --- Gray values and edges of the picture (the frame, never the overlay)
    imagetools::EdgeFinder& Edge() { return *edge_; }
    // The gray values of the capture source as the window reads them.
    imagetools::GraySource& Gray() { return *gray_; }
    // The gray profile along the line tool into pos_Y[1 .. num_of_Points]
    // and its edge by the line tool's level (see EdgeFinder::Get_Pixels).
    void Get_Pixels(std::vector<double>& pos_Y, int16_t& num_of_Points, float& Board_x);

    // --- Reticle and edge indicator
    ReticleControls Reticle;
    void LayoutReticle();
    void LayoutEdgeDetectRect();
    // Circle reticle: the search marker's diameter in pixels.
    void SetCircleReticle(int16_t diameter);
    void ShowCrossLines();
    void PlaceCrossLines(int16_t x, int16_t y);
    // Puts the cross lines through (x, y), turned by `angle` (radians,
    // negative counter-clockwise on the screen).
    void DrawImgCrossLine(float x, float y, float angle);
    // The marker of the circle reticles and of the element search: a circle
    // of its width, kept on the mouse while a search follows it.
    ShapeControl shpMousePointer{0, 0, 20, 20, 0, false};
    // Shows the marker (when hidden) centred on (x, y).
    void ShowSearchMarker(float x, float y);
    void HideSearchMarker();
    // The marker's border: a colour number, or the palette's yellow (14)
    // once a search found an edge.
    void SetSearchMarkerColour(int32_t colour);
    // The cross-line popup's items: the reticle's colour (a colour number,
    // kept in the settings) and the rotation dialog, shown modally.
    void SetCrossLineColour(int32_t colour);
    void ShowRotatingCross();
    // The rotation dialog, made (not shown) on first use.
    frmRotatingCross& RotatingCross();

    platform::forms::Label* lblEdgeSenser;
    platform::forms::Label* lblXedge;
    platform::forms::Label* lblYedge;
    platform::forms::Label* lblXposi;
    platform::forms::Label* lblYposi;
    platform::forms::Timer* Timer2; // the frame-buffer probe
    EdgeProbeState Probe;
    void Timer2_Timer();
    // The image-probe button's click: returns its new caption.
    std::string ImageProbeClick(const std::string& caption);

    // What the window shows: the picture or live frame under the overlay,
    // with the reticle on top.
    QImage Composite();

    QSize sizeHint() const override { return {640, 480}; }

    // --- The mouse and the keys on the image. Buttons: 1 left, 2 right,
    // 0 none. The release may move the point it is given.
    void Form_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void Form_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Form_MouseUp(int16_t Button, int16_t Shift, float& X, float& Y);
    void Form_Click();
    void Form_DblClick();
    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    // The image-window part of a tool command: arms the kind for drawing.
    void ArmTool(int16_t command);
    // The focus window from its settings, put up for editing with the mouse
    // (the tools cleared, CheckEdit -1).
    void ResetFocusWindow();
    // The element search around the image point (Shx, Shy): type 0 any
    // element, 1 line, 2 circle, 3 arc (the edge-search kinds 16 to 21), 15
    // the edge point nearest a press. Its outcome: SearchResult,
    // SearchFoundX, SearchFoundY, and for 0 to 3 the tool put up.
    // In click mode a search that puts up nothing says why.
    void Search(float Shx, float Shy, int16_t Search_Type);
    // Why the last search of types 0 to 3 put up nothing, said in a message
    // from the catalogue; nothing when it put up a tool.
    void ShowSearchMiss();
    // The search type of an edge-search kind (16 to 21), else -1.
    static int16_t SearchTypeOf(int32_t kind);
    // The current pointer kind's cursor on the window.
    void ApplyPointer();

    // Mouse state the handlers share (names as the tool routines use them).
    int16_t MarkMode = 0, MarkType = 0;
    int16_t Cal_Scalemode = 0;
    float CalPtX[4] = {}, CalPtY[4] = {};
    float CalPixelDist = 0;
    int16_t ToolSearchType = 0, SearchResult = 0, SearchCalType = 0;
    float SearchFoundX = 0, SearchFoundY = 0;
    // What the last search of types 0 to 3 lacked (imagetools::SearchWhy).
    uint8_t SearchMiss = 0;
    float ImgPtX = 0, ImgPtY = 0;
    float ScanOriginX = 0, ScanOriginY = 0;
    // --- The focus indicator for focusing by hand
    // cmdFocus: the left button starts and stops it, the right one (while it
    // is off) puts the focus window back on its settings' place. While it
    // runs, every tick rates the focus window five times and shows the hint.
    QPushButton* cmdFocus = nullptr;
    QLineEdit *Text_indicator = nullptr, *Text_F_value = nullptr, *Text_F_uncertainty = nullptr,
              *Text_max_F_value = nullptr;
    QTimer* Timer1 = nullptr; // the indicator's tick, 100 ms (50 ms in the fast mode)
    // The scale beside the hint: 0 at FocusScaleOrigin, F_max one
    // FocusScaleLength to the right (pixels of the scale's own frame);
    // LineF marks the smoothed reading with ShapeF2 centred on it, ShapeMax
    // spans the band about F_max.
    QFrame *LineF = nullptr, *ShapeF2 = nullptr, *ShapeMax = nullptr;
    QFrame *LineZero = nullptr, *LineFMax = nullptr;
    QLabel *LabelT1 = nullptr, *LabelT2 = nullptr;
    int16_t FocusScaleOrigin = 0, FocusScaleLength = 100;
    focus::FocusReadingState FocusRead;
    float FocusRectLeft = 0, FocusRectTop = 0, FocusRectRight = 0, FocusRectBottom = 0;
    void cmdFocus_MouseDown(Qt::MouseButton button);
    void cmdFocusEnd();
    // Starts the indicator on the focus area the analysis finds in the
    // whole picture (a narrower band), or stops it while it runs.
    void cmdFocusStart();
    // Focus between two Z limits asked of the operator, on the serial
    // motion box, rated from the focus window's readings of now.
    void cmdAutoFocusStart();
    void FocusTimer_Tick();
    // The sharpness of a rectangle of the live picture.
    double Cal_Image_Now(int16_t left, int16_t top, int16_t width, int16_t height);
    float CrossAngle = 0, CrossPivotX = 0, CrossPivotY = 0;
    int16_t PressPtX = 0, PressPtY = 0, PressMousePointer = 0;
    float MouseUpX = 0, MouseUpY = 0;
    int16_t MouseJogState = 0;
    float JogOriginX = 0, JogOriginY = 0, ZJogOriginX = 0, ZJogOriginY = 0;
    float PrevEditX = 0, PrevEditY = 0, PrevDragX = 0, PrevDragY = 0;
    float DragEndX = 0, DragEndY = 0;
    // The lens calibration the press converts its points with.
    double ScaleLength = 0, ScaleLengthX = 0, ScaleLengthY = 0, ScaleAngle = 0;
    int16_t ScaleNo = 0;
    float SaveROx = 0, SaveROy = 0;
    // Elements finished by clicks, drawn on the image: kind and values.
    struct EditElement {
        int16_t kind = 0;
        std::array<float, 5> v{};
    };
    std::vector<EditElement> EditEleArray;
    // The name of the custom cursor last set (pointer kind 99).
    std::string CustomCursor;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The overlay follows the window as it moves or shows again.
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The tests read the window's measuring state and set its replay mode.
    friend struct ImageWindowReach;
    int16_t GrabCard = 0;  // capture source; -1 a still picture
    int16_t MeasyType = 0; // image measuring mode
    int32_t ImagePixWidth = 0, ImagePixHeight = 0;
    int32_t StillImgWidth = 640, StillImgHeight = 480;
    int16_t CalPtCount = 0;
    int16_t RepeatMode = 0, RepeatAuto = 0, R01_Start = 0;
    float R01_X = 0, R01_Y = 0, R01_Z = 0, R01_R = 0;
    float ImgMeasuZ = 0;
    int16_t ToolRecInWCS = -1;
    int16_t ImageThreshold = 30, ImageXOffset = 0, ImageYOffset = 0;
    int16_t FocusIndicate = 0;
    focus::FocusAreaState FocusArea; // the mask the focus measures may use

    void BuildFocusControls();
    void BuildFocusScale(QHBoxLayout* row);
    // `analysed`: the focus area is first found in the whole picture.
    void StartFocusIndicator(bool analysed);
    void AnalyseWholeFrameFocus();
    // `box`: the serial box is stopped too (in its focus mode).
    void StopFocusIndicator(bool box);
    // Starts the indicator (`analysed` as above) or stops it while it runs
    // (`box` as below); the focus window being edited is stored either way.
    void ToggleFocusIndicator(bool analysed, bool box);
    // The indicator's serial-box mode: FocusType 1 with the box as the
    // counter interface.
    bool FocusBoxMode();
    // The focus window being edited is stored and its edit ended.
    void StoreEditedFocusWindow();
    // Gray values of a rectangle of the live picture: the card read at
    // (cardX, cardY), else the picture's own at (left, top).
    std::vector<uint8_t> FocusGray(int cardX, int cardY, int left, int top, int width, int height);
    // Five readings into FocusRead 1..5; false when one cannot be shown.
    bool TakeFocusReadings(std::string& list);
    // Stops the indicator with the message that a value cannot be shown.
    void FocusValueTooLarge();
    // Puts the scale's marker at the reading `last` and its band about the
    // best `best` with half-width `band`.
    void PlaceFocusScale(float last, float best, float band);
    QWidget* focusPanel_ = nullptr;
    QWidget* focusScale_ = nullptr;
    void SetUpCapture();
    // Pieces of the mouse handlers.
    int32_t MarkerColour() const;
    void SetCustomCursor(const std::string& file);
    void StartJog(int16_t Button, float X, float Y);
    void JogMove(int16_t Button, float X, float Y);
    void StopJog();
    void ClickToMove(float X, float Y);
    // The point under a press for the command waiting for points; `search`
    // takes the element search's outcome, else the press point itself.
    void TakePointByClick(float X, float Y, bool search = true);
    // A measuring command waits for points while no image tool is in use:
    // a plain press on the image takes its point.
    bool CommandTakesClick(int16_t Button, int16_t pointer);
    void AddLearnLines(float PX, float PY, float PZ);
    void DrawNewElementOverlay(float GX, float GY);
    void GrabSelectedTool(float X, float Y);
    // The drag of the selected tool by its handle and its commit.
    void DragSelectedTool(float X, float Y);
    void CommitToolDrag(float& X, float& Y);
    void EraseAndDrawBand(float X, float Y, const std::function<void(float, float)>& band);
    // The drag of each tool kind; false when the move leaves the image as it
    // is (no repaint).
    bool DragLineTool(float X, float Y);
    bool DragBoxTool(float X, float Y);
    bool DragCircleTool(float X, float Y);
    bool DragArcTool(float X, float Y);
    void CommitLineTool(float& X, float& Y);
    void CommitBoxTool(float& X, float& Y);
    void CommitCircleTool(float& X, float& Y);
    void CommitArcTool();
    void ArcReshape(float X, float Y);
    void CircleBand(float cx, float cy, int16_t colour);
    void RingBand(float r, int16_t colour);
    float BoxDiagLen = 0;
    // The parallel, field and double rectangle: the grab of the press and
    // the tool as the rubber band on the image shows it.
    bool DragShapeTool(float X, float Y);
    void CommitShapeTool();
    void ShapeBand();
    imagetools::ToolSet bandTool_;
    bool bandShown_ = false;
    imagetools::PtF ParaFixedPt, ParaGrabPt;
    float ParaDiagLen = 0, ParaSideLen = 0, ParaCornerAngle = 0;
    imagetools::PtF FieldPivotPt, FieldMovedPt;
    float FieldBaseLen = 0, FieldGrabAngle = 0;
    imagetools::PtF DoubleRectMid, DoubleRectGrabPt;
    float DoubleRectGrabDist = 0, DoubleRectPt1Dist = 0, DoubleRectPt2Dist = 0;
    float DoubleRectHalfAngle = 0;
    std::array<float, 6> DRectPreviewPts{};
    // The focus window's drag and its commit.
    void DragFocusWindow(float X, float Y);
    // The start of each mouse event: whether the image marks take it (the
    // host's mark mode), the tool kind the auto tools share, and what the
    // quick panel lets the mouse do with a motorised stage (jog it, or move
    // it to a click).
    bool MarksTakeMouse();
    void TakeSharedToolKind();
    struct StageMouse {
        bool jog = false, clickMove = false;
    };
    StageMouse StageMouseModes() const;
    // A mouse move over the selected tool: with the button down a drag
    // (true), else the tool's hover hints. False with no tool selected.
    bool SelectedToolDragged(int16_t Button, float X, float Y);
    void CommitFocusWindow();
    float CircleDragRadius = 0;
    float ArcToolSave[7] = {};
    float ArcGrabAngle = 0, PrevDragAngle = 0;
    bool jogging_ = false;
    bool pressed_ = false;
    int16_t pressButton_ = 0;
    QPointF pressAt_;
    bool LinkEdgeSensor();
    void ShowStillPicture();
    platform::devices::VideoPicture LiveFrame();

    ImageHost* host_ = nullptr;
    MarkMouse* markMouse_ = nullptr;
    platform::devices::CaptureLibs libs_;
    QImage overlay_{640, 480, QImage::Format_RGB32};
    QImage picture_;
    QImage grid_;
    imagetools::CaptureState grayState_;
    std::unique_ptr<imagetools::CaptureGraySource> gray_;
    std::unique_ptr<imagetools::EdgeSettings> edgeSettings_;
    std::unique_ptr<imagetools::EdgeFinder> edge_;
    imagetools::DrawSurface surface_{&overlay_};
    QTimer video_;
    std::unique_ptr<EdgeSensorLink> sensor_;
    frmRotatingCross* rotatingCross_ = nullptr;
    // The window the overlay lies under: the child window in the frame, or
    // this one on its own.
    QWidget* OverlayWindow();
    void FollowOverlay();
    bool overlayLive_ = false;
    bool placed_ = false;
    float placedLeft_ = 0, placedTop_ = 0;
};

} // namespace image
