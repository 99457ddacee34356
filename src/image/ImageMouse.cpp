// The mouse and the keys on the camera image: press, move, release, click,
// double click and the arrow keys. Each handler decides by a fixed order of
// tests on the window's modes what the event means; the pointer kind the
// hover test leaves (Tools.ScreenMousePointer) tells the press and the
// release what lies under the mouse.
#include "image/frmIMAGE.h"
#include "programlines/CommandCodes.h"

#include "image/frmRotatingCross.h"

#include "imagetools/ElementSearch.h"
#include "imagetools/NewTool.h"
#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"
#include "imagetools/ToolHitTests.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace codes = partprogram::codes;

namespace image {
namespace {

namespace b = platform::basic;
using imagetools::kPointerArrow;
using imagetools::kPointerCross;
using imagetools::kPointerCustom;
using imagetools::kPointerHourglass;
using imagetools::kPointerMove;

// The clamp comes before the rounding and the cast, because a value outside int16_t has no defined
// conversion: 40000 becomes 32767, and -50000 becomes -32768.
int16_t Whole16(double v) {
    return static_cast<int16_t>(b::RoundHalfEven(std::clamp(v, -32768.0, 32767.0)));
}

// A line tool from the press to the release too short for its scan (its
// ends in whole pixels less than 5 apart): a click, not a drag.
bool PointToolClick(const imagetools::PtF& press, float X, float Y) {
    // Each end is rounded before the difference is taken, so the length is one between whole
    // pixels. From (100, 100) to (103, 103) it is about 4.24 and counts as a click; to (103, 104)
    // it is exactly 5 and counts as a drag.
    const double dx = Whole16(X) - Whole16(press.x), dy = Whole16(Y) - Whole16(press.y);
    return std::sqrt(dx * dx + dy * dy) < 5;
}

// Reads a [section] key as a number, with the operator's decimal mark or a
// point; a value that is no number or lies beyond `range` reads as the
// default, and the operator is told of it once.
double ReadNumber(const std::string& section, const std::string& key, const char* def,
                  const std::string& file, b::NumberRange range, char decimalMark = '.') {
    return platform::profile::GetCheckedMarkedNumber(section, key, def, 256, file, decimalMark,
                                                     range);
}

// The limits of a signed 32-bit number, so that a colour read with this range fits the int32_t
// that MarkerColour returns.
constexpr b::NumberRange kColour{-2147483648.0, 2147483647.0};

// A jog axis speed: the fraction of the drag across the picture times the
// axis' maximum joystick speed and its sign, rounded to a whole speed and
// never beyond the maximum.
std::string JogSpeed(int16_t sign, float fraction, int32_t maxSpeed) {
    // The limit is taken as an absolute value because std::clamp needs its lower bound not above
    // its upper one, which a negative maximum would turn round.
    const double m = std::abs(static_cast<double>(maxSpeed));
    // With sign -1, a drag of a quarter of the picture and a maximum of 20000 the speed is -5000.
    // A drag that ends outside the picture gives a fraction above 1 and is held at the maximum.
    const double v =
        std::clamp(std::nearbyint(sign * static_cast<double>(fraction) * maxSpeed), -m, m);
    // Through a whole number the text has no decimal point or exponent, since JogMove pastes it
    // straight into a controller command.
    return std::to_string(static_cast<long long>(v));
}

// Our own pictures of the pan cursors: an arrow towards the direction of the
// jog, a ring for the centre, a double arrow for the axes of a press.
QCursor PanCursor(const std::string& name) {
    // The names are keys for the drawing below and no file is opened. The picture is 32 by 32 with
    // the hot spot at its centre (16, 16), the point from which the arrows start.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    const QPointF c(16, 16);
    // Takes a unit direction in image coordinates, where Y grows downwards, so (0, -1) points up.
    // The tip lies 13 pixels from the centre, and the two back corners of the head lie 6 pixels
    // behind it, turned 0.5 radian to either side of the shaft.
    auto arrow = [&](double dx, double dy) {
        const QPointF tip = c + QPointF(dx, dy) * 13;
        p.drawLine(c, tip);
        const double a = std::atan2(dy, dx);
        const QPointF l = tip - QPointF(std::cos(a - 0.5), std::sin(a - 0.5)) * 6;
        const QPointF r = tip - QPointF(std::cos(a + 0.5), std::sin(a + 0.5)) * 6;
        p.drawPolygon(QPolygonF({tip, l, r}));
    };
    // The sine and cosine of 45 degrees, which make a diagonal arrow as long as a straight one.
    const double d = std::sqrt(0.5);
    if (name == "im_pane.cur")
        arrow(1, 0);
    else if (name == "im_panw.cur")
        arrow(-1, 0);
    else if (name == "im_pann.cur" || name == "ARW02up.ico")
        arrow(0, -1);
    else if (name == "im_pans.cur" || name == "ARW02dn.ico")
        arrow(0, 1);
    else if (name == "im_panNE.cur")
        arrow(d, -d);
    else if (name == "im_panNW.cur")
        arrow(-d, -d);
    else if (name == "im_panSE.cur")
        arrow(d, d);
    else if (name == "im_panSW.cur")
        arrow(-d, d);
    else if (name == "im_panh.cur")
        arrow(1, 0), arrow(-1, 0);
    else if (name == "im_panv.cur" || name == "ns_06.cur")
        arrow(0, -1), arrow(0, 1);
    else if (name == "im_panhv.cur")
        arrow(1, 0), arrow(-1, 0), arrow(0, -1), arrow(0, 1);
    else
        p.drawEllipse(c, 6, 6); // free.cur: no direction
    // The painter has to be finished before the pixmap is handed to the cursor, since a pixmap
    // should not be copied while a painter is still active on it.
    p.end();
    return QCursor(pm, 16, 16);
}

// Yellow of the 16-colour palette as a colour number (red in the low byte).
constexpr int32_t kFoundMarkerColour = 0x00FFFF;

} // namespace

// The search marker's border from the settings, as the reticle's.
int32_t frmIMAGE::MarkerColour() const {
    // Read from the settings at each call, so a changed colour shows at the next press that takes
    // a point or the next release. The default 0 is black.
    const double v = ReadNumber("SYSTEM", "CroseLineColor", "0", IniFileName, kColour);
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// --- pointer -----------------------------------------------------------------

void frmIMAGE::SetCustomCursor(const std::string& file) {
    // Records the choice without touching the widget. The new cursor appears at the next
    // ApplyPointer, which the Qt mouse handlers call after the Form_ handler has run.
    CustomCursor = file;
    Tools.ScreenMousePointer = kPointerCustom;
}

// Turns the pointer number into the widget's cursor. While the marks take the mouse the number
// comes from them, otherwise from the tools. Since the tools' number also serves as state for the
// next press and release, it is read here and never changed.
void frmIMAGE::ApplyPointer() {
    const bool marks = MarkMode == -1 && markMouse_;
    const int16_t pointer = marks ? markMouse_->MarkPointer() : Tools.ScreenMousePointer;
    if (pointer == kPointerCustom) {
        setCursor(PanCursor(CustomCursor));
        return;
    }
    // 3 and 10 are the marks' own: the text marks' I-beam, the up arrow of
    // the line and distance marks.
    static constexpr std::pair<int16_t, Qt::CursorShape> kShapes[] = {
        {kPointerCross, Qt::CrossCursor},
        {kPointerMove, Qt::SizeAllCursor},
        {imagetools::kPointerSizeNESW, Qt::SizeBDiagCursor},
        {imagetools::kPointerSizeNS, Qt::SizeVerCursor},
        {imagetools::kPointerSizeNWSE, Qt::SizeFDiagCursor},
        {imagetools::kPointerSizeWE, Qt::SizeHorCursor},
        {kPointerHourglass, Qt::WaitCursor},
        {3, Qt::IBeamCursor},
        {10, Qt::UpArrowCursor},
    };
    // The arrow is the fallback for a number without an entry in the table. It also stands in for
    // 3 and 10 when they do not come from the marks.
    Qt::CursorShape shape = Qt::ArrowCursor;
    for (const auto& [p, s] : kShapes)
        if (p == pointer && (marks || (p != 3 && p != 10))) shape = s;
    setCursor(shape);
}

// --- tool commands -------------------------------------------------------------

void frmIMAGE::ArmTool(int16_t command) {
    // One row per command. Commands 1 and 2, for example, draw the same figure (drawKind 2,
    // measyType 102) and differ only in autoKind, 2 against 3. A command without a row leaves the
    // window as it was.
    struct Arm {
        int16_t command, autoKind, curKind, measyType, drawKind;
    };
    // curKind -1 keeps the current tool kind: the edge searches (16 to 21)
    // take theirs from the search, not from the mouse.
    static constexpr Arm kArms[] = {
        {0, 1, 1, 101, 1},     {1, 2, 2, 102, 2},     {2, 3, 2, 102, 2},     {3, 4, 3, 103, 3},
        {4, 5, 4, 104, 4},     {5, 6, 4, 104, 4},     {9, 9, 6, 106, 6},     {10, 10, 5, 105, 5},
        {11, 11, 7, 107, 7},   {14, 14, 8, 108, 8},   {23, 10, -1, 109, 23}, {16, 16, -1, 116, 16},
        {17, 17, -1, 117, 17}, {18, 18, -1, 118, 18}, {19, 19, -1, 119, 19}, {20, 20, -1, 120, 20},
        {21, 21, -1, 121, 21},
    };
    const Arm* arm = nullptr;
    for (const Arm& a : kArms)
        if (a.command == command) arm = &a;
    if (!arm) return;
    imagetools::ToolSet& t = Tools;
    // The edit mode and any element begun with the former tool go first, so that the new tool
    // starts from nothing.
    t.CheckEdit = 0;
    t.NumClickTools = 0;
    DelToolElem(0, 0);
    if (arm->curKind >= 0) t.CurToolKind = arm->curKind; // -1 keeps it
    t.AutoToolKind = arm->autoKind;
    // The host has to get the same kind, because TakeSharedToolKind copies the host's value back
    // over Tools.AutoToolKind at the next press or move and would undo the arming.
    if (host_) host_->SetAutoToolKind(arm->autoKind);
    MeasyType = arm->measyType;
    t.plIsDrawElement = arm->drawKind;
    // The stages count the points already given. Left over from a tool abandoned halfway, they
    // would make the first press of the new one count as its second or third.
    t.TwoStepStage = 0;
    t.ArcThreeStage = 0;
    t.ParaSideDrawn = 0;
    t.ArcDragStart = t.ArcDragEnd = 100;
    t.ScreenMousePointer = kPointerArrow;
    ApplyPointer();
    update();
}

// --- press ---------------------------------------------------------------------

void frmIMAGE::StartJog(int16_t Button, float X, float Y) {
    // Needs a host, which StageMouseModes guarantees whenever it reports jog. The press sets the
    // origin and the cursor but starts no motion; the first JogMove sends the speeds.
    const ImageHost::QuickChecks q = host_->QuickPanelChecks();
    if (Button == 1) {
        // The joystick timer stays off during the jog, until StopJog turns it on again.
        host_->SetJoystickTimerEnabled(false);
        JogOriginX = X, JogOriginY = Y;
        surface_.Cls();
        surface_.Line(X - 4, Y, X + 5, Y, 12);
        surface_.Line(X, Y - 4, X, Y + 5, 12);
        // State 0 is the one of the ring cursor. With it the first move in any direction differs
        // from the stored state and replaces the axes cursor chosen below.
        MouseJogState = 0;
        if (q.X)
            SetCustomCursor(q.Y ? "im_panhv.cur" : "im_panh.cur");
        else if (q.Y)
            SetCustomCursor("im_panv.cur");
        // Lets leaveEvent and focusOutEvent know that there is a jog to stop.
        jogging_ = true;
    } else if (Button == 2 && q.Z) {
        surface_.Cls();
        surface_.Line(X - 12, Y, X + 13, Y, 12);
        ZJogOriginX = X, ZJogOriginY = Y;
        MouseJogState = 0;
        SetCustomCursor("ns_06.cur");
        jogging_ = true;
    }
}

// Turns a press into a stage target that brings the pressed spot to the picture's centre. The path
// is pixel offset from the centre, turned by the lens angle, divided by pixels per stage unit,
// added to the live position and divided by the axis factor.
void frmIMAGE::ClickToMove(float X, float Y) {
    // Without a pixel scale a press is no distance on the stage: no move.
    if (ScaleLength == 0 || ScaleLengthX == 0 || ScaleLengthY == 0) return;
    // (320, 240) is the centre of a 640 by 480 picture. A press at (420, 240) with angle 0 gives u
    // = 100 and v = 0.
    const double dx = X - 320.0, dy = Y - 240.0, a = ScaleAngle;
    const double u = dx * std::cos(a) - dy * std::sin(a);
    const double v = dx * std::sin(a) + dy * std::cos(a);
    float px = 0, py = 0, pz = 0;
    if (!host_->GetScalePosi(px, py, pz)) return;
    const std::array<float, 2> f = host_->AxisFactors();
    // Both factors are divisors below, so a zero one ends the press without a move.
    if (f[0] == 0 || f[1] == 0) return;
    const double k = host_->MmPerStageUnit();
    // With u = 100, 200 pixels per mm, a stage reading in mm, a position of 10 and a factor of
    // 0.5, the target is (10 + 0.5) / 0.5 = 21. The factor's sign is dropped, so it does not
    // mirror the target.
    const float tx = static_cast<float>((px + u / (ScaleLengthX * k)) / std::abs(f[0]));
    const float ty = static_cast<float>((py + v / (ScaleLengthY * k)) / std::abs(f[1]));
    host_->Beep();
    host_->SetProbeTouched(true);
    // The drive type picks the kind of move. Types other than 1 and 2 get none.
    const int16_t motor = host_->MotorType();
    if (motor == 1)
        host_->MoveXY(tx, ty);
    else if (motor == 2)
        host_->MoveXYZCorrected(tx, ty);
}

// The mode is fetched anew at each event because it belongs to the host. Without a host the last
// value stands. The handlers leave on true even when markMouse_ is null, so no tool reacts while
// the marks are edited.
bool frmIMAGE::MarksTakeMouse() {
    if (host_) MarkMode = host_->MarkMode();
    return MarkMode == -1;
}

// Has to run before a handler tests AutoToolKind, since the menus and the command cycle may have
// changed the shared kind since the last event. A negative answer means the host keeps none, and
// the window's own value stays.
void frmIMAGE::TakeSharedToolKind() {
    if (!host_) return;
    const int32_t shared = host_->AutoToolKind();
    if (shared >= 0) Tools.AutoToolKind = shared;
}

// Both modes need a host whose card letter is "O". Callers rely on this: where jog or clickMove is
// true they use host_ without a test of their own.
frmIMAGE::StageMouse frmIMAGE::StageMouseModes() const {
    const ImageHost::QuickChecks q = host_ ? host_->QuickPanelChecks() : ImageHost::QuickChecks{};
    const bool motorised = host_ && host_->LinearCard() == "O";
    return {motorised && q.MouseMove, motorised && q.ImageClickMove};
}

void frmIMAGE::Form_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    (void)Shift;
    // The order of the tests decides who gets the press: marks, jog, click-to-move, focus window,
    // right-button menu, scale calibration, edge search, figure being drawn, and last a point or
    // the selected tool. Each one that takes the press returns, so moving a test changes the
    // priority.
    imagetools::ToolSet& t = Tools;
    if (MarksTakeMouse()) { // the marks take the press
        if (markMouse_) markMouse_->MarkMouseDown(Button, Shift, X, Y);
        return;
    }
    TakeSharedToolKind();
    const StageMouse m = StageMouseModes();
    if (m.jog) {
        StartJog(Button, X, Y);
        return;
    }
    if (m.clickMove && host_->GalilDMC() == 1) {
        ClickToMove(X, Y);
        return;
    }
    // Kept before anything below changes the pointer, because the later tests ask what the hover
    // test found under the mouse.
    const int16_t p = t.ScreenMousePointer;
    t.ClickPt = {};
    // The focus window is being edited. In this mode FirstDragMove = -1 marks a press that has not
    // moved yet; Form_MouseUp then commits nothing.
    if (t.CheckEdit == -1) {
        t.ClickPt = {X, Y};
        // The last mouse place starts at the press, so the band that the first move draws again
        // has no size.
        t.LastMouseX = X, t.LastMouseY = Y;
        if (Button > 1 && p > 1) {
            t.FirstDragMove = -1;
        } else if (t.plIsDrawElement > 0) {
            t.FirstDragMove = -1;
            t.ScreenMousePointer = kPointerCross;
        } else {
            if (p > 4 && p < 10) {
                // A press starts a drag of its own: a release without a move
                // changes nothing, and a side takes its grab from this press.
                t.MouseDownX = X, t.MouseDownY = Y;
                t.FirstDragMove = -1;
                if (p > 5) imagetools::LineDDASub(t, X, Y);
            }
            // The arrow says that the press fell beside the selected figure, so the selection is
            // dropped.
            if (t.SelToolKind > 0 && p == kPointerArrow) {
                imagetools::DrawPointOfSelElem(t, surface_, 50);
                t.SelToolKind = -1;
            }
            if (t.SelToolKind > 0 && p == kPointerMove) t.FirstDragMove = -1;
        }
        return;
    }
    if (Button != 1) {
        if (Button == 2 && p == kPointerArrow) {
            // The arrow keys turn the cross about this point unless the reticle is the "Cross"
            // shape; see Form_KeyDown.
            CrossPivotX = X, CrossPivotY = Y;
            if (host_) host_->ShowCrossLineMenu();
        }
        return;
    }
    // Form_MouseUp needs the pointer as it was at the press to decide on an edge search, and moves
    // in between may change the other one.
    PressMousePointer = p;
    if (Cal_Scalemode == 1 && t.AutoToolKind == 8) {
        // Three presses: the distance of the third from the line through the
        // first two calibrates the pixel scale. A fourth has no place.
        if (CalPtCount >= 3) return;
        // Counted up before use, so the points lie in places 1 to 3 and place 0 stays free. The
        // first two presses go on to the tests below; the third ends here.
        ++CalPtCount;
        CalPtX[CalPtCount] = X, CalPtY[CalPtCount] = Y;
        if (CalPtCount == 3) {
            // For (0, 0), (100, 0) and (50, 40) the distance is 40 pixels. A third point on the
            // line gives 0, which is no scale, and the dialog stays closed.
            CalPixelDist = imagetools::PtLineDist({CalPtX[1], CalPtY[1]}, {CalPtX[2], CalPtY[2]},
                                                  CalPtX[3], CalPtY[3]);
            if (CalPixelDist > 0 && host_) host_->ShowSetScale(CalPixelDist);
            return;
        }
    }
    // For these kinds the press on free image does nothing, because the search runs at the
    // release. Both ends test the same things: single-click mode (ToolSearchType 0) and no
    // calculation pending.
    const int32_t k = t.AutoToolKind;
    if ((k == 16 || k == 17 || k == 19 || k == 20 || k == 21) &&
        (p == kPointerCustom || p == kPointerArrow) && ToolSearchType == 0 &&
        (host_ ? host_->AutoToolCalType() : 0) == 0)
        return;
    // Form_Click gets no coordinates and places the cross lines from these whole pixels.
    PressPtX = Whole16(X), PressPtY = Whole16(Y);
    t.ClickPt = {X, Y};
    t.LastMouseX = X, t.LastMouseY = Y;
    // Worked out before the next test, because a click for a waiting command has to get through
    // even with no tool armed, that is with MeasyType at 100 or less.
    const bool forCommand = CommandTakesClick(Button, p);
    if (MeasyType <= 100 && !forCommand) return;
    const int16_t kind = t.plIsDrawElement;
    // These figures take two steps. The first press does nothing, and the click after its release
    // raises the stage to 1. The second press makes it 2 just below and starts the drag.
    if (kind == 5 || kind == 6 || kind == 7) {
        if (t.TwoStepStage == 0) return; // the first point comes from the click
    }
    if (t.TwoStepStage == 1) t.TwoStepStage = 2;
    // The figure takes three points. Form_Click stores the first two and raises the stage to 2;
    // the third is taken here, at the press, so that the release can finish the figure.
    if (kind == 23) {
        if (t.ArcThreeStage == 0 || t.ArcThreeStage == 1) return;
        if (t.ArcThreeStage == 2) {
            t.ArcThreeStage = 3;
            t.ArcThreePts[3] = {X, Y};
        }
    }
    if (kind > 0) {
        t.ScreenMousePointer = kPointerCross;
        if (kind == 5) {
            // The radius is kept at 5 pixels or more by pushing the press outwards along its own
            // direction. With the centre at (100, 100), a press at (103, 100) has d = 3 and moves
            // to X = 3 * 5 / 3 + 100 = 105.
            const double d = std::hypot(X - t.ArcToolCX, Y - t.ArcToolCY);
            if (d == 0) return; // no direction to take a radius from
            if (d < 10.0 / 2) {
                X = static_cast<float>((X - t.ArcToolCX) * 5 / d + t.ArcToolCX);
                Y = static_cast<float>((Y - t.ArcToolCY) * 5 / d + t.ArcToolCY);
            }
            t.ShapePts[1] = {X, Y};
            t.ArcToolR1 = static_cast<float>(std::hypot(X - t.ArcToolCX, Y - t.ArcToolCY));
        } else if (kind == 8) {
            // Both points start at the press, so the figure has no extent until the mouse moves.
            t.ShapePts[1] = t.ShapePts[3] = {X, Y};
        }
        return;
    }
    if (p > 4 && p < 10) {
        t.MouseDownX = X, t.MouseDownY = Y;
        if (p > 5) imagetools::LineDDASub(t, X, Y);
    }
    if (t.SelToolKind > 0 && p == kPointerArrow) {
        imagetools::DrawPointOfSelElem(t, surface_, t.SelToolKind);
        t.SelToolKind = -1;
    }
    // Kind 15 snaps the point onto an edge, while a point for a waiting command is the press
    // itself. GrabSelectedTool runs after either and returns at once when no figure is selected.
    if (t.AutoToolKind == 15)
        TakePointByClick(X, Y);
    else if (forCommand)
        TakePointByClick(X, Y, false);
    GrabSelectedTool(X, Y);
}

// A plain left click becomes a point of the waiting command when nothing else has a claim on it:
// no tool armed, no figure being drawn, no focus window being edited, no calculation pending, and
// at least one point still needed.
bool frmIMAGE::CommandTakesClick(int16_t Button, int16_t pointer) {
    const imagetools::ToolSet& t = Tools;
    if (!host_ || Button != 1 || t.AutoToolKind != 0 || t.plIsDrawElement != 0 || t.CheckEdit != 0)
        return false;
    // The default pointer counts as the arrow because StopJog leaves it behind. Without it the
    // first click after a jog might be lost to the command.
    if (pointer != kPointerArrow && pointer != imagetools::kPointerDefault) return false;
    return host_->AutoToolCalType() == 0 && host_->RemainingPoints() > 0;
}

// Turns one press into a stage point and hands it to the command. The steps are position, optional
// snap to an edge, mark on the picture, conversion from pixels, storing, taught lines and
// count-down. The position is read first, so a failed read leaves nothing drawn, stored or
// counted.
void frmIMAGE::TakePointByClick(float X, float Y, bool search) {
    imagetools::ToolSet& t = Tools;
    t.FirstDragMove = -1;
    t.CheckEdit = 0;
    R01_Start = 0;
    float PX = 0, PY = 0, PZ = 0;
    if (!host_ || !host_->GetScalePosi(PX, PY, PZ)) return;
    const std::array<float, 3> off = host_->PosiOffsets();
    // The stage position without its offsets is the base of the conversion below. SaveROx and
    // SaveROy keep it because DrawNewElementOverlay needs the same base to map stage points back
    // into this picture.
    PX -= off[0], PY -= off[1], PZ -= off[2];
    SaveROx = PX, SaveROy = PY;
    ScanOriginX = X, ScanOriginY = Y;
    // The press snaps onto the nearest edge point; without one it is taken
    // as it is. A point for a command without the element search is the
    // press itself.
    if (search && (MeasyType == 1011 || MeasyType == 10111)) Search(X, Y, 15);
    // Back to the normal colour first, so the yellow of an earlier find does not remain when this
    // press finds nothing.
    SetSearchMarkerColour(MarkerColour());
    if (!search) {
        ImgPtX = X, ImgPtY = Y;
    } else if (SearchResult == 15) {
        ImgPtX = SearchFoundX, ImgPtY = SearchFoundY;
        SetSearchMarkerColour(kFoundMarkerColour);
        // With the "Circle-2" reticle the pressed place counts even when an edge was found; the
        // marker still turns yellow.
        if (host_->Get_StatusBar("Cross_L") == "Circle-2" &&
            (MeasyType == 1011 || MeasyType == 10111))
            ImgPtX = X, ImgPtY = Y;
    } else if (SearchResult == 0) {
        ImgPtX = X, ImgPtY = Y;
    } else {
        // Any other search result drops the press: no mark is drawn, and the command keeps waiting
        // for its point.
        return;
    }
    surface_.Cls();
    host_->Beep();
    host_->SetProbeTouched(true);
    t.ScreenMousePointer = kPointerHourglass;
    ApplyPointer();
    // The conversion works from the configured cross-line place.
    const float keepX = Reticle.Line2.X1, keepX2 = Reticle.Line2.X2;
    // These copies are put back once the point is converted, so that working out the camera origin
    // leaves the reticle lines where they were.
    const float keepY = Reticle.Line1.Y1, keepY2 = Reticle.Line1.Y2;
    const CrossPlace origin = CameraOrigin();
    const float cx = static_cast<float>(Whole16(origin.x));
    const float cy = static_cast<float>(Whole16(origin.y));
    const std::string lens = std::to_string(ScaleNo);
    // The keys begin with the lens number, as in "2GaugeConcircleOffsetX" for lens 2. Multiplied
    // by pixels per mm, the stored offset becomes pixels.
    const double gx0 = ScaleLengthX * ReadNumber("SCALE", lens + "GaugeConcircleOffsetX", "0",
                                                 IniFileName, b::kCoordinateRange, DecimalMark);
    const double gy0 = ScaleLengthY * ReadNumber("SCALE", lens + "GaugeConcircleOffsetY", "0",
                                                 IniFileName, b::kCoordinateRange, DecimalMark);
    const double a = ScaleAngle;
    // Turned by the lens angle in the opposite sense to the pixel-to-stage conversion below,
    // because this goes from the stage to the picture. At 90 degrees an offset of (10, 0) becomes
    // (0, -10).
    const float GX = static_cast<float>(gx0 * std::cos(a) + gy0 * std::sin(a));
    const float GY = static_cast<float>(gy0 * std::cos(a) - gx0 * std::sin(a));
    // The offset shifts the small cross drawn on the picture. The point that is measured comes
    // from ImgPtX and ImgPtY without it.
    const float mx = static_cast<float>(b::RoundHalfEven(ImgPtX + GX));
    const float my = static_cast<float>(b::RoundHalfEven(ImgPtY + GY));
    surface_.Line(mx - 2, my, mx + 3, my);
    surface_.Line(mx, my - 2, mx, my + 3);
    // Pixel to stage: about the cross, turned by the lens' angle, divided by
    // its scale per axis, from the stage position at the press.
    if (ScaleLength != 0) {
        // A point 100 pixels right of the cross, at angle 0, 200 pixels per mm and a stage at 10
        // mm, gives 100 / 200 + 10 = 10.5. On a stage that reads inches k is 25.4 and the step is
        // about 0.0197.
        const double dx = ImgPtX - cx, dy = ImgPtY - cy, k = host_->MmPerStageUnit();
        const double sx = (dx * std::cos(a) - dy * std::sin(a)) / (ScaleLengthX * k) + SaveROx;
        const double sy = (dx * std::sin(a) + dy * std::cos(a)) / (ScaleLengthY * k) + SaveROy;
        // Both results are ready before either is written, since each needs both pixel values.
        // From here on the two members hold stage coordinates.
        ImgPtX = static_cast<float>(sx), ImgPtY = static_cast<float>(sy);
    }
    Reticle.Line2.X1 = keepX, Reticle.Line2.X2 = keepX2;
    Reticle.Line1.Y1 = keepY, Reticle.Line1.Y2 = keepY2;
    const int32_t left = host_->RemainingPoints();
    // A count of 500 or more takes no point from a click, except in curve capture.
    if (left > 0 && (left < 500 || host_->CurMeasuCode() == codes::kCurveCapture)) {
        host_->Beep();
        host_->SetProbeTouched(false);
        // The index runs upwards from 1 while the remaining count falls: of 3 points with 3 left
        // it is 1, and with 1 left it is 3.
        const int32_t i = host_->MeasuPtCount() - left + 1;
        if (host_->StorePoint(i, ImgPtX, ImgPtY)) {
            // The taught lines have to be held before the count-down, because that runs the
            // dispatcher, which may already finish the command. A refused index teaches and counts
            // nothing.
            if (host_->Teaching()) AddLearnLines(PX, PY, PZ);
            host_->CountDownPoint();
        }
    }
    t.ScreenMousePointer = kPointerArrow;
    // 10111 serves for a single point and then falls back to 1011.
    if (MeasyType == 10111) MeasyType = 1011;
    // Tested after the count-down, since the dispatcher it runs may have changed the label and put
    // a new element on the stack.
    if (host_->PointCountLabel() == host_->MeasuPtCount()) DrawNewElementOverlay(GX, GY);
    update();
}

// Writes the taught step as two held lines, the stage move and the "[PT ...]" line with the point
// and its search size. The coordinates come in by value and the point is copied to the R01
// members, so a change to work coordinates leaves the caller's machine values alone.
void frmIMAGE::AddLearnLines(float PX, float PY, float PZ) {
    R01_X = ImgPtX, R01_Y = ImgPtY, R01_Z = PZ;
    if (ToolRecInWCS) host_->MachToWorkPoint(R01_X, R01_Y, R01_Z);
    R01_R = static_cast<float>(
        ReadNumber("SYSTEM", "PointSquareRep", "10", IniFileName, b::kFloatRange));
    auto f = [](double v, const char* pattern) { return b::Format(v, pattern); };
    if (RepeatMode == 0) {
        // The stage position gets the same change of coordinates as the point, so both lines of
        // the step speak of one system.
        if (ToolRecInWCS) host_->MachToWorkPoint(PX, PY, PZ);
        ImgMeasuZ = PZ;
        host_->AppendHeldLine("G01 X" + f(PX, "0000.0000") + " Y" + f(PY, "0000.0000") + " Z" +
                              f(ImgMeasuZ, "0000.0000") + " PT");
        host_->AppendHeldLine("[PT " + f(R01_X, "0.000") + " " + f(R01_Y, "0.000") + " " +
                              f(R01_R, "0.000") + "]");
    } else if (RepeatMode == 1) {
        std::string line = std::string(RepeatAuto == 1 ? "G01" : "R01") + " X" +
                           f(R01_X, "0000.000") + " Y" + f(R01_Y, "0000.000") + " R" +
                           f(R01_R, "0000.000");
        // Cuts the radius off a G01 line, which has no other R: "G01 X0012.500 Y0003.000
        // R0010.000" keeps all before the R. The cut must not be made for "R01", where the first R
        // is the very first character.
        if (RepeatAuto == 1) line = line.substr(0, line.find('R'));
        const std::string shape = host_->Get_StatusBar("Cross_L");
        // The number that closes the line records the reticle shape: 1 for "Circle-1", 2 for
        // "Circle-2" and 0 for the rest.
        const int n = shape == "Circle-1" ? 1 : shape == "Circle-2" ? 2 : 0;
        host_->AppendHeldLine(line);
        host_->AppendHeldLine("[PT " + f(R01_X, "0.000") + " " + f(R01_Y, "0.000") + " " +
                              f(R01_R, "0.000") + " " + std::to_string(n) + "]");
    }
    // Other repeat modes have no stage line: nothing is held for them.
}

// Draws the newest element over the picture and records it in EditEleArray in pixels. With 1000
// recorded it neither draws nor records. An unknown code or a point that cannot be converted
// leaves the list unchanged, so it holds just what was drawn.
void frmIMAGE::DrawNewElementOverlay(float GX, float GY) {
    ImageHost::Element e;
    if (!host_->NewestElement(e)) return;
    if (EditEleArray.size() >= 1000) return;
    // Pixels per unit of the element's lengths (the stage's unit).
    const double perUnit = ScaleLength * host_->MmPerStageUnit();
    // A stage point as an image point of the overlay.
    auto toImage = [&](float x, float y, float& u, float& v) {
        // The inverse of the conversion in TakePointByClick, based on the same saved position.
        // Stage X 10.5 with a base of 10 and 200 pixels per mm gives 100 pixels, so u = 420 at
        // angle 0, before GX. The arguments are copies, so the element's values stay as they are.
        float z = 0;
        if (!host_->WorkToMachPoint(x, y, z)) return false;
        if (ScaleLength != 0) {
            const double k = host_->MmPerStageUnit();
            x = static_cast<float>((x - SaveROx) * ScaleLengthX * k);
            y = static_cast<float>((y - SaveROy) * ScaleLengthY * k);
        }
        const double a = ScaleAngle;
        u = static_cast<float>(x * std::cos(a) + y * std::sin(a) + 320 + GX);
        v = static_cast<float>(y * std::cos(a) - x * std::sin(a) + 240 + GY);
        return true;
    };
    EditElement el;
    const auto& V = e.V;
    if (e.code == codes::kPoint) {
        float u, v;
        if (!toImage(V[1], V[2], u, v)) return;
        // The width goes back to 1 at once, otherwise the figures drawn later would be thick too.
        surface_.DrawWidth = 3;
        surface_.PSet(u, v, surface_.ForeColor);
        surface_.DrawWidth = 1;
        el = {1, {u, v}};
    } else if (e.code == codes::kLine) {
        // The far end is the start plus the direction times the length: from (1, 2) along (0.6,
        // 0.8) with length 10 it is (7, 10). Both ends are converted singly, so turned axes are
        // allowed for.
        float u1, v1, u2, v2;
        if (!toImage(V[1], V[2], u1, v1) ||
            !toImage(V[1] + V[4] * V[7], V[2] + V[5] * V[7], u2, v2))
            return;
        surface_.Line(u1, v1, u2, v2);
        el = {2, {u1, v1, u2, v2}};
    } else if (e.code == codes::kCircle) {
        float u, v;
        if (!toImage(V[1], V[2], u, v)) return;
        // The element holds a diameter. A diameter of 2 mm at 200 pixels per mm gives a radius of
        // 200 pixels.
        const float r = static_cast<float>(V[7] / 2 * perUnit);
        surface_.Circle(u, v, r);
        el = {3, {u, v, r}};
    } else if (e.code == codes::kArc) {
        float u, v, su, sv, eu, ev;
        // Half the diameter and the angle of the start direction. The end of the arc lies at this
        // angle plus the sweep in V[11], in radians.
        const double r = V[10] / 2, s0 = std::atan2(V[8], V[7]);
        if (!toImage(V[1], V[2], u, v) ||
            !toImage(static_cast<float>(V[1] + r * std::cos(s0)),
                     static_cast<float>(V[2] + r * std::sin(s0)), su, sv) ||
            !toImage(static_cast<float>(V[1] + r * std::cos(s0 + V[11])),
                     static_cast<float>(V[2] + r * std::sin(s0 + V[11])), eu, ev))
            return;
        const float rp = static_cast<float>(r * perUnit);
        // The angles come from the converted points and not from s0, so the turn of the lens and
        // of the work axes is already in them. The Y difference is reversed because image Y grows
        // downwards.
        const float a1 = imagetools::Arccos(su - u, v - sv),
                    a2 = imagetools::Arccos(eu - u, v - ev);
        surface_.Arc(u, v, rp, a1, a2);
        surface_.Line(u, v, su, sv);
        surface_.Line(u, v, eu, ev);
        el = {4, {u, v, rp, a1, a2}};
    } else {
        return;
    }
    EditEleArray.push_back(el);
}

// Records what the drag of the selected figure is measured from, such as fixed corner, lengths and
// angles at the press. It changes no figure. FirstDragMove is set to -1 where the press really
// holds something; Form_MouseUp commits nothing while it still has that value.
void frmIMAGE::GrabSelectedTool(float X, float Y) {
    imagetools::ToolSet& t = Tools;
    if (t.SelToolKind < 1 || t.SelToolKind > 8 || t.plIsDrawElement != 0) return;
    const int16_t p = t.ScreenMousePointer;
    bandShown_ = false; // a new drag starts without a band
    auto pointPair = [](const imagetools::PtF& a, const imagetools::PtF& c) {
        float v = 0;
        imagetools::CalPtAngle(a, c, v);
        return v;
    };
    switch (t.SelToolKind) {
    case 1:
    case 3:
        t.FirstDragMove = -1;
        break;
    case 2:
    case 6: {
        // The cross pointer means a corner was caught. With the move pointer the whole figure is
        // shifted, and no corner data is needed.
        if (p != kPointerCross) {
            if (p == kPointerMove) t.FirstDragMove = -1;
            break;
        }
        t.FirstDragMove = -1;
        const bool box = t.SelToolKind == 2;
        auto corner = [&](int k) -> imagetools::PtF {
            // Wraps the number into 1 to 4: 0 becomes 4, 5 becomes 1, and 1 to 4 stay as they are.
            k = (k + 3) % 4 + 1;
            if (box)
                return k == 1   ? imagetools::PtF{t.BoxToolX1, t.BoxToolY1}
                       : k == 2 ? imagetools::PtF{t.BoxToolX2, t.BoxToolY2}
                       : k == 3 ? imagetools::PtF{t.BoxToolX3, t.BoxToolY3}
                                : imagetools::PtF{t.BoxToolX4, t.BoxToolY4};
            return k == 1   ? imagetools::PtF{t.ParaToolX1, t.ParaToolY1}
                   : k == 2 ? imagetools::PtF{t.ParaToolX2, t.ParaToolY2}
                   : k == 3 ? imagetools::PtF{t.ParaToolX3, t.ParaToolY3}
                            : imagetools::PtF{t.ParaToolX4, t.ParaToolY4};
        };
        const int h = t.SelHandleNo;
        // The corner opposite the grabbed one stays fixed: 1 and 3 belong together, as do 2 and 4.
        // Corner 2 is a case of its own because (2 + 2) % 4 would give 0. The next corner after
        // the fixed one is found the same way, with 4 followed by 1.
        const int f = h == 2 ? 4 : (h + 2) % 4;
        const int next = f == 3 ? 4 : (f + 1) % 4;
        const imagetools::PtF grab = corner(h), fixed = corner(f), nx = corner(next);
        const double diag = std::hypot(grab.x - fixed.x, grab.y - fixed.y);
        // The angle at the fixed corner between its side and the diagonal. Directions of 6.1 and
        // 0.1 differ by 6.0, which the next line folds to about 0.28.
        double ang = std::abs(pointPair(fixed, nx) - pointPair(fixed, grab));
        if (ang > imagetools::kPi) ang = imagetools::kTwoPi - ang;
        const double side = std::hypot(nx.x - fixed.x, nx.y - fixed.y);
        // The second side by Pythagoras: a diagonal of 5 and a side of 3 give 4. Rounding can push
        // the difference just below zero, and the max keeps the root from becoming NaN.
        const double other = std::sqrt(std::max(0.0, diag * diag - side * side));
        if (box) {
            BoxDiagLen = static_cast<float>(diag);
            t.BoxGrabCorner = grab, t.BoxFixedCorner = fixed;
            t.BoxCornerAngle = static_cast<float>(ang);
            t.BoxSideLen = static_cast<float>(side), t.BoxOtherSideLen = static_cast<float>(other);
        } else {
            ParaDiagLen = static_cast<float>(diag);
            ParaGrabPt = grab, ParaFixedPt = fixed;
            ParaCornerAngle = static_cast<float>(ang);
            ParaSideLen = static_cast<float>(side);
        }
        break;
    }
    case 4:
    case 5: {
        // Keeps the arc as it was at the press, in a fixed order: centre, two radii, two angles
        // and the state as a float. Code that reads ArcToolSave depends on this order.
        auto save = [&] {
            const float v[7] = {t.ArcToolCX,
                                t.ArcToolCY,
                                t.ArcToolR1,
                                t.ArcToolR2,
                                t.ArcToolA1,
                                t.ArcToolA2,
                                static_cast<float>(t.ArcToolState)};
            std::copy(v, v + 7, ArcToolSave);
        };
        if (t.EditHandleCode == 2 || t.EditHandleCode == 3 || p == kPointerCross) {
            t.FirstDragMove = -1;
            ArcGrabAngle = pointPair({t.ArcToolCX, t.ArcToolCY}, {X, Y});
            save();
        }
        if (t.EditHandleCode >= 4 && t.EditHandleCode <= 6) {
            t.MouseDownX = X, t.MouseDownY = Y;
            t.FirstDragMove = -1;
            save();
        }
        break;
    }
    case 7:
    case 8:
        if (p != kPointerCross) {
            if (p == kPointerMove || (t.SelToolKind == 8 && p >= kPointerMove))
                t.FirstDragMove = -1;
            break;
        }
        t.FirstDragMove = -1;
        t.MouseDownX = X, t.MouseDownY = Y;
        // One of the two points is held and the other turns about it. FieldGrabAngle is the angle
        // between the press and the moved point as seen from the held one; it is 0 when the press
        // hits the direction of the point exactly.
        if (t.SelToolKind == 7) {
            const imagetools::PtF p1{t.FieldToolX1, t.FieldToolY1};
            const imagetools::PtF p10{t.FieldToolPtX, t.FieldToolPtY};
            FieldPivotPt = t.GrabbedPointNo == 2 ? p1 : p10;
            FieldMovedPt = t.GrabbedPointNo == 2 ? p10 : p1;
            FieldBaseLen = static_cast<float>(std::hypot(p1.x - p10.x, p1.y - p10.y));
            FieldGrabAngle =
                imagetools::AtnExp(FieldPivotPt.x, FieldPivotPt.y, X, Y) -
                imagetools::AtnExp(FieldPivotPt.x, FieldPivotPt.y, FieldMovedPt.x, FieldMovedPt.y);
        } else {
            imagetools::ShapePoints q{};
            const auto& d = t.DoubleRectToolPts;
            q[1] = {d[0], d[1]}, q[2] = {d[2], d[3]}, q[3] = {d[4], d[5]};
            // Just three points are stored. The others are worked out here, so this call has to
            // come before q[h] is read.
            imagetools::CalDoubleRectPoint(q);
            // Keeps the index within the eight points even when no handle number is set.
            const int h = std::clamp<int>(t.SelHandleNo, 1, 8);
            DoubleRectGrabPt = q[h];
            // Midway between points 1 and 3. The distances and the angle kept below are all
            // measured from this middle.
            DoubleRectMid = {static_cast<float>((static_cast<double>(q[1].x) + q[3].x) / 2),
                             static_cast<float>((static_cast<double>(q[1].y) + q[3].y) / 2)};
            auto dist = [&](const imagetools::PtF& a) {
                return static_cast<float>(std::hypot(a.x - DoubleRectMid.x, a.y - DoubleRectMid.y));
            };
            DoubleRectGrabDist = dist(DoubleRectGrabPt);
            DoubleRectHalfAngle =
                imagetools::AtnExp(DoubleRectMid.x, DoubleRectMid.y, q[1].x, q[1].y) -
                imagetools::AtnExp(DoubleRectMid.x, DoubleRectMid.y, q[2].x, q[2].y);
            DoubleRectPt2Dist = dist(q[2]);
            DoubleRectPt1Dist = dist(q[1]);
        }
        break;
    default:
        break;
    }
}

// --- move ----------------------------------------------------------------------

void frmIMAGE::JogMove(int16_t Button, float X, float Y) {
    // The further the mouse is from the press, the faster the axis. Each move sends the speed (JG)
    // and then the start (BG) anew, and just the axes ticked in the quick panel are started.
    const ImageHost::QuickChecks q = host_->QuickPanelChecks();
    const std::array<int32_t, 3> maxSpeed = host_->MaxJoyStickSpeed();
    const std::array<int16_t, 3> sign = host_->MouseMoveDirect();
    // A new cursor is set just when the direction changes, not at each small move.
    auto show = [&](int16_t c, const char* file) {
        if (c == MouseJogState) return;
        SetCustomCursor(file);
        MouseJogState = c;
    };
    if (Button == 1) {
        // The fractions are of a 640 by 480 picture, with upwards counted as positive. A drag from
        // X = 320 to 480 gives 0.25.
        const float fx = (X - JogOriginX) / 640.0f, fy = (JogOriginY - Y) / 480.0f;
        const std::string sx = JogSpeed(sign[0], fx, maxSpeed[0]);
        const std::string sy = JogSpeed(sign[1], fy, maxSpeed[1]);
        // Within 3 percent of the picture, about 19 pixels across or 14 down, the cursor shows a
        // straight direction. This concerns the cursor alone; the small speed is still sent.
        const float near = 0.03f;
        if (q.X && q.Y) {
            if (fx > 0 && std::abs(fy) < near)
                show(3, "im_pane.cur");
            else if (fx < 0 && std::abs(fy) < near)
                show(7, "im_panw.cur");
            else if (std::abs(fx) < near && fy > 0)
                show(1, "im_pann.cur");
            else if (std::abs(fx) < near && fy < 0)
                show(5, "im_pans.cur");
            else if (fx < 0 && fy > 0)
                show(8, "im_panNW.cur");
            else if (fx > 0 && fy > 0)
                show(2, "im_panNE.cur");
            else if (fx < 0 && fy < 0)
                show(6, "im_panSW.cur");
            else if (fx > 0 && fy < 0)
                show(4, "im_panSE.cur");
            else if (fx == 0 && fy == 0)
                show(0, "free.cur");
            host_->SendGalilCmd("JG" + sx + "," + sy + ",0,0");
            host_->SendGalilCmd("BGXY");
        } else if (q.X) {
            // At exactly 0 the cursor stays as it was, while the speed sent is 0.
            if (fx > 0)
                show(3, "im_pane.cur");
            else if (fx < 0)
                show(7, "im_panw.cur");
            host_->SendGalilCmd("JG" + sx + ",0,0,0");
            host_->SendGalilCmd("BGX");
        } else if (q.Y) {
            if (fy > 0)
                show(1, "im_pann.cur");
            else if (fy < 0)
                show(5, "im_pans.cur");
            host_->SendGalilCmd("JG0," + sy + ",0,0");
            host_->SendGalilCmd("BGY");
        }
    } else if (Button == 2 && q.Z) {
        const float fz = (ZJogOriginY - Y) / 480.0f;
        const std::string sz = JogSpeed(sign[2], fz, maxSpeed[2]);
        if (fz > 0)
            show(9, "ARW02up.ico");
        else if (fz < 0)
            show(10, "ARW02dn.ico");
        else
            show(0, "free.cur");
        // The empty fields leave the speeds of X and Y as the controller has them.
        host_->SendGalilCmd("JG,," + sz + ",0");
        host_->SendGalilCmd("BGZ");
    }
}

void frmIMAGE::Form_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
    (void)Shift;
    // Tests the modes in nearly the same order as the press, so that a drag stays with whoever
    // took the press.
    imagetools::ToolSet& t = Tools;
    if (MarksTakeMouse()) {
        if (markMouse_) markMouse_->MarkMouseMove(Button, Shift, X, Y);
        return;
    }
    TakeSharedToolKind();
    const StageMouse m = StageMouseModes();
    if (m.jog) {
        JogMove(Button, X, Y);
        return;
    }
    if (m.clickMove) return;
    // Without the "Cross" reticle shape the arrow keys turn the cross about the last place of the
    // mouse.
    CrossPivotX = X, CrossPivotY = Y;
    if (t.AutoToolKind == 15) {
        DrawImgCrossLine(X, Y, CrossAngle);
        const double index =
            ReadNumber("SYSTEM", "CrossLineDrawIndex", "1", IniFileName, b::kAnyFinite);
        // A setting of 1 hides the reticle's own lines here; any other value shows them. The
        // setting is read at each move.
        Reticle.Line1.Visible = Reticle.Line2.Visible = index != 1;
        ShowSearchMarker(X, Y);
        return;
    }
    if (t.CheckEdit == -1) {
        if (X == PrevEditX && Y == PrevEditY) return;
        if (Button == 1 && t.plIsDrawElement > 0) {
            t.ScreenMousePointer = kPointerCross;
            // Draws the former band once more before the new one, so LastMouseX and LastMouseY
            // must be updated after both.
            surface_.Box(t.ClickPt.x, t.ClickPt.y, t.LastMouseX, t.LastMouseY);
            surface_.Box(t.ClickPt.x, t.ClickPt.y, X, Y);
            t.LastMouseX = X, t.LastMouseY = Y;
            update();
            return;
        }
        if (SelectedToolDragged(Button, X, Y)) DragFocusWindow(X, Y);
        return;
    }
    // The edge searches' marker follows the mouse; in hover mode the tool a
    // click would give follows it too.
    const int16_t searchType = SearchTypeOf(t.AutoToolKind);
    if (searchType >= 0 && (host_ ? host_->AutoToolCalType() : 0) == 0 &&
        (ToolSearchType == 0 || ToolSearchType == 1)) {
        ShowSearchMarker(X, Y);
        // In hover mode a search runs at each move, and Form_Click later takes what it offered.
        // The move ends here and drags no figure.
        if (ToolSearchType == 1) {
            Search(X, Y, searchType);
            return;
        }
    } else {
        HideSearchMarker();
    }
    if (MeasyType <= 100) return;
    if (X == PrevDragX && Y == PrevDragY) return;
    const int16_t kind = t.plIsDrawElement;
    const bool twoStep = kind == 5 || kind == 6 || kind == 7;
    // Before the first point is set, a drag with the button down has nothing to stretch.
    if (Button == 1 && t.TwoStepStage == 0 && twoStep) return;
    // After the first click the figure follows the mouse with no button held, until the second
    // press.
    if (Button == 0 && t.TwoStepStage == 1 && twoStep) {
        t.ScreenMousePointer = kPointerCross;
        imagetools::InitDrawNewElementSec(t, surface_, X, Y);
        update();
        return;
    }
    if (kind == 23) {
        if (Button == 1 && t.ArcThreeStage == 0) return;
        if (Button == 0 && (t.ArcThreeStage == 0 || t.ArcThreeStage == 1)) {
            t.ScreenMousePointer = kPointerCross;
            return;
        }
        if (Button == 1) {
            t.ScreenMousePointer = kPointerCross;
            return;
        }
    }
    if (Button == 1 && kind > 0) {
        t.ScreenMousePointer = kPointerCross;
        imagetools::InitDrawNewElement(t, surface_, X, Y);
        update();
        return;
    }
    // This call also does the hover test when no button is down, so it must run before the pointer
    // is looked at.
    if (!SelectedToolDragged(Button, X, Y)) return;
    if (t.ScreenMousePointer == kPointerArrow) return;
    DragSelectedTool(X, Y);
}

