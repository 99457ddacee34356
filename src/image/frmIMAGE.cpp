/*
 * Runs the image window: starts the picture source that GrabCard selects, keeps the reticle and
 * tool state, and draws them together at each paint. Form_Load reads the settings and calls
 * SetUpCapture, which may itself change GrabCard, so the gray reader gets its copy only
 * afterwards. Composite builds the shown picture from the overlay, the live frame, the grid and
 * the reticle, in that order. Methods that change what is shown end in update(), which only queues
 * that paint. Form_Unload stops the timers and then releases the card or sensor.
 */
#include "image/frmIMAGE.h"

#include "image/frmRotatingCross.h"

#include "image/EdgeSensorLink.h"
#include "image/KeyColour.h"
#include "imagetools/ToolFigures.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace image {
namespace {

// At 96 dots an inch, 1440 twips to the inch make 15 a pixel, so 9600 by 7200 twips is 640 by 480
// pixels.
constexpr int kTwipsPerPixel = 15;

// Red sits in the lowest byte, the reverse of Qt's own QRgb: 0x0000FF is red and 0xFFFF00 is cyan.
QColor FromColourNumber(int32_t c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

} // namespace

frmIMAGE::frmIMAGE(QWidget* parent) : QWidget(parent) {
    setObjectName("frmIMAGE");
    setWindowTitle(tr("Image"));
    setMinimumSize(640, 480);
    setMouseTracking(true); // the hover test runs without a button held
    setFocusPolicy(Qt::ClickFocus);
    overlay_.fill(Qt::white);
    // The callback looks at host_ only when a code arrives, so the source can be built before a
    // host is set.
    gray_ = std::make_unique<imagetools::CaptureGraySource>(
        grayState_, libs_, &picture_, [this](int32_t code) { CheckIV4Result(code); });
    edgeSettings_ = std::make_unique<imagetools::EdgeSettings>(IniFileName, DecimalMark);
    // EdgeFinder is given references to both objects, so they have to exist first. Form_Load later
    // assigns into *edgeSettings_ instead of replacing the object, which keeps its address.
    edge_ = std::make_unique<imagetools::EdgeFinder>(*gray_, *edgeSettings_);
    auto label = [this](const char* name, const char* caption) {
        auto* l = new platform::forms::Label(QString::fromLatin1(caption), this);
        // The object name is also the sensor's item name: LinkEdgeSensor finds the label by it, so
        // a renamed label would stop receiving values without any error.
        l->setObjectName(name);
        l->hide(); // carriers of the sensor's values, not shown
        return l;
    };
    lblEdgeSenser = label("lblEdgeSenser", "EdgeSenser");
    lblXedge = label("lblXedge", "X edge");
    lblYedge = label("lblYedge", "Y edge");
    lblXposi = label("lblXposi", "X posi");
    lblYposi = label("lblYposi", "Y posi");
    // Sensor values travel as captions: OnValue sets the label, and its Change signal brings the
    // text into Reticle. Without a host, "Ima" stands in for the button's caption.
    connect(lblEdgeSenser, &platform::forms::Label::Change, this, [this] {
        EdgeFlagChanged(Reticle, lblEdgeSenser->Caption(),
                        host_ ? host_->ProbeButtonCaption() : "Ima");
        update();
    });
    // One handler serves both axes and reads both labels, so a new X is applied together with the
    // last known Y.
    auto places = [this] {
        EdgePlaceChanged(Reticle, lblXedge->Caption(), lblYedge->Caption());
        update();
    };
    connect(lblXedge, &platform::forms::Label::Change, this, places);
    connect(lblYedge, &platform::forms::Label::Change, this, places);
    Timer2 = new platform::forms::Timer(this);
    Timer2->setObjectName("Timer2");
    Timer2->SetInterval(1);
    // The timer stays off until ImageProbeClick turns it on.
    Timer2->SetEnabled(false);
    connect(Timer2, &platform::forms::Timer::Tick, this, [this] { Timer2_Timer(); });
    // Each timeout queues a paint, and painting fetches the next live frame. SetUpCapture starts
    // this timer for the two cards only.
    connect(&video_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    BuildFocusControls();
}

frmIMAGE::~frmIMAGE() = default;

// --- load step -------------------------------------------------------------

void frmIMAGE::Form_Load() {
    // Marks never survive a start.
    if (DelMarkSave) {
        std::string error;
        // A failed delete is told to the user, but the load goes on.
        if (!DelMarkSave(error) && host_) host_->ShowMessage(error);
    }
    // New marks' defaults belong to the marks, which keep their own.
    Settings = ImageSettings{};
    LoadImageSettings(Settings, IniFileName, DecimalMark);
    const ImageSettings& s = Settings;
    *edgeSettings_ = imagetools::EdgeSettings(IniFileName, DecimalMark);
    edge_->LI_para_mod_ave = s.LI_para_mod_ave;
    edge_->RT_para_mod_ave = s.RT_para_mod_ave;
    edge_->CI_para_mod_ave = s.CI_para_mod_ave;
    edge_->AR_para_mod_ave = s.AR_para_mod_ave;
    edge_->Text_para_mod_ave = s.Text_para_mod_ave;
    GrabCard = s.GrabCard;
    if (host_) {
        if (GrabCard == -1) {
            for (const char* m : {"mnuFREEZE", "mnuImageSave", "mnuLoadGridPicture"})
                host_->SetMenuEnabled(m, false);
            host_->SetMenuVisible("mnuCapture", true);
            host_->SetMenuVisible("mnuTwainSelect", true);
            if (s.TwainIcon != 0) host_->SetToolbarButtonVisible(15, true);
        } else {
            host_->SetMenuVisible("mnuCapture", false);
            host_->SetMenuVisible("mnuTwainSelect", false);
        }
        if (s.HasScaleName) host_->Set_StatusBar("Mag_V", s.ScaleName);
    }
    Tools = imagetools::ToolSet{};
    // The settings hold only two opposite corners, 1 and 3; 2 and 4 are made from them so that the
    // numbers run round the rectangle. Corners (10, 20) and (110, 80) give 2 = (10, 80) and 4 =
    // (110, 20).
    Tools.FocusWinPts[1] = {s.FocusX1, s.FocusY1};
    Tools.FocusWinPts[3] = {s.FocusX2, s.FocusY2};
    Tools.FocusWinPts[2] = {s.FocusX1, s.FocusY2};
    Tools.FocusWinPts[4] = {s.FocusX2, s.FocusY1};
    surface_.DrawMode = 10;
    surface_.DrawWidth = 1;
    // What the mouse handlers work with.
    Cal_Scalemode = s.Cal_Scalemode;
    RepeatMode = s.RepeatMode;
    ToolSearchType = s.ToolSearchType;
    // These are working copies: SetLensCalibration replaces them later without touching Settings.
    ScaleNo = s.ScaleNo;
    ScaleLength = s.ScaleLength, ScaleLengthX = s.ScaleLengthX, ScaleLengthY = s.ScaleLengthY;
    ScaleAngle = s.ScaleAngle;
    SaveROx = s.SaveROx, SaveROy = s.SaveROy;
    ToolRecInWCS = -1;
    EditEleArray.clear();
    Reticle.Line1.BorderColor = Reticle.Line2.BorderColor = s.CroseLineColor;
    shpMousePointer.BorderColor = s.CroseLineColor;
    Reticle.Line1.BorderStyle = Reticle.Line2.BorderStyle = s.CroseHairType;
    LayoutEdgeDetectRect();
    SetUpCapture();
    // The gray reads follow the capture source the set-up settled on (a
    // still picture too, which the tools read through Gray()).
    grayState_.GrabCard = GrabCard;
    grayState_.ImagePixWidth = ImagePixWidth;
    grayState_.ImagePixHeight = ImagePixHeight;
    update();
}

// Starts the source named by GrabCard: 0 the edge sensor, 1 the IV4 card, 2 the FlashPoint card,
// -1 the still picture. The sensor case returns early; the others go on to the reticle colour and
// the repaint timer at the end. Standard exceptions from a card's library are caught within its
// case, so the window still opens when a driver call throws.
void frmIMAGE::SetUpCapture() {
    EdgeSensorLinked = 0;
    switch (GrabCard) {
    case 0:
        if (!LinkEdgeSensor()) return; // fell back to the still picture
        EdgeSensorLinked = -1;
        return;
    case 1: {
        auto* iv4 = libs_.iv4;
        {
            platform::profile::GatheredReplacements together; // told in one message
            IV4XXMode =
                platform::profile::GetCheckedInt16("SYSTEM", "IV4XXX", "0", 256, IniFileName) == 1
                    ? 1
                    : 0;
            ReadDemo =
                platform::profile::GetCheckedInt16("SYSTEM", "readdemo", "1", 5, IniFileName);
        }
        // With IV4XXMode 1 the picture settings are not needed, since GrabImage then sends no
        // standard, channel or levels.
        if (IV4XXMode != 1) ReadVideoSettings(Video, ReadDemo, IniFileName);
        if (!iv4) break; // no library: every call would fail and be passed over
        try {
            const int32_t version = iv4->IV4InquireSDKVersion();
            // With IV4XXMode 1 neither call is made here; GrabImage calls IV4XXInit instead.
            if (IV4XXMode == 0) {
                CheckIV4Result(iv4->IV4Open(version));
                CheckIV4Result(iv4->IV4Init(0));
            }
            // GrabImage sends the key again from these fields, so they must hold the same colour
            // as the call below.
            KeyColorR = 0, KeyColorG = 255, KeyColorB = 255;
            iv4->IV4SetRGBColorKey(0, 255, 255);
            surface_.BackColor = kKeyColour;
            surface_.ForeColor = qRgb(0, 0, 0);
            surface_.Picture = nullptr;
            DefaultWinSize();
            GrabWinMode = 68;
            // GrabImage passes the picture size and GrabWinMode to the card, so both are set
            // before it, and the grab starts only once the card is configured.
            DefaultWinSize();
            GrabImage();
            CheckIV4Result(iv4->IV4StartGrab(1));
        } catch (const std::exception&) {
            EdgeSensorLinked = 0;
        }
        // Stands outside the try so that the surface is cleared even when a driver call threw.
        surface_.Cls();
        break;
    }
    case 2: {
        auto* fp = libs_.flashPoint;
        if (!fp) break;
        try {
            fp->FPV_LoadConfig(0);
            fp->FPV_Init();
            KeyColorR = 0, KeyColorG = 255, KeyColorB = 255;
            fp->FPV_SetKeyValue(1, 0, 0, 255, 0, 255, 0);
            surface_.BackColor = kKeyColour;
            surface_.Picture = nullptr;
            // Eight blanks give the driver room to fill in its answer.
            std::string buffer(8, ' ');
            int16_t input = 0, standard = 0, mode = 1;
            // The first three bytes are input, standard and mode. When the call fails or the
            // answer is too short, 0, 0 and 1 stay. The unsigned casts keep a byte such as 200
            // from turning into -56 where char is signed.
            if (fp->FPV_GetMiscParm(1, buffer) != -1 && buffer.size() >= 3) {
                input = static_cast<unsigned char>(buffer[0]);
                standard = static_cast<unsigned char>(buffer[1]);
                mode = static_cast<unsigned char>(buffer[2]);
            }
            fp->FPV_SetVideoConfig(input, standard, mode, 0);
            fp->FPV_SetVideoWindow(0, 79, 640, 480, 0);
            // The [Video] choices of "FlashPTB.ini" reach the card.
            const std::string file = "FlashPTB.ini";
            // Shared by all calls of `val`: after each one it holds the raw text just read, which
            // the NTSC test below relies on.
            std::string text;
            auto val = [&](const char* key, const std::string& def) {
                fp->FPV_GetPrivateProfileString("Video", key, def, text, 80, file);
                // A value beyond a double reads as 0 and is told once.
                if (const auto v = platform::basic::ValChecked(text)) return *v;
                platform::profile::NoteReplacedSetting(file, "Video", key, text, "0");
                return 0.0;
            };
            const double ntsc = val("NTSC", "");
            // The number alone cannot tell an empty NTSC from "0", which selects standard 0, so
            // the raw text decides. It has to be looked at before the next `val` overwrites it. An
            // empty value keeps the standard the card reported.
            const bool ntscSet = !text.empty();
            if (ntscSet && ntsc == 1)
                standard = 1;
            else if (ntscSet && ntsc == 0)
                standard = 0;
            // The tests run in order and the last match wins: with Composite and RS170 both -1 the
            // input ends as 4. With none at -1 the card's own input stays.
            if (val("Composite", "") == -1) input = 0;
            if (val("SVideo", "") == -1) input = 1;
            if (val("RS170", "") == -1) input = 4;
            // Applied before the levels, because the current levels are asked for by this standard
            // and input.
            fp->FPV_SetVideoConfig(input, standard, mode, 0);
            const struct {
                const char* key;
                int16_t code;
            } adjust[] = {{"Brightness", 2},
                          {"Contrast", 3},
                          {"Hue", 0},
                          {"Saturation", 1},
                          {"Sharpness", 6}};
            for (const auto& a : adjust) {
                // The card's present level serves as the key's default, so a missing key sends
                // back what is already set. Code 6 is not asked for and starts from 0.
                const int16_t current =
                    a.code == 6 ? 0 : fp->FPV_GetSTVideoAdjustments(standard, input, a.code);
                const double v = val(a.key, std::to_string(current));
                // Clamping comes first so that CInt gets a number 16 bits can hold: 40000 is sent
                // as 32767.
                fp->FPV_SetVideoAdjustments(
                    a.code, platform::basic::CInt(std::clamp(v, -32768.0, 32767.0)));
            }
            fp->FPV_VideoLive(-1, 2);
        } catch (const std::exception&) {
            EdgeSensorLinked = 0;
        }
        surface_.Cls();
        break;
    }
    case -1:
        ShowStillPicture();
        break;
    default:
        break;
    }
    Reticle.Line4.BorderColor = GrabCard == 1 ? 0xFFFF00 : 0xC0C0C0;
    // 40 ms asks for about 25 repaints a second. The other sources are not polled and repaint only
    // when something calls update().
    if (GrabCard == 1 || GrabCard == 2) video_.start(40);
}

// Returns false after having switched GrabCard to -1 and shown the still picture, so the caller
// has nothing left to set up.
bool frmIMAGE::LinkEdgeSensor() {
    sensor_ = std::make_unique<EdgeSensorLink>(this);
    // A value for a name that no label carries is dropped.
    sensor_->OnValue = [this](const std::string& item, const std::string& value) {
        if (auto* l = findChild<platform::forms::Label*>(QString::fromStdString(item)))
            l->SetCaption(value);
    };
    const bool connected = sensor_->Connect(300);
    // The order matters: the first three items are required, the last two may be refused.
    const char* items[] = {"lblEdgeSenser", "lblYposi", "lblXposi", "lblYedge", "lblXedge"};
    for (int i = 0; i < 5; ++i) {
        // A failed connection already ends the loop at i = 0, so items 3 and 4 are asked for only
        // on a working link.
        const bool linked = connected && sensor_->Advise(items[i]);
        if (!linked && i < 3) {
            // Not answered or refused: the still picture stands in.
            sensor_.reset();
            EdgeSensorLinked = 0;
            GrabCard = -1;
            ShowStillPicture();
            return false;
        }
    }
    return true;
}

void frmIMAGE::ShowStillPicture() {
    surface_.ForeColor = qRgb(255, 0, 0);
    surface_.BackColor = qRgb(255, 255, 255);
    const auto file = platform::files::FindNoCase(platform::files::ProgramFolder(), "tav25d_p.bmp");
    QImage still;
    // A missing or unreadable file leaves `still` null, and ShowPicture then shows a plain white
    // page.
    if (!file.empty()) still.load(QString::fromStdString(file.string()));
    ShowPicture(still);
}

void frmIMAGE::ShowPicture(const QImage& picture) {
    // The canvas is always 640 by 480 and the picture is laid at its top left without scaling: 800
    // by 600 loses 160 columns on the right and 120 rows at the bottom, while a smaller one leaves
    // a white margin.
    picture_ = QImage(640, 480, QImage::Format_RGB32);
    picture_.fill(Qt::white);
    if (!picture.isNull()) {
        QPainter p(&picture_);
        p.drawImage(0, 0, picture);
    }
    // The surface gets the address of the member that the gray source was also given, so a new
    // picture must be assigned into picture_, not held elsewhere.
    surface_.Picture = &picture_;
    surface_.Cls();
    update();
}

// Sends the whole picture set-up to the card. An error code is at most shown as a message and the
// sequence goes on, but an exception drops the calls that remain.
void frmIMAGE::GrabImage() {
    auto* iv4 = libs_.iv4;
    if (!iv4) return;
    try {
        if (IV4XXMode == 1) {
            iv4->IV4XXInit();
            CheckIV4Result(
                iv4->IV4SetGrabWindow(GrabWinMode, 74, 12, ImagePixWidth, ImagePixHeight));
        } else {
            if (ReadDemo == 0) {
                CheckIV4Result(iv4->IV4SetVCRMode(Video.VCRMode != 0 ? 1 : 0));
                CheckIV4Result(iv4->IV4SetTVStandard(Video.TVStandardPAL));
                const int c = Video.VideoChannel;
                // Outside 1 to 3 the channel is sent as 0. The other branch differs: there a
                // channel outside 0 to 3 is not sent, and the card keeps the one it has.
                CheckIV4Result(iv4->IV4SetChannel(static_cast<uint8_t>(c >= 1 && c <= 3 ? c : 0)));
            } else {
                CheckIV4Result(iv4->IV4SetTVStandard(Video.TVStandardPAL));
                if (Video.VideoChannel >= 0 && Video.VideoChannel <= 3)
                    CheckIV4Result(iv4->IV4SetChannel(static_cast<uint8_t>(Video.VideoChannel)));
            }
            const bool pal = Video.TVStandardPAL == 1;
            CheckIV4Result(iv4->IV4SetGrabWindow(GrabWinMode, pal ? 85 : 51, pal ? 16 : 10,
                                                 ImagePixWidth, ImagePixHeight));
        }
        CheckIV4Result(iv4->IV4SetScaleFactors(0, 0));
        CheckIV4Result(iv4->IV4SetVideoFrame(1, 0, 0, 0));
        CheckIV4Result(iv4->IV4SetImageFrameOnVideoFrame(0, 0, ImagePixWidth, ImagePixHeight));
        CheckIV4Result(iv4->IV4SetRGBColorKey(static_cast<uint8_t>(KeyColorR),
                                              static_cast<uint8_t>(KeyColorG),
                                              static_cast<uint8_t>(KeyColorB)));
        CheckIV4Result(iv4->IV4SetOverlayMode(83886080));
        CheckIV4Result(iv4->IV4SetImageWndOnScreen(0, 78));
        // From here on FollowOverlay passes window moves to the card; earlier ones would reach it
        // before its frames are set.
        overlayLive_ = true;
        if (IV4XXMode != 1) {
            CheckIV4Result(iv4->IV4SetHue(static_cast<uint8_t>(Video.VideoHue)));
            CheckIV4Result(iv4->IV4SetSaturation(Video.VideoSaturation));
            CheckIV4Result(iv4->IV4SetContrast(Video.VideoContrast));
            CheckIV4Result(iv4->IV4SetBrightness(Video.VideoBrightness));
        }
    } catch (const std::exception&) {
        EdgeSensorLinked = 0;
    }
}

void frmIMAGE::CheckIV4Result(int32_t code) {
    // Only codes -31 to -37 have a text: -31 gives message 1382 + 31 = 1413 and -37 gives 1419.
    // Any other code passes silently, as do all codes while there is no host.
    if (code > -31 || code < -37 || !host_) return;
    host_->ShowMessage(host_->GetMsgText(static_cast<int16_t>(1382 - code)));
}

void frmIMAGE::DefaultWinSize() {
    resize(9600 / kTwipsPerPixel, 7200 / kTwipsPerPixel);
    ImagePixWidth = 640;
    ImagePixHeight = 480;
}

void frmIMAGE::CheckWinPosition() {
    const QPoint at = OverlayWindow()->pos();
    const float left = static_cast<float>(at.x() * kTwipsPerPixel),
                top = static_cast<float>(at.y() * kTwipsPerPixel);
    // Sends a place only when it has changed. placed_ covers the first call, when there is no
    // earlier place to compare with.
    if (placed_ && left == placedLeft_ && top == placedTop_) return;
    if (libs_.iv4) {
        try {
            CheckIV4Result(
                libs_.iv4->IV4SetImageWndOnScreen(platform::basic::CLng(left / kTwipsPerPixel),
                                                  platform::basic::CLng(top / kTwipsPerPixel)));
        } catch (const std::exception&) {
        }
    }
    // Noted even when the call threw or no library is there, so the same place is not tried again
    // until the window moves.
    placed_ = true;
    placedLeft_ = left, placedTop_ = top;
}

QWidget* frmIMAGE::OverlayWindow() {
    // Inside an MDI area the frame is what moves on the screen; standing alone, the cast gives
    // null and the window itself is used.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    return frame ? frame : this;
}

void frmIMAGE::FollowOverlay() {
    // Only the IV4 card lays its video under the window, from its set-up on
    // until the window unloads.
    if (GrabCard == 1 && overlayLive_) CheckWinPosition();
}

void frmIMAGE::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FollowOverlay();
}

// Qt keeps a filter object once for each watched object, so repeated shows do not double the
// calls.
void frmIMAGE::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Inside the frame the child window moves, not this one.
    if (QWidget* frame = OverlayWindow(); frame != this) frame->installEventFilter(this);
    FollowOverlay();
}

