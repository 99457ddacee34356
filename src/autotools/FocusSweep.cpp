/*
 * Finds the Z of the sharpest picture by jogging twice, first over a wide range and then over a
 * narrow one about the first result. In each phase Sweep::Phase saves numbered frames and records
 * their Z in zs, and the host rates them into one Z. The second phase refills zs and reuses the
 * file names from 1, so the first must be rated before it starts. Failures after the set-up leave
 * through one lambda that stops the jog, returns Z and clears up.
 */
#include "autotools/FocusSweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace autotools {

namespace {

// The coarse and the fine phase of the method numbers 1 to 4; a number
// outside takes those of 1.
struct MethodPhases {
    PhaseMethod coarse, fine;
};
// Indexed by the method number less 1: number 2 reads the second row, so coarse is {1, 0.2} and
// fine is {3, 0.2}.
constexpr MethodPhases kMethodPhases[] = {
    {{1, 0.2}, {2, 0.2}},
    {{1, 0.2}, {3, 0.2}},
    {{5, 0.0}, {5, 0.0}},
    {{7, 0.0}, {7, 0.0}},
};

const MethodPhases& PhasesOf(int32_t afCalType) {
    return afCalType >= 1 && afCalType <= 4 ? kMethodPhases[afCalType - 1] : kMethodPhases[0];
}

} // namespace

PhaseMethod CoarseMethod(int32_t afCalType) {
    return PhasesOf(afCalType).coarse;
}

PhaseMethod FineMethod(int32_t afCalType) {
    return PhasesOf(afCalType).fine;
}

namespace {

// Gives the command a whole number; to_string on the double itself would append six decimals.
// Halves go to the even neighbour, so 2.5 becomes 2.
std::string Num(double v) {
    return std::to_string(static_cast<long long>(platform::basic::RoundHalfEven(v)));
}

// Removes the BMP files of the frames' folder.
void RemoveFrames(const std::string& folder) {
    // With the error code a missing folder gives an empty walk instead of an exception.
    // Upper-casing the extension catches .bmp too, and the match is on the extension alone, not on
    // the frame names.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".BMP") std::filesystem::remove(e.path(), ec);
    }
}

// The state shared by both phases. zs[i] is the Z belonging to frame file i + 1, a pairing the
// rating depends on. Host and settings are references, so the object lives only within one sweep.
struct Sweep {
    FocusSweepHost& host;
    const FocusSweepSettings& set;
    int16_t left, top, width, height;
    std::vector<float> zs;

    void MoveTo(float z) {
        // Z values in the sweep are in the form ZNow returns; the zero offset is added only when a
        // move is commanded. A MotorType other than 1 or 2 commands no move.
        const float target = z + set.GalilZeroZ / 1000;
        if (set.MotorType == 1)
            host.MoveZ(target, 0);
        else if (set.MotorType == 2)
            host.MoveZCorrected(target);
    }
    // One phase from `start` at `speed`: frames until Z lies more than
    // `bound` from the start. False with `why` when a save failed, the
    // stage stood still past the time-out or the move was stopped.
    bool Phase(float start, double speed, float bound, bool checkSaves, int& frames, int16_t& why) {
        // The positioning move comes before the jog command, so the frames start at the lower end
        // of the range. On false the jog is still running and frames is unset; the caller has to
        // send the stop.
        MoveTo(start);
        host.SendGalilCmd("JG,," + Num(speed) + ";BGZ");
        host.Hourglass(true);
        zs.clear();
        const double began = host.Monotonic();
        int32_t i = 0;
        for (;;) {
            // Z is read just before its frame is saved, so the two belong together although the
            // stage keeps moving.
            const float z = host.ZNow();
            if (zs.size() < 100001) zs.push_back(z);
            const std::string path = set.folder + "tmpAfI" + std::to_string(i + 1) + ".BMP";
            const int32_t saved = host.SaveFrame(path, left, top, width, height);
            if (checkSaves) host.CheckIV4Result(saved);
            if (saved != 0) {
                why = kFocusSaveFailed;
                return false;
            }
            ++i;
            // The distance is twice bound because the start lies one bound below the middle: for a
            // middle of 5 and a bound of 1, the phase starts at 4 and ends once Z passes 6. This
            // test precedes the stop and time-out tests, so a range already covered counts as
            // finished.
            if (std::abs(z - start) > 2 * bound) break;
            if (host.MotionAborted()) {
                why = kFocusStopped;
                return false;
            }
            // The cap on zs ends the phase as well, so on success there is one Z for each saved
            // frame.
            if (zs.size() >= 100001 || host.Monotonic() - began > set.phaseTimeout) {
                why = kFocusNoTravel;
                return false;
            }
        }
        frames = i;
        host.SendGalilCmd("ST");
        return true;
    }
};

} // namespace

