#include "constructions/IntersectLine.h"
#include "programlines/CommandCodes.h"

#include <cmath>

#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"

#include "platform/prompt/UserPrompt.h"

namespace codes = partprogram::codes;

namespace constructions {

namespace {

constexpr int16_t kMsgParallelPlanes = 550;
// Sine of the angle between the normals below which the planes count as
// parallel: normals stored as 32-bit floats cannot show a smaller angle.
constexpr double kParallelSine = 1e-7;

} // namespace

Outcome IntersectLine(const kernel::ElemRecord& first, const kernel::ElemRecord& second) {
    if (!KindsTakenBy(codes::kIntersectionLine, first, second))
        return Outcome::Fail(kMsgNoResult, platform::vbInformation);
    const Vec3 P1 = Pos(first), N1 = Dir(first), P2 = Pos(second), N2 = Dir(second);
    const double e1 = std::hypot(first.V10, first.V11), e2 = std::hypot(second.V10, second.V11);
    const Vec3 d = Cross(N1, N2);
    const double len = Norm(d);
    if (!(len > kParallelSine * Norm(N1) * Norm(N2)))
        return Outcome::Fail(kMsgParallelPlanes, platform::vbExclamation);
    // Plane k: Nk . X + Dk = 0.
    const double D1 = -Dot(N1, P1), D2 = -Dot(N2, P2);
    // The coordinate along which the line runs most is taken from the first
    // plane's point; the other two solve both planes (Cramer's rule, whose
    // determinant is that component of d).
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(d[i]) > std::fabs(d[k])) k = i;
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    Vec3 X{};
    X[k] = P1[k];
    const double r1 = -(N1[k] * X[k] + D1), r2 = -(N2[k] * X[k] + D2);
    const double det = N1[i] * N2[j] - N1[j] * N2[i]; // = d[k]
    X[i] = (r1 * N2[j] - r2 * N1[j]) / det;
    X[j] = (N1[i] * r2 - N2[i] * r1) / det;
    kernel::ElemRecord line = NewElem("LI", X, Scale(d, 1 / len));
    line.V7 = static_cast<float>(e1 > e2 ? e2 : e1);
    if (!Storable(line)) return Outcome::Fault();
    return Outcome::Of(line);
}

void CalIntersectLine(measuring::CommandCycle& c, int16_t& flag) {
    flag = 0;
    if (c.State().CurMeasuCode != codes::kIntersectionLine) return;
    auto& ks = c.Kernel();
    Conclude(c, flag, IntersectLine(ks.PointBuf[1], ks.PointBuf[2]));
}

} // namespace constructions