bool frmIMAGE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && watched == OverlayWindow()) FollowOverlay();
    // The move is only observed: the base class's answer lets the frame handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void frmIMAGE::Form_Unload() {
    // The timers and the overlay flag go first, so that neither a timed repaint nor a window move
    // calls on the card once it is closed.
    video_.stop();
    overlayLive_ = false;
    Timer2->SetEnabled(false);
    try {
        if (GrabCard == 1 && libs_.iv4) CheckIV4Result(libs_.iv4->IV4Close());
        if (GrabCard == 2 && libs_.flashPoint) {
            libs_.flashPoint->FPV_VideoLive(0, 2);
            libs_.flashPoint->FPV_Cleanup();
        }
    } catch (const std::exception&) {
    }
    sensor_.reset();
}

// --- tools -------------------------------------------------------------------

void frmIMAGE::Get_Pixels(std::vector<double>& pos_Y, int16_t& num_of_Points, float& Board_x) {
    // The reads follow the window's present capture source and offsets.
    grayState_.GrabCard = GrabCard;
    grayState_.ImageXOffset = ImageXOffset;
    grayState_.ImageYOffset = ImageYOffset;
    grayState_.ImagePixWidth = ImagePixWidth;
    grayState_.ImagePixHeight = ImagePixHeight;
    const imagetools::ToolSet& t = Tools;
    edge_->Get_Pixels(t.LineToolX1, t.LineToolY1, t.LineToolX2, t.LineToolY2, pos_Y, num_of_Points,
                      Board_x);
}

