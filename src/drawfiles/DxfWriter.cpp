#include "drawfiles/DxfWriter.h"

#include <cmath>
#include <cstdlib>

#include "drawfiles/DxfReader.h"
#include "drawfiles/NumberForms.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Vec3.h"

namespace drawfiles {

namespace {
using platform::basic::kPi;

using V3 = platform::basic::Vec3T<float>;

// An element the DXF reader would refuse: it is left out of the file.
struct NotReadable {};

// A position or size the reader takes: within the reach, a size not
// negative. A value that is no number passes here and is refused whole when
// it is written.
void Reach(float v) {
    if (std::fabs(v) > kMaxDrawingCoordinate) throw NotReadable{};
}
void Reach(V3 p) {
    Reach(p.x), Reach(p.y), Reach(p.z);
}
void Size(float v) {
    if (v < 0) throw NotReadable{};
    Reach(v);
}

class Dxf {
public:
    explicit Dxf(const WorkSystem& w) : w_(w) {}
    std::string out;
    int elemNo = 0; // the element being written, for a refusal

    void Pair(const char* code, const std::string& value) {
        // Codes from 10 on carry numbers: a value that is not finite would
        // come out as "nan" or "inf", which no reader takes.
        if (std::atoi(code) >= 10 && value.find_first_of("nNiI") != std::string::npos)
            throw DrawingFileError("element " + std::to_string(elemNo) +
                                   " has a value that is not a number");
        out += code;
        out += "\r\n";
        out += value;
        out += "\r\n";
    }
    void Xyz(const char* cx, const char* cy, const char* cz, V3 p) {
        Pair(cx, ShownDigits(p.x));
        Pair(cy, ShownDigits(p.y));
        Pair(cz, ShownDigits(p.z));
    }
    V3 Point(V3 p) const {
        w_.PointToWork(p.x, p.y, p.z);
        return p;
    }
    V3 Dir(V3 p) const {
        w_.DirToWork(p.x, p.y, p.z);
        return p;
    }
    void Line(V3 a, V3 b) {
        Reach(a), Reach(b);
        Pair(" 0", "LINE");
        Pair("8", "0");
        Xyz(" 10", " 20", " 30", a);
        Xyz(" 11", " 21", " 31", b);
    }
    // A circle about the work centre c with the work normal n and the
    // diameter `dia` (its radius written as half the diameter shown);
    // `padded` writes the blanks of the number form of spheres and cylinders.
    void Circle(V3 c, V3 n, float dia, bool padded) {
        const float r = dia / 2;
        float centre[3] = {c.x, c.y, c.z}, normal[3] = {n.x, n.y, n.z};
        ObjectCoordinates(centre, normal);
        // A normal without length has no object coordinates.
        if (normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2] < 0.5f)
            throw NotReadable{};
        Reach({centre[0], centre[1], centre[2]}), Size(r);
        auto num = [padded](const std::string& text) { return padded ? Padded(text) : text; };
        Pair(" 0", "CIRCLE");
        Pair(" 8", "0");
        Pair(" 10", num(ShownDigits(centre[0])));
        Pair(" 20", num(ShownDigits(centre[1])));
        Pair(" 30", num(ShownDigits(centre[2])));
        Pair(" 40", num(HalfOfShown(dia)));
        Pair(" 210", num(ShownDigits(normal[0])));
        Pair(" 220", num(ShownDigits(normal[1])));
        Pair(" 230", num(ShownDigits(normal[2])));
    }
    void PolylineHead() {
        Pair(" 0", "POLYLINE");
        Pair(" 8", "0");
        Pair(" 66", "1");
        Pair(" 10", "0.000000");
        Pair(" 20", "0.000000");
        Pair(" 30", "0.000000");
        Pair(" 70", "8");
    }
    void Vertex(float x, float y, const std::string& z) {
        Pair(" 0", "VERTEX");
        Pair(" 8", "0");
        Pair(" 10", ShownDigits(x));
        Pair(" 20", ShownDigits(y));
        Pair(" 30", z);
        Pair(" 70", "32");
    }
    void SeqEnd() { Pair(" 0", "SEQEND"); }

