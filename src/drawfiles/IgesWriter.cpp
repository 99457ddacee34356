/*
 * Builds an IGES file as text in one pass over the drawing. EntitiesOf turns an element into one
 * or two entities whose parameter records come from the Iges...Params functions, which move points
 * and directions into work coordinates first. WriteIges then numbers the entities: directory lines
 * go straight to the output, while parameter lines gather in a second string that is appended
 * afterwards, because the two sections point at each other by sequence number. The closing line
 * repeats how many lines each section received, so the counters have to match what was written.
 */
#include "drawfiles/IgesWriter.h"

#include <cmath>

#include "drawfiles/NumberForms.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Vec3.h"

namespace drawfiles {

namespace pb = platform::basic;

namespace {

using V3 = platform::basic::Vec3T<float>;

V3 WorkPoint(const WorkSystem& w, const DrawElem& e, int first = 0) {
    V3 p{e.D[first], e.D[first + 1], e.D[first + 2]};
    w.PointToWork(p.x, p.y, p.z);
    return p;
}
V3 WorkDir(const WorkSystem& w, const DrawElem& e, int first = 3) {
    V3 p{e.D[first], e.D[first + 1], e.D[first + 2]};
    w.DirToWork(p.x, p.y, p.z);
    return p;
}

// Values in the number form `form` joined by commas.
std::string Joined(std::initializer_list<float> values, std::string (*form)(float)) {
    std::string s;
    for (float v : values) {
        if (!s.empty()) s += ',';
        s += form(v);
    }
    return s;
}
std::string Join4(std::initializer_list<float> values) {
    return Joined(values, FourDecimal);
}
std::string JoinPlain(std::initializer_list<float> values) {
    return Joined(values, PlainSingle);
}

// The circle's frame: X, Y and the unit normal n (work coordinates).
struct CircleFrame {
    V3 x, y, n;
};
// Builds two axes at right angles to the normal, starting from a helper direction h. That is Z
// unless the normal is within 1/64 of Z in both X and Y, where Z crossed with the normal would
// nearly vanish and could not be normalised; for n = (0, 0, 1) h is therefore (0, 1, 0). The
// matrix and the arc records both call this for the same element and depend on getting the same
// axes.
CircleFrame FrameOf(const WorkSystem& w, const DrawElem& e) {
    CircleFrame f;
    f.n = WorkDir(w, e);
    NormalizeVec(f.n.x, f.n.y, f.n.z);
    V3 h{0, 0, 1};
    if (std::fabs(f.n.x) < 0.015625f && std::fabs(f.n.y) < 0.015625f) h = {0, 1, 0};
    f.x = h;
    CrossProduct(f.x.x, f.x.y, f.x.z, f.n.x, f.n.y, f.n.z);
    NormalizeVec(f.x.x, f.x.y, f.x.z);
    f.y = f.n;
    CrossProduct(f.y.x, f.y.y, f.y.z, f.x.x, f.x.y, f.x.z);
    return f;
}

float Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// An entity as the directory describes it.
struct Entity {
    const char* type;
    int font, level, colour;
    const char* label;
    std::string record;
    bool matrixBefore = false; // the arc of a circle
};

// The matrix of a circle must come directly before its arc, because WriteIges finds it by stepping
// back one entity. Labels are padded to 8 characters to fill their directory field. Kinds without
// a case give an empty list and so leave no trace in the directory or parameter sections.
std::vector<Entity> EntitiesOf(const WorkSystem& w, const DrawElem& e) {
    switch (e.Kind) {
    case kPT:
        return {{"116", 1, 1, 7, "   POINT", IgesPointParams(w, e)}};
    case kLI:
        return {{"110", 1, 1, 3, "    LINE", IgesLineParams(w, e)}};
    case kPL:
        return {{"108", 1, 1, 5, "   PLANE", IgesPlaneParams(w, e)}};
    case kCI:
        return {{"124", 0, 0, 0, "  MATRIX", IgesCircleMatrix(w, e)},
                {"100", 1, 1, 6, "  CIRCLE", IgesCircleArcParams(w, e), true}};
    case kSP:
        return {{"158", 1, 1, 4, "  SPHERE", IgesSphereParams(w, e)}};
    case kCY:
        return {{"154", 1, 1, 2, "  CIRCLE", IgesCylinderParams(w, e)}};
    case kCO:
        return {{"156", 1, 1, 7, "    CONE", IgesConeParams(w, e)}};
    default:
        return {};
    }
}

// Columns 1-72 in bytes (a file name may carry UTF-8), section letter and
// sequence number.
std::string Line80(const std::string& data, char section, int seq) {
    std::string line = data.substr(0, 72);
    line.resize(72, ' ');
    return line + section + pb::RSet(std::to_string(seq), 7) + "\r\n";
}

std::string Field(const std::string& v) {
    return pb::RSet(v, 8);
}
std::string Field(int v) {
    return pb::RSet(std::to_string(v), 8);
}

} // namespace

std::string IgesPointParams(const WorkSystem& w, const DrawElem& e) {
    const V3 p = WorkPoint(w, e);
    return "116," + Join4({p.x, p.y, p.z}) + ",0;";
}

std::string IgesLineParams(const WorkSystem& w, const DrawElem& e) {
    const V3 p = WorkPoint(w, e), d = WorkDir(w, e);
    const float len = e.D[6];
    return "110," + Join4({p.x, p.y, p.z, p.x + len * d.x, p.y + len * d.y, p.z + len * d.z}) + ";";
}

std::string IgesPlaneParams(const WorkSystem& w, const DrawElem& e) {
    const V3 p = WorkPoint(w, e), d = WorkDir(w, e);
    // The plane's constant is computed from the coefficients and the point as they will be
    // printed, not from the full values, so that the written numbers agree with one another:
    // 0.70710678 enters the sum as 0.7071.
    auto four = [](float v) { return static_cast<float>(pb::Val(FourDecimal(v))); };
    const float a = four(d.x), b = four(d.y), c = four(d.z);
    const float px = four(p.x), py = four(p.y), pz = four(p.z);
    const float dd = a * px + b * py + c * pz;
    return "108," + Join4({a, b, c, dd}) + ",0," + Join4({p.x, p.y, p.z, e.D[9] * e.D[10]}) + ";";
}

std::string IgesSphereParams(const WorkSystem& w, const DrawElem& e) {
    const V3 p = WorkPoint(w, e);
    return "158," + Join4({e.D[3] / 2, p.x, p.y, p.z}) + ";";
}

// Cylinders and cones run from their first end C against the axis A, to
// C - L A, as the 3-D view and the DXF file draw them.
std::string IgesCylinderParams(const WorkSystem& w, const DrawElem& e) {
    const V3 p = WorkPoint(w, e), d = WorkDir(w, e);
    return "154," + Join4({e.D[8], e.D[6] / 2, p.x, p.y, p.z, -d.x, -d.y, -d.z}) + ";";
}

std::string IgesConeParams(const WorkSystem& w, const DrawElem& e) {
    V3 c{e.D[0], e.D[1], e.D[2]};
    V3 a{e.D[3], e.D[4], e.D[5]};
    NormalizeVec(a.x, a.y, a.z);
    // D[6] is the diameter at the first end and D[7] the full opening angle in radians, 0 meaning
    // equal radii. With D[6] = 20, a right angle and len = 4, r1 is 10 and r2 = |10 - 4 * 1| = 6,
    // so the first end stays the start; with the angle negative r2 is 14 and the ends change
    // places.
    const float len = e.D[8];
    const float r1 = e.D[6] / 2;
    const float r2 = static_cast<float>(e.D[7] != 0 ? std::fabs(r1 - len * std::tan(e.D[7] / 2.0))
                                                    : std::fabs(r1));
    // The larger face first, the axis towards the smaller one.
    V3 dir = WorkDir(w, e);
    float big = r1, small = r2;
    if (r2 > r1) {
        // The step to the other end uses the axis in drawing coordinates, so it has to come before
        // PointToWork converts c.
        c = {c.x - len * a.x, c.y - len * a.y, c.z - len * a.z};
        big = r2, small = r1;
    } else {
        dir = {-dir.x, -dir.y, -dir.z};
    }
    w.PointToWork(c.x, c.y, c.z);
    return "156," + Join4({len, big, small, c.x, c.y, c.z, dir.x, dir.y, dir.z}) + ";";
}

std::string IgesCircleMatrix(const WorkSystem& w, const DrawElem& e) {
    const CircleFrame f = FrameOf(w, e);
    // Row by row, the frame's axes stand in the columns and the fourth value of a row, the
    // translation, is 0. The centre is therefore not in this record; the arc has to carry it.
    return "124," +
           JoinPlain({f.x.x, f.y.x, f.n.x, 0, f.x.y, f.y.y, f.n.y, 0, f.x.z, f.y.z, f.n.z, 0}) +
           ";";
}

std::string IgesCircleArcParams(const WorkSystem& w, const DrawElem& e) {
    const CircleFrame f = FrameOf(w, e);
    const V3 c = WorkPoint(w, e);
    // As the matrix only rotates, the centre's coordinates in the circle's frame are its
    // projections on the three axes. zt is the height of the circle's plane along the normal.
    const float cx = Dot(c, f.x), cy = Dot(c, f.y), zt = Dot(c, f.n);
    const float r = e.D[6] / 2;
    // Start and end are the same point, (cx + r, cy), which IGES reads as a full circle.
    return "100," + JoinPlain({zt, cx, cy, cx + r, cy, cx + r, cy}) + ";";
}

std::vector<std::string> IgesParamPieces(const std::string& record) {
    std::vector<std::string> pieces;
    std::string rest = record;
    // A record of exactly 64 characters stays whole. The search starts at index 63, so a piece
    // holds its comma and still fits: with 100 characters and commas at 60 and 70, the first piece
    // has 61 and the rest 39. Without a comma in reach the cut falls at 64, so the loop still
    // advances.
    while (rest.size() > 64) {
        const size_t comma = rest.rfind(',', 63);
        const size_t cut = comma == std::string::npos ? 64 : comma + 1;
        pieces.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
    }
    pieces.push_back(rest);
    return pieces;
}

std::string WriteIges(const Drawing& drawing, const std::string& fileTitle,
                      const std::string& stamp) {
    std::string out;
    // Start section: counts by kind.
    int counts[8]{};
    // The range check keeps other kinds from indexing outside counts. A circle counts once here
    // although it becomes two entities.
    for (const DrawElem& e : drawing.Elems)
        if (e.Kind >= kPT && e.Kind <= kCO) ++counts[e.Kind];
    const std::string equals(72, '=');
    const int total = counts[kLI] + counts[kCY] + counts[kCO] + counts[kCI] + counts[kPT] +
                      counts[kSP] + counts[kPL];
    // The number of lines is fixed at 20 in three places: this array, the loop below it and the S
    // count of the last line of the file. They have to change together.
    const std::string start[20] = {
        equals,
        "CORVA TECHNOLOGY CORPATION VEMO-G IGES FILE",
        equals,
        "",
        "IGES Entities Created",
        "",
        "Corva Name Entity Name                 Entity Type Number   Total",
        "",
        "Line       Line                        110                  " +
            std::to_string(counts[kLI]),
        "Cylinder   Right Circular Cylinder     154                  " +
            std::to_string(counts[kCY]),
        "Cone       Right Circular Cone Frustum 156                  " +
            std::to_string(counts[kCO]),
        "Circle     Circular Arc                100                  " +
            std::to_string(counts[kCI]),
        "Point      Point                       116                  " +
            std::to_string(counts[kPT]),
        "Sphere     Sphere                      158                  " +
            std::to_string(counts[kSP]),
        "Plane      Plane                       108                  " +
            std::to_string(counts[kPL]),
        "Note       Generate Note               212                  " + std::to_string(total),
        "",
        "No.     Corva Name",
        equals,
        "",
    };
    for (int i = 0; i < 20; ++i)
        out += Line80(start[i], 'S', i + 1);

    // Global section; its Hollerith counts are bytes.
    const std::string name = pb::UCase(fileTitle);
    const std::string n = std::to_string(name.size()) + "H" + name;
    // The leading commas leave the two delimiter parameters at their defaults, comma and
    // semicolon. The prefix 13H fits only a stamp of exactly 13 characters, as "yymmdd.hhmmss"
    // has; another length would shift the reading of what follows.
    const std::string global = ",,10HCorva VEMO," + n + ",13H{unspecified},13H{unspecified}," +
                               "16,38,7,308,15," + n + ",1.,2,2HMM,1,0.001,13H" + stamp + "," +
                               "0.000001,4.38952393,16HCorva Tech Corp.,16HCorva Tech Corp.,9,0,"
                               "13H990421.150000;";
    int globalLines = 0;
    for (size_t at = 0; at < global.size(); at += 72)
        out += Line80(global.substr(at, 72), 'G', ++globalLines);

    // Directory section, then parameter section, from the same records.
    std::vector<std::pair<Entity, int>> entities; // with their first directory line
    int dirSeq = 1, paramSeq = 1;
    std::string params;
    for (const DrawElem& e : drawing.Elems)
        for (Entity& ent : EntitiesOf(drawing.Wcs, e)) {
            const std::vector<std::string> pieces = IgesParamPieces(ent.record);
            // An entity takes two directory lines, so its matrix, written just before, starts two
            // lines earlier. For a circle that opens the drawing the matrix is at 1, the arc at 3,
            // and the arc refers to 3 - 2 = 1.
            const int matrix = ent.matrixBefore ? dirSeq - 2 : 0;
            // paramSeq has to be read here, before the loop below advances it: it is the number of
            // the record's first parameter line. Nine fields of 8 columns fill the 72 before the
            // section letter.
            out += Field(ent.type) + Field(paramSeq) + Field(0) + Field(ent.font) +
                   Field(ent.level) + Field(0) + Field(matrix) + Field(0) + "00000000" + "D" +
                   pb::RSet(std::to_string(dirSeq), 7) + "\r\n";
            out += Field(ent.type) + Field(1) + Field(ent.colour) +
                   Field(static_cast<int>(pieces.size())) + Field(0) + std::string(16, ' ') +
                   ent.label + Field(1) + "D" + pb::RSet(std::to_string(dirSeq + 1), 7) + "\r\n";
            // The number before the "P" points back to the entity's first directory line, so
            // dirSeq may move on only after this loop.
            for (const std::string& piece : pieces)
                params += pb::LSet(piece, 64) + " " + pb::RSet(std::to_string(dirSeq), 7) + "P" +
                          pb::RSet(std::to_string(paramSeq++), 7) + "\r\n";
            dirSeq += 2;
        }
    out += params;
    // Both counters hold the next free number, hence the - 1. The four counts take 32 columns and
    // the 40 blanks fill up to 72.
    out += "S" + pb::RSet("20", 7) + "G" + pb::RSet(std::to_string(globalLines), 7) + "D" +
           pb::RSet(std::to_string(dirSeq - 1), 7) + "P" +
           pb::RSet(std::to_string(paramSeq - 1), 7) + std::string(40, ' ') + "T      1\r\n";
    return out;
}

} // namespace drawfiles