// Says whether the selected figure is being dragged. With no button down it runs the hover test
// instead, which sets the pointer that the next press goes by.
bool frmIMAGE::SelectedToolDragged(int16_t Button, float X, float Y) {
    imagetools::ToolSet& t = Tools;
    if (t.SelToolKind < 0) return false;
    surface_.DrawMode = 10;
    if (Button == 1) return true;
    imagetools::EditToolHover(t, X, Y, [this](int16_t n) {
        if (host_) host_->ShowMessage(host_->GetMsgText(n));
    });
    return false;
}

// --- release -------------------------------------------------------------------

void frmIMAGE::StopJog() {
    // Cleared first, so that a leave or focus event that follows does not stop the stage a second
    // time. Callers make sure there is a host.
    jogging_ = false;
    host_->SendGalilCmd("STXYZ");
    host_->SetJoystickTimerEnabled(true);
    Tools.ScreenMousePointer = imagetools::kPointerDefault;
    surface_.Cls();
    ApplyPointer();
    update();
}

void frmIMAGE::Form_MouseUp(int16_t Button, int16_t Shift, float& X, float& Y) {
    (void)Shift;
    imagetools::ToolSet& t = Tools;
    if (MarksTakeMouse()) {
        if (markMouse_) markMouse_->MarkMouseUp(Button, Shift, X, Y);
        return;
    }
    if (StageMouseModes().jog) {
        StopJog();
        return;
    }
    // Stored before the test for a running program, so the place of the release is known even when
    // the release does nothing else.
    MouseUpX = X, MouseUpY = Y;
    SetSearchMarkerColour(MarkerColour());
    if (host_ && host_->ProgramRunning()) return;
    const int16_t p = t.ScreenMousePointer;
    // Corners 1 and 3 lie opposite each other and describe the whole focus window.
    auto focusCorners = [&] {
        if (FocusIndicate == 0) {
            Settings.FocusX1 = t.FocusWinPts[1].x, Settings.FocusY1 = t.FocusWinPts[1].y;
            Settings.FocusX2 = t.FocusWinPts[3].x, Settings.FocusY2 = t.FocusWinPts[3].y;
        }
    };
    // Ends the figure being drawn, or with none in hand looks for an element under the mouse to
    // select.
    auto commitOrPick = [&] {
        if (t.plIsDrawElement < 1) {
            imagetools::QueryMousePos(t, surface_, X, Y);
        } else {
            t.ScreenMousePointer = kPointerArrow;
            const bool toCentre =
                ReadNumber("SYSTEM", "NewThreeArcToCentre", "1", IniFileName, b::kAnyFinite) == 1;
            imagetools::EndDrawNewElement(t, surface_, X, Y, toCentre);
        }
    };
    if (t.CheckEdit == 0) {
        const int32_t k = t.AutoToolKind;
        // The other half of the press that did nothing: the edge search runs at the release point,
        // provided the press was made with an arrow or custom pointer.
        if ((host_ ? host_->AutoToolCalType() : 0) == 0 && ToolSearchType == 0 &&
            (PressMousePointer == 1 || PressMousePointer == kPointerCustom) && k >= 16 && k <= 21) {
            Search(X, Y, SearchTypeOf(k));
            return;
        }
        if (MeasyType <= 100) {
            focusCorners();
            return;
        }
        if (Button > 1) {
            if (t.plIsDrawElement == 1)
                surface_.Line(t.ClickPt.x, t.ClickPt.y, X, Y);
            else if (t.plIsDrawElement == 2)
                imagetools::NewBoxBand(surface_, t.ClickPt, {X, Y});
            focusCorners();
            update();
            return;
        }
        if (p <= 1 || t.plIsDrawElement != 0) {
            if (t.SelToolKind > 0) {
                imagetools::DrawPointOfSelElem(t, surface_, t.SelToolKind);
                t.SelToolKind = -1;
            }
            const int16_t kind = t.plIsDrawElement;
            // The first points of these figures are taken by Form_Click, which runs after this
            // release. Going on would end the figure before it has its points.
            if (((kind == 5 || kind == 6 || kind == 7) && t.TwoStepStage == 0) ||
                (kind == 23 && (t.ArcThreeStage == 0 || t.ArcThreeStage == 1))) {
                update();
                return;
            }
            if (kind == 1 && MeasyType == 101 && Button == 1 && PointToolClick(t.ClickPt, X, Y)) {
                // The point tool clicked without a drag across an edge: no
                // scan line to run (shorter than the scan takes), so the
                // click takes its point as a point by click does; the tool
                // stays armed for a drag.
                TakePointByClick(X, Y, false);
                ApplyPointer();
                update();
                return;
            }
            commitOrPick();
            ApplyPointer();
            update();
            return;
        }
        // The end of a drag of the selected tool.
        if (t.FirstDragMove == -1) return;
        // Reached only when the figure has really moved, so a mere click on it leaves it as it
        // was.
        if (t.SelToolKind >= 1 && t.SelToolKind <= 8) CommitToolDrag(X, Y);
        ApplyPointer();
        return;
    }
    if (Button > 1) return;
    if (p <= 1 || t.plIsDrawElement != 0) {
        if (t.SelToolKind > 0) {
            imagetools::DrawPointOfSelElem(t, surface_, 50);
            t.SelToolKind = -1;
        }
        commitOrPick();
        ApplyPointer();
        update();
        return;
    }
    if (t.FirstDragMove == -1) return;
    // Has to come before the corners are copied into the settings, so that they are those of the
    // finished drag.
    CommitFocusWindow();
    focusCorners();
}

