// The automatic focus of the image tools: the sweep through the motion
// controller, the search between the limits, the focus area and the focus
// indicator's live value.
#include "app/AutoToolsLink.h"
#include "programlines/CommandCodes.h"

#include <QPainter>
#include <QPushButton>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/AppParts.h"
#include "autotools/FocusSweep.h"
#include "autotools/FrameSnapshot.h"
#include "counters/PositionReader.h"
#include "focus/FocusArea.h"
#include "focus/FocusLimits.h"
#include "focus/FrameRating.h"
#include "keyin/ImageElements.h"
#include "marks/frmAFSelCalType.h"
#include "motion/controller/Coordinates.h"
#include "motion/controller/Moves.h"
#include "motion/serialbox/BoxFrames.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

namespace codes = partprogram::codes;

namespace app {

namespace {

// The sweep on the motion controller: jogs and stops by command texts, Z
// moves as the replayed moves go, frames of the focus rectangle saved from
// the image window's card and rated by the frame rating.
class ControllerFocus : public autotools::FocusSweepHost {
public:
    ControllerFocus(AppParts& p, MotionSeam& m, ImageSeam& image, AutoToolsLink& tools)
        : p_(p), m_(m), image_(image), tools_(tools) {}
    // However the sweep ends, the destructor puts back what it may have left behind: a wait cursor
    // still pushed, and a simulated clock still held at a frame pace.
    ~ControllerFocus() override {
        if (hourglass_) QApplication::restoreOverrideCursor();
        if (pace_ > 0) p_.counters.MachineClock().Release();
    }
    // With a frame pace the simulated machine's time stands during a
    // phase's jog and goes on by the pace at each saved frame.
    void SetFramePace(double seconds) { pace_ = seconds; }
    // The two clock calls lie on opposite sides of the send. A bare "ST" frees the clock first, so
    // that the simulated machine has running time in which to stop. A text containing ";BGZ" is
    // sent before the clock is paced, so the jog is under way when time begins to go by frames.
    // The stop is matched as the whole text, so "ST" with anything added would leave the clock
    // paced.
    void SendGalilCmd(const std::string& c) override {
        platform::sim::PacedClock& clock = p_.counters.MachineClock();
        if (pace_ > 0 && c == "ST") clock.Release();
        motion::SendGalilCmd(m_.Context(), c);
        if (pace_ > 0 && c.find(";BGZ") != std::string::npos) clock.Pace();
    }
    // The second argument is dropped: the plain and the corrected move both take the same path
    // through Move.
    void MoveZ(float target, float) override { Move(target); }
    void MoveZCorrected(float target) override { Move(target); }
    // Z in the stage's own units, as AutoFocus uses for the sweep's ends; Move alone converts to
    // counts.
    float ZNow() override {
        float x = 0, y = 0, z = 0;
        tools_.StagePosition(x, y, z);
        return z;
    }
    int32_t SaveFrame(const std::string& path, int16_t l, int16_t t, int16_t w,
                      int16_t h) override {
        const int32_t saved = image_.Iv4().IV4BMPSave(path, l, t, w, h, 4);
        // Stepped after the save, so the frame belongs to the Z that stood before the step. The
        // step is made whether or not the save succeeded.
        p_.counters.MachineClock().Step(pace_);
        return saved;
    }
    void CheckIV4Result(int32_t) override {}
    float Cal_Sharpness(const std::vector<float>& zs, int32_t n, int32_t method, double parameter,
                        const std::string& folder, double minRise) override {
        return focus::Cal_Sharpness(zs.data(), n, method, parameter, folder, minRise);
    }
    double Monotonic() override { return m_.Monotonic(); }
    bool MotionAborted() override { return m_.State().MotionAbort == -1; }
    void ClearMotionAbort() override { m_.State().MotionAbort = 0; }
    void SetTimers(bool on) override { m_.SetTimers(on); }
    void SetMotionBusy(int16_t b) override { m_.State().MotionBusy = b; }
    void SetManualMoveState(int16_t s) override { m_.State().ManualMoveState = s; }
    void Hourglass(bool on) override {
        // Qt keeps override cursors on a stack. Ignoring a repeated state keeps one push for one
        // restore, which the destructor relies on too.
        if (on == hourglass_) return;
        hourglass_ = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void Failed(int16_t message) override { message_ = message; }
    std::string CncSetting(const std::string& key, const std::string& fallback) override {
        return platform::profile::GetPrivateProfileString("CNC", key, fallback, 256,
                                                          p_.state.IniFileName);
    }
    int16_t message_ = 0;

private:
    // The present X and Y are read first and sent along unchanged, so only Z moves. PosToCounts
    // overwrites its three arguments, so the target must be put into z before it runs.
    void Move(float target) {
        float x = 0, y = 0, z = 0;
        tools_.StagePosition(x, y, z);
        z = target;
        motion::PosToCounts(p_.counters.Context(), x, y, z);
        motion::MoveXYZProbePair(m_.Context(), x, y, z, m_.State().DMC_SPEED, motion::kPlainMove);
    }
    AppParts& p_;
    MotionSeam& m_;
    ImageSeam& image_;
    AutoToolsLink& tools_;
    bool hourglass_ = false;
    // Seconds of simulated time for each saved frame; 0 leaves the clock unpaced.
    double pace_ = 0;
};

// A private folder for the sweep's frames, removed with everything in it.
struct FrameFolder {
    // Empty when no folder could be made; users of the struct must test this before they build
    // file names from it.
    std::filesystem::path path;
    FrameFolder() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        // mkdtemp writes the final name over the X characters, so it needs this modifiable string.
        // It returns null on failure, and path then stays empty.
        std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "tav-focus-XXXXXX");
        if (char* made = ::mkdtemp(pattern.data())) path = made;
    }
    ~FrameFolder() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do. An empty path is left alone.
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

} // namespace

// Checks come first and tell their reason, then the focus rectangle and method are settled, and
// the sweep runs through ControllerFocus. True comes back only for a sweep that finished; each
// refusal or failure has been told to the operator before false is returned.
bool AutoToolsLink::AutoFocus() {
    image::frmIMAGE* w = p_.w.image;
    // Without a motorised Z or a live picture nothing was looked at: the
    // reason alone.
    auto cannot = [this](const std::string& why) {
        p_.ui.MsgBox(why, platform::vbInformation, p_.state.AppTitle);
        return false;
    };
    if (!motion_.ControllerOpen())
        return cannot("The auto focus moves Z through the motion controller, which is not open.");
    if (!w || w->CaptureSource() != 1) return cannot("The auto focus needs the live picture.");
    const imagetools::ToolSet& t = w->OverlayTools();
    // The rectangle of corners 1 to 3.
    const auto& c1 = t.FocusWinPts[1];
    const auto& c2 = t.FocusWinPts[2];
    const auto& c3 = t.FocusWinPts[3];
    float left, right, top, bottom;
    // Corners 1 and 2 share one side, which may run across or down. With (100,50), (300,50),
    // (300,200) the x values differ, so 1 and 2 give left 100 and right 300, and corner 3 gives
    // bottom 200. With (100,50), (100,200), (300,200) they are equal, so corner 3 gives the right
    // edge and corner 2 the bottom; the rectangle is the same.
    if (c1.x != c2.x) {
        left = std::min(c1.x, c2.x), right = std::max(c1.x, c2.x);
        top = std::min(c1.y, c3.y), bottom = std::max(c1.y, c3.y);
    } else {
        left = std::min(c1.x, c3.x), right = std::max(c1.x, c3.x);
        top = std::min(c1.y, c2.y), bottom = std::max(c1.y, c2.y);
    }
    // The rectangle saved lies in the picture and has an inside to rate.
    left = std::clamp(left, 0.0f, 639.0f), right = std::clamp(right, 0.0f, 639.0f);
    top = std::clamp(top, 0.0f, 479.0f), bottom = std::clamp(bottom, 0.0f, 479.0f);
    // Clamping can flatten a rectangle: one lying from x 700 to 800 becomes 639 to 639, width 0,
    // and is refused here.
    if (right - left < 3 || bottom - top < 3) return cannot(p_.msg ? p_.msg(1802) : "1802");
    // A replayed record brings its own method; a number outside 1..4 is a
    // texture rated by the lens.
    if (RunMode() != autotools::RunState::Replaying) afCalType_ = ChosenFocusMethod();
    // ChosenFocusMethod returns 1 to 4, so this matters for a replayed number only: a ScaleLength
    // of 350 gives method 2, one of 120 gives method 1.
    if (afCalType_ < 1 || afCalType_ > 4) afCalType_ = p_.optics.Lens.ScaleLength >= 300 ? 2 : 1;
    autotools::FocusSweepSettings set;
    const motion::MotionState& ms = motion_.State();
    set.FocusSpeed = ms.FocusSpeed, set.FocusSpeedFinesearch = ms.FocusSpeedFinesearch;
    set.DMC_SPEED = ms.DMC_SPEED, set.MotorType = ms.MotorType;
    set.GalilDMC = p_.counters.State().GalilDMC;
    set.AutoFocusDistFinesearch = w->CurrentSettings().AutoFocusDistFinesearch;
    // Declared before the host and kept until the function returns, so the frames exist for as
    // long as the sweep may rate them.
    FrameFolder folder;
    if (folder.path.empty()) return cannot(p_.msg ? p_.msg(1412) : "1412");
    set.folder = folder.path.string() + "/";
    ControllerFocus host(p_, motion_, image_, *this);
    host.SetFramePace(framePace_);
    float x = 0, y = 0, z = 0;
    StagePosition(x, y, z);
    // The sweep spans this distance to both sides of the present Z: from Z 10 with a distance of 2
    // it gets the ends 12 and 8.
    const float dist = w->CurrentSettings().AutoFocusDist;
    using platform::basic::CInt;
    const autotools::FocusSweepResult r =
        autotools::AutoFocusSweep(host, z + dist, z - dist, CInt(left), CInt(top),
                                  CInt(right - left), CInt(bottom - top), afCalType_, set);
    if (!r.done) {
        std::string text = p_.msg ? p_.msg(r.message) : std::to_string(r.message);
        text += "\n" + (p_.msg ? p_.msg(1801) : std::string("1801"));
        p_.ui.MsgBox(text, platform::vbInformation, p_.state.AppTitle);
        return false;
    }
    return true;
}

namespace {

// The serial motion box under the search between limits: moves that return
// at once, the end-of-move report the measuring window's tick takes in.
class BoxLimitFocus : public focus::LimitSearchHost {
public:
    BoxLimitFocus(AppParts& p, MotionSeam& m, AutoToolsLink& tools,
                  const std::function<double()>& read)
        : p_(p), m_(m), tools_(tools), read_(read) {}
    void Tick() override { m_.MainLoopTick(); }
    // Unlike the controller's host, this one answers in counts, because FocusBetweenLimits hands
    // the search its start and both limits in counts.
    float ZNow() override {
        float x = 0, y = 0, z = 0;
        tools_.StagePosition(x, y, z);
        motion::PosToCounts(p_.counters.Context(), x, y, z);
        return z;
    }
    // Taking the report also clears it, so one finished move answers true once and cannot pass for
    // the end of the next.
    bool TakeMoveDone() override {
        if (p_.counters.State().MotionBoxGoToOK != -1) return false;
        p_.counters.State().MotionBoxGoToOK = 0;
        return true;
    }
    void ClearMoveDone() override { p_.counters.State().MotionBoxGoToOK = 0; }
    void StartMoveZ(float target) override { motion::BoxMoveZ(m_.Context(), target, -1); }
    void MoveZ(float target) override { motion::BoxMoveZ(m_.Context(), target, 0.2f); }
    void StopMotion() override {
        // The search's own stop is no operator's stop.
        motion::StopMotion(m_.Context());
        // Cleared after the stop and not before it: MotionAborted reads this same flag, and a -1
        // left here would look like an abort.
        m_.State().MotionAbort = 0;
    }
    void SendBoxFrame205() override { motion::SendBoxFrame205(m_.Context()); }
    double ReadFocus() override { return read_(); }
    bool MotionAborted() override { return m_.State().MotionAbort == -1; }
    double Monotonic() override { return m_.Monotonic(); }
    void BetweenPasses() override {
        // One video period with the window events running.
        const double until = m_.Monotonic() + 0.04;
        // The events run at least once, even if that first round alone outlasts the 0.04 s.
        do
            m_.ProcessEvents();
        while (m_.Monotonic() < until);
    }

private:
    AppParts& p_;
    MotionSeam& m_;
    AutoToolsLink& tools_;
    // Held by reference, so the caller's function must outlive this host; in FocusBetweenLimits
    // both last for the one call.
    const std::function<double()>& read_;
};

} // namespace

// Asks for an upper and a lower Z, turns them and the present position into counts, and lets the
// limit search drive the serial box between them. The focus value comes from the caller's read
// function, and s is the reading state handed on to the search.
void AutoToolsLink::FocusBetweenLimits(const std::function<double()>& read,
                                       focus::FocusReadingState& s) {
    auto say = [this](int16_t n) {
        p_.ui.MsgBox(p_.msg ? p_.msg(n) : std::to_string(n), platform::vbInformation,
                     p_.state.AppTitle);
    };
    // This refusal comes before any timer or motion state is touched, so it has nothing to put
    // back.
    if (p_.counters.State().LinearCard != "O" || p_.counters.State().GalilDMC == 1)
        return say(focus::kLimitSearchNoBox);
    motion::MotionContext& mc = motion_.Context();
    // Stopped before the prompts and left so through the search, which calls the main loop's tick
    // itself through the host. Both exits below turn the timers on again; any exit added between
    // must do the same.
    motion_.SetTimer1(false);
    motion_.State().MotionAbort = 0;
    motion::SendBoxSpeed(mc, 1);
    float x = 0, y = 0, z = 0;
    StagePosition(x, y, z);
    // The present Z in stage units is offered as the default for both limits. It is written with a
    // point, the mark the typed answer is read with.
    const std::string now = platform::basic::CStr(z, '.');
    // A limit that is no number would send Z to 0: nothing moves then.
    auto limit = [&](int16_t prompt) {
        const std::string typed =
            p_.ui.InputBox(p_.msg ? p_.msg(prompt) : std::string(), p_.state.AppTitle, now);
        return platform::basic::NumberChecked(platform::basic::Trim(typed), '.',
                                              platform::basic::kFloatRange);
    };
    const std::optional<double> upper = limit(1809);
    // Once the upper limit is refused, the lower one is not asked for.
    const std::optional<double> lower = upper ? limit(1810) : std::nullopt;
    if (!upper || !lower) {
        motion_.SetTimers(true);
        return say(focus::kLimitSearchNoLimit);
    }
    // PosToCounts converts X, Y and Z in place, so xs and ys are set back to stage units before
    // each further call. Without that, the second and third calls would convert counts as if they
    // were positions. After these lines z, zu and zl are all in counts.
    float zu = static_cast<float>(*upper), zl = static_cast<float>(*lower), xs = x, ys = y;
    motion::PosToCounts(p_.counters.Context(), xs, ys, z);
    xs = x, ys = y;
    motion::PosToCounts(p_.counters.Context(), xs, ys, zu);
    xs = x, ys = y;
    motion::PosToCounts(p_.counters.Context(), xs, ys, zl);
    BoxLimitFocus host(p_, motion_, *this, read);
    const focus::LimitSearchResult r = focus::AutoFocusBetweenLimits(host, s, z, zu, zl);
    say(r.done ? 1481 : r.message);
    motion_.SetTimers(true);
    // Done after a failed search as well as a good one; the two early exits leave it alone.
    motion_.SetRepeatAutoStep(-1);
}

// Joins two choices in one number: the kind of rating, 1 or 2, and whether the lens has a
// ScaleLength of 300 or more. Kind 1 gives 1 or 2, kind 2 gives 3 or 4, the higher of each pair
// for the large ScaleLength. Calling it uses up a loaded dialog, so a second call reads the stored
// setting.
int16_t AutoToolsLink::ChosenFocusMethod() {
    // The dialog's choice while it is loaded, else the stored one; the next
    // showing reads the stored one afresh.
    int kind = 1;
    if (afSel_) {
        kind = afSel_->Chosen();
        afSel_->deleteLater();
        afSel_ = nullptr;
    } else {
        const std::string stored = platform::profile::GetPrivateProfileString(
            "SYSTEM", "FocusType", "1", 10, p_.state.IniFileName);
        // Only the first character counts: "2" and "25" both give 2, while an empty text or any
        // other start gives 1.
        kind = stored.empty() ? 1 : stored[0] == '2' ? 2 : stored[0] == '3' ? 3 : 1;
    }
    if (kind == 3) {
        // The whole picture decides: saved, then rated as texture or profile.
        FrameFolder folder;
        const std::string file = (folder.path / "tmpAFI.BMP").string();
        // The folder is tested first, because with an empty path the file name would be relative
        // to the working folder. A result of 0 from the card means the picture was saved.
        const bool saved =
            !folder.path.empty() && image_.Iv4().IV4BMPSave(file, 0, 0, 640, 480, 4) == 0;
        // A picture that could not be saved falls back to kind 1.
        kind = saved && focus::AutoSelectCalculateType(file) != 1 ? 2 : 1;
    }
    const bool fine = p_.optics.Lens.ScaleLength >= 300;
    // For example, kind 2 with a ScaleLength of 350 gives 4, and with 120 gives 3.
    return static_cast<int16_t>(kind == 2 ? (fine ? 4 : 3) : (fine ? 2 : 1));
}

void AutoToolsLink::FocusButton() {
    if (!afSel_) afSel_ = new marks::frmAFSelCalType(p_.state.IniFileName, p_.msg, p_.w.main);
    afSel_->exec();
    // exec runs its own event loop, in which ChosenFocusMethod may have taken the dialog and
    // cleared the pointer, so it is tested again.
    if (afSel_ && afSel_->ExitFlag) {
        afSel_->deleteLater();
        afSel_ = nullptr;
        return;
    }
    // The dialog stays loaded on this path, so that ChosenFocusMethod can read the choice from it
    // and then release it.
    if (p_.w.main) p_.w.main->RunAutoFocus();
}

// Spreads one set of sweep values over the places they are kept: the method here, the speeds in
// the motion state, the distances in the image window. The method holds only while a program is
// replaying, since AutoFocus otherwise chooses afresh. Without an image window the distances are
// dropped.
void AutoToolsLink::SetFocusSweep(int16_t method, int16_t speed, int16_t fineSpeed, float dist,
                                  float fineDist) {
    afCalType_ = method;
    {
        motion_.State().FocusSpeed = speed;
        motion_.State().FocusSpeedFinesearch = fineSpeed;
    }
    if (p_.w.image) p_.w.image->SetFocusSweepDistances(dist, fineDist);
}

void AutoToolsLink::SetFocusWindow(float x1, float y1, float x2, float y2) {
    if (p_.w.image) p_.w.image->SetFocusWindowCorners(x1, y1, x2, y2);
}

void AutoToolsLink::SaveFocusArea() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    const imagetools::ToolSet& t = w->OverlayTools();
    // Corners 1 and 3 lie opposite each other, so these four numbers are enough to rebuild the
    // rectangle.
    const float v[4] = {t.FocusWinPts[1].x, t.FocusWinPts[1].y, t.FocusWinPts[3].x,
                        t.FocusWinPts[3].y};
    const char* keys[4] = {"FocusX1", "FocusY1", "FocusX2", "FocusY2"};
    bool stored = true;
    // The write stands before "&& stored", so all four keys are attempted even after one has
    // failed; the other order would skip the rest.
    for (int i = 0; i < 4; ++i)
        stored = platform::profile::WritePrivateProfileString(
                     "SYSTEM", keys[i], platform::basic::Format(v[i], "0.000", '.'),
                     p_.state.IniFileName) &&
                 stored;
    // An area that could not be stored was told; the stored one stays.
    if (!stored) return;
    w->SetFocusWindowCorners(v[0], v[1], v[2], v[3]);
}

