#include "drawfiles/DxfReader.h"

#include <cmath>
#include <map>

#include "drawfiles/DrawMath.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Pi.h"
#include "platform/files/Files.h"

namespace drawfiles {
namespace b = platform::basic;

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The text as lines, without their CR LF or LF ends.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const size_t nl = text_.find('\n', pos_);
        const size_t end = nl == std::string_view::npos ? text_.size() : nl;
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
        ++number_;
        return true;
    }
    int Number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

struct Pair {
    int Code = 0;
    std::string_view Value;
    int Line = 0; // line of the group code
};

struct Fail {
    DxfReadFault Fault;
    std::string Detail;
};

// The next group-code / value pair; false at the end of the text. A code
// that is no whole number or a code without its value is a damaged file.
bool NextPair(Lines& lines, Pair& p) {
    std::string_view code;
    if (!lines.Next(code)) return false;
    const std::string_view c = TrimBlanks(code);
    if (c.empty() && !lines.Next(code)) return false; // a last empty line ends the file
    if (c.empty())
        throw Fail{DxfReadFault::Damaged,
                   "line " + std::to_string(lines.Number() - 1) + ": no group code"};
    int value = 0;
    size_t i = (c[0] == '-' || c[0] == '+') ? 1 : 0;
    if (i == c.size()) throw Fail{DxfReadFault::Damaged, "line " + std::to_string(lines.Number())};
    for (; i < c.size(); ++i) {
        if (c[i] < '0' || c[i] > '9' || value > 100000)
            throw Fail{DxfReadFault::Damaged,
                       "line " + std::to_string(lines.Number()) + ": no group code"};
        value = value * 10 + (c[i] - '0');
    }
    p.Code = c[0] == '-' ? -value : value;
    p.Line = lines.Number();
    if (!lines.Next(p.Value))
        throw Fail{DxfReadFault::Damaged,
                   "line " + std::to_string(p.Line) + ": the file ends after a group code"};
    return true;
}

float Number(const Pair& p) {
    const auto v = b::NumberChecked(TrimBlanks(p.Value), '.', b::kFloatRange);
    const auto f = v ? b::CheckedFloat(*v) : std::nullopt;
    if (!f)
        throw Fail{DxfReadFault::NotANumber, "line " + std::to_string(p.Line + 1) + ": \"" +
                                                 std::string(TrimBlanks(p.Value)) + "\""};
    return *f;
}

// The codes of one entity that the reader takes; the first of each counts.
struct Codes {
    std::map<int, Pair> Found;
    float Take(int code, std::string_view kind, int line) const {
        const auto it = Found.find(code);
        if (it == Found.end())
            throw Fail{DxfReadFault::Damaged, std::string(kind) + " at line " +
                                                  std::to_string(line) + " lacks group code " +
                                                  std::to_string(code)};
        return Number(it->second);
    }
};