// --- click, double click, keys ---------------------------------------------------

void frmIMAGE::Form_Click() {
    imagetools::ToolSet& t = Tools;
    if (MarkType > 300) return;
    LayoutReticle();
    // With the "Cross" shape the lines stand at the camera origin and not where the mouse was
    // pressed.
    if (host_ && host_->Get_StatusBar("Cross_L") == "Cross") {
        const CrossPlace origin = CameraOrigin();
        PressPtX = Whole16(origin.x);
        PressPtY = Whole16(origin.y);
    }
    DrawImgCrossLine(PressPtX, PressPtY, CrossAngle);
    const int16_t kind = t.plIsDrawElement;
    // The else below keeps one click from counting twice: it either sets the first point or goes
    // on to stage 2.
    if ((kind == 5 || kind == 6 || kind == 7) && t.TwoStepStage == 0) {
        t.TwoStepStage = 1;
        if (kind == 5 || kind == 7) imagetools::ClickDot(surface_, t.ClickPt.x, t.ClickPt.y);
    } else if (t.TwoStepStage == 1) {
        t.TwoStepStage = 2;
    }
    if (kind == 23 && (t.ArcThreeStage == 0 || t.ArcThreeStage == 1)) {
        // Raised before it serves as the index, so the two clicks fill places 1 and 2 and leave 3
        // to the press.
        ++t.ArcThreeStage;
        imagetools::ClickDot(surface_, t.ClickPt.x, t.ClickPt.y);
        t.ArcThreePts[t.ArcThreeStage] = t.ClickPt;
    }
    if (host_ && ToolSearchType == 1 && t.AutoToolKind >= 16 && t.AutoToolKind <= 21) {
        if (SearchCalType != host_->AutoToolCalType()) {
            // The click takes what the hover search offered.
            if (imagetools::ElementSearchHost* reach = host_->SearchHost())
                reach->SetAutoToolCalType(SearchCalType);
        } else if (SearchCalType == 0) {
            ShowSearchMiss(); // nothing offered where the click fell
        }
    }
    update();
}

