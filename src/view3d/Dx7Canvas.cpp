/*
 * Shows the 3-D scene in a Qt window: a tool bar of view commands over a square drawing area, plus
 * small dialogs for colours, for opening a graph and for the view direction. Mouse and button
 * handlers change the shared scene, and ReDrawDx7 then renders it into a list that the surface
 * puts on the screen. Of the five mouse modes one is on at a time and decides what a left press or
 * drag does. The rubber band and the cross lines go through a separate overlay, so they need no
 * new render. Element names, settings and main-window commands come from the host.
 */
#include "view3d/Dx7Canvas.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "view3d/CanvasControls.h"

namespace view3d {

namespace {
// The lowest byte is red, then green, then blue, which is the reverse of the usual hex order:
// 16711680 (0xFF0000) gives pure blue and 33023 (0x80FF) gives red 255, green 128, blue 0. Bits
// above the lowest 24 are ignored.
QColor Rgb(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// [COLOR] keys by GraphColor index 1..25.
const char* const kColourKeys[26] = {
    "",          "PTColor",   "LIColor",  "PLColor",  "CIColor",  "SPColor",  "CYColor",
    "COColor",   "ELColor",   "CUColor",  "ARColor",  "PTTColor", "LITColor", "PLTColor",
    "CITColor",  "SPTColor",  "CYTColor", "COTColor", "ELTColor", "CUTColor", "ARTColor",
    "BACKColor", "PICKColor", "AXLColor", "AXTColor", "AXOColor"};
// The colours a new machine ships with, in the same order: what a key the
// settings file has lost, or one that holds no colour, reads as (a file cut
// short must not turn the view black and draw black on it).
const char* const kShippedColours[26] = {
    "",         "255",     "16711680", "32768",    "16711935", "8421376", "32896",
    "8388736",  "4227327", "8388608",  "16744448", "0",        "0",       "0",
    "0",        "0",       "0",        "0",        "0",        "0",       "0",
    "16777215", "33023",   "255",      "8421376",  "255"};

// A button of the tool bar: its key (the action's name), its tip (a message
// number; 0 for a separator), the view command it runs (none: the main
// window's command of that key, enabled as the host can run it) and whether
// it stays down as a mouse mode.
struct ToolButton {
    const char* key;
    int tip;
    void (Dx7Canvas::*click)() = nullptr;
    bool mode = false;
};
// The order here is the order on the bar. SetMode and Button find the actions by these keys, so a
// mode key changed here must change in SetMode too, or its button no longer follows the mode.
constexpr ToolButton kButtons[] = {
    {"ZoomA", 997, &Dx7Canvas::mnuZoomAll_Click},
    {"", 0},
    {"Pick", 998, &Dx7Canvas::mnuMousePick_Click, true},
    {"ZoomI", 999, &Dx7Canvas::mnuMouseZoom_Click, true},
    {"Rotate", 1000, &Dx7Canvas::mnuMouseRotate_Click, true},
    {"Move", 1001, &Dx7Canvas::mnuMouseMove_Click, true},
    {"ZoomS", 1002, &Dx7Canvas::mnuMouseSelect_Click, true},
    {"", 0},
    {"Full", 1003, &Dx7Canvas::mnuFullShape_Click},
    {"Outline", 1004, &Dx7Canvas::mnuOutLine_Click},
    {"", 0},
    {"Color", 1005, &Dx7Canvas::mnuElemColor_Click},
    {"", 0},
    {"Delete", 1006, &Dx7Canvas::mnuDelElem_Click},
    {"", 0},
    {"Print", 1007},
    {"Open", 770},
    {"Save", 771},
    {"New", 772},
};

// The layout of the two choice dialogs: their frame of options over a row
// of the OK and Cancel buttons.
void FrameOverButtons(QDialog& d, QWidget* frame, QPushButton* ok, QPushButton* cancel) {
    // The row has no parent until addLayout hands it to v. Since v is installed on the dialog, the
    // dialog ends up owning both layouts and all the widgets in them.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(&d);
    v->addWidget(frame);
    v->addLayout(buttons);
}

} // namespace

// The order matters: the tool bar must exist before SetMode checks its buttons, the surface before
// LayoutCanvas and InitD3D use canvas_, and the colours must be loaded before InitD3D copies the
// background from them.
Dx7Canvas::Dx7Canvas(GraphScene& scene, Dx7Host& host, QWidget* parent)
    : QWidget(parent), scene_(scene), host_(host) {
    setObjectName("Dx7Canvas");
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName("Toolbar1");
    for (const ToolButton& b : kButtons) {
        if (b.tip == 0) {
            toolbar_->addSeparator();
            continue;
        }
        // The handler outlives this loop, so it keeps its own copies of the key and the member
        // pointer.
        const std::string key = b.key;
        QAction* a = toolbar_->addAction(QString::fromStdString(host_.Msg(b.tip)));
        a->setObjectName(QString::fromStdString(key));
        a->setToolTip(QString::fromStdString(host_.Msg(b.tip)));
        a->setCheckable(b.mode);
        const auto click = b.click;
        connect(a, &QAction::triggered, this, [this, key, click] {
            if (click)
                (this->*click)();
            else
                host_.Run(key);
        });
        // Commands of the main window that the program does not have yet.
        if (!click) a->setEnabled(host_.CanRun(key));
    }
    surface_ = MakeCanvasSurface(*this, OpenGLPlatform());
    canvas_ = surface_->Widget();
    // The timer repeats by type but stops itself at its first timeout. CanvasMouseMove restarts it
    // whenever HoverElemByPoint returns true, so the two seconds count from the latest such move.
    Timer1.setInterval(2000);
    Timer1.setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        scene_.view.HoverShow = -1;
        Timer1.stop();
        ReDrawDx7();
    });
    LoadColours();
    scene_.store.GraphStepNo = 0;
    scene_.store.GraphFileLoaded = 0;
    // Flags use -1 for on and 0 for off. The picture starts in outline, and the two menu commands
    // for outline and full shape set both flags together so that one is on and the other off.
    scene_.view.GraphOutline = -1;
    scene_.view.GraphFullShape = 0;
    scene_.view.FillMode3D = 3;
    scene_.view.ShadeMode3D = 2;
    SetMode(MousePickMode);
    scene_.store.InitGraphDraw();
    resize(420, 370);
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout and the
    // view size are set up here directly.
    LayoutCanvas();
    InitD3D();
}

