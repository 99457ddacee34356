/*
 * Carries element drawings between files and the graph store. WriteVgr turns the store into text;
 * ReadDrawingFile chooses by file name between the text parser and the binary one, which needs a
 * second file, and both yield the same Drawing. OpenDrawing then puts a Drawing into the scene,
 * replacing or extending what is there, and moves the host's numbering along with it. The parsers
 * touch neither scene nor host; they report failure through the error string and an empty result.
 */
#include "view3d/GraphFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kernel/ElemRecord.h"
#include "platform/basic/CheckedNumber.h"

namespace view3d {

// Seven significant digits hide the noise of the float: 0.1f, which is really 0.10000000149, is
// written as 0.1. Negative zero would print as -0 and is written as 0.
std::string DrawingNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    std::string s = buf;
    if (s == "-0") s = "0";
    return s;
}

std::string WriteVgr(const GraphStore& store, const DrawingFrame& frame) {
    std::string out;
    const int n = store.GraphedCount();
    auto num = [&](float v) {
        out += ',';
        out += DrawingNumber(v);
    };
    out += "\"HD\"";
    for (float v : frame.Org)
        num(v);
    for (float v : frame.Z)
        num(v);
    for (float v : frame.X)
        num(v);
    // The count must equal the number of element lines that follow, since ParseVgr reads exactly
    // that many. The two zeros fill the header up to its 12 numbers.
    num(static_cast<float>(n));
    num(0);
    num(0);
    out += "\r\n";
    for (int e = 1; e <= kGraphElemLast; ++e) {
        const GraphElemRecord* r = store.Rec(e);
        if (!r) continue;
        std::array<float, 12> d = r->D;
        const bool curve = r->Kind == kCU;
        // The reader takes the number of point lines from this value, so the copy carries the
        // current point count; the stored record is left unchanged.
        if (curve) d[6] = static_cast<float>(r->CurvePtCount);
        out += "\"" + kernel::ElemTypeOfKind(r->Kind) + "\"";
        for (float v : d)
            num(v);
        out += "\r\n";
        if (!curve) continue;
        for (int32_t j = 1; j <= r->CurvePtCount; ++j) {
            const GraphCurvePt& p = r->CurvePts[j];
            out += "\"CD\"";
            num(p.X);
            num(p.Y);
            num(p.Z);
            out += "," + std::to_string(j) + "," + std::to_string(e) + "\r\n";
        }
    }
    return out;
}

namespace {
// Fields separated by commas or line ends; a quoted field may hold commas.
std::vector<std::string> Fields(const std::string& bytes) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                cur += c;
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',' || c == '\n' || c == '\r') {
            if (c == ',' || any || !cur.empty()) out.push_back(cur);
            cur.clear();
            any = false;
        } else if (c != ' ' && c != '\t') {
            cur += c;
            any = true;
        }
    }
    if (any || !cur.empty()) out.push_back(cur);
    return out;
}

// The whole field must be consumed, so 12mm is refused; the bound keeps the later cast to float
// finite.
bool Number(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v) && std::fabs(v) <= 3.4e38;
}

bool WholeIn(double v, double lo, double hi) {
    return v == std::floor(v) && v >= lo && v <= hi;
}

// Take only checks that enough fields remain and does not advance. Num reads f[pos] without a
// bounds check, so a Take covering it must come first; pos moves on only when the number is
// accepted.
struct Cursor {
    const std::vector<std::string>& f;
    size_t pos = 0;
    std::string& error;
    bool Take(size_t count, const char* what) {
        if (pos + count > f.size()) {
            error = std::string("the file ends inside ") + what;
            return false;
        }
        return true;
    }
    bool Num(float& out, const char* what) {
        double v = 0;
        if (!Number(f[pos], v)) {
            error = std::string("not a number in ") + what + ": " + f[pos];
            return false;
        }
        // Nothing of a drawing lies beyond the stage's reach: a larger value
        // would turn the element's mesh into infinities.
        if (!platform::basic::kCoordinateRange.Holds(v)) {
            error = std::string("a value beyond the stage's reach in ") + what + ": " + f[pos];
            return false;
        }
        ++pos;
        out = static_cast<float>(v);
        return true;
    }
};
} // namespace