void frmIMAGE::Form_DblClick() {
    if (!host_) return;
    // Running the tools comes before calculating when both buttons are enabled.
    if (host_->QuickButtonEnabled(36))
        host_->AutoToolsSub(6);
    else if (host_->QuickButtonEnabled(37))
        host_->AutoToolsSub(7);
}

void frmIMAGE::Form_KeyDown(int16_t KeyCode, int16_t Shift) {
    (void)Shift;
    // Kept to tell whether the angle really changed. At the limits of 1.565 radians, just short of
    // a quarter turn, a further key press changes nothing and the work axes are not turned.
    const float a0 = CrossAngle;
    if (KeyCode == 40) CrossAngle = std::min(CrossAngle + 0.005f, 1.565f);
    if (KeyCode == 38) CrossAngle = std::max(CrossAngle - 0.005f, -1.565f);
    // Shown in degrees with the sign reversed: an angle of 0.005 reads as -0.29.
    RotatingCross().Text1->setText(
        QString::fromStdString(b::Format(-b::RadToDeg(CrossAngle), "#0.##")));
    float cx = CrossPivotX, cy = CrossPivotY;
    if (!host_ || host_->Get_StatusBar("Cross_L") == "Cross") {
        const CrossPlace origin = CameraOrigin();
        cx = static_cast<float>(Whole16(origin.x));
        cy = static_cast<float>(Whole16(origin.y));
    }
    DrawImgCrossLine(cx, cy, CrossAngle);
    // Passes the step, not the whole angle: from 0 to 0.005 the work axes turn by -0.005.
    if (CrossAngle != a0 && host_) host_->TurnWorkAxes(static_cast<double>(a0) - CrossAngle);
}