Dx7Canvas::~Dx7Canvas() = default;

// Gives null for a key that has no action, so callers must test the result.
QAction* Dx7Canvas::Button(const std::string& key) const {
    return toolbar_->findChild<QAction*>(QString::fromStdString(key));
}

void Dx7Canvas::SetCaption(const std::string& caption) {
    // The plain caption is kept because CanvasMouseMove appends the coordinates to it for each new
    // title; without the copy they would pile up.
    Dx7CaptionSave = caption;
    setWindowTitle(QString::fromStdString(caption));
}

// Fills GraphColor[1..25] and the light from the [COLOR] section; entry 0 of the tables is a
// filler that keeps the indexes equal to those of GraphColor.
void Dx7Canvas::LoadColours() {
    namespace b = platform::basic;
    // A colour is a 32-bit code and the light the slider's 0..1; a value
    // beyond either reads as the key's default.
    constexpr b::NumberRange kColourCode{-2147483648.0, 4294967295.0}, kLight{0, 1};
    for (int i = 1; i <= 25; ++i) {
        // A colour is a whole number as a whole; anything else is damaged.
        const std::string found = host_.Profile("COLOR", kColourKeys[i], kShippedColours[i]);
        // Text that is no number leaves this empty, and a fraction such as 255.5 is emptied on the
        // next line, so both count as damaged.
        std::optional<double> code = b::NumberChecked(b::Trim(found));
        if (code && *code != std::floor(*code)) code.reset();
        const double shipped = b::ValOr(kShippedColours[i], 0);
        const double colour = platform::profile::CheckedSetting(
            host_.SettingsFile(), "COLOR", kColourKeys[i], found, code, shipped, kColourCode);
        // The step through int64_t is needed because converting a negative double straight to an
        // unsigned type is undefined. This way -1 becomes 0xFFFFFFFF.
        scene_.view.GraphColor[i] = static_cast<uint32_t>(static_cast<int64_t>(colour));
    }
    // Only the first four characters count, so 0.625 is read as 0.62.
    scene_.view.GraphLight =
        b::ValOrFloat(host_.Profile("COLOR", "Light", "0.5").substr(0, 4), 0.5f, kLight);
}