    void PointElem(const DrawElem& e);
    void LineElem(const DrawElem& e);
    void CircleElem(const DrawElem& e);
    void ArcElem(const DrawElem& e);
    void PlaneElem(const DrawElem& e);
    void SphereElem(const DrawElem& e);
    void AxisElem(const DrawElem& e, bool cone);
    void EllipseElem(const DrawElem& e);
    void CurveElem(const DrawElem& e, int curveType);

private:
    const WorkSystem& w_;
};

V3 At(const DrawElem& e, int first) {
    return {e.D[first], e.D[first + 1], e.D[first + 2]};
}

void Dxf::PointElem(const DrawElem& e) {
    const V3 p = Point(At(e, 0));
    Reach(p);
    Pair(" 0", "POINT");
    Pair(" 8", "0");
    Xyz(" 10", " 20", " 30", p);
}

void Dxf::LineElem(const DrawElem& e) {
    const V3 d = Dir(At(e, 3));
    const V3 p = Point(At(e, 0));
    const float len = e.D[6];
    Line(p, {p.x + len * d.x, p.y + len * d.y, p.z + len * d.z});
}

void Dxf::CircleElem(const DrawElem& e) {
    Circle(Point(At(e, 0)), Dir(At(e, 3)), e.D[6], false);
}

void Dxf::ArcElem(const DrawElem& e) {
    const V3 s = Dir(At(e, 6));
    const V3 c = Point(At(e, 0));
    const float start = static_cast<float>(CalPolarAngle(s.x, s.y));
    double end = start + e.D[10];
    if (end > platform::basic::kTwoPiF) end = static_cast<float>(end - platform::basic::kTwoPi);
    // Both angles within one turn, as the reader takes them: the end is the
    // start turned by the sweep, whatever turns the sweep holds.
    if (end < 0 || end > platform::basic::kTwoPiF) {
        end = std::fmod(double(start) + double(e.D[10]), platform::basic::kTwoPi);
        if (end < 0) end += platform::basic::kTwoPi;
    }
    Pair(" 0", "ARC");
    Pair(" 8", "0");
    Reach(c), Size(e.D[9] / 2);
    Xyz(" 10", " 20", " 30", c);
    Pair(" 40", HalfOfShown(e.D[9]));
    Pair(" 50", ShownDigits(static_cast<float>(platform::basic::RadToDeg(start))));
    Pair(" 51", ShownDigits(static_cast<float>(platform::basic::RadToDeg(end))));
}

// The face the 3-D view draws for the plane: the rectangle centred on D1..D3
// with the half extents D10 along the in-plane direction U and D11 across it
// (V = N x U). A measured plane's face (the rectangle its touched points
// cover) is written in place of the one its own values describe.
void Dxf::PlaneElem(const DrawElem& elem) {
    DrawElem e;
    e.D = elem.Face ? *elem.Face : elem.D;
    const V3 c = Point(At(e, 0));
    V3 n = Dir(At(e, 3));
    V3 u = Dir(At(e, 6));
    NormalizeVec(n.x, n.y, n.z);
    NormalizeVec(u.x, u.y, u.z);
    V3 v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
    NormalizeVec(v.x, v.y, v.z);
    const float hu = e.D[9], hv = e.D[10];
    auto corner = [&](float sv, float su) {
        return V3{c.x + sv * hv * v.x + su * hu * u.x, c.y + sv * hv * v.y + su * hu * u.y,
                  c.z + sv * hv * v.z + su * hu * u.z};
    };
    Pair(" 0", "3DFACE");
    Pair("8", "0");
    Xyz(" 10", " 20", " 30", corner(1, 1));
    Xyz(" 11", " 21", " 31", corner(1, -1));
    Xyz(" 12", " 22", " 32", corner(-1, -1));
    Xyz(" 13", " 23", " 33", corner(-1, 1));
}

void Dxf::SphereElem(const DrawElem& e) {
    for (int k = 1; k <= 10; ++k) {
        V3 n{0, 0, 1};
        if (k < 10) {
            const double a = 2.3561944901923426 - (k - 1) * 0.125 * kPi;
            n = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0};
        }
        const V3 c = Point(At(e, 0));
        n = Dir(n);
        NormalizeVec(n.x, n.y, n.z);
        Circle(c, n, e.D[3], true);
    }
}

void Dxf::AxisElem(const DrawElem& e, bool cone) {
    const V3 c1 = At(e, 0);
    V3 a = At(e, 3);
    NormalizeVec(a.x, a.y, a.z);
    const float len = e.D[8];
    const V3 c2{c1.x - len * a.x, c1.y - len * a.y, c1.z - len * a.z};
    const float r1 = e.D[6] / 2;
    float r2 = r1;
    if (cone)
        r2 = static_cast<float>(e.D[7] != 0 ? std::fabs(r1 - len * std::tan(e.D[7] / 2.0))
                                            : std::fabs(r1));
    const float b = CalPolarAngleV(a.x, a.y);
    double az = a.z;
    float tilt = CalArcCos(az);
    // An axis straight up or straight down needs no tilt: the end circles
    // lie in the X-Y plane either way.
    if (a.x == 0 && a.y == 0 && (a.z == 1 || a.z == -1)) tilt = 0;
    auto frame = [&](float r, double t) {
        V3 q;
        RotatePtYZ(static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)), 0, q.x,
                   q.y, q.z, b, tilt);
        return q;
    };
    for (int k = 1; k <= 4; ++k) {
        const double t = 2 * k * kPi / 4;
        const V3 q1 = frame(r1, t), q2 = frame(r2, t);
        Line(Point({c1.x + q1.x, c1.y + q1.y, c1.z + q1.z}),
             Point({c2.x + q2.x, c2.y + q2.y, c2.z + q2.z}));
    }
    Circle(Point(c1), Dir(a), e.D[6], !cone);
    Circle(Point(c2), Dir(a), cone ? 2 * r2 : e.D[6], !cone);
}