// This and the tool methods below hand the window's Tools and surface_ to the imagetools functions
// of the same name; update() then brings the change to the screen.
void frmIMAGE::DelToolElem(int16_t DelType, int16_t ClearPicture) {
    imagetools::DelToolElem(Tools, surface_, DelType, ClearPicture);
    update();
}

void frmIMAGE::ClearTools(int16_t ClearType) {
    imagetools::ClearTools(Tools, surface_, ClearType, GrabCard);
    update();
}

void frmIMAGE::DrawPointOfSelElem(int16_t kind) {
    imagetools::DrawPointOfSelElem(Tools, surface_, kind);
    update();
}

void frmIMAGE::DelToolElem2(int16_t deleteFlag) {
    imagetools::DelToolElem2(Tools, surface_, deleteFlag);
    update();
}

// --- reticle -----------------------------------------------------------------

void frmIMAGE::LayoutReticle() {
    // Clamps before narrowing, so 40000 becomes 32767 instead of wrapping, and rounds halves to
    // the even number: 2.5 gives 2 and 3.5 gives 4.
    const auto whole = [](float v) {
        return static_cast<int16_t>(
            platform::basic::RoundHalfEven(std::clamp<double>(v, -32768, 32767)));
    };
    const imagetools::CaptureState frame = CardFrame();
    image::LayoutReticle(Reticle, whole(Reticle.Line2.X1), whole(Reticle.Line1.Y2), IniFileName,
                         frame.ImagePixWidth, frame.ImagePixHeight, GrabCard);
    update();
}

