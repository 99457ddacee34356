/*
 * Carries out semicolon-joined controller commands on a simulated stage for X, Y and Z, and moves
 * the fourth axis W by arithmetic on the clock. DMCCommand drives it all: Update first settles
 * whatever has finished, Execute handles each command in turn, a waiting relative move starts, and
 * Update runs again. Nothing runs in the background, so an arrival shows in the flags and stop
 * codes only when a later command text comes in. A routine's move and the jogs share one stage:
 * while moveRunning_ is set, jog changes are only noted. The host speaks in counts and the machine
 * in mm. DMCOpen must succeed before the other DMC calls are accepted.
 */
#include "platform/devices/SimMotionLib.h"

#include "platform/sim/SimMachine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform::devices {
namespace {

constexpr int32_t kHandle = 1;
constexpr double kWCountsPerSecond = 25000; // the zoom axis when SP gives none
constexpr double kWTravel = 100000;         // the zoom axis's travel ends, counts

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Upper(std::string s) {
    // The cast matters: toupper is undefined for a negative char value.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A plain decimal number (sign, digits, one point), nothing else.
bool Number(const std::string& text, double& out) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 24) return false;
    size_t i = 0, digits = 0, points = 0;
    if (t[0] == '-' || t[0] == '+') i = 1;
    // The scan comes before strtod because strtod would also take exponents, hex and "inf", which
    // must be refused here.
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i])))
            ++digits;
        else if (t[i] == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    if (digits == 0) return false;
    out = std::strtod(t.c_str(), nullptr);
    return std::isfinite(out);
}

std::string Value4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.4f", v >= 0 ? " " : "", v);
    return buf;
}

std::string Count(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.0f", v >= 0 ? " " : "", v);
    return buf;
}

// Only capitals match; DMCCommand raises each command to upper case before Execute sees it.
int AxisIndex(char c) {
    switch (c) {
    case 'X':
        return 0;
    case 'Y':
        return 1;
    case 'Z':
        return 2;
    case 'W':
        return 3;
    default:
        return -1;
    }
}

// The axis letters after a two-letter command; empty means all. False for
// anything that is not an axis letter.
bool Axes(const std::string& rest, std::array<bool, 4>& axes) {
    axes = {rest.empty(), rest.empty(), rest.empty(), rest.empty()};
    for (char c : rest) {
        int a = AxisIndex(c);
        if (a < 0) return false;
        axes[static_cast<size_t>(a)] = true;
    }
    return true;
}

// "a,b,c,d" into the axes' values; an empty field keeps its value.
bool Fields(const std::string& rest, std::array<double, 4>& into) {
    // The work is done on a copy, so a refused list changes nothing. ",,500" sets the third value
    // and keeps the other three.
    std::array<double, 4> v = into;
    size_t start = 0;
    for (size_t a = 0; a < 4; ++a) {
        size_t comma = rest.find(',', start);
        std::string f =
            rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!Trim(f).empty() && !Number(f, v[a])) return false;
        if (comma == std::string::npos) {
            into = v;
            return true;
        }
        start = comma + 1;
    }
    return false; // more than four fields
}

