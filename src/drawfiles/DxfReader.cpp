#include "drawfiles/DxfReader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "drawfiles/DrawMath.h"
#include "drawfiles/DxfCodePage.h"
#include "platform/basic/Angles.h"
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

// The ranges each value may have: positions and radii within the drawing's
// reach, angles in degrees within a thousand turns (enough for any drawing,
// and small enough that the turn arithmetic stays exact), extrusion
// components within the same reach as positions (only their direction is
// used), the header's unit one of the DXF unit numbers.
constexpr b::NumberRange kPositionRange{-kMaxDrawingCoordinate, kMaxDrawingCoordinate};
constexpr b::NumberRange kRadiusRange{0, kMaxDrawingCoordinate};
constexpr b::NumberRange kAngleRange{-360000, 360000};
constexpr b::NumberRange kUnitRange{0, 24};
// A layer's flags and colour number, an entity's space and visibility are
// 16-bit integers.
constexpr b::NumberRange kInt16Range{-32768, 32767};

double Number(const Pair& p, b::NumberRange range) {
    const std::string_view text = TrimBlanks(p.Value);
    const auto any = b::NumberChecked(text, '.', b::kFloatRange);
    const auto v = any ? b::CheckedDouble(*any, range) : std::nullopt;
    if (!v)
        throw Fail{any ? DxfReadFault::OutOfRange : DxfReadFault::NotANumber,
                   "line " + std::to_string(p.Line + 1) + ": \"" + std::string(text) + "\""};
    return *v;
}

// The codes of one entity that the reader takes; the first of each counts.
// The owner is the first handle (code 330) outside the application groups
// (code 102 "{..." to "}") that may come before it.
struct Codes {
    std::map<int, Pair> Found;
    std::string_view Owner;
    bool inGroup = false;
    void Add(const Pair& p) {
        if (p.Code == 102) inGroup = TrimBlanks(p.Value).substr(0, 1) == "{";
        if (p.Code == 330 && !inGroup && Owner.empty()) Owner = TrimBlanks(p.Value);
        Found.emplace(p.Code, p);
    }
    double Take(int code, std::string_view kind, int line, b::NumberRange range) const {
        const auto it = Found.find(code);
        if (it == Found.end())
            throw Fail{DxfReadFault::Damaged, std::string(kind) + " at line " +
                                                  std::to_string(line) + " lacks group code " +
                                                  std::to_string(code)};
        return Number(it->second, range);
    }
    double TakeOr(int code, double fallback, b::NumberRange range) const {
        const auto it = Found.find(code);
        return it == Found.end() ? fallback : Number(it->second, range);
    }
};