// The codes are written unsigned, so one that was read as -1 goes back as 4294967295. That is
// still inside the range LoadColours accepts, and it reads as the same colour.
void Dx7Canvas::SaveColours() {
    for (int i = 1; i <= 25; ++i)
        host_.WriteProfile("COLOR", kColourKeys[i],
                           platform::basic::Str(static_cast<int64_t>(scene_.view.GraphColor[i])));
    host_.WriteProfile("COLOR", "Light", platform::basic::Str(scene_.view.GraphLight));
}

// Places the canvas as the largest square below the tool bar, centred along the longer side. With
// a 420 x 370 window and a bar 30 high, w is 414 and h is 334, so the square is 334 wide at left
// 43, top 33.
void Dx7Canvas::LayoutCanvas() {
    const int tb = toolbar_->sizeHint().height();
    toolbar_->setGeometry(0, 0, width(), tb);
    int left = 3, top = tb + 3, w = width() - 6, h = height() - tb - 6;
    if (h < w) {
        left = (w - h) / 2 + 3;
        w = h;
    } else {
        top = (h - w) / 2 + tb + 3;
        h = w;
    }
    // A window smaller than the bar and margins makes the sizes zero or negative; the canvas keeps
    // at least one pixel.
    canvas_->setGeometry(left, top, std::max(w, 1), std::max(h, 1));
}

// Takes the view size from canvas_, so LayoutCanvas must have run first.
void Dx7Canvas::InitD3D() {
    scene_.view.SurfaceWidth = static_cast<float>(std::max(canvas_->width(), 1));
    scene_.view.SurfaceHeight = static_cast<float>(std::max(canvas_->height(), 1));
    scene_.view.InitD3D(scene_.store.GraphMarkSize);
    // The background is the one chosen (BACKColor), at load and after
    // every resize alike.
    ClearColor = scene_.view.GraphColor[21] & 0xFFFFFF;
}

void Dx7Canvas::resizeEvent(QResizeEvent*) {
    // Laying out may bring another resize event before this one is done; the flag drops it. It is
    // cleared before the redraw, which has its own guard.
    if (resizing_) return;
    resizing_ = true;
    LayoutCanvas();
    InitD3D();
    resizing_ = false;
    ReDrawDx7();
}

// Closing empties the graph store and both picture lists, so the drawn elements do not survive it.
// The colours are saved before the host is told that the window has gone.
void Dx7Canvas::closeEvent(QCloseEvent* event) {
    picture_ = RenderList{};
    spare_ = RenderList{};
    scene_.store.GraphMeasuNo = 0;
    scene_.store.GraphStepNo = 0;
    scene_.store.GraphFileLoaded = 0;
    scene_.store.SelGraphIdx = 0;
    scene_.store.ClearGraphStore();
    scene_.view.DrawingOpen = 0;
    SaveColours();
    host_.Unloaded();
    QWidget::closeEvent(event);
}

// --- redraw ------------------------------------------------------------------

void Dx7Canvas::ReDrawDx7() {
    // Rendering calls back into the host, which could ask for a redraw again; such a nested call
    // returns at once. CanvasMouseMove and the light slider respect the same flag.
    if (busy_) return;
    busy_ = true;
    try {
        // The coordinate system and the canvas size are refreshed on every redraw, as either may
        // have changed since the last one.
        scene_.McsDisplay = host_.McsDisplay();
        scene_.HoverName = [this](int n) { return host_.ElemName(n); };
        scene_.view.SurfaceWidth = static_cast<float>(std::max(canvas_->width(), 1));
        scene_.view.SurfaceHeight = static_cast<float>(std::max(canvas_->height(), 1));
        // Drawn into the spare lists, so that a failed render leaves the
        // last picture; the two keep their room from one redraw to the next.
        scene_.Render(spare_);
        // The swap is reached only when Render did not throw. The host's overlay is added
        // afterwards, to the new picture, so it has to be added again at each redraw.
        std::swap(picture_, spare_);
        host_.AddOverlay(picture_);
    } catch (...) {
        // A failed render leaves the last picture; later redraws run.
    }
    // Outside the try block so that it also runs after an exception; a flag left set would block
    // all later redraws.
    busy_ = false;
    surface_->PictureChanged();
}

void Dx7Canvas::ChangeViewport() {
    scene_.ChangeViewport();
    ReDrawDx7();
}