// --- Qt events -----------------------------------------------------------------

namespace {
// The left button wins when both are held. Other buttons give 0, which the handlers treat as no
// button.
int16_t ButtonOf(Qt::MouseButtons b) {
    if (b & Qt::LeftButton) return 1;
    if (b & Qt::RightButton) return 2;
    return 0;
}
} // namespace

void frmIMAGE::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    pressed_ = true;
    pressButton_ = ButtonOf(event->button());
    pressAt_ = at;
    Form_MouseDown(pressButton_, 0, static_cast<float>(at.x()), static_cast<float>(at.y()));
    ApplyPointer();
    update();
}

void frmIMAGE::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // During a move Qt reports no single button, so the set of held ones is used.
    Form_MouseMove(ButtonOf(event->buttons()), 0, static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
    ApplyPointer();
}

void frmIMAGE::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    float x = static_cast<float>(at.x()), y = static_cast<float>(at.y());
    const int16_t button = ButtonOf(event->button());
    // The release runs before the click, and the handlers count on it: Form_MouseUp leaves the
    // early stages alone, and Form_Click then moves them on.
    Form_MouseUp(button, 0, x, y);
    // The system sends no click: a left press and its release on the image
    // are one.
    const bool click =
        pressed_ && button == 1 && pressButton_ == 1 && rect().contains(at.toPoint());
    pressed_ = false;
    if (click) Form_Click();
    ApplyPointer();
    update();
}