struct V3d {
    double x = 0, y = 0, z = 0;
};
V3d operator*(double k, V3d a) {
    return {k * a.x, k * a.y, k * a.z};
}
V3d operator+(V3d a, V3d b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3d Cross(V3d a, V3d b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(V3d a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The object coordinate system of an extrusion direction (DXF's
// arbitrary-axis rule): its X and Y axes in world coordinates.
struct Ocs {
    V3d Ax, Ay, N;
    V3d ToWorld(V3d p) const { return p.x * Ax + p.y * Ay + p.z * N; }
};
Ocs OcsOf(V3d n) {
    const double len = Length(n);
    Ocs o;
    o.N = (1 / len) * n;
    const V3d w =
        std::fabs(o.N.x) < 1.0 / 64 && std::fabs(o.N.y) < 1.0 / 64 ? V3d{0, 1, 0} : V3d{0, 0, 1};
    o.Ax = Cross(w, o.N);
    o.Ax = (1 / Length(o.Ax)) * o.Ax;
    o.Ay = Cross(o.N, o.Ax);
    return o;
}

// A normal that stands on the drawing's plane, up or down.
bool Upright(V3d n) {
    return std::fabs(n.x) < 1e-9 && std::fabs(n.y) < 1e-9;
}

float Stored(double v, std::string_view kind, int line) {
    const auto f = b::CheckedFloat(v, b::kFloatRange);
    if (!f)
        throw Fail{DxfReadFault::OutOfRange,
                   std::string(kind) + " at line " + std::to_string(line) + " lies out of reach"};
    return *f;
}

DxfEntityRecord Build(std::string_view kind, const Codes& c, int line, DxfReadMode mode,
                      const DxfPixelFrame* frame) {
    const bool learn = mode == DxfReadMode::SimLearn && frame && frame->PosiToPixelMirY;
    auto toPixel = [&](float& x, float& y) {
        if (learn) frame->PosiToPixelMirY(x, y);
        Stored(x, kind, line), Stored(y, kind, line);
    };
    const double scale = learn ? frame->ScaleLength : 1.0;
    DxfEntityRecord e;
    const V3d at{c.Take(10, kind, line, kPositionRange), c.Take(20, kind, line, kPositionRange),
                 c.TakeOr(30, 0, kPositionRange)};
    if (kind == "POINT" || kind == "LINE") {
        // Points and lines are given in world coordinates; their extrusion
        // only sets the direction of a thickness, which a flat view has not.
        float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
        if (kind == "POINT") {
            toPixel(x, y);
            e.Type = "PT";
            e.V_(1) = x, e.V_(2) = y;
            return e;
        }
        float x2 = static_cast<float>(c.Take(11, kind, line, kPositionRange));
        float y2 = static_cast<float>(c.Take(21, kind, line, kPositionRange));
        toPixel(x, y);
        toPixel(x2, y2);
        e.Type = "LI";
        e.V_(1) = x, e.V_(2) = y;
        const double dx = double(x2) - x, dy = double(y2) - y;
        e.V_(4) = static_cast<float>(dx), e.V_(5) = static_cast<float>(dy);
        e.V_(7) = Stored(std::sqrt(dx * dx + dy * dy), kind, line);
        NormalizeVec(e.V_(4), e.V_(5), e.V_(6));
        return e;
    }
    const V3d extrusion{c.TakeOr(210, 0, kPositionRange), c.TakeOr(220, 0, kPositionRange),
                        c.TakeOr(230, 1, kPositionRange)};
    if (!(Length(extrusion) > 1e-12))
        throw Fail{DxfReadFault::Damaged, std::string(kind) + " at line " + std::to_string(line) +
                                              ": its extrusion direction has no length"};
    const Ocs ocs = OcsOf(extrusion);
    const V3d centre = ocs.ToWorld(at);
    const double r = c.Take(40, kind, line, kRadiusRange);
    // The circle's plane in world coordinates: normal n, the unit start
    // direction u of an arc and its counter-clockwise sweep about n.
    V3d n = ocs.N, u = ocs.Ax;
    double sweep = b::kTwoPi;
    if (kind == "ARC") {
        const double a0 = c.Take(50, kind, line, kAngleRange);
        const double a1 = c.Take(51, kind, line, kAngleRange);
        const double s = b::DegToRad(a0), t = b::DegToRad(a1);
        u = std::cos(s) * ocs.Ax + std::sin(s) * ocs.Ay;
        // The sweep from start to end: above 0, at most a turn; equal start
        // and end angles are a full turn.
        sweep = std::fmod(t - s, b::kTwoPi);
        if (sweep == 0) sweep = b::kTwoPi;
        if (sweep < 0) sweep += b::kTwoPi;
    }
    float x = Stored(centre.x, kind, line), y = Stored(centre.y, kind, line);
    if (learn) {
        // The picture's turn (and mirror) applied to the directions: the
        // images of the X and Y unit steps at the centre.
        const float mmX = x, mmY = y;
        toPixel(x, y);
        auto image = [&](double dx, double dy) {
            float px = mmX + float(dx), py = mmY + float(dy);
            toPixel(px, py);
            const double a = std::atan2(double(py) - y, double(px) - x);
            return V3d{std::cos(a), std::sin(a), 0};
        };
        const V3d mx = image(1, 0), my = image(0, 1);
        auto map = [&](V3d d) { return d.x * mx + d.y * my + V3d{0, 0, d.z}; };
        u = map(u);
        // A mirrored picture runs the arc the other way round.
        n = mx.x * my.y - mx.y * my.x >= 0 ? map(n) : -1.0 * map(n);
    }
    // A circle seen from below is the same circle seen from above; an arc
    // seen from below runs from its end to its start.
    if (Upright(n)) {
        if (n.z < 0) {
            const double a = std::atan2(u.y, u.x) - sweep;
            u = {std::cos(a), std::sin(a), 0};
        }
        n = {0, 0, 1};
        u.z = 0;
    }
    const double d = 2.0 * r * scale;
    e.V_(1) = x, e.V_(2) = y;
    e.V_(4) = static_cast<float>(n.x), e.V_(5) = static_cast<float>(n.y);
    e.V_(6) = static_cast<float>(n.z);
    if (kind == "CIRCLE") {
        e.Type = "CI";
        e.V_(7) = Stored(d, kind, line);
        return e;
    }
    e.Type = "AR";
    e.V_(10) = Stored(d, kind, line);
    e.V_(7) = static_cast<float>(e.V_(10) / 2.0 * u.x);
    e.V_(8) = static_cast<float>(e.V_(10) / 2.0 * u.y);
    e.V_(9) = static_cast<float>(e.V_(10) / 2.0 * u.z);
    e.V_(11) = static_cast<float>(sweep);
    return e;
}

bool IsKind(std::string_view v) {
    return v == "POINT" || v == "LINE" || v == "CIRCLE" || v == "ARC";
}

// Parts of an entity that are written as entities of their own: a
// polyline's vertices, an insert's attributes, their end marker.
bool IsSubEntity(std::string_view v) {
    return v == "VERTEX" || v == "SEQEND" || v == "ATTRIB";
}

// The names of the layers the layer table hides (frozen, or switched off by
// a negative colour number), as written (in the file's code page).
using HiddenLayerNames = std::vector<std::string>;

// ASCII letters in capitals: for handles and for the "*PAPER_SPACE" block
// records, whose bytes are ASCII in every code page. Layer names are
// compared by DxfNameKey.
std::string Capitals(std::string_view s) {
    std::string c(s);
    for (char& ch : c)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return c;
}

// One entry of the LAYER table as it is read.
struct LayerEntry {
    bool open = false;
    std::string name;
    int flags = 0, colour = 0;
    // A pair of the entry: its name, flags (1 frozen) and colour (below 0 off).
    void Take(const Pair& p, std::string_view v) {
        if (p.Code == 2) name = v;
        if (p.Code == 70 || p.Code == 62) {
            const auto n = b::CheckedInt16(Number(p, kInt16Range), kInt16Range);
            (p.Code == 70 ? flags : colour) = n ? *n : 0;
        }
    }
    void End(HiddenLayerNames& hidden) {
        if (open && !name.empty() && ((flags & 1) != 0 || colour < 0)) hidden.push_back(name);
        open = false, name.clear(), flags = colour = 0;
    }
};

// What the sections before ENTITIES tell about the entities: the layers
// hidden, the handles of the paper-space block records (a layout's
// entities name one as their owner), the file's version and code page.
struct FileFacts {
    HiddenLayerNames hidden;
    std::vector<std::string> paperOwners; // handles in capitals
    DxfTextForm form;
};

// One entry of the BLOCK_RECORD table as it is read.
struct BlockRecordEntry {
    bool open = false;
    std::string handle, name;
    void Take(const Pair& p, std::string_view v) {
        if (p.Code == 5) handle = Capitals(v);
        if (p.Code == 2) name = Capitals(v);
    }
    void End(std::vector<std::string>& paperOwners) {
        if (open && !handle.empty() && name.rfind("*PAPER_SPACE", 0) == 0)
            paperOwners.push_back(handle);
        open = false, handle.clear(), name.clear();
    }
};

void Count(DxfKindCounts& counts, std::string_view kind) {
    for (auto& [k, n] : counts)
        if (k == kind) {
            ++n;
            return;
        }
    counts.emplace_back(std::string(kind), 1);
}

// The sections before ENTITIES: the header's unit, the hidden layers, the
// blocks and what they hold. Returns with `p` on the pair that names the
// ENTITIES section, or false at the end of the file.
bool ReadUpToEntities(Lines& lines, Pair& p, DxfReadResult& out, FileFacts& facts) {
    std::string_view section;
    bool sectionStart = false, inBlock = false;
    // The pairs of a BLOCK line before its first entity, and whether they
    // named a layout's paper-space block.
    bool blockHeader = false, paperBlock = false;
    int blockEntities = 0;
    std::string_view variable; // the header variable whose values follow
    LayerEntry layer;
    BlockRecordEntry record;
    while (NextPair(lines, p)) {
        const std::string_view v = TrimBlanks(p.Value);
        if (p.Code == 0) layer.End(facts.hidden), record.End(facts.paperOwners);
        if (sectionStart && p.Code == 2) {
            section = v;
            sectionStart = false;
            if (section == "ENTITIES") return true;
            continue;
        }
        sectionStart = p.Code == 0 && v == "SECTION";
        if (section == "HEADER") {
            if (variable == "$INSUNITS" && p.Code == 70) {
                const auto unit = b::CheckedInt16(Number(p, kUnitRange), kUnitRange);
                out.InsUnits = unit ? *unit : -1;
            }
            if (variable == "$ACADVER" && p.Code == 1) facts.form.AcadVer = v;
            if (variable == "$DWGCODEPAGE" && p.Code == 3) facts.form.CodePage = v;
            if (p.Code == 9) variable = v;
        } else if (section == "TABLES") {
            if (p.Code == 0) {
                layer.open = v == "LAYER";
                record.open = v == "BLOCK_RECORD";
            } else if (layer.open) {
                layer.Take(p, v);
            } else if (record.open) {
                record.Take(p, v);
            }
        } else if (section == "BLOCKS") {
            // A layout other than the first keeps its entities in its own
            // "*Paper_Space<n>" block: they are paper space, not a block's.
            if (p.Code == 2 && blockHeader) paperBlock = Capitals(v).rfind("*PAPER_SPACE", 0) == 0;
            if (p.Code != 0) continue;
            blockHeader = v == "BLOCK";
            if (v == "BLOCK") {
                inBlock = true, blockEntities = 0, paperBlock = false;
            } else if (v == "ENDBLK") {
                if (inBlock && blockEntities > 0) ++out.Blocks;
                inBlock = false;
            } else if (inBlock && !IsSubEntity(v)) {
                if (paperBlock) {
                    Count(out.PaperSpace, v);
                } else {
                    ++blockEntities;
                    Count(out.BlockContents, v);
                }
            }
        }
    }
    return false;
}

// The hidden layers by the names the entities give. DXF layer names ignore
// letter case; they are compared in the file's code page, as letters, never
// as bytes: in a double-byte code page a letter's second byte may be an
// ASCII letter.
class HiddenLayers {
public:
    explicit HiddenLayers(const FileFacts& facts) : form_(facts.form) {
        for (const std::string& name : facts.hidden)
            byKey_.emplace(DxfNameKey(name, form_), DxfTextToUtf8(name, form_));
    }
    // The hidden layer named `written` (as an entity writes it), in UTF-8;
    // null when that layer is not hidden.
    const std::string* Find(std::string_view written) {
        if (byKey_.empty()) return nullptr;
        auto seen = seen_.find(written);
        if (seen == seen_.end()) {
            const auto h = byKey_.find(DxfNameKey(written, form_));
            seen =
                seen_.emplace(std::string(written), h == byKey_.end() ? nullptr : &h->second).first;
        }
        return seen->second;
    }

private:
    DxfTextForm form_;
    std::map<std::string, std::string, std::less<>> byKey_;       // key: the UTF-8 name
    std::map<std::string, const std::string*, std::less<>> seen_; // the names met so far
};

} // namespace

std::string DxfUnitName(int u) {
    static const char* const names[] = {"unitless",
                                        "inches",
                                        "feet",
                                        "miles",
                                        "millimetres",
                                        "centimetres",
                                        "metres",
                                        "kilometres",
                                        "microinches",
                                        "mils",
                                        "yards",
                                        "angstroms",
                                        "nanometres",
                                        "microns",
                                        "decimetres",
                                        "decametres",
                                        "hectometres",
                                        "gigametres",
                                        "astronomical units",
                                        "light years",
                                        "parsecs",
                                        "US survey feet",
                                        "US survey inches",
                                        "US survey yards",
                                        "US survey miles"};
    return u >= 0 && u < static_cast<int>(std::size(names)) ? names[u] : "";
}

DxfReadResult ReadDxfText(std::string_view text, DxfReadMode mode, const DxfPixelFrame* frame) {
    DxfReadResult out;
    try {
        Lines lines(text);
        Pair p;
        // Up to the ENTITIES section; a file without one is an empty drawing.
        FileFacts facts;
        if (!ReadUpToEntities(lines, p, out, facts)) return out;
        // An entity on a hidden layer is counted with its kind and layer.
        HiddenLayers hidden(facts);
        auto onHiddenLayer = [&](const Codes& c, std::string_view kind) {
            const auto layer = c.Found.find(8);
            if (layer == c.Found.end()) return false;
            const std::string* name = hidden.Find(TrimBlanks(layer->second.Value));
            if (!name) return false;
            Count(out.Hidden, kind);
            auto& names = out.HiddenLayers;
            if (std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
            return true;
        };
        // Only model space is drawn: an entity of a paper-space layout (a
        // sheet's frame and title block) says so by its space flag (code
        // 67) or, from R2000 on, by its owner, the layout's block record.
        auto inPaperSpace = [&](const Codes& c) {
            const auto space = c.Found.find(67);
            if (space != c.Found.end() && Number(space->second, kInt16Range) != 0) return true;
            const std::string owner = Capitals(c.Owner);
            const auto& paper = facts.paperOwners;
            return !owner.empty() && std::find(paper.begin(), paper.end(), owner) != paper.end();
        };
        // An entity marked invisible (code 60 not 0) is not drawn.
        auto invisible = [&](const Codes& c) {
            const auto shown = c.Found.find(60);
            return shown != c.Found.end() && Number(shown->second, kInt16Range) != 0;
        };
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
                codes.Add(p);
            // An entity ends at the next code 0; one cut off by the file's end is refused.
            if (IsKind(kind) && !have)
                throw Fail{DxfReadFault::Damaged, "the file ends inside the " + std::string(kind) +
                                                      " at line " + std::to_string(line)};
            if (IsSubEntity(kind)) continue;
            if (inPaperSpace(codes)) {
                Count(out.PaperSpace, kind);
                continue;
            }
            if (invisible(codes)) {
                Count(out.Invisible, kind);
                continue;
            }
            if (onHiddenLayer(codes, kind)) continue;
            if (!IsKind(kind)) {
                Count(out.LeftOut, kind);
                continue;
            }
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