// Records are told apart by field count alone: 13 for the header, 13 for an element, 6 for a curve
// point. A curve whose D[6] is 2 therefore uses 13 + 2 * 6 = 25 fields, and a wrong point count
// would shift everything after it.
std::optional<Drawing> ParseVgr(const std::string& bytes, std::string& error) {
    const std::vector<std::string> f = Fields(bytes);
    Cursor c{f, 0, error};
    Drawing d;
    if (!c.Take(13, "the header")) return std::nullopt;
    ++c.pos; // tag
    float h[12];
    for (float& v : h)
        if (!c.Num(v, "the header")) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        d.Frame.Org[i] = h[i];
        d.Frame.Z[i] = h[3 + i];
        d.Frame.X[i] = h[6 + i];
    }
    const double count = std::round(h[9]);
    if (!WholeIn(count, 0, kGraphElemLast)) {
        error = "element count out of range";
        return std::nullopt;
    }
    for (int i = 0; i < static_cast<int>(count); ++i) {
        if (!c.Take(13, "an element line")) return std::nullopt;
        DrawingElem e;
        e.Symbol = f[c.pos++];
        for (float& v : e.D)
            if (!c.Num(v, "an element line")) return std::nullopt;
        if (e.Symbol == "CU") {
            const double points = std::round(e.D[6]);
            if (!WholeIn(points, 0, 32767)) {
                error = "curve point count out of range";
                return std::nullopt;
            }
            for (int j = 0; j < static_cast<int>(points); ++j) {
                if (!c.Take(6, "a curve point line")) return std::nullopt;
                const std::string tag = f[c.pos++];
                GraphCurvePt p;
                float idx = 0, owner = 0;
                if (!c.Num(p.X, "a curve point line") || !c.Num(p.Y, "a curve point line") ||
                    !c.Num(p.Z, "a curve point line") || !c.Num(idx, "a curve point line") ||
                    !c.Num(owner, "a curve point line"))
                    return std::nullopt;
                // The index is only checked for range; points keep the order in which they stand
                // in the file.
                if (!WholeIn(idx, -32768, 32767)) {
                    error = "curve point index out of range";
                    return std::nullopt;
                }
                // A point record with another tag is read and not used.
                if (tag == "CD") e.Points.push_back(p);
            }
        }
        d.Elems.push_back(std::move(e));
    }
    return d;
}

namespace {
// Builds the value from little-endian bytes, whatever the machine's own order. The top byte is
// widened to unsigned first, because shifting it as an int could reach the sign bit. The caller
// must have checked that four bytes exist at this offset.
float F32(const std::string& b, size_t at) {
    float v;
    uint32_t u = static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                 static_cast<uint8_t>(b[at + 2]) << 16 |
                 static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
    std::memcpy(&v, &u, 4);
    return v;
}
int32_t I16(const std::string& b, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
} // namespace

std::optional<Drawing> ParseVgp(const std::string& vgp, const std::string& vdb,
                                std::string& error) {
    if (vgp.size() < 40) {
        error = "the drawing file has no header record";
        return std::nullopt;
    }
    Drawing d;
    float h[9];
    for (int i = 0; i < 9; ++i) {
        h[i] = F32(vgp, 4 * i);
        if (!std::isfinite(h[i]) || !platform::basic::kCoordinateRange.Holds(h[i])) {
            error = "a header value is not finite or beyond the stage's reach";
            return std::nullopt;
        }
    }
    for (int i = 0; i < 3; ++i) {
        d.Frame.Org[i] = h[i];
        d.Frame.Z[i] = h[3 + i];
        d.Frame.X[i] = h[6 + i];
    }
    const int32_t n = I16(vgp, 36);
    // Negative counts must be turned away before the casts to size_t below, where they would
    // become huge.
    if (n < 0 || n > 500) {
        error = "element count out of range";
        return std::nullopt;
    }
    if (vgp.size() < 40u * static_cast<size_t>(std::max(n, 1))) {
        error = "the drawing file holds fewer records than its count";
        return std::nullopt;
    }
    if (vdb.size() < 56u * static_cast<size_t>(n)) {
        error = "the element file holds fewer records than the drawing's count";
        return std::nullopt;
    }
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = 56u * static_cast<size_t>(i);
        const int len = static_cast<uint8_t>(vdb[at]) | static_cast<uint8_t>(vdb[at + 1]) << 8;
        // A record has 56 bytes: 2 for the length, the name, 2 for the symbol, 48 for twelve
        // floats and 2 for the address number. That is 54 plus the name, so a name over 2 bytes
        // would push the last reads into the next record or past the end.
        if (len > 2) {
            error = "an element name does not fit its record";
            return std::nullopt;
        }
        DrawingElem e;
        e.Name = vdb.substr(at + 2, len);
        e.Symbol = vdb.substr(at + 2 + len, 2);
        for (int k = 0; k < 12; ++k) {
            e.D[k] = F32(vdb, at + 4 + len + 4 * k);
            if (!std::isfinite(e.D[k]) || !platform::basic::kCoordinateRange.Holds(e.D[k])) {
                error = "an element value is not finite or beyond the stage's reach";
                return std::nullopt;
            }
        }
        e.AddressNo = static_cast<int16_t>(I16(vdb, at + 52 + len));
        d.Elems.push_back(std::move(e));
    }
    return d;
}