void frmIMAGE::LayoutEdgeDetectRect() {
    image::LayoutEdgeDetectRect(Reticle);
    update();
}

void frmIMAGE::SetCircleReticle(int16_t diameter) {
    // The size has to be set before ShowSearchMarker, which takes half of it to centre the circle:
    // diameter 40 on a crossing at x = 320 puts Left at 300. That call also makes the marker
    // visible again.
    shpMousePointer.Width = shpMousePointer.Height = diameter;
    shpMousePointer.Visible = false;
    ShowSearchMarker(Reticle.Line2.X1, Reticle.Line1.Y1);
}

void frmIMAGE::ShowSearchMarker(float x, float y) {
    shpMousePointer.Visible = true;
    shpMousePointer.Left = x - shpMousePointer.Width / 2;
    shpMousePointer.Top = y - shpMousePointer.Height / 2;
    update();
}

void frmIMAGE::HideSearchMarker() {
    // Leaves early so that a marker already hidden costs no repaint.
    if (!shpMousePointer.Visible) return;
    shpMousePointer.Visible = false;
    update();
}

void frmIMAGE::SetSearchMarkerColour(int32_t colour) {
    shpMousePointer.BorderColor = colour;
    update();
}

void frmIMAGE::SetCrossLineColour(int32_t colour) {
    // A colour that could not be stored was told; the lines keep the stored one.
    if (!platform::profile::WritePrivateProfileString("SYSTEM", "CroseLineColor",
                                                      std::to_string(colour), IniFileName))
        return;
    // Only circles 0 to 3 take the cross's colour here; circle 4 is left alone.
    for (int i : {3, 2, 1, 0})
        Reticle.ConCircle[static_cast<size_t>(i)].BorderColor = colour;
    Reticle.Line1.BorderColor = Reticle.Line2.BorderColor = colour;
    shpMousePointer.BorderColor = colour;
    LayoutReticle();
    // LayoutReticle put the lines on the configured centre.
    DrawImgCrossLine(Reticle.Line2.X1, Reticle.Line1.Y1, CrossAngle);
}