bool Identifier(const std::string& s) {
    if (s.empty() || s.size() > 8 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

SimMotionLib::SimMotionLib(sim::SimMachine& machine) : m_(machine) {}

// A pure scale without any zero offset, so it also serves distances, speeds and accelerations.
// Absolute positions must go through ReadingToMm.
double SimMotionLib::CountToMm(int axis, double counts) const {
    return counts * m_.Axis(axis).resolution;
}

// The controller's encoders count along the axes, whichever way the scales count.
double SimMotionLib::Encoder(int axis) {
    return static_cast<double>(m_.Counts(axis) * m_.Axis(axis).countSign) -
           encoderZero_[static_cast<size_t>(axis)];
}

double SimMotionLib::Latched(int axis) {
    // Uses the same sign and zero as Encoder, so latched and present readings can be compared
    // directly.
    return static_cast<double>(m_.LatchedCounts()[static_cast<size_t>(axis)] *
                               m_.Axis(axis).countSign) -
           encoderZero_[static_cast<size_t>(axis)];
}

// Where a position of the controller's reading lies on the stage: after a DE
// the reading counts from the redefined zero, and so do the absolute targets
// and the soft limits.
double SimMotionLib::ReadingToMm(int axis, double counts) const {
    // With a zero of 1000 counts, a reading of 500 lies 1500 counts from the stage's own origin.
    return CountToMm(axis, counts + encoderZero_[static_cast<size_t>(axis)]);
}

// An unset variable reads 0 and is not created by asking.
double SimMotionLib::Variable(const std::string& name) const {
    auto it = vars_.find(name);
    return it == vars_.end() ? 0 : it->second;
}

// More than a getter: the first call after the travel time has run out ends the move, sets GOTOWOK
// for a WW routine and tells wStopped.
double SimMotionLib::WPosition() {
    if (!wMoving_) return wTo_;
    const double t = m_.GetClock().Now() - wT0_;
    // A move of no length has no duration; it arrives at once and never reaches the division
    // below.
    if (wDur_ <= 0 || t >= wDur_) {
        // Cleared before the callback, so a listener that asks for the position again gets wTo_
        // instead of ending the move a second time.
        wMoving_ = false;
        if (running_ == "WW") vars_["GOTOWOK"] = 1, running_.clear();
        if (wStopped) wStopped(wTo_);
        return wTo_;
    }
    // Constant speed without ramps: from 0 to 50000 in 2 s, the position after 0.5 s is 12500.
    return wFrom_ + (wTo_ - wFrom_) * t / wDur_;
}

int32_t SimMotionLib::DMCOpen(int32_t, int32_t, int32_t& handle) {
    if (openCode != kDmcOk) return openCode;
    open_ = true;
    handle = kHandle;
    // Touches made before the open must not trip the LFLAG watch.
    touchesSeen_ = m_.TouchCount();
    return kDmcOk;
}

int32_t SimMotionLib::DMCVersion(int32_t handle, std::string& text) {
    if (!open_ || handle != kHandle) return kDmcNotOpen;
    text = "Simulated motion controller 1.0\r\n";
    return kDmcOk;
}

int32_t SimMotionLib::DMCClose(int32_t handle) {
    if (!open_ || handle != kHandle) return kDmcNotOpen;
    // The stage is stopped while the handle still counts as open. Variables, labels and settings
    // outlive the close.
    StopAll(true);
    open_ = false;
    return kDmcOk;
}

int32_t SimMotionLib::DMCDownloadFile(int32_t handle, const std::string& path, const std::string&) {
    if (!open_ || handle != kHandle) return kDmcNotOpen;
    // The file is opened and read before anything is changed, so one that cannot be opened leaves
    // the running program and its labels as they were.
    std::ifstream in(path, std::ios::binary);
    if (!in) return kDmcFileError;
    std::set<std::string> labels;
    std::map<std::string, double> gears;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        // The program's gear ratios: "GEARX1=0.5".
        for (const char* g : {"GEARX1", "GEARY1", "GEARZ1"}) {
            double v = 0;
            // The 7 is the length of "GEARX1=". The name matches in either case, and a line whose
            // remainder is not a plain number is passed over.
            if (Upper(line).rfind(std::string(g) + "=", 0) == 0 && Number(line.substr(7), v))
                gears[g] = v;
        }
        if (line.size() < 2 || line[0] != '#') continue;
        size_t end = 1;
        while (end < line.size() && std::isalnum(static_cast<unsigned char>(line[end])))
            ++end;
        // A label ends at the first character that is not a letter or digit, so "#AAA;BG" is kept
        // as "AAA".
        labels.insert(Upper(line.substr(1, end - 1)));
    }
    // The old motion ends before the new labels take effect. Variables that the file does not name
    // keep their values.
    StopAll(true);
    for (const auto& [name, v] : gears)
        vars_[name] = v;
    labels_ = std::move(labels);
    // This one label decides the program's kind: with it, AAA becomes a relative move and the
    // motor type answer changes.
    servo_ = labels_.count("CORRECT") > 0;
    return kDmcOk;
}

int32_t SimMotionLib::DMCGetAdditionalResponseLen(int32_t handle, int32_t& length) {
    if (!open_ || handle != kHandle) return kDmcNotOpen;
    length = static_cast<int32_t>(additional_.size());
    return kDmcOk;
}

int32_t SimMotionLib::DMCGetAdditionalResponse(int32_t handle, std::string& buffer,
                                               int32_t length) {
    if (!open_ || handle != kHandle) return kDmcNotOpen;
    // What is handed out is also removed, so repeated calls drain the rest piece by piece. A
    // negative length counts as 0.
    const size_t n = std::min(additional_.size(), static_cast<size_t>(std::max(0, length)));
    buffer = additional_.substr(0, n);
    additional_.erase(0, n);
    return kDmcOk;
}

int32_t SimMotionLib::DMCCommand(int32_t handle, const std::string& command, std::string& reply,
                                 int32_t replyLength) {
    reply.clear();
    if (!open_ || handle != kHandle) return kDmcNotOpen;
    // Counts whole texts, not single commands; the start of a relative routine is timed by it.
    ++textNo_;
    // Settles finished moves and touches first, so the commands below read flags and stop codes
    // that are up to date.
    Update();
    int32_t rc = kDmcOk;
    std::string out;
    std::stringstream parts(command);
    std::string one;
    while (std::getline(parts, one, ';')) {
        one = Trim(one);
        // Recorded before it is run and in the sender's own case, so refused and empty commands
        // are in the list too.
        received_.push_back(one);
        std::string r;
        if (!Execute(Upper(one), r)) {
            // Answers of the commands before the refused one stay in front of the question mark,
            // and their effects stay in force.
            out += "?";
            rc = kDmcCommandError;
            break; // the controller drops the rest of the text
        }
        out += r;
    }
    // A text whose commands all succeed without an answer is acknowledged with a colon.
    if (rc == kDmcOk && out.empty()) out = ":";
    // A relative routine takes its distances from the text after its start.
    if (relativePending_ && textNo_ > relativeText_) StartRelative();
    Update();
    // With room for 8, a reply of 12 characters returns the first 8 and keeps 4 for
    // DMCGetAdditionalResponse. A refused command keeps its own error code even when the reply is
    // too long.
    const size_t room = static_cast<size_t>(std::max(0, replyLength));
    if (out.size() > room) {
        additional_ = out.substr(room);
        out.resize(room);
        if (rc == kDmcOk) rc = kDmcReplyTooLong;
    } else {
        // A reply that fits drops any unread rest of an earlier one.
        additional_.clear();
    }
    reply = out;
    return rc;
}

// Tries a plain number, then an underscore operand, then a variable. For "_TPX" the operation is
// "TP" and the axis letter is the fourth character.
double SimMotionLib::Operand(const std::string& name, bool& ok) {
    ok = true;
    double v = 0;
    if (Number(name, v)) return v;
    if (name.size() == 4 && name[0] == '_') {
        const int a = AxisIndex(name[3]);
        const std::string op = name.substr(1, 2);
        // W has no encoder on the stage, so its operands come from WPosition, rounded to whole
        // counts.
        if (a == 3 && op == "TP") return std::round(WPosition());
        if (a == 3 && op == "LR") return wLatchLost ? 0 : std::round(WPosition());
        if (a >= 0 && op == "MO") return motorOff_[static_cast<size_t>(a)] ? 1 : 0;
        if (a >= 0 && a < 3 && (op == "KP" || op == "KI" || op == "KD")) {
            // Gains as set, else the controller's defaults.
            auto it = vars_.find(op + name.substr(3));
            return it != vars_.end() ? it->second : op == "KP" ? 6 : op == "KI" ? 0 : 64;
        }
        if (a >= 0 && a < 3) {
            if (op == "TP") return Encoder(a);
            if (op == "RL") return Latched(a);
            if (op == "SC") return stopCode_[static_cast<size_t>(a)];
        }
    }
    if (Identifier(name)) {
        // A stored LTSTAT wins over the derived one, because the variables are searched first.
        auto it = vars_.find(name);
        if (it != vars_.end()) return it->second;
        // The latch status: armed while the probe watch is.
        if (name == "LTSTAT") return Variable("LFLAG") == 1 ? 1 : 0;
    }
    // A variable that was never set is refused here, whereas Variable reads it as 0.
    ok = false;
    return 0;
}

bool SimMotionLib::Execute(const std::string& c, std::string& reply) {
    // Empty commands are accepted, so a trailing semicolon does no harm.
    if (c.empty()) return true;
    // Assignments are picked out before the two-letter commands, so a variable may begin with
    // command letters, as in "SPEED=5".
    const size_t eq = c.find('=');
    if (eq != std::string::npos)
        return Assign(Trim(c.substr(0, eq)), Trim(c.substr(eq + 1)), reply);
    // The min keeps substr in range for a one-letter command; a start past the end would throw.
    const std::string op = c.substr(0, 2), rest = Trim(c.substr(std::min<size_t>(2, c.size())));
    std::array<bool, 4> axes{};
    if (op == "XQ") return RunRoutine(rest);
    if (op == "ST") return Axes(rest, axes) && StopAxes(rest.empty(), axes);
    if (op == "MO" || op == "SH") return Axes(rest, axes) && SwitchMotors(op == "MO", axes);
    if (op == "DE") return DefineEncoders(rest);
    if (op == "PR") {
        // Starts from zeros, unlike SP or JG: an axis left out of PR gets no pulses instead of
        // keeping its earlier distance.
        std::array<double, 4> f{};
        if (!Fields(rest, f)) return false;
        for (size_t a = 0; a < 3; ++a)
            pr_[a] = f[a];
        prPending_ = true;
        return true;
    }
    // A pending PR claims the next BG, so this test must stand before the plain BG. If the axis
    // letters are refused, the PR stays pending.
    if (op == "BG" && prPending_) {
        if (!Axes(rest, axes)) return false;
        StartPulses(axes);
        return true;
    }
    if (op == "BG") return Axes(rest, axes) && Begin(axes);
    if (op == "JG") {
        if (!Fields(rest, jg_)) return false;
        // Axes already jogging take the new speed at once. During a routine's move the speed is
        // only stored, as ApplyJog would replace that move.
        if (!moveRunning_) ApplyJog();
        return true;
    }
    if (op == "SP") return Fields(rest, sp_);
    if (op == "AC") return Fields(rest, ac_);
    if (op == "DC") return Fields(rest, dc_);
    if (op == "TP" || op == "RL") return Axes(rest, axes) && TellAxes(op == "TP", axes, reply);
    if (c == "TI" || c == "TI0") {
        reply += Count(inputs) + "\r\n";
        return true;
    }
    if (op == "VS" || op == "VA" || op == "VD") {
        double v = 0;
        if (!Number(rest, v) || v < 0) return false;
        (op == "VS" ? vs_ : op == "VA" ? va_ : vd_) = v;
        return true;
    }
    if (op == "BL" || op == "FL") {
        std::array<double, 4>& limits = op == "BL" ? bl_ : fl_;
        std::array<double, 4> f = limits;
        if (!Fields(rest, f)) return false;
        limits = f;
        kept_[op] = rest;
        // A jog's end was worked out from the old limits, so it is planned again. A routine's move
        // under way keeps its target.
        if (!moveRunning_) ApplyJog();
        return true;
    }
    if (op == "IT" || op == "VT" || op == "CN") {
        // The fields are checked as numbers and then kept as text; they do not affect the motion
        // here.
        std::array<double, 4> f{};
        if (!Fields(rest, f)) return false;
        kept_[op] = rest;
        return true;
    }
    if (c == "BN") return true; // burnt: the values stay as they are
    if (c == "MC") return true; // motion complete: the host waits nothing here
    if (c == "TSXYZW" || c == "TS") {
        reply += SwitchStatus() + "\r\n";
        return true;
    }
    if (c == "MT?,?,?,?") {
        const std::string t = servo_ ? "1.0" : "2.0";
        reply += t + "," + t + "," + t + "," + t + "\r\n";
        return true;
    }
    if (op == "AM") return Axes(rest, axes); // motion the host waits for is over here at once
    if (op == "WT") {
        double v = 0;
        return Number(rest, v) && v >= 0;
    }
    if (c == "BP") return true;
    return false;
}

// A variable set ("name=value") or asked ("name=?").
bool SimMotionLib::Assign(const std::string& name, const std::string& value, std::string& reply) {
    if (value == "?" || value.empty()) {
        bool ok = false;
        const double v = Operand(name, ok);
        if (!ok) return false;
        reply += Value4(v) + "\r\n";
        return true;
    }
    if (!Identifier(name)) return false;
    bool ok = false;
    // The right side may be an operand: "A=_TPX" stores the reading of this moment and does not
    // follow it later.
    const double v = Operand(value, ok);
    if (!ok) return false;
    vars_[name] = v;
    // Writing LFLAG marks all touches so far as seen, so only a touch after this can turn a 1 into
    // a 2.
    if (name == "LFLAG") touchesSeen_ = m_.TouchCount();
    return true;
}

// XQ #label: the program routine started.
bool SimMotionLib::RunRoutine(const std::string& rest) {
    if (rest.size() < 2 || rest[0] != '#') return false;
    // Whatever follows a comma is dropped: in "#AAA,0" the comma is at 4, so 3 characters are
    // taken, "AAA".
    std::string label = rest.substr(1, rest.find(',') == std::string::npos ? std::string::npos
                                                                           : rest.find(',') - 1);
    if (!labels_.count(label)) return false;
    StartRoutine(label);
    return true;
}

// ST: every motion stopped (no axes named, the program too) or the named axes.
bool SimMotionLib::StopAxes(bool all, const std::array<bool, 4>& axes) {
    if (all) {
        StopAll(true);
        return true;
    }
    bool stage = false;
    for (int a = 0; a < 3; ++a)
        if (axes[static_cast<size_t>(a)]) {
            jogging_[static_cast<size_t>(a)] = false;
            // Stop code 4 marks a stop by command; 0 stands for under way and 1 for a motion that
            // ended by itself.
            stopCode_[static_cast<size_t>(a)] = 4;
            stage = true;
        }
    if (axes[3]) {
        wTo_ = WPosition(), wMoving_ = false;
        if (wStopped) wStopped(wTo_);
    }
    if (stage) {
        // A routine's move is one joint motion, so stopping one axis ends it for all, and Update
        // no longer sees an arrival to set the done flags. Jogs are independent: ApplyJog lets the
        // other axes go on.
        if (moveRunning_) {
            m_.Stop();
            moveRunning_ = false;
        } else {
            ApplyJog();
        }
    }
    return true;
}

// MO (motor off) or SH (servo here) on the named axes.
bool SimMotionLib::SwitchMotors(bool off, const std::array<bool, 4>& axes) {
    bool stage = false;
    for (int a = 0; a < 4; ++a)
        if (axes[static_cast<size_t>(a)]) {
            // For W only the state is recorded. Switching a motor back on restarts nothing by
            // itself.
            motorOff_[static_cast<size_t>(a)] = off;
            if (off && a < 3) jogging_[static_cast<size_t>(a)] = false, stage = true;
        }
    if (stage) {
        if (moveRunning_) m_.Stop(), moveRunning_ = false;
        ApplyJog();
    }
    return true;
}

// DE: the encoders set to the given counts.
bool SimMotionLib::DefineEncoders(const std::string& rest) {
    // An empty field keeps the present reading because the wanted values start from it. At a
    // reading of 1200, "DE 0" adds 1200 to the X zero, so X then reads 0 without moving.
    std::array<double, 4> f{};
    for (int a = 0; a < 3; ++a)
        f[static_cast<size_t>(a)] = Encoder(a);
    std::array<double, 4> want = f;
    if (!Fields(rest, want)) return false;
    for (size_t a = 0; a < 3; ++a)
        encoderZero_[a] += f[a] - want[a];
    return true;
}

// BG without a relative move pending: the jogs of the named axes begin.
bool SimMotionLib::Begin(const std::array<bool, 4>& axes) {
    // An axis whose jog speed is 0 does not start and keeps its old stop code.
    for (int a = 0; a < 3; ++a)
        if (axes[static_cast<size_t>(a)] && jg_[static_cast<size_t>(a)] != 0)
            jogging_[static_cast<size_t>(a)] = true, stopCode_[static_cast<size_t>(a)] = 0;
    if (!moveRunning_) ApplyJog();
    if (axes[3] && jg_[3] != 0) {
        // The zoom axis jogs towards its home switch, where it stops, or
        // away from it to the end of its travel.
        wFrom_ = WPosition();
        // Moving home means that speed and position have opposite signs: from 3000 at -500 the
        // target is 0, reached after 6 s. With the home switch broken the same jog runs on to
        // -100000.
        const bool towardsHome = std::fabs(wFrom_) <= 0.5 || (jg_[3] < 0) == (wFrom_ > 0);
        wTo_ = towardsHome && !wHomeBroken ? 0.0 : (jg_[3] < 0 ? -kWTravel : kWTravel);
        wDur_ = std::abs(wTo_ - wFrom_) / std::abs(jg_[3]);
        wT0_ = m_.GetClock().Now();
        wMoving_ = true;
    }
    return true;
}

// TP (told position) or RL (latched position) of the named axes.
bool SimMotionLib::TellAxes(bool told, const std::array<bool, 4>& axes, std::string& reply) {
    std::string line;
    // Answers always come in the order X, Y, Z, W, whatever order the letters were sent in.
    for (int a = 0; a < 4; ++a) {
        if (!axes[static_cast<size_t>(a)]) continue;
        double v = a == 3 ? (told ? std::round(WPosition()) : 0) : (told ? Encoder(a) : Latched(a));
        line += (line.empty() ? "" : ",") + Count(v);
    }
    reply += line + "\r\n";
    return true;
}

void SimMotionLib::StopAll(bool program) {
    if (program) {
        running_.clear();
        relativePending_ = false;
    }
    m_.Stop();
    moveRunning_ = false;
    jogging_ = {};
    stopCode_ = {4, 4, 4};
    // Read while wMoving_ is still set; once it is cleared, WPosition would return the old target
    // instead of the place reached.
    wTo_ = WPosition();
    wMoving_ = false;
}

// Rebuilds the whole stage jog from the jog flags, speeds, motor states and limits, so callers
// change those first and then call this.
void SimMotionLib::ApplyJog() {
    sim::Vec3 v{};
    double* c[3] = {&v.x, &v.y, &v.z};
    bool any = false;
    const sim::Vec3 here = m_.Position();
    const double at[3] = {here.x, here.y, here.z};
    for (int a = 0; a < 3; ++a)
        if (jogging_[static_cast<size_t>(a)] && !motorOff_[static_cast<size_t>(a)]) {
            *c[a] = CountToMm(a, jg_[static_cast<size_t>(a)]);
            // An axis standing at its end in its direction jogs no further.
            if ((*c[a] > 0 && at[a] >= HighEnd(a) - 1e-9) ||
                (*c[a] < 0 && at[a] <= LowEnd(a) + 1e-9))
                *c[a] = 0;
            any = any || *c[a] != 0;
        }
    // Update compares with this count: axes are sent on after a halt only if no touch has come
    // since.
    jogTouches_ = m_.TouchCount();
    if (!any) {
        if (m_.Moving()) m_.Stop();
        return;
    }
    // The X axis's acceleration setting serves for the joint motion of all three axes.
    const double acc = ac_[0] * m_.Axis(0).resolution;
    // A soft limit inside the travel ends the jog there.
    bool limited = false;
    // An axis that does not jog keeps its present position as target and a speed of 0.
    sim::Vec3 to = m_.Position(), speed{};
    double* t[3] = {&to.x, &to.y, &to.z};
    double* sp[3] = {&speed.x, &speed.y, &speed.z};
    for (int a = 0; a < 3; ++a) {
        const double va = *c[a];
        if (va == 0) continue;
        const auto& ax = m_.Axis(a);
        const double end = va > 0 ? HighEnd(a) : LowEnd(a);
        // Only a soft limit inside the travel needs a move with a target; otherwise a plain jog
        // will do.
        limited = limited || (va > 0 ? end < ax.travelMax : end > ax.travelMin);
        *t[a] = end;
        *sp[a] = std::fabs(va);
    }
    if (limited)
        m_.MoveToAt(to, speed, 0, acc);
    else
        m_.Jog(v, acc);
}

double SimMotionLib::LowEnd(int axis) const {
    // The tighter of travel end and soft limit. The limit is in counts of the reading, so a DE
    // shifts where it lies on the stage.
    return std::max(m_.Axis(axis).travelMin, ReadingToMm(axis, bl_[static_cast<size_t>(axis)]));
}

double SimMotionLib::HighEnd(int axis) const {
    return std::min(m_.Axis(axis).travelMax, ReadingToMm(axis, fl_[static_cast<size_t>(axis)]));
}

std::string SimMotionLib::SwitchStatus() {
    const sim::Vec3 p = m_.Position();
    const double pos[3] = {p.x, p.y, p.z};
    const bool moving = m_.Moving();
    std::string line;
    for (int a = 0; a < 3; ++a) {
        const auto& ax = m_.Axis(a);
        int v = 0;
        // At rest in mid-travel an axis reads 8 + 4 = 12, while moving 140, and at rest on the
        // forward end 4.
        if (moving && (moveRunning_ || jogging_[static_cast<size_t>(a)])) v |= 128;
        if (pos[a] < ax.travelMax - 1e-6) v |= 8; // the forward switch is not pressed
        if (pos[a] > ax.travelMin + 1e-6) v |= 4;
        line += std::to_string(v) + ",";
    }
    int w = 8 | 4 | 2;
    // For W bit 7 tells of the home switch, not of motion: 14 at home, 142 elsewhere or when the
    // switch is broken.
    if (std::fabs(WPosition()) > 0.5 || wHomeBroken) w |= 128;
    return line + std::to_string(w);
}

void SimMotionLib::StartIndexSearch(const std::string& label) {
    const std::string which = label.substr(4, label.size() - 5); // "3", "X", "Y", "Z"
    const char* names[3] = {"INDEXX", "INDEXY", "INDEXZ"};
    sim::Vec3 to = m_.Position(), speed{};
    double* t[3] = {&to.x, &to.y, &to.z};
    double* sp[3] = {&speed.x, &speed.y, &speed.z};
    // Axes not searched for keep their present position as target. The speed is at least 1 mm/s,
    // so an axis with no jog speed set still gets there.
    for (int a = 0; a < 3; ++a) {
        if (which != "3" && which != std::string(1, "XYZ"[a])) continue;
        vars_[names[a]] = 0;
        const auto& ax = m_.Axis(a);
        // With a travel of 0 to 100 mm, an axis standing at 100 goes to 98 and one at 0 goes to 2.
        // Midway counts as the low end.
        const bool high = std::fabs(*t[a] - ax.travelMax) < std::fabs(*t[a] - ax.travelMin);
        *t[a] = high ? ax.travelMax - kIndexInset : ax.travelMin + kIndexInset;
        *sp[a] = std::max(1.0, std::fabs(CountToMm(a, jg_[static_cast<size_t>(a)])));
    }
    // Forgotten, or Update could take the old jogs up again once the search is over.
    jogging_ = {};
    touchesAtMove_ = m_.TouchCount();
    m_.MoveToAt(to, speed, 0, ac_[0] * m_.Axis(0).resolution);
    moveRunning_ = true;
    stopCode_ = {0, 0, 0};
}

void SimMotionLib::StartRoutine(const std::string& label) {
    // Set for labels without a motion of their own too; a running label is what lets Update's
    // probe watch react.
    running_ = label;
    relativePending_ = false;
    if (label.rfind("FIND", 0) == 0 && label.size() == 6 && label.back() == 'I') {
        StartIndexSearch(label);
        return;
    }
    if (label == "AAA" || label == "CORRECT") {
        // A new move: the done flags read 0 until it arrives.
        vars_["GOTOXOK"] = 0, vars_["GOTOYOK"] = 0, vars_["GOTOZOK"] = 0;
        jogging_ = {};
        if (label == "CORRECT" || servo_) {
            relativePending_ = true;
            // Started from the next text on: with XQ in text 7, the move begins after the commands
            // of text 8 have set the distances.
            relativeText_ = textNo_;
            return;
        }
        // A target outside the travel or the soft limits is pulled back to that end, and arriving
        // there counts as done.
        sim::Vec3 to{};
        double* t[3] = {&to.x, &to.y, &to.z};
        const char* names[3] = {"M1", "M2", "M3"};
        for (int a = 0; a < 3; ++a) {
            auto it = vars_.find(names[a]);
            // An axis whose target variable was never set stays where it is.
            const double counts = it != vars_.end() ? it->second : Encoder(a);
            *t[a] = std::min(std::max(ReadingToMm(a, counts), LowEnd(a)), HighEnd(a));
        }
        const sim::Vec3 speed{sp_[0] * m_.Axis(0).resolution, sp_[1] * m_.Axis(1).resolution,
                              sp_[2] * m_.Axis(2).resolution};
        touchesAtMove_ = m_.TouchCount();
        m_.MoveToAt(to, speed, 0, ac_[0] * m_.Axis(0).resolution);
        moveRunning_ = true;
        stopCode_ = {0, 0, 0};
    } else if (label == "WW") {
        vars_["GOTOWOK"] = 0;
        // The start is taken before wTo_ is overwritten, since the present position depends on the
        // old target.
        wFrom_ = WPosition();
        wTo_ = Variable("M4");
        const double speed = sp_[3] > 0 ? sp_[3] : kWCountsPerSecond;
        wDur_ = std::abs(wTo_ - wFrom_) / speed;
        wT0_ = m_.GetClock().Now();
        wMoving_ = true;
    }
}

void SimMotionLib::StartPulses(const std::array<bool, 4>& axes) {
    // One PR serves one BG; the next BG begins jogs again.
    prPending_ = false;
    sim::Vec3 to = m_.Position(), speed{};
    double* t[3] = {&to.x, &to.y, &to.z};
    double* sp[3] = {&speed.x, &speed.y, &speed.z};
    for (size_t a = 0; a < 3; ++a) {
        if (!axes[a] || motorOff_[a]) continue;
        const int i = static_cast<int>(a);
        // At a gear of 0.5, 1000 pulses move the axis 500 encoder counts. The stage's own ratio is
        // used, not the GEARX1 variables, so the encoder reading shows the real one.
        const double counts = pr_[a] * StepGear[a];
        *t[a] = std::min(std::max(*t[a] + CountToMm(i, counts), LowEnd(i)), HighEnd(i));
        *sp[a] = std::max(1.0, std::fabs(CountToMm(i, jg_[a] * StepGear[a])));
    }
    jogging_ = {};
    touchesAtMove_ = m_.TouchCount();
    m_.MoveToAt(to, speed, 0, ac_[0] * m_.Axis(0).resolution);
    moveRunning_ = true;
    stopCode_ = {0, 0, 0};
}

void SimMotionLib::StartRelative() {
    relativePending_ = false;
    const char* names[3] = {"ERROR", "ERROR2", "ERROR3"};
    sim::Vec3 to{};
    double* t[3] = {&to.x, &to.y, &to.z};
    // The reading plus the distance is turned back into a stage position, so a redefined zero
    // cancels out. A distance never set counts as 0.
    for (int a = 0; a < 3; ++a)
        *t[a] = std::min(std::max(ReadingToMm(a, Encoder(a) + Variable(names[a])), LowEnd(a)),
                         HighEnd(a));
    touchesAtMove_ = m_.TouchCount();
    // Passes the vector speed and no axis speeds, the reverse of the other moves.
    m_.MoveToAt(to, {}, vs_ * m_.Axis(0).resolution, va_ * m_.Axis(0).resolution);
    moveRunning_ = true;
    stopCode_ = {0, 0, 0};
}

void SimMotionLib::Update() {
    // Called for its side effect: it ends a W move whose time is up.
    WPosition();
    // The probe watch of the program: a touch while LFLAG is 1 makes it 2.
    const uint32_t touches = m_.TouchCount();
    if (touches != touchesSeen_) {
        // Marked as seen even when the watch is not armed, so an old touch cannot trip it later.
        touchesSeen_ = touches;
        if (!running_.empty() && Variable("LFLAG") == 1) vars_["LFLAG"] = 2;
    }
    // One look at the stage: the clock runs on between two looks, and a move
    // that ended between them would be taken for the wrong routine's end.
    const bool arrived = moveRunning_ && !m_.Moving();
    if (arrived && running_.rfind("FIND", 0) == 0) {
        moveRunning_ = false;
        stopCode_ = {1, 1, 1};
        // The fifth character of the label names the axis, or is 3 for all; only the axes searched
        // for get their flag.
        const std::string which = running_.substr(4, 1);
        const char* names[3] = {"INDEXX", "INDEXY", "INDEXZ"};
        for (int a = 0; a < 3; ++a)
            if (which == "3" || which == std::string(1, "XYZ"[a])) vars_[names[a]] = 1;
        running_.clear();
    } else if (arrived) {
        moveRunning_ = false;
        stopCode_ = {1, 1, 1};
        // A move that a touch ended has not arrived: its flags stay 0.
        if (m_.TouchCount() == touchesAtMove_) {
            vars_["GOTOXOK"] = 1, vars_["GOTOYOK"] = 1, vars_["GOTOZOK"] = 1;
            // After a touch the label stays instead, so the routine still counts as running and
            // the probe watch remains active.
            running_.clear();
        }
    }
    // Each axis jogs on to its own end: when the first one stops there the
    // others go on, unless a touch ended the jog.
    if (!moveRunning_ && !m_.Moving() && m_.TouchCount() == jogTouches_) {
        const sim::Vec3 here = m_.Position();
        const double at[3] = {here.x, here.y, here.z};
        bool more = false;
        for (int a = 0; a < 3; ++a) {
            const double v = jogging_[static_cast<size_t>(a)] ? jg_[static_cast<size_t>(a)] : 0;
            more =
                more || (v > 0 && at[a] < HighEnd(a) - 1e-9) || (v < 0 && at[a] > LowEnd(a) + 1e-9);
        }
        if (more) ApplyJog();
    }
    // The stage is asked again because ApplyJog above may just have set it moving; only jogs that
    // are really at rest get the end code.
    if (!moveRunning_ && m_.Moving() == false)
        for (int a = 0; a < 3; ++a)
            if (jogging_[static_cast<size_t>(a)] && stopCode_[static_cast<size_t>(a)] == 0)
                stopCode_[static_cast<size_t>(a)] = 1; // a jog ended at a travel end or a touch
}

} // namespace platform::devices