void AutoToolsLink::StoreImageElements(const std::vector<autotools::ToolSegment>& lines,
                                       const std::vector<autotools::ToolArc>& arcs, float, float,
                                       float) {
    // The point is in the point buffer's first record already.
    if (!p_.cycle) return;
    measuring::CommandCycle& c = *p_.cycle;
    for (const autotools::ToolSegment& l : lines)
        keyin::StoreImgLine(c, {l.X, l.Y, l.L, l.M, l.N, l.Length});
    for (const autotools::ToolArc& a : arcs)
        keyin::StoreImgArc(c, {a.CX, a.CY, a.R, a.EndAng, a.StartAng, a.Spare});
    // Runs even when both lists are empty, as for a tool that yields a point alone.
    keyin::StoreImgPoint(c);
    // Comes last, so that the view is fitted with the new elements already stored.
    view3d_.ZoomAll();
}

float AutoToolsLink::ImageMeasureZ() {
    return p_.w.image ? p_.w.image->ImageMeasureZ() : 0;
}

namespace {

// The gray values of a rectangle of the live picture, one card read.
std::vector<uint8_t> LiveGray(ImageSeam& image, int x, int y, int w, int h) {
    // Needs a width and height above 0, since a negative one would become a huge size here. The
    // pixels start at 0, so any the card does not fill count as black.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    image.Iv4().IV4RdPixelRect(x, y, w, h, pixels.data(), 1);
    std::vector<uint8_t> gray(pixels.size());
    // The low byte stands for the gray value: 0x00808080 gives 0x80, which is 128.
    for (size_t i = 0; i < pixels.size(); ++i)
        gray[i] = static_cast<uint8_t>(pixels[i] & 0xFF);
    return gray;
}

} // namespace