void Dxf::EllipseElem(const DrawElem& e) {
    const V3 c = Point(At(e, 0));
    V3 n = Dir(At(e, 3)), u = Dir(At(e, 6));
    NormalizeVec(n.x, n.y, n.z);
    NormalizeVec(u.x, u.y, u.z);
    const double a = e.D[9] / 2.0, bb = e.D[10] / 2.0;
    if (!std::isfinite(a) || !std::isfinite(bb))
        throw DrawingFileError("ellipse " + std::to_string(e.No) + " has no valid axes");
    const double phi = u.x != 0 ? -std::atan(static_cast<double>(u.y) / u.x)
                                : static_cast<float>(platform::basic::DegToRad(90));
    const float azimuth = CalPolarAngleV(n.x, n.y);
    double nz = n.z;
    float tilt = CalArcCos(nz);
    // A normal straight up or straight down needs no tilt.
    if (n.x == 0 && n.y == 0 && (n.z == 1 || n.z == -1)) tilt = 0;
    const float cphi = static_cast<float>(std::cos(phi)), sphi = static_cast<float>(std::sin(phi));
    PolylineHead();
    for (int i = 0; i <= 40; ++i) {
        const double theta = 2 * i * kPi / 40;
        const double ct = std::cos(theta), st = std::sin(theta);
        float x = 0, y = 0;
        if (a != 0 && bb != 0) {
            const double rho = 1 / std::sqrt(ct * ct / (a * a) + st * st / (bb * bb));
            x = static_cast<float>(ct * rho), y = static_cast<float>(st * rho);
        } else {
            // An axis of length 0: the ellipse is the segment of the other
            // axis, gone over there and back (the distance from the centre
            // in direction theta has no value there).
            x = static_cast<float>(a * ct), y = static_cast<float>(bb * st);
        }
        // The offset in the ellipse's plane is turned; the centre is added
        // after the turn, so the ellipse stays about its own centre.
        V3 q;
        RotatePtYZ(x * cphi + y * sphi, -x * sphi + y * cphi, 0, q.x, q.y, q.z, azimuth, tilt);
        Vertex(c.x + q.x, c.y + q.y, ShownDigits(c.z + q.z));
    }
    SeqEnd();
}

