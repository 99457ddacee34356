// The tool commands that arm no edge tool of their own (the silhouette
// kinds, the element search at the cross line, the focus window's reset)
// and the silhouette runs inside the box tool.
#include "autotools/AutoTools.h"
#include "autotools/ScanLines.h"
#include "imagetools/ToolFigures.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "programlines/CommandCodes.h"

#include <QColor>

#include <stdexcept>

namespace codes = partprogram::codes;

namespace autotools {

namespace pb = platform::basic;

namespace {

constexpr QRgb kLightMagenta = 0xFFFF00FF;
constexpr int16_t kMsgCountCancelled = 1954;

// The silhouette routines' side: messages, the gauge offset of the drawing,
// the dot, and the point handed on.
class SilhouetteSide : public imagetools::SilhouetteHost {
public:
    // Holds the host by reference and is built on the stack for a single silhouette run, so
    // neither it nor its callback may be kept beyond that run.
    SilhouetteSide(AutoToolsHost& host, double gx, double gy,
                   std::function<void(float, float)> take)
        : host_(host), gx_(gx), gy_(gy), take_(std::move(take)) {}
    void ShowMessage(int16_t number) override { host_.ShowMessage(number, true); }
    void GaugeOffsetPixels(double& dx, double& dy) override { dx = gx_, dy = gy_; }
    void MarkPoint(float x, float y) override {
        imagetools::DrawSurface& s = host_.Surface();
        // The pen width belongs to the shared drawing surface, so it is put back after the dot;
        // otherwise later figures would be drawn 4 wide.
        const int16_t width = s.DrawWidth;
        s.DrawWidth = 4;
        s.PSet(x, y, kLightMagenta);
        s.DrawWidth = width;
        host_.Repaint();
    }
    // The third argument is dropped: the callback needs only the position.
    void TakeImagePoint(float x, float y, int16_t) override { take_(x, y); }

private:
    AutoToolsHost& host_;
    double gx_, gy_;
    std::function<void(float, float)> take_;
};

} // namespace

// Serves both silhouette kinds. They start the same ball-end point command and differ only in the
// kind given to ArmTool and in the command number kept in AutoToolCalType.
void AutoTools::ArmSilhouette(int16_t command) {
    ClearfrmVELNTempList();
    // The tip leaves no kind behind; the count keeps the box's.
    ArmTool(command == 42 ? 0 : 2, 2, 101, 2);
    st_.AutoToolCalType = command;
    host_.SetFixedPointCount(true);
    host_.StartCommand(std::string(codes::kBallEndPoint));
    host_.ChangeToPick();
}

// Unlike the silhouette kinds this starts a plain point command, and it clears the automatic tools
// itself before arming kind 15.
void AutoTools::ArmElementSearch() {
    ClearfrmVELNTempList();
    ClearAutoTools();
    ArmTool(15, 1, 101, 0);
    st_.PrevToolKind = 1;
    st_.FixedThresholdMode = 0;
    host_.SetFixedPointCount(true);
    host_.StartCommand(std::string(codes::kPoint));
    host_.ChangeToPick();
    host_.ShowCrossLines();
}

// Brings the focus window back to the corners in the settings file. The same four numbers go to
// the host and to the tool set, so both must be changed together.
void AutoTools::ResetFocusWindow() {
    imagetools::ToolSet& t = host_.Tools();
    imagetools::DrawSurface& s = host_.Surface();
    host_.ClearTools();
    auto read = [&](const char* key, const char* def) {
        std::string text =
            platform::profile::GetPrivateProfileString("SYSTEM", key, def, 255, host_.IniFile());
        const char mark = host_.DecimalMark();
        // The file is written with a point, while the number check expects the host's decimal
        // mark: with a comma as mark, "270.5" has to become "270,5" first.
        for (char& ch : text)
            if (ch == '.') ch = mark;
        const auto v = pb::NumberChecked(text, mark);
        const auto f = v ? pb::CheckedFloat(*v) : std::nullopt;
        // Text that is no number, or does not fit a float, falls back to the built-in default,
        // which is parsed with a point whatever the host's mark is.
        return f.value_or(static_cast<float>(pb::ToNumber(def, '.')));
    };
    const float x1 = read("FocusX1", "270"), y1 = read("FocusY1", "190");
    const float x2 = read("FocusX2", "370"), y2 = read("FocusY2", "290");
    host_.SetFocusWindow(x1, y1, x2, y2);
    // The array is used from index 1 and runs round the rectangle, so 1 and 3 are opposite
    // corners. The focus record in FormatAutoToolRecord writes just these two and relies on that
    // order.
    t.FocusWinPts[1] = {x1, y1};
    t.FocusWinPts[2] = {x1, y2};
    t.FocusWinPts[3] = {x2, y2};
    t.FocusWinPts[4] = {x2, y1};
    t.CheckEdit = -1;
    // The colour is borrowed for the black frame and restored before the selection points are
    // drawn.
    const QRgb pen = s.ForeColor;
    s.ForeColor = qRgb(0, 0, 0);
    s.Box(x1, y1, x2, y2);
    s.ForeColor = pen;
    t.plIsDrawElement = 0;
    st_.PrevToolKind = 1;
    imagetools::DrawPointOfSelElem(t, s, 50);
    host_.Repaint();
}

void AutoTools::ScanSilhouetteEnd(imagetools::EdgeFinder& f, imagetools::GraySource& frame) {
    const imagetools::ToolSet& t = host_.Tools();
    // The coordinates must be in Results before AutoToolsResult is called, since the call itself
    // passes only a 1.
    SilhouetteSide side(host_, gaugePixX_, gaugePixY_, [this](float x, float y) {
        st_.Results.ImgPtX = x, st_.Results.ImgPtY = y;
        AutoToolsResult(1);
    });
    // Required as output arguments but not read here; the point is taken through the callback
    // above.
    float tx = 0, ty = 0;
    imagetools::CalTipPoint(f, frame, side, t.BoxToolX1, t.BoxToolY1, t.BoxToolX3, t.BoxToolY3,
                            static_cast<float>(host_.Settings().Point_para_mod_ave), tx, ty);
}

void AutoTools::ScanSilhouetteCount(imagetools::GraySource& frame) {
    const imagetools::ToolSet& t = host_.Tools();
    const float X1 = t.BoxToolX1, Y1 = t.BoxToolY1, X2 = t.BoxToolX2, Y2 = t.BoxToolY2;
    const float X3 = t.BoxToolX3, Y3 = t.BoxToolY3, X4 = t.BoxToolX4;
    const float Y4 = t.BoxToolY4;
    const std::array<float, 8> q = SilhouetteCountQuad(t);
    // Created on the first count and kept for later ones, so its settings, the threshold included,
    // outlive a single run.
    if (!silhouette_) silhouette_ = std::make_unique<imagetools::Silhouette>();
    imagetools::Silhouette& sil = *silhouette_;
    const bool replaying = host_.RunMode() == RunState::Replaying;
    // A replay puts the recorded threshold in place before the region is computed, and passes the
    // flag along with the call.
    if (replaying) sil.colorY_threshold = st_.colorY_threshold;
    if (!sil.CalProjectileRegion(frame, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], replaying))
        throw std::out_of_range("the silhouette box lies outside the picture");
    // [frmShowProjectile] FormShow not 0 shows the region first, except in a
    // replay that runs on without the operator (RepeatMode 0).
    const bool preview = platform::profile::GetProfileNumber("frmShowProjectile", "FormShow", "0",
                                                             255, host_.IniFile()) != 0 &&
                         !(replaying && host_.Settings().RepeatMode == 0);
    if (preview) {
        // The operator's choice goes into a copy. When the dialog is cancelled the function
        // returns with both the stored colour and the stored threshold as they were.
        bool white = st_.SilhouetteWhite;
        if (!host_.AskSilhouetteThreshold(sil, white)) {
            host_.ShowMessage(kMsgCountCancelled, true);
            return;
        }
        st_.SilhouetteWhite = white;
    }
    // Read back only after the preview, so a threshold changed there is the one that is kept.
    st_.colorY_threshold = static_cast<float>(sil.colorY_threshold);
    // The objects dark on a bright ground unless the operator or the
    // replayed record asked for white ones.
    SilhouetteSide side(host_, gaugePixX_, gaugePixY_, [this](float x, float y) {
        // Runs for each point handed on; every point overwrites the one before, so AutoToolsResult
        // has to deal with it within the call.
        st_.Results.ImgPtX = x, st_.Results.ImgPtY = y;
        AutoToolsResult(1);
    });
    // The corners as the tool holds them, not the quad pulled in by 2 % that the region was
    // computed from.
    const float box[8] = {X1, Y1, X2, Y2, X3, Y3, X4, Y4};
    sil.BinaryAndCount(side,
                       st_.SilhouetteWhite ? imagetools::Silhouette::Polarity::White
                                           : imagetools::Silhouette::Polarity::Black,
                       box);
}

} // namespace autotools