DxfEntityRecord Build(std::string_view kind, const Codes& c, int line, DxfReadMode mode,
                      const DxfPixelFrame* frame) {
    const bool learn = mode == DxfReadMode::SimLearn && frame && frame->PosiToPixelMirY;
    auto toPixel = [&](float& x, float& y) {
        if (learn) frame->PosiToPixelMirY(x, y);
    };
    const double scale = learn ? frame->ScaleLength : 1.0;
    DxfEntityRecord e;
    float x = c.Take(10, kind, line), y = c.Take(20, kind, line);
    if (kind == "POINT") {
        toPixel(x, y);
        e.Type = "PT";
        e.V_(1) = x, e.V_(2) = y;
    } else if (kind == "LINE") {
        float x2 = c.Take(11, kind, line), y2 = c.Take(21, kind, line);
        toPixel(x, y);
        toPixel(x2, y2);
        e.Type = "LI";
        e.V_(1) = x, e.V_(2) = y;
        const double dx = double(x2) - x, dy = double(y2) - y;
        const auto len = b::CheckedFloat(std::sqrt(dx * dx + dy * dy));
        if (!len) throw Fail{DxfReadFault::NotANumber, "LINE at line " + std::to_string(line)};
        e.V_(4) = static_cast<float>(dx), e.V_(5) = static_cast<float>(dy);
        e.V_(7) = *len;
        NormalizeVec(e.V_(4), e.V_(5), e.V_(6));
    } else if (kind == "CIRCLE") {
        const float r = c.Take(40, kind, line);
        toPixel(x, y);
        e.Type = "CI";
        e.V_(1) = x, e.V_(2) = y;
        const auto d = b::CheckedFloat(2.0 * r * scale);
        if (!d) throw Fail{DxfReadFault::NotANumber, "CIRCLE at line " + std::to_string(line)};
        e.V_(6) = 1, e.V_(7) = *d;
    } else { // ARC
        const float r = c.Take(40, kind, line);
        const double a0 = c.Take(50, kind, line), a1 = c.Take(51, kind, line);
        double s = a0 / 180 * b::kPi, t = a1 / 180 * b::kPi;
        const float mmX = x, mmY = y;
        // Equal start and end angles: a full turn, whatever the turning does.
        const bool fullTurn = std::fmod(t - s, b::kTwoPi) == 0;
        toPixel(x, y);
        if (learn) {
            // The arc turns with the picture: its ends' directions through
            // the same conversion (a half turn on a camera whose picture is
            // turned half a turn); a mirrored picture runs it the other way.
            auto turned = [&](double a) {
                float px = mmX + float(std::cos(a)), py = mmY + float(std::sin(a));
                toPixel(px, py);
                return std::atan2(double(py) - y, double(px) - x);
            };
            const double ux = std::cos(turned(0)), uy = std::sin(turned(0));
            const double vx = std::cos(turned(b::kPi / 2)), vy = std::sin(turned(b::kPi / 2));
            const double ts = turned(s), tt = turned(t);
            if (ux * vy - uy * vx >= 0)
                s = ts, t = tt;
            else
                s = tt, t = ts;
        }
        e.Type = "AR";
        e.V_(1) = x, e.V_(2) = y;
        const auto d = b::CheckedFloat(2.0 * r * scale);
        if (!d) throw Fail{DxfReadFault::NotANumber, "ARC at line " + std::to_string(line)};
        e.V_(10) = *d;
        e.V_(7) = static_cast<float>(e.V_(10) / 2.0 * std::cos(s));
        e.V_(8) = static_cast<float>(e.V_(10) / 2.0 * std::sin(s));
        // The sweep counter-clockwise from start to end: above 0, at most a turn.
        double sweep = std::fmod(t - s, b::kTwoPi);
        if (sweep <= 0 || fullTurn) sweep = fullTurn ? b::kTwoPi : sweep + b::kTwoPi;
        e.V_(11) = static_cast<float>(sweep);
        e.V_(6) = 1;
    }
    return e;
}

bool IsKind(std::string_view v) {
    return v == "POINT" || v == "LINE" || v == "CIRCLE" || v == "ARC";
}

} // namespace

DxfReadResult ReadDxfText(std::string_view text, DxfReadMode mode, const DxfPixelFrame* frame) {
    DxfReadResult out;
    try {
        Lines lines(text);
        Pair p;
        bool inEntities = false;
        // Up to the ENTITIES section: nothing before it is taken.
        while (NextPair(lines, p)) {
            if (p.Code == 2 && TrimBlanks(p.Value) == "ENTITIES") {
                inEntities = true;
                break;
            }
        }
        if (!inEntities) return out; // no entities: an empty drawing
        bool have = NextPair(lines, p);
        while (true) {
            if (!have)
                throw Fail{DxfReadFault::Damaged, "the file ends inside the ENTITIES section"};
            if (p.Code != 0) { // the rest of an entity not read
                have = NextPair(lines, p);
                continue;
            }
            const std::string_view kind = TrimBlanks(p.Value);
            if (kind == "ENDSEC") break;
            const int line = p.Line;
            Codes codes;
            while ((have = NextPair(lines, p)) && p.Code != 0)
                codes.Found.emplace(p.Code, p);
            if (!IsKind(kind)) continue;
            // An entity ends at the next code 0; one cut off by the file's end is refused.
            if (!have)
                throw Fail{DxfReadFault::Damaged, "the file ends inside the " + std::string(kind) +
                                                      " at line " + std::to_string(line)};
            if (static_cast<int>(out.Entities.size()) >= kMaxDxfEntities)
                throw Fail{DxfReadFault::TooManyEntities,
                           "more than " + std::to_string(kMaxDxfEntities) + " entities"};
            out.Entities.push_back(Build(kind, codes, line, mode, frame));
        }
    } catch (const Fail& f) {
        out.Fault = f.Fault;
        out.Detail = f.Detail;
        out.Entities.clear();
    }
    return out;
}

DxfReadResult ReadDxfFile(const std::filesystem::path& path, DxfReadMode mode,
                          const DxfPixelFrame* frame) {
    std::string error;
    const auto bytes = platform::files::ReadWholeFile(path, &error);
    if (!bytes) {
        DxfReadResult out;
        out.Fault = DxfReadFault::CannotOpen;
        out.Detail = error;
        return out;
    }
    return ReadDxfText(*bytes, mode, frame);
}

} // namespace drawfiles