// The cut is at the first dot of the file name, so a.b.vgp leads to a.vdb; a name without a dot
// just gets the ending added.
std::string CompanionPath(const std::string& vgpPath) {
    // Only the file name is cut: a dot in a folder name (".local", "v1.2")
    // must not send the reader to a file outside the drawing's folder.
    const size_t slash = vgpPath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return vgpPath.substr(0, vgpPath.find('.', nameStart)) + ".vdb";
}

// Only all-lower or all-upper case matches; a name ending in Vgp is read as text.
bool IsBinaryDrawingName(const std::string& path) {
    if (path.size() < 3) return false;
    const std::string tail = path.substr(path.size() - 3);
    return tail == "vgp" || tail == "VGP";
}

namespace {
// Binary mode keeps the byte offsets exact. An empty file still counts as read, and the parsers
// then refuse it for its missing header.
bool Slurp(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}
} // namespace

std::optional<Drawing> ReadDrawingFile(const std::string& path, std::string& error) {
    std::string a, b;
    if (!Slurp(path, a)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    if (!IsBinaryDrawingName(path)) return ParseVgr(a, error);
    const std::string companion = CompanionPath(path);
    if (!Slurp(companion, b)) {
        error = "cannot read " + companion;
        return std::nullopt;
    }
    return ParseVgp(a, b, error);
}

} // namespace view3d

#include "view3d/GraphScene.h"

namespace view3d {

bool OpenDrawing(GraphScene& scene, GraphOpenHost& host, const Drawing& d, bool add, bool binary,
                 const std::string& fileName, std::string& error) {
    GraphStore& s = scene.store;
    const bool replace = !add || s.GraphFileLoaded == 0;
    // Folds a running number into 1 to 500: 500 stays 500 and 501 becomes 1.
    auto m500 = [](int no) {
        const int m = no % 500;
        return m == 0 ? 500 : m;
    };
    const int first = replace ? 1 : m500(host.MeasuNo());
    const int n = static_cast<int>(d.Elems.size());
    // Tested before anything is cleared, so a refused drawing leaves the store as it was.
    if (first + n - 1 > kGraphElemLast) {
        error = "the drawing's element numbers pass " + std::to_string(kGraphElemLast);
        return false;
    }
    if (replace) {
        s.VertexCount = 0;
        s.PrevSelGraphIdx = 1;
        s.ClearGraphStore();
        scene.view.ResetViewParams(s.GraphMarkSize);
        s.GraphStepNo = 0;
        host.SetMeasuNo(1);
        host.ResetResultRing();
        DrawingFrame f = d.Frame;
        NormalizeXYZ(f.Z[0], f.Z[1], f.Z[2]);
        NormalizeXYZ(f.X[0], f.X[1], f.X[2]);
        host.SetWorkFrame(f);
        s.Wcs = {f.Org[0], f.Org[1], f.Org[2], f.Z[0], f.Z[1], f.Z[2], f.X[0], f.X[1], f.X[2]};
    }
    // After a replace the host's number was just set to 1, so this gives 1, the same start the
    // range test used.
    s.GraphMeasuNo = static_cast<int16_t>(m500(host.MeasuNo()));
    host.SetMeasuRingNo(s.GraphMeasuNo);
    for (int i = 0; i < n; ++i) {
        const DrawingElem& e = d.Elems[i];
        const int no = s.GraphMeasuNo + i;
        if (no <= 1000) host.WriteElemRow(no, e);
        s.DrawD = e.D;
        if (e.Symbol == "CU") {
            // ParseVgp supplies no curve points, so a curve from a binary drawing gets its table
            // row and list entry but is not drawn.
            if (!binary) {
                const int16_t slot = s.AllocGraphRec(no);
                s.Elems[slot].Kind = kCU;
                s.SetCurvePoints(no, e.Points);
                host.WriteCurvePoints(slot, e.Points);
                scene.builder.DrawElemByKind("CU", no);
            }
        } else {
            scene.builder.DrawElemByKind(e.Symbol, no);
        }
        s.AppendGraphStep(static_cast<int16_t>(no));
        host.SetMeasuNo(host.MeasuNo() + 1);
        if (!binary) host.BumpElementCounter();
    }
    s.GraphFileName = fileName;
    // Moves on to the number after the last element: three elements from 1 leave 4. Adding a
    // binary drawing skips this, so GraphMeasuNo keeps the start number, and GraphFileLoaded is
    // already nonzero there.
    if (replace || !binary) {
        s.GraphMeasuNo = static_cast<int16_t>(m500(host.MeasuNo()));
        host.SetMeasuRingNo(s.GraphMeasuNo);
        s.GraphFileLoaded = -1;
    }
    return true;
}

} // namespace view3d