void Dx7Canvas::mnuZoomAll_Click() {
    // ZoomAll runs before ReDrawDx7 would refresh these values, so they are set here first.
    scene_.McsDisplay = host_.McsDisplay();
    scene_.view.SurfaceWidth = static_cast<float>(std::max(canvas_->width(), 1));
    scene_.view.SurfaceHeight = static_cast<float>(std::max(canvas_->height(), 1));
    scene_.ZoomAll();
    ReDrawDx7();
    SetMode(MousePickMode);
    ReleaseZoomS();
}

void Dx7Canvas::mnuDelElem_Click() {
    if (!host_.AskYesNo(host_.Msg(937), "OK")) return;
    // The selected index is read before the deletion, which may change it, because AfterDelete
    // needs the old one.
    const int sel = scene_.store.SelGraphIdx;
    if (scene_.store.DelSelGraphElem([this](int n) { return host_.OwnerOfElem(n); }))
        host_.ClearOutFlags();
    ReDrawDx7();
    host_.AfterDelete(sel);
    ReleaseZoomS();
}

// `flag` must be one of the five mode members. All five are cleared first and the chosen one set
// after that; the other way round the new mode would be wiped at once.
void Dx7Canvas::SetMode(int16_t& flag) {
    MousePickMode = MouseZoomMode = MouseRotateMode = MouseMoveMode = MouseSelectMode = 0;
    flag = -1;
    const std::pair<const char*, int16_t*> keys[] = {{"Pick", &MousePickMode},
                                                     {"ZoomI", &MouseZoomMode},
                                                     {"Rotate", &MouseRotateMode},
                                                     {"Move", &MouseMoveMode},
                                                     {"ZoomS", &MouseSelectMode}};
    // Qt toggles a checkable action before it reports the click, so clicking the mode that is
    // already on would release its button. Setting every button from its flag presses it again.
    for (auto [key, f] : keys)
        if (QAction* a = Button(key)) a->setChecked(*f == -1);
}

// Makes the ZoomS button agree with its mode flag again and leaves the mode itself alone.
void Dx7Canvas::ReleaseZoomS() {
    if (QAction* a = Button("ZoomS")) a->setChecked(MouseSelectMode == -1);
}

void Dx7Canvas::mnuMousePick_Click() {
    SetMode(MousePickMode);
}
void Dx7Canvas::mnuMouseZoom_Click() {
    SetMode(MouseZoomMode);
}
void Dx7Canvas::mnuMouseRotate_Click() {
    SetMode(MouseRotateMode);
}
void Dx7Canvas::mnuMouseMove_Click() {
    SetMode(MouseMoveMode);
}
void Dx7Canvas::mnuMouseSelect_Click() {
    SetMode(MouseSelectMode);
}

void Dx7Canvas::mnuFullShape_Click() {
    scene_.view.GraphFullShape = -1;
    scene_.view.GraphOutline = 0;
    ReDrawDx7();
}

void Dx7Canvas::mnuOutLine_Click() {
    scene_.view.GraphOutline = -1;
    scene_.view.GraphFullShape = 0;
    ReDrawDx7();
}

void Dx7Canvas::mnuElemColor_Click() {
    // One colour window per canvas: an open one is brought to the front. It deletes itself on
    // closing, so the next call builds a new one with the current colours.
    auto* dlg = findChild<Dx7ElemColor*>();
    if (!dlg) dlg = new Dx7ElemColor(*this, host_, this);
    dlg->show();
    dlg->raise();
    ReleaseZoomS();
}

void Dx7Canvas::ChangeToPick() {
    mnuMousePick_Click();
}

void Dx7Canvas::SetDrawingPlane(int plane) {
    // Rows 1 to 4 are X-Y, Y-Z, Z-X and 3D, the numbers frmDrawPlantSet passes; row 0 is never
    // reached. Plane 2 sets angle A to 180 and angle B to 90.
    static const float angles[5][2] = {{0, 0}, {90, 180}, {180, 90}, {90, 90}, {225, 135}};
    if (plane < 1 || plane > 4) return;
    scene_.view.ViewAngleA = angles[plane][0];
    scene_.view.ViewAngleB = angles[plane][1];
    ChangeViewport();
}