frmRotatingCross& frmIMAGE::RotatingCross() {
    // Built at the first call and kept, so later calls reach the same dialog with its state.
    if (!rotatingCross_) rotatingCross_ = new frmRotatingCross(*this, this);
    return *rotatingCross_;
}

void frmIMAGE::ShowRotatingCross() {
    frmRotatingCross& d = RotatingCross();
    d.setWindowModality(Qt::ApplicationModal);
    d.exec();
}

// The crossing is kept as Line2's X and Line1's Y. The angle is in radians, since Composite passes
// it straight to cos and sin.
void frmIMAGE::DrawImgCrossLine(float x, float y, float angle) {
    Reticle.Line2.X1 = Reticle.Line2.X2 = x;
    Reticle.Line1.Y1 = Reticle.Line1.Y2 = y;
    Reticle.CrossTurn = angle;
    update();
}

void frmIMAGE::ShowCrossLines() {
    Reticle.Line1.Visible = Reticle.Line2.Visible = true;
    update();
}

void frmIMAGE::PlaceCrossLines(int16_t x, int16_t y) {
    Reticle.Line2.X1 = Reticle.Line2.X2 = x;
    Reticle.Line1.Y1 = Reticle.Line1.Y2 = y;
    shpMousePointer.Visible = false;
    update();
}