FocusSweepResult AutoFocusSweep(FocusSweepHost& host, float upper, float lower, int16_t left,
                                int16_t top, int16_t width, int16_t height, int32_t afCalType,
                                const FocusSweepSettings& set) {
    FocusSweepResult r;
    const float R = std::abs(upper - lower);
    host.SetTimers(false);
    host.ClearMotionAbort();
    // Multiplies the jog speed of both phases, so -1 reverses the jog.
    const int16_t F = platform::basic::ValOrInt16(host.CncSetting("Fdirection", "1"), 1);
    if (set.GalilDMC == 1) {
        host.SetMotionBusy(-1);
        host.SetManualMoveState(0);
        host.SendGalilCmd("ST;WT200");
        host.SendGalilCmd("XQ#BBB");
    }
    // The root reduces to sqrt(R) * FocusSpeed: R = 0.25 gives 0.5 * 10000 = 5000, and R = 4 gives
    // 20000. A wider range is therefore jogged faster, but not in proportion.
    const double vc = platform::basic::RoundHalfEven(std::sqrt(static_cast<double>(R) * 10000) /
                                                     100 * set.FocusSpeed);
    // Taken before any move, as it is both the middle of the coarse range and the place a failed
    // sweep returns to.
    const float z0 = host.ZNow();
    host.SendGalilCmd("SP,," + std::to_string(set.DMC_SPEED));
    Sweep s{host, set, left, top, width, height, {}};
    std::error_code ec;
    std::filesystem::create_directories(set.folder, ec);

    auto fail = [&](int16_t why) {
        // The stop goes first because a phase that returned false leaves the axis jogging, and the
        // move back must not start on top of that.
        host.SendGalilCmd("ST");
        host.Hourglass(false);
        host.SendGalilCmd("SP,," + std::to_string(set.DMC_SPEED));
        // Back where the sweep started, the timers running whatever the
        // motor type, and no frame left behind.
        s.MoveTo(z0);
        host.SetTimers(true);
        host.SetMotionBusy(0);
        RemoveFrames(set.folder);
        host.Failed(why);
        r.done = false;
        r.z = 0;
        r.message = why;
        return r;
    };

    const float S = z0 - R;
    int16_t why = 0;
    if (!s.Phase(S, vc * F, R, false, r.coarseFrames, why)) return fail(why);
    const PhaseMethod coarse = CoarseMethod(afCalType);
    // The wide range must show a clear rise: a window without edges rates
    // alike everywhere. The narrow one about it rises less.
    const float B =
        host.Cal_Sharpness(s.zs, r.coarseFrames, coarse.method, coarse.parameter, set.folder, 1.2);
    if (!std::isfinite(B)) return fail(kFocusNoPeak);

    // Centres the fine range on the coarse result: B = 5.1 with a distance of 0.2 runs from 4.9 to
    // just past 5.3.
    const float S2 = B - set.AutoFocusDistFinesearch;
    if (!s.Phase(S2, static_cast<double>(set.FocusSpeedFinesearch) * F, set.AutoFocusDistFinesearch,
                 true, r.fineFrames, why))
        return fail(why);
    host.Hourglass(true);
    const PhaseMethod fine = FineMethod(afCalType);
    // Coarse frames with higher numbers may still be in the folder, so the frame count tells the
    // rating where the fine ones end.
    const float B2 =
        host.Cal_Sharpness(s.zs, r.fineFrames, fine.method, fine.parameter, set.folder, 1.02);
    if (!std::isfinite(B2)) return fail(kFocusNoPeak);
    // The files can go only now, after the second rating has used them.
    RemoveFrames(set.folder);
    host.Hourglass(false);
    if (set.MotorType == 1) {
        host.SendGalilCmd("SP,," + std::to_string(set.DMC_SPEED));
        host.MoveZ(B2 + set.GalilZeroZ / 1000, 0.2f);
    } else if (set.MotorType == 2) {
        host.MoveZCorrected(B2 + set.GalilZeroZ / 1000);
    }
    host.SendGalilCmd("SP,," + std::to_string(set.DMC_SPEED));
    // A setting that is missing or not a number counts as 1.
    auto lead = [&](const char* key) {
        return platform::basic::CStr(platform::basic::ValOrFloat(host.CncSetting(key, "1"), 1));
    };
    host.SendGalilCmd("AC,," + lead("MoveACZ"));
    host.SendGalilCmd("DC,," + lead("MoveDCZ"));
    host.SetTimers(true);
    host.SetMotionBusy(0);
    r.done = true;
    r.z = B2;
    return r;
}

} // namespace autotools