void Dxf::CurveElem(const DrawElem& e, int curveType) {
    const double count = e.D[6];
    if (!(count >= 1 && count <= 1e6) || count != std::floor(count))
        throw DrawingFileError("curve " + std::to_string(e.No) + " has no valid point count");
    const size_t n = static_cast<size_t>(count);
    if (e.CurvePts.size() < n)
        throw DrawingFileError("curve " + std::to_string(e.No) + " has " +
                               std::to_string(e.CurvePts.size()) + " of its " + std::to_string(n) +
                               " points");
    if (curveType != 0 && n < 2)
        throw DrawingFileError("curve " + std::to_string(e.No) + " has fewer than two points");
    PolylineHead();
    // The point window, slots 1..5; points are read in stored order.
    double X[11]{}, Y[11]{}, Z[11]{};
    size_t next = 0;
    auto read = [&](int s) {
        V3 p = Point({e.CurvePts[next].X, e.CurvePts[next].Y, e.CurvePts[next].Z});
        ++next;
        X[s] = p.x, Y[s] = p.y, Z[s] = p.z;
    };
    auto copy = [&](int to, int from) { X[to] = X[from], Y[to] = Y[from], Z[to] = Z[from]; };
    auto vertexAt = [&](int s) {
        Vertex(static_cast<float>(X[s]), static_cast<float>(Y[s]),
               ShownDigits(static_cast<float>(Z[s])));
    };
    read(1);
    if (curveType == 0) {
        vertexAt(1);
        for (size_t k = 2; k <= n; ++k) {
            read(1);
            vertexAt(1);
        }
        SeqEnd();
        return;
    }
    if (n == 2) {
        vertexAt(1);
        read(2);
        Vertex(static_cast<float>(X[2]), static_cast<float>(Y[2]), "0.0");
        SeqEnd();
        return;
    }
    // One piece as 11 vertices, t = 0, 0.1 .. 1.
    auto piece = [&](auto f, bool withZ) {
        for (int k = 0; k <= 10; ++k) {
            const double t = k / 10.0;
            const float x = static_cast<float>(f(X, t)), y = static_cast<float>(f(Y, t));
            Vertex(x, y, withZ ? ShownDigits(static_cast<float>(f(Z, t))) : std::string("0.0"));
        }
    };
    auto catmull = [](const double* s, double t) {
        return s[2] + 0.5 * (s[3] - s[1]) * t +
               0.5 * (2 * s[1] - 5 * s[2] + 4 * s[3] - s[4]) * std::pow(t, 2) +
               0.5 * (-s[1] + 3 * s[2] - 3 * s[3] + s[4]) * std::pow(t, 3);
    };
    auto quadratic = [](const double* s, double t) {
        return std::pow(1 - t, 2) * s[1] + 2 * t * (1 - t) * s[2] + std::pow(t, 2) * s[3];
    };
    auto cubic = [](const double* s, double t) {
        return std::pow(1 - t, 3) * s[1] + 3 * t * std::pow(1 - t, 2) * s[2] +
               3 * std::pow(t, 2) * (1 - t) * s[3] + std::pow(t, 3) * s[4];
    };
    if (curveType == 2) {
        if (n == 3) {
            read(2);
            read(3);
            copy(4, 3);
            piece(catmull, false);
        } else {
            copy(2, 1);
            read(3);
            read(4);
            for (size_t m = 4; m <= n + 2; ++m) {
                piece(catmull, true);
                copy(1, 2), copy(2, 3), copy(3, 4);
                if (m < n + 1) read(4);
            }
        }
    } else {
        if (n == 3) {
            read(2);
            read(3);
            copy(4, 3);
            piece(quadratic, false);
        } else {
            read(2);
            read(3);
            read(4);
            for (size_t m = 4; m <= n; m += 2) {
                if (m < n) {
                    copy(5, 4);
                    X[4] = (X[5] + X[3]) / 2, Y[4] = (Y[5] + Y[3]) / 2, Z[4] = (Z[5] + Z[3]) / 2;
                }
                piece(cubic, false);
                copy(1, 4);
                copy(2, 5);
                if (n == m + 1) {
                    read(3);
                    piece(quadratic, false);
                } else if (m < n) {
                    read(3);
                    read(4);
                }
            }
        }
    }
    SeqEnd();
}
void WriteElem(Dxf& f, const DrawElem& e, int curveType) {
    switch (e.Kind) {
    case kPT:
        f.PointElem(e);
        break;
    case kLI:
        f.LineElem(e);
        break;
    case kPL:
        f.PlaneElem(e);
        break;
    case kCI:
        f.CircleElem(e);
        break;
    case kAR:
        f.ArcElem(e);
        break;
    case kSP:
        f.SphereElem(e);
        break;
    case kCY:
        f.AxisElem(e, false);
        break;
    case kCO:
        f.AxisElem(e, true);
        break;
    case kEL:
        f.EllipseElem(e);
        break;
    case kCU:
        f.CurveElem(e, curveType);
        break;
    default:
        break;
    }
}
} // namespace

void ObjectCoordinates(float centre[3], float normal[3]) {
    float& nx = normal[0];
    float& ny = normal[1];
    float& nz = normal[2];
    NormalizeVec(nx, ny, nz);
    float ax = 0, ay = 1, az = 0;
    if (!(std::fabs(nx) < 0.015625f && std::fabs(ny) < 0.015625f)) ay = 0, az = 1;
    CrossProduct(ax, ay, az, nx, ny, nz);
    NormalizeVec(ax, ay, az);
    float bx = nx, by = ny, bz = nz;
    CrossProduct(bx, by, bz, ax, ay, az);
    const float px = centre[0], py = centre[1], pz = centre[2];
    centre[0] = px * ax + py * ay + pz * az;
    centre[1] = px * bx + py * by + pz * bz;
    centre[2] = px * nx + py * ny + pz * nz;
}

std::string WriteDxf(const Drawing& drawing, std::vector<int>* leftOut) {
    Dxf f(drawing.Wcs);
    f.Pair(" 0", "SECTION");
    f.Pair(" 2", "ENTITIES");
    for (const DrawElem& e : drawing.Elems) {
        f.elemNo = e.No;
        const size_t before = f.out.size();
        try {
            WriteElem(f, e, drawing.CurveType);
        } catch (const NotReadable&) {
            f.out.resize(before);
            if (leftOut) leftOut->push_back(e.No);
        }
    }
    f.Pair(" 0", "ENDSEC");
    f.Pair(" 0", "EOF");
    return std::move(f.out);
}

} // namespace drawfiles