// --- what the links ask and tell ----------------------------------------------

imagetools::CaptureState frmIMAGE::CardFrame() const {
    imagetools::CaptureState st;
    st.GrabCard = GrabCard;
    st.ImageXOffset = ImageXOffset, st.ImageYOffset = ImageYOffset;
    // While no size has been set, layouts work with 640 by 480 instead of an empty frame.
    st.ImagePixWidth = ImagePixWidth > 0 ? ImagePixWidth : 640;
    st.ImagePixHeight = ImagePixHeight > 0 ? ImagePixHeight : 480;
    return st;
}

void frmIMAGE::SetStillPictureSize(QSize size) {
    StillImgWidth = size.width();
    StillImgHeight = size.height();
}

std::optional<frmIMAGE::ReplayReference> frmIMAGE::ReplayStart() const {
    // R01_Start tells whether a reference has been stored at all, so a reference of all zeros
    // still counts as one.
    if (R01_Start == 0) return std::nullopt;
    return ReplayReference{R01_X, R01_Y, R01_Z, R01_R};
}

void frmIMAGE::SetReplayStart(const ReplayReference& start) {
    R01_X = start.x, R01_Y = start.y, R01_Z = start.z, R01_R = start.r;
    R01_Start = -1;
}

CrossPlace frmIMAGE::CameraOrigin() const {
    const imagetools::CaptureState frame = CardFrame();
    return image::CameraOrigin(IniFileName, frame.ImagePixWidth, frame.ImagePixHeight);
}