void frmIMAGE::mouseDoubleClickEvent(QMouseEvent* event) {
    if (MarkMode == -1 && markMouse_) {
        // Marks know no double click: the second press is a press.
        mousePressEvent(event);
        return;
    }
    // The second press of a double click is the double click itself.
    if (event->button() == Qt::LeftButton) {
        // The release after a double click still arrives. With this cleared it does not count as
        // another click.
        pressed_ = false;
        Form_DblClick();
    }
}

void frmIMAGE::keyPressEvent(QKeyEvent* event) {
    // Qt's codes for the arrow keys do not fit into 16 bits, so they are mapped to the numbers
    // Form_KeyDown tests.
    const int key = event->key() == Qt::Key_Down ? 40 : event->key() == Qt::Key_Up ? 38 : 0;
    Form_KeyDown(static_cast<int16_t>(key ? key : event->key() & 0x7FFF), 0);
}

void frmIMAGE::leaveEvent(QEvent* event) {
    // A jog never runs on without the mouse over the picture.
    if (jogging_ && host_) StopJog();
    QWidget::leaveEvent(event);
}

void frmIMAGE::focusOutEvent(QFocusEvent* event) {
    // Without the focus the window may miss the release that would end the jog, so the stage is
    // stopped now.
    if (jogging_ && host_) StopJog();
    QWidget::focusOutEvent(event);
}

} // namespace image