float AutoToolsLink::LiveFocusValue(int left, int top, int w, int h) {
    // The rectangle clipped to the picture; one card read for all of it.
    const int x1 = std::clamp(left, 0, 640), y1 = std::clamp(top, 0, 480);
    // The right and bottom edges are exclusive, hence 640 and 480. A left of -10 with a width of
    // 50 becomes 0 to 40, so 40 columns are read.
    const int x2 = std::clamp(left + w, 0, 640), y2 = std::clamp(top + h, 0, 480);
    // Less than 3 pixels either way gives 0 without a read from the card.
    if (x2 - x1 < 3 || y2 - y1 < 3) return 0;
    const std::vector<uint8_t> gray = LiveGray(image_, x1, y1, x2 - x1, y2 - y1);
    image::frmIMAGE* img = p_.w.image;
    if (!img) return 0;
    return focus::FocusValue(gray.data(), x1, y1, x2 - x1, y2 - y1, img->FocusAreaMask());
}

// True means the command was handled here, which holds for 12 alone. Any other command first ends
// a running indicator and then gets false, so the caller still has to carry it out.
bool AutoToolsLink::FocusCommand(int16_t command) {
    image::frmIMAGE* w = p_.w.image;
    if (command == 12) {
        OpenFocusIndicator();
        return true;
    }
    if (w && w->FocusIndicatorOn()) {
        w->cmdFocusEnd();
        if (focusWin_) focusWin_->close();
    }
    return false;
}