QPointF frmIMAGE::CrossPoint() const {
    return {Reticle.Line2.X1, Reticle.Line1.Y1};
}

// Unlike PlaceCrossLines, this also takes the edge rectangle and circle 0 along. The circle is
// centred on the new crossing: height 50 at y = 240 gives Top 215.
void frmIMAGE::MoveCrossPoint(float x, float y) {
    Reticle.Line2.X1 = Reticle.Line2.X2 = x;
    Reticle.Line1.Y1 = Reticle.Line1.Y2 = y;
    LayoutEdgeDetectRect();
    ShapeControl& c = Reticle.ConCircle[0];
    c.Top = y - c.Height / 2;
    c.Left = x - c.Width / 2;
    PokeCrossPoint(*this);
    update();
}

void frmIMAGE::ResetCrossAngle() {
    // Only the stored angle changes; the drawn one, Reticle.CrossTurn, follows at the next
    // DrawImgCrossLine.
    CrossAngle = 0;
}

void frmIMAGE::FitSearchMarkerToReach() {
    // Four times the distance as width makes the circle's radius twice Text_minDis_max: 10 gives a
    // circle 40 wide.
    shpMousePointer.Width = shpMousePointer.Height = 4 * Settings.Text_minDis_max;
}

void frmIMAGE::ApplyEdgeLevels() {
    // The finder works with its own copies of these levels, so a change in Settings has no effect
    // on it until they are copied again.
    imagetools::EdgeFinder& e = Edge();
    e.LI_para_mod_ave = Settings.LI_para_mod_ave;
    e.RT_para_mod_ave = Settings.RT_para_mod_ave;
    e.CI_para_mod_ave = Settings.CI_para_mod_ave;
    e.AR_para_mod_ave = Settings.AR_para_mod_ave;
    e.Text_para_mod_ave = Settings.Text_para_mod_ave;
    update();
}

// Changes Settings in memory only; the next Form_Load reads the file again and replaces it.
void frmIMAGE::SetFocusSweepDistances(float dist, float fineDist) {
    Settings.AutoFocusDist = dist;
    Settings.AutoFocusDistFinesearch = fineDist;
}

void frmIMAGE::SetFocusWindowCorners(float x1, float y1, float x2, float y2) {
    Settings.FocusX1 = x1, Settings.FocusY1 = y1;
    Settings.FocusX2 = x2, Settings.FocusY2 = y2;
}

void frmIMAGE::SetRetouchGray(int16_t gray) {
    Settings.RT_Gray = gray;
}

void frmIMAGE::SetLensCalibration(int16_t scaleNo, double length, double lengthX, double lengthY,
                                  double angle, float originX, float originY) {
    // The finder keeps a scale number of its own, which is set together with the window's so that
    // both use the same lens.
    Edge().ScaleNo = scaleNo;
    ScaleNo = scaleNo;
    ScaleLength = length, ScaleLengthX = lengthX, ScaleLengthY = lengthY;
    ScaleAngle = angle;
    SaveROx = originX, SaveROy = originY;
}

void frmIMAGE::EndFocusWindowEdit() {
    // update() only queues the paint, so the flag is already cleared when the picture is drawn.
    if (Tools.CheckEdit != 0) update();
    Tools.CheckEdit = 0;
}

// --- edge probe --------------------------------------------------------------

void frmIMAGE::Timer2_Timer() {
    // With a linked sensor the timer stops itself, though this one tick still runs.
    if (EdgeSensorLinked) Timer2->SetEnabled(false);
    // A false result ends the probing: the button is disabled and the timer stopped.
    if (!EdgeProbeTick(Probe, Reticle, libs_.vcmd, ImageThreshold, ImageXOffset, ImageYOffset)) {
        if (host_) host_->DisableProbeButton();
        Timer2->SetEnabled(false);
    }
    update();
}