void Dx7Canvas::DrawCrossLine(float x, float y, float z) {
    // The cross lines are held back while a zoom rectangle is being dragged.
    if (!CrossEnabled) return;
    scene_.McsDisplay = host_.McsDisplay();
    cross_ = scene_.CrossLines(x, y, z);
    surface_->OverlayChanged();
}

// --- mouse ---------------------------------------------------------------------

void Dx7Canvas::CanvasMouseDown(int button, float x, float y) {
    // The press point is stored for whichever drag follows. In ZoomS mode it stays put until the
    // release, as the fixed corner of the rectangle.
    mouseIsDown_ = true;
    lastX_ = static_cast<int>(std::lround(x));
    lastY_ = static_cast<int>(std::lround(y));
    // Moves are judged by this remembered button, so a drag begun with another button than the
    // left changes nothing.
    mouseButton_ = button;
    if (button == 1 && MousePickMode == -1) {
        scene_.McsDisplay = host_.McsDisplay();
        // A result of 0 means that no element lies under the pointer; the host hears only of real
        // hits.
        if (const int n = scene_.PickElemInGraph(x, y)) {
            host_.ElementPicked(n);
            ReDrawDx7();
        }
        return;
    }
    if (button == 1 && (MouseZoomMode == -1 || MouseMoveMode == -1)) return;
    // CanvasMouseUp switches the cross lines on again.
    if (button == 1 && MouseSelectMode == -1) CrossEnabled = false;
    if (button == 2)
        if (QMenu* m = host_.PlotMenu()) m->popup(canvas_->mapToGlobal(QPoint(lastX_, lastY_)));
}

void Dx7Canvas::CanvasDblClick() {
    if (scene_.store.EditElemIdx >= 1) host_.OpenElementEditor();
}

void Dx7Canvas::CanvasMouseMove(int buttons, float x, float y) {
    if (busy_) return;
    const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    // If the release never reached the canvas, mouseIsDown_ is still set; testing the buttons as
    // well lets the move count as hovering, not as a drag.
    if (!mouseIsDown_ || buttons == 0) {
        if (MousePickMode != -1) return;
        float wx, wy, wz;
        scene_.view.PointUnderPixel(x, y, wx, wy, wz);
        const bool mcs = host_.McsDisplay();
        // The second coordinate is shown with its sign turned, and wz is not shown.
        setWindowTitle(QString::fromStdString(Dx7CaptionSave + (mcs ? " MCS(" : " WCS(") +
                                              platform::basic::Format(wx, "000.000") + " ," +
                                              platform::basic::Format(-wy, "000.000") + ")"));
        scene_.McsDisplay = mcs;
        if (scene_.HoverElemByPoint(x, y)) {
            Timer1.start();
            ReDrawDx7();
        }
        return;
    }
    if (mouseButton_ != 1) return;
    if (MousePickMode == -1) {
        lastX_ = ix, lastY_ = iy;
    } else if (MouseZoomMode == -1) {
        // Each drag call gets the previous and the present position, and the picture is rendered
        // again only when it returns true.
        if (scene_.ZoomDrag(lastX_, lastY_, ix, iy)) ReDrawDx7();
    } else if (MouseRotateMode == -1) {
        if (scene_.RotateDrag(lastX_, lastY_, ix, iy)) ReDrawDx7();
    } else if (MouseMoveMode == -1) {
        if (scene_.PanDrag(lastX_, lastY_, ix, iy)) ReDrawDx7();
    } else if (MouseSelectMode == -1) {
        const float W = static_cast<float>(canvas_->width()),
                    H = static_cast<float>(canvas_->height());
        // The band stays inside the canvas. With a height of 334, y is kept within 3 to 329. The
        // inner max keeps the upper limit from falling below 3 on a very low canvas, as std::clamp
        // needs ordered limits.
        const float bx = std::clamp(x, 2.0f, W), by = std::clamp(y, 3.0f, std::max(3.0f, H - 5));
        const float x1 = static_cast<float>(lastX_), y1 = static_cast<float>(lastY_);
        // Four dashed sides, running from the press point around to the clamped pointer and back.
        band_[0] = {x1, y1, bx, y1, 0, 1, kDashed};
        band_[1] = {bx, y1, bx, by, 0, 1, kDashed};
        band_[2] = {bx, by, x1, by, 0, 1, kDashed};
        band_[3] = {x1, by, x1, y1, 0, 1, kDashed};
        bandShown_ = true;
        surface_->OverlayChanged();
    }
}