void AutoToolsLink::OpenFocusIndicator() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    // A running indicator is only brought to the front; going on would restart its analysis and
    // store the area again. A window whose indicator has stopped is used again below.
    if (w->FocusIndicatorOn() && focusWin_) {
        focusWin_->raise();
        focusWin_->activateWindow();
        return;
    }
    if (!focusWin_) {
        optics::FocusWindowSource src;
        // These callbacks look up the image and counter windows through p_ at each call instead of
        // keeping pointers, so they cope with a window that is not there.
        src.FocusValue = [this](int l, int t, int ww, int hh) {
            return LiveFocusValue(l, t, ww, hh);
        };
        src.ZText = [this]() -> std::string {
            if (p_.w.counter && p_.w.counter->DispZ_Axis)
                return p_.w.counter->DispZ_Axis->text().toStdString();
            return "";
        };
        src.EndFocusEdit = [this] {
            if (p_.w.image) p_.w.image->EndFocusWindowEdit();
        };
        src.Closed = [this] {
            image::frmIMAGE* img = p_.w.image;
            if (!img) return;
            img->cmdFocusEnd();
            img->ClearTools(0);
        };
        src.Msg = [this](int n) { return p_.msg ? p_.msg(static_cast<int16_t>(n)) : ""; };
        src.Tell = [this](const std::string& text) {
            p_.ui.MsgBox(text, platform::vbInformation, p_.state.AppTitle);
        };
        src.iniFile = p_.state.IniFileName;
        focusWin_ = new optics::frmFocus(std::move(src), p_.w.main);
        // Qt deletes the window when it closes, so a later opening builds a new one with its
        // callbacks.
        focusWin_->setAttribute(Qt::WA_DeleteOnClose);
    }
    focusWin_->Timer1->start();
    focusWin_->show();
    FocusCicle();
}

