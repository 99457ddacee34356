#include "platform/simdevices/CncBoxSim.h"

#include "platform/basic/Checksum.h"
#include "platform/sim/SimMachine.h"

#include <cmath>
#include <cstdio>

namespace platform::simdevices {

namespace {

std::string HexOf(uint32_t v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", width, v);
    return buf;
}

using platform::basic::XorChecksum;

// A field of the command frame: a signed 32-bit hex value.
int32_t Field(const std::string& line, size_t at, size_t width) {
    if (line.size() < at + width) return 0;
    return static_cast<int32_t>(std::strtoul(line.substr(at, width).c_str(), nullptr, 16));
}

} // namespace

CncBoxSim::CncBoxSim(sim::SimMachine& machine) : m_(machine) {
    line_ = std::make_unique<serial::PtyPair>();
    touches_ = m_.TouchCount();
    lastFree_ = m_.Position();
}

CncBoxSim::~CncBoxSim() = default;

sim::Vec3 CncBoxSim::CountsToPosition(const std::array<int64_t, 3>& c) const {
    double p[3];
    for (int a = 0; a < 3; ++a) {
        const auto& ax = m_.Axis(a);
        p[a] = static_cast<double>(c[static_cast<size_t>(a)]) * ax.resolution * ax.countSign;
    }
    return {p[0], p[1], p[2]};
}

void CncBoxSim::Queue(std::string text) {
    out_.push_back({m_.GetClock().Now() + answerDelay, std::move(text)});
}

void CncBoxSim::Answer(const std::string& code) {
    const std::string t = "@" + code + "00OK";
    Queue(t + HexOf(XorChecksum(t), 2) + "\r\n");
}

void CncBoxSim::Stat() {
    std::array<int64_t, 3> c{};
    std::string latch = "NG", ret = "NG";
    if (latchPending_) {
        c = latched_;
        latch = "OK";
        latchPending_ = false;
    } else {
        for (int a = 0; a < 3; ++a)
            c[static_cast<size_t>(a)] = m_.Counts(a);
        if (returnPending_) {
            ret = "OK";
            returnPending_ = false;
        }
    }
    std::string key = "0600";
    if (!keys_.empty()) key = keys_.front(), keys_.pop_front();
    const int status = (m_.Moving() ? 3 : 0) | alarmBits;
    std::string t = "@STAT";
    for (int64_t v : c)
        t += HexOf(static_cast<uint32_t>(static_cast<int32_t>(v)), 8);
    t += latch + key + ret + HexOf(static_cast<uint32_t>(status & 0xFF), 2);
    uint8_t sum = XorChecksum(t);
    if (badSum_) sum ^= 0x5A, badSum_ = false;
    Queue(t + HexOf(sum, 2) + "\r\n");
}

void CncBoxSim::Command(const std::string& line) {
    lines_.push_back(line);
    if (silent || line.size() < 7 || line[0] != '@') return;
    const std::string code = line.substr(1, 4);
    if (code == "STAT") {
        Stat();
        return;
    }
    const size_t f = 7; // first field
    auto target = [&] {
        return CountsToPosition({Field(line, f, 8), Field(line, f + 8, 8), Field(line, f + 16, 8)});
    };
    const double speed = high_ ? highSpeed_ : lowSpeed_;
    if (code == "ABSS") {
        m_.MoveToAt(target(), {}, speed);
    } else if (code == "RELS") {
        const sim::Vec3 d = target(), p = m_.Position();
        m_.MoveToAt({p.x + d.x, p.y + d.y, p.z + d.z}, {}, speed);
    } else if (code == "STOP") {
        m_.Stop();
    } else if (code == "HOME") {
        m_.MoveToAt({m_.Axis(0).travelMin, m_.Axis(1).travelMin, m_.Axis(2).travelMax}, {},
                    highSpeed_);
    } else if (code == "SPDH") {
        high_ = true;
    } else if (code == "SPDL") {
        high_ = false;
    } else if (code == "SPDP" && line.size() >= f + 2 + 24) {
        const std::string sel = line.substr(f, 2);
        const double top = Field(line, f + 2 + 8, 8) / 1000.0;
        if (top > 0 && sel == "05") highSpeed_ = top;
        if (top > 0 && sel == "04") lowSpeed_ = top;
    } else if (code == "REVD") {
        returnDist_ = Field(line, f, 4) / 1000.0;
    } else if (code == "PCMD") {
        programControl_ = true;
    } else if (code == "VCMD") {
        programControl_ = false;
    }
    Answer(code);
}

void CncBoxSim::Jog(int axis, double mm) {
    if (axis < 0 || axis > 2) return;
    sim::Vec3 p = m_.Position();
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) += mm;
    m_.MoveToAt(p, {}, high_ ? highSpeed_ : lowSpeed_);
}

void CncBoxSim::Service() {
    inbox_ += line_->Read();
    for (size_t lf; (lf = inbox_.find('\n')) != std::string::npos;) {
        std::string line = inbox_.substr(0, lf);
        inbox_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Command(line);
    }
    // A touch: the box latches where the probe met the part and backs off
    // by its return distance, away from the face it met. The box drives
    // its probing moves straight at the face; a touch made by hand may come
    // from anywhere (a move under way, a hand on the stage between two
    // rounds), so the way back is the face's own outward direction, never
    // a guess at where the stage came from. Only where the face gives no
    // direction does it go back towards where it was last seen free.
    const uint32_t n = m_.TouchCount();
    if (n != touches_) {
        touches_ = n;
        latched_ = m_.LatchedCounts();
        latchPending_ = true;
        const sim::Vec3 at = CountsToPosition(latched_);
        const sim::Vec3 tip = m_.LatchedPosition();
        const sim::Part& part = m_.Workpiece();
        constexpr double h = 1e-4; // mm
        double d[3] = {
            part.Distance({tip.x + h, tip.y, tip.z}) - part.Distance({tip.x - h, tip.y, tip.z}),
            part.Distance({tip.x, tip.y + h, tip.z}) - part.Distance({tip.x, tip.y - h, tip.z}),
            part.Distance({tip.x, tip.y, tip.z + h}) - part.Distance({tip.x, tip.y, tip.z - h})};
        double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (!(len > 1e-9)) {
            d[0] = lastFree_.x - at.x, d[1] = lastFree_.y - at.y, d[2] = lastFree_.z - at.z;
            len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        if (!(len > 1e-9)) d[0] = d[1] = 0, d[2] = 1, len = 1;
        const double k = returnDist_ / len;
        // Backed off at once: the next reports hold the return position.
        // On the box's grid of 0.001 mm, where it stops.
        auto grid = [](double v) { return std::round(v * 1000.0) / 1000.0; };
        m_.SetPosition({grid(at.x + d[0] * k), grid(at.y + d[1] * k), grid(at.z + d[2] * k)});
        returnPending_ = true;
    } else if (!m_.ProbeDeflected()) {
        lastFree_ = m_.Position();
    }
    const double now = m_.GetClock().Now();
    while (!out_.empty() && out_.front().at <= now) {
        line_->Write(out_.front().text);
        out_.pop_front();
    }
}

} // namespace platform::simdevices
