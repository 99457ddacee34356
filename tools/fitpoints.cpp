// fitpoints: fits a plane, circle or sphere to the points of a text file and
// prints the result, through the same routines the measuring commands use.
//
//   fitpoints plane|circle|sphere FILE [WORKPLANE]
//
// FILE holds one point "x y z" per line (millimetres, "." as decimal mark);
// blank lines and lines starting with "#" are skipped. WORKPLANE (circle
// only) is 1 X-Y (default), 2 Y-Z, 3 Z-X. Exit status 0 fitted, 1 the fit
// failed, 2 bad arguments or input.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "kernel/fits/PlaneCircleSphere.h"

using namespace kernel;

namespace {

struct Point {
    double x, y, z;
};

int Usage() {
    std::fprintf(stderr, "usage: fitpoints plane|circle|sphere FILE [WORKPLANE 1..3]\n");
    return 2;
}

bool ReadPoints(const char* file, std::vector<Point>& pts) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "fitpoints: cannot open %s\n", file);
        return false;
    }
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        Point p;
        std::string rest;
        auto fits32 = [](double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; };
        if (!(s >> p.x >> p.y >> p.z) || (s >> rest) || !fits32(p.x) || !fits32(p.y) ||
            !fits32(p.z)) {
            std::fprintf(stderr, "fitpoints: %s:%d: expected three numbers \"x y z\"\n", file,
                         lineNo);
            return false;
        }
        pts.push_back(p);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return Usage();
    const std::string kind = argv[1];
    if (kind != "plane" && kind != "circle" && kind != "sphere") return Usage();
    int16_t workPlane = 1;
    if (argc == 4) {
        if (kind != "circle") return Usage();
        const std::string wp = argv[3];
        if (wp != "1" && wp != "2" && wp != "3") return Usage();
        workPlane = static_cast<int16_t>(wp[0] - '0');
    }

    std::vector<Point> pts;
    if (!ReadPoints(argv[2], pts)) return 2;
    // The circle fit also maps the position after the last point.
    const size_t maxPts = kind == "circle" ? kPointBufLast - 1 : kPointBufLast;
    if (pts.empty() || pts.size() > maxPts) {
        std::fprintf(stderr, "fitpoints: need 1 to %zu points, got %zu\n", maxPts, pts.size());
        return 2;
    }

    auto ks = std::make_unique<KernelState>(); // machine system, no message boxes
    ks->WorkPlane = workPlane;
    ks->MeasuPtCount = static_cast<int16_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        ks->PointBuf[i + 1].V1 = static_cast<float>(pts[i].x);
        ks->PointBuf[i + 1].V2 = static_cast<float>(pts[i].y);
        ks->PointBuf[i + 1].V3 = static_cast<float>(pts[i].z);
    }

    if (kind == "plane") {
        float l, m, n;
        if (FitPlaneZ(*ks, l, m, n) != PlaneFit::Fitted) {
            std::printf("plane: fit failed\n");
            return 1;
        }
        double cx = 0, cy = 0, cz = 0;
        for (const Point& p : pts)
            cx += p.x, cy += p.y, cz += p.z;
        cx /= pts.size(), cy /= pts.size(), cz /= pts.size();
        double lo = 0, hi = 0;
        for (const Point& p : pts) {
            const double d = (p.x - cx) * l + (p.y - cy) * m + (p.z - cz) * n;
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        std::printf("plane: normal %.9g %.9g %.9g  centroid %.6f %.6f %.6f  flatness %.6f\n", l, m,
                    n, cx, cy, cz, hi - lo);
    } else if (kind == "circle") {
        // As the circle finishes do: the work origin at the first point, the
        // centre back to machine coordinates, the diameter from D, E, F.
        ks->WcsOrgX = ks->PointBuf[1].V1;
        ks->WcsOrgY = ks->PointBuf[1].V2;
        ks->WcsOrgZ = ks->PointBuf[1].V3;
        float x, y, z;
        int16_t flag = 0;
        FitCircle(*ks, x, y, z, flag);
        if (flag != 0) {
            std::printf("circle: fit failed\n");
            return 1;
        }
        const double d = ks->WorkMatrix[1][4], e = ks->WorkMatrix[2][4], f = ks->WorkMatrix[3][4];
        const double dia2 = d * d + e * e - 4 * f;
        WorkToMachPoint(*ks, x, y, z);
        if (!(dia2 >= 0)) {
            std::printf("circle: fit failed\n");
            return 1;
        }
        std::printf("circle: centre %.6f %.6f %.6f  diameter %.6f\n", x, y, z, std::sqrt(dia2));
    } else {
        float x, y, z, dia;
        int16_t flag = 0;
        FitSphereQuiet(*ks, x, y, z, dia, flag);
        if (flag != 0) {
            std::printf("sphere: fit failed\n");
            return 1;
        }
        std::printf("sphere: centre %.6f %.6f %.6f  diameter %.6f\n", x, y, z, dia);
    }
    return 0;
}