void Dx7Canvas::CanvasMouseUp(int button, float x, float y) {
    const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    if (mouseIsDown_ && button == 1 && MouseSelectMode == -1) {
        // The band is hidden before the zoom, so the redraw does not show the old rectangle over
        // the new view.
        bandShown_ = false;
        surface_->OverlayChanged();
        // The zoom gets the real release point, not the clamped corner the band showed.
        scene_.SelectZoom(lastX_, lastY_, ix, iy);
        ReDrawDx7();
        CrossEnabled = true;
    }
    mouseIsDown_ = false;
    if (button == 1) lastX_ = ix, lastY_ = iy;
}

// --- colour dialog ------------------------------------------------------------------

Dx7ElemColor::Dx7ElemColor(Dx7Canvas& canvas, Dx7Host& host, QWidget* parent)
    : QWidget(parent, Qt::Window), canvas_(canvas), host_(host) {
    // The canvas is the parent and owns this window, though Qt::Window makes it stand alone on the
    // screen. It must not outlive the canvas, since it works directly on the canvas's scene.
    setObjectName("Dx7ElemColor");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(host_.Msg(1005)));
    auto* frame = new QGroupBox(QString::fromStdString(host_.Msg(801)), this);
    frame->setObjectName("Frame1");
    auto* grid = new QGridLayout(frame);
    auto label = [&](int msg) { return new QLabel(QString::fromStdString(host_.Msg(msg))); };
    // Element colours and their text colours, one row per kind.
    const int kindMsgs[10] = {802, 803, 804, 805, 806, 807, 808, 809, 810, 814};
    grid->addWidget(label(815), 0, 1);
    grid->addWidget(label(813), 0, 2);
    // Slot 0 stays null so that a box has the same index as its colour in GraphColor.
    boxes_.assign(26, nullptr);
    auto box = [&](int i) {
        auto* b = new QPushButton;
        b->setObjectName(QString("Text1_%1").arg(i));
        b->setFixedSize(36, 18);
        b->setStyleSheet(
            QString("background-color: %1").arg(Rgb(canvas_.Scene().view.GraphColor[i]).name()));
        connect(b, &QPushButton::clicked, this, [this, i] { ClickBox(i); });
        boxes_[i] = b;
        return b;
    };
    // The text colour of a kind lies ten places after its element colour: for k = 0 the row holds
    // boxes 1 (PTColor) and 11 (PTTColor).
    for (int k = 0; k < 10; ++k) {
        grid->addWidget(label(kindMsgs[k]), k + 1, 0);
        grid->addWidget(box(k + 1), k + 1, 1);
        grid->addWidget(box(k + 11), k + 1, 2);
    }
    const std::pair<int, int> others[] = {{811, 21}, {816, 22}, {812, 23}};
    int row = 11;
    for (auto [msg, i] : others) {
        grid->addWidget(label(msg), row, 0);
        grid->addWidget(box(i), row, 1);
        // The axis row carries three colours, 23 to 25; the two rows before it have one each.
        if (i == 23) {
            grid->addWidget(box(24), row, 2);
            grid->addWidget(box(25), row, 3);
        }
        ++row;
    }
    grid->addWidget(label(817), row, 0);
    auto* light = new QScrollBar(Qt::Horizontal);
    light->setObjectName("HScrol_Light");
    light->setRange(0, 100);
    // The slider counts in hundredths, so a light of 0.5 stands at 50. The value is set before the
    // signal is connected, so that opening the window starts no redraw.
    light->setValue(static_cast<int>(std::lround(canvas_.Scene().view.GraphLight * 100)));
    connect(light, &QScrollBar::valueChanged, this, [this](int v) { SetLight(v); });
    grid->addWidget(light, row, 1, 1, 3);
    auto* ok = new QPushButton(QString::fromStdString(host_.Msg(7)));
    ok->setObjectName("cmdOK");
    auto* cancel = new QPushButton(QString::fromStdString(host_.Msg(11)));
    cancel->setObjectName("cmdCancel");
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(frame);
    v->addLayout(buttons);
    // Held in a member so that the way of asking can be replaced. It returns false and leaves
    // `rgb` untouched when the user cancels.
    ChooseColour = [this](uint32_t& rgb) {
        const QColor c = QColorDialog::getColor(Rgb(rgb), this);
        if (!c.isValid()) return false;
        // Packs the bytes the way Rgb unpacks them: red 255, green 128, blue 0 gives 255 + 128 *
        // 256 = 33023.
        rgb = static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
              static_cast<uint32_t>(c.blue()) << 16;
        return true;
    };
}