void AutoToolsLink::FocusCicle() {
    image::frmIMAGE* w = p_.w.image;
    if (!w || !focusWin_) return;
    focusWin_->raise();
    // The focus window's gray values, its analysis and the start of the
    // indicator's run.
    const imagetools::ToolSet& t = w->OverlayTools();
    using platform::basic::CInt;
    const int x1 = CInt(t.FocusWinPts[1].x), y1 = CInt(t.FocusWinPts[1].y);
    const int x2 = CInt(t.FocusWinPts[3].x), y2 = CInt(t.FocusWinPts[3].y);
    // Sorting the corners allows a rectangle drawn in any direction. Here the far edges are
    // inclusive, hence 639 and 479, unlike in LiveFocusValue.
    const int gx1 = std::clamp(std::min(x1, x2), 0, 639),
              gx2 = std::clamp(std::max(x1, x2), 0, 639);
    const int gy1 = std::clamp(std::min(y1, y2), 0, 479),
              gy2 = std::clamp(std::max(y1, y2), 0, 479);
    // The whole grid is zeroed, so nothing from an earlier, larger window remains around the new
    // values.
    focusCells_.assign(static_cast<size_t>(focus::kCells) * focus::kCells, 0.0f);
    {
        // Inclusive edges need the extra 1: columns 100 to 300 are 201 columns. Even a rectangle
        // clamped to a single line still gives a size of 1.
        const int gw = gx2 - gx1 + 1, gh = gy2 - gy1 + 1;
        const std::vector<uint8_t> gray = LiveGray(image_, gx1, gy1, gw, gh);
        focus::PutGrayInCells(focusCells_, gray.data(), gx1, gy1, gw, gh);
    }
    const focus::FocusAnalysisResult r = focus::AnalyseFocusWindow(
        focusCells_, gx1, gy1, gx2, gy2, focus::kFocusWindowPath, w->FocusAreaMask());
    // The message only informs; the indicator is started afterwards all the same.
    if (r.message != 0)
        p_.ui.MsgBox(p_.msg ? p_.msg(r.message) : std::to_string(r.message), platform::vbOKOnly,
                     p_.state.AppTitle);
    focusWin_->cmdStartClick(static_cast<int16_t>(gx1), static_cast<int16_t>(gy1),
                             static_cast<int16_t>(gx2), static_cast<int16_t>(gy2));
    // The window is stored and shown for editing.
    SaveFocusArea();
    w->ResetFocusWindow();
}

} // namespace app