// Switches the probe and returns the button's new caption. With a linked sensor the old caption
// decides and only the marks are shown or hidden; otherwise Timer2 holds the state and does the
// probing.
std::string frmIMAGE::ImageProbeClick(const std::string& caption) {
    if (EdgeSensorLinked) {
        const bool on = caption != "ON";
        Reticle.Shape1.Visible = Reticle.Line5.Visible = Reticle.Line6.Visible = on;
        update();
        return on ? "ON" : "Ima";
    }
    // A value no 16-bit number can be reads as the key's default, told once.
    platform::profile::GatheredReplacements together;
    auto read = [this](const char* key, const char* def) -> int16_t {
        return platform::profile::GetCheckedInt16("SYSTEM", key, def, 256, IniFileName);
    };
    // Read again at each click, so edits to the file take effect without a restart. Timer2_Timer
    // uses the values at every tick.
    ImageThreshold = read("ImageThreshold", "30");
    ImageXOffset = read("ImageXOffset", "0");
    ImageYOffset = read("ImageYOffset", "0");
    Timer2->SetEnabled(!Timer2->Enabled());
    if (Timer2->Enabled()) return "ON";
    Reticle.ConCircle[0].Visible = false;
    update();
    return "Ima";
}

// --- picture -----------------------------------------------------------------

platform::devices::VideoPicture frmIMAGE::LiveFrame() {
    // Called at each paint, so a driver's exception is caught here before it can pass through Qt's
    // event handling. No card or a failed read gives an empty picture.
    try {
        if (GrabCard == 1 && libs_.iv4) return libs_.iv4->VideoFrame();
        if (GrabCard == 2 && libs_.flashPoint) return libs_.flashPoint->VideoFrame();
    } catch (const std::exception&) {
    }
    return {};
}

void frmIMAGE::SetGridPicture(const QImage& picture) {
    grid_ = picture;
    update();
}

QImage frmIMAGE::Composite() {
    // Works on a copy because the overlay must keep its key-coloured places for the next frame;
    // video and reticle drawn into it would stay there.
    QImage shown = overlay_.copy();
    ShowThroughKey(shown, LiveFrame());
    QPainter p(&shown);
    if (!grid_.isNull()) {
        // The grid's dark lines over the picture; its white leaves it.
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.drawImage(0, 0, grid_);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    auto pen = [&](int32_t colour, int16_t style = 1) {
        QPen q(FromColourNumber(colour));
        q.setCosmetic(true);
        // Any style other than 2 and 3 is drawn solid.
        q.setStyle(style == 2 ? Qt::DashLine : style == 3 ? Qt::DotLine : Qt::SolidLine);
        p.setPen(q);
        p.setBrush(Qt::NoBrush);
    };
    const ReticleControls& r = Reticle;
    // The cross lines span the picture through their crossing, turned by
    // the cross's turn.
    const QPointF cross(r.Line2.X1, r.Line1.Y1);
    // Width plus height is longer than the diagonal, 1120 against 800 for 640 by 480, so from any
    // crossing inside the picture the lines reach its edges at any turn.
    const double span = shown.width() + shown.height();
    const QPointF along(std::cos(r.CrossTurn) * span, std::sin(r.CrossTurn) * span);
    // A quarter turn of `along`: with no turn, `along` is (1120, 0) and `across` is (0, 1120), so
    // Line1 lies flat and Line2 stands upright.
    const QPointF across(-along.y(), along.x());
    if (r.Line1.Visible) {
        pen(r.Line1.BorderColor, r.Line1.BorderStyle);
        p.drawLine(cross - along, cross + along);
    }
    if (r.Line2.Visible) {
        pen(r.Line2.BorderColor, r.Line2.BorderStyle);
        p.drawLine(cross - across, cross + across);
    }
    for (int i = 0; i <= 4; ++i) {
        const ShapeControl& c = r.ConCircle[i];
        if (!c.Visible || c.Width <= 0) continue;
        pen(c.BorderColor);
        p.drawEllipse(QRectF(c.Left, c.Top, c.Width, c.Height));
    }
    if (r.Shape1.Visible && r.Shape1.Width > 0) {
        pen(r.Line2.BorderColor);
        // Qt's outline reaches one pixel beyond the given size, so 1 is taken off: a Width of 20
        // covers 20 pixels.
        p.drawRect(QRectF(r.Shape1.Left, r.Shape1.Top, r.Shape1.Width - 1, r.Shape1.Height - 1));
    }
    pen(r.Line4.BorderColor);
    p.drawLine(QPointF(r.Line4.X1, r.Line4.Y1), QPointF(r.Line4.X2, r.Line4.Y2));
    for (const LineControl* l : {&r.Line5, &r.Line6})
        if (l->Visible) {
            // Red, as the lowest byte is the red one.
            pen(0x0000FF);
            p.drawLine(QPointF(l->X1, l->Y1), QPointF(l->X2, l->Y2));
        }
    if (shpMousePointer.Visible && shpMousePointer.Width > 0) {
        pen(shpMousePointer.BorderColor);
        p.drawEllipse(QRectF(shpMousePointer.Left, shpMousePointer.Top, shpMousePointer.Width,
                             shpMousePointer.Height));
    }
    return shown;
}

void frmIMAGE::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Shows wherever the window is larger than the composite, which is drawn unscaled from the top
    // left.
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, Composite());
}

} // namespace image