void Dx7ElemColor::ClickBox(int index) {
    if (index < 1 || index > 25) return;
    // The chooser works on a copy, which is stored only after a choice was made. The view then
    // holds the new colour, but nothing is redrawn here.
    uint32_t c = canvas_.Scene().view.GraphColor[index];
    // A cancelled choice leaves the colour as it was.
    if (!ChooseColour || !ChooseColour(c)) return;
    lastColour_ = c;
    canvas_.Scene().view.GraphColor[index] = c;
    boxes_[index]->setStyleSheet(QString("background-color: %1").arg(Rgb(c).name()));
}

void Dx7ElemColor::SetLight(int value) {
    // A slider step that arrives during a redraw is dropped, as ReDrawDx7 could not run again
    // anyway.
    if (canvas_.RedrawBusy()) return;
    canvas_.Scene().view.GraphLight = static_cast<float>(value / 100.0);
    canvas_.ReDrawDx7();
}

void Dx7ElemColor::Ok() {
    // ClearColor is a copy that is otherwise renewed only by InitD3D, so a newly chosen background
    // must be carried over before the redraw.
    canvas_.ClearColor = canvas_.Scene().view.GraphColor[21] & 0xFFFFFF;
    // Closing deletes the window only later, from the event loop, so canvas_ can still be used on
    // the next line.
    close();
    canvas_.ReDrawDx7();
}

void Dx7ElemColor::Cancel() {
    close();
    canvas_.ReDrawDx7();
}

} // namespace view3d

#include <QRadioButton>

namespace view3d {

// Asks whether an opened graph replaces the present one or is added, with Cover preset. The dialog
// is not deleted on closing, so the caller can read Add() after it was accepted.
Dx7GraphType::Dx7GraphType(QWidget* parent) : QDialog(parent) {
    setObjectName("Dx7GraphType");
    setWindowTitle("Open Graph");
    auto* frame = new QGroupBox("Open Graph", this);
    frame->setObjectName("Frame1");
    Option1 = new QRadioButton(" Cover", frame);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton(" Add", frame);
    Option2->setObjectName("Option2");
    Option1->setChecked(true);
    auto* fl = new QVBoxLayout(frame);
    fl->addWidget(Option1);
    fl->addWidget(Option2);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    FrameOverButtons(*this, frame, cmdOK, cmdCancel);
}

} // namespace view3d

bool view3d::Dx7GraphType::Add() const {
    // Both options share one parent, which makes them exclude each other, so false means Cover.
    return Option2->isChecked();
}

namespace view3d {

// Lets the user choose one of three planes or the 3D view, with 3D preset. It deletes itself on
// closing, so it must be created with new and not used after that.
frmDrawPlantSet::frmDrawPlantSet(Dx7Canvas& canvas, const std::string& caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmDrawPlantSet");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(caption));
    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    auto* fl = new QVBoxLayout(frame);
    auto option = [&](const char* name, const char* text) {
        auto* b = new QRadioButton(text, frame);
        b->setObjectName(name);
        fl->addWidget(b);
        return b;
    };
    optXY = option("optXY", "  X-Y");
    optYZ = option("optYZ", "  Y-Z");
    optZX = option("optZX", "  Z-X");
    opt3D = option("opt3D", "  3D");
    opt3D->setChecked(true);
    Command1 = new QPushButton("OK", this);
    Command1->setObjectName("Command1");
    Command2 = new QPushButton("Cancel", this);
    Command2->setObjectName("Command2");
    // The handler keeps a reference to the canvas, which therefore has to outlive this dialog. One
    // option is checked at all times, so if none of the three planes is, it must be 3D, number 4.
    connect(Command1, &QPushButton::clicked, this, [this, &canvas] {
        const int plane = optXY->isChecked()   ? 1
                          : optYZ->isChecked() ? 2
                          : optZX->isChecked() ? 3
                                               : 4;
        canvas.SetDrawingPlane(plane);
        close();
    });
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    FrameOverButtons(*this, frame, Command1, Command2);
}

} // namespace view3d
