/*
 * Converts points between stage readings, machine positions and counts, changing x, y and z in
 * place. StageToMachPoint and MachToStagePoint take the same steps in opposite order, so a change
 * to one needs its mirror in the other. TargetToCounts goes its own way: it compensates first and
 * applies neither the software origin nor RawSign. Compensation leaves a coordinate as it was
 * where the tables have nothing usable for it.
 */
#include "motion/controller/Coordinates.h"

#include <cmath>

#include "counters/Compensation.h"

namespace motion {
namespace {

struct Lengths {
    float fx, fy, fz; // axis factors
    float ox, oy, oz; // software origin
};

// The lengths of the conversion, in mm for a scale interface shown in inch.
Lengths LengthsOf(const counters::CounterContext& cc) {
    const counters::CounterState& cs = cc.cs;
    // Xoffset, Yoffset and Zoffset are used as axis factors, whatever their names say; the origin
    // comes from the PosiOffset fields.
    Lengths l{cs.Xoffset, cs.Yoffset, cs.Zoffset, cs.PosiOffsetX, cs.PosiOffsetY, cs.PosiOffsetZ};
    if (cs.LinearCard != "O" && cc.ks.Unit == "INCH") {
        const float k = 25.4f;
        l = {l.fx * k, l.fy * k, l.fz * k, l.ox * k, l.oy * k, l.oz * k};
    }
    return l;
}

// The sign of a factor carries the axis direction. That is why the scaling steps use its absolute
// value: the sign would otherwise count twice. Applying this twice restores the point, so it
// serves both ways.
void Direction(const counters::CounterState& cs, float& x, float& y, float& z) {
    if (cs.Xoffset < 0) x = -x;
    if (cs.Yoffset < 0) y = -y;
    if (cs.Zoffset < 0) z = -z;
}

void RawSign(const counters::CounterState& cs, float& x, float& y, float& z) {
    if (cs.LinearCard != "O" && cs.GalilDMC == 0) x = -x, y = -y, z = -z;
}

// A factor of 0 leaves its axis undivided.
void Divide(const Lengths& l, float& x, float& y, float& z) {
    if (l.fx != 0) x /= std::fabs(l.fx);
    if (l.fy != 0) y /= std::fabs(l.fy);
    if (l.fz != 0) z /= std::fabs(l.fz);
}

bool Empty(float v) {
    return v == counters::CompEmpty;
}

// One half of the grid conversion: `cross` picks the column, `along` the rows.
float GridHalf(const std::array<std::array<float, 22>, 101>& g, int cols, float along,
               float cross) {
    // Row 1 holds the column positions and column 1 the row positions; values start at row 2,
    // column 2. The column nearest to `cross` that has at least one value wins, and on a tie the
    // lower one.
    int col = -1;
    float best = 1e8f;
    for (int c = 2; c <= cols && c <= 21; ++c) {
        if (Empty(g[1][static_cast<size_t>(c)])) continue;
        bool any = false;
        for (int r = 2; r <= 99 && !any; ++r)
            any = !Empty(g[static_cast<size_t>(r)][static_cast<size_t>(c)]);
        if (!any) continue;
        const float d = std::fabs(g[1][static_cast<size_t>(c)] - cross);
        if (d < best) best = d, col = c;
    }
    if (col < 0) return along;
    const size_t C = static_cast<size_t>(col);
    int count = 0;
    float h = 0, w = 0;
    for (size_t r = 2; r <= 99; ++r)
        if (!Empty(g[r][1]) && !Empty(g[r][C])) ++count, h = g[r][1], w = g[r][C];
    // A single measured row gives a plain ratio: with 100.05 at position 100, an `along` of 50
    // becomes 50.025. A row position of 0 gives no finite result and leaves the value alone.
    if (count == 1) {
        if (w == 0) return along;
        const float v = w * along / h;
        return std::isfinite(v) ? v : along;
    }
    if (!(along <= g[2][1] || along >= g[2][C])) return along;
    // Looks for the first filled row at or above `along`, then back for the nearest filled row at
    // or below it, so empty cells are bridged. With 0 at position 0, nothing at 10 and 20.04 at
    // 20, an `along` of 15 becomes 15.03.
    for (size_t r = 2; r <= 99; ++r) {
        if (Empty(g[r][C]) || !(g[r][1] >= along)) continue;
        const float hh = g[r][1], hv = g[r][C];
        for (size_t r2 = r - 1; r2 >= 2; --r2) {
            if (Empty(g[r2][C]) || !(g[r2][1] <= along)) continue;
            const float lh = g[r2][1], lv = g[r2][C];
            const float v = lv + (hv - lv) * (along - lh) / (hh - lh);
            return std::isfinite(v) ? v : along;
        }
    }
    return along;
}

} // namespace

void StageToMachPoint(const counters::CounterContext& cc, float& x, float& y, float& z) {
    const counters::CounterState& cs = cc.cs;
    // With card "O", factor -0.5 and origin 10, a reading of 100 turns to -100, scales to -50 and
    // ends at -60. MachToStagePoint leads from -60 back to 100.
    RawSign(cs, x, y, z);
    Direction(cs, x, y, z);
    const Lengths l = LengthsOf(cc);
    if (cs.LinearCard == "O") x *= std::fabs(l.fx), y *= std::fabs(l.fy), z *= std::fabs(l.fz);
    x -= l.ox, y -= l.oy, z -= l.oz;
}

void MachToStagePoint(const counters::CounterContext& cc, float& x, float& y, float& z) {
    const counters::CounterState& cs = cc.cs;
    const Lengths l = LengthsOf(cc);
    x += l.ox, y += l.oy, z += l.oz;
    if (cs.LinearCard == "O") Divide(l, x, y, z);
    Direction(cs, x, y, z);
    RawSign(cs, x, y, z);
}

// Differs from MachToStagePoint in one point: the factors are divided out for every card, not just
// "O".
void PosToCounts(const counters::CounterContext& cc, float& x, float& y, float& z) {
    const counters::CounterState& cs = cc.cs;
    const Lengths l = LengthsOf(cc);
    x += l.ox, y += l.oy, z += l.oz;
    Divide(l, x, y, z);
    Direction(cs, x, y, z);
    RawSign(cs, x, y, z);
}

void TargetToCounts(counters::CounterContext& cc, float& x, float& y, float& z) {
    const counters::CounterState& cs = cc.cs;
    const bool inch = cs.LinearCard != "O" && cc.ks.Unit == "INCH";
    // The compensation runs on millimetres. The value is taken back to inch afterwards because the
    // factors below are used unscaled, unlike those from LengthsOf.
    if (inch) x *= 25.4f, y *= 25.4f, z *= 25.4f;
    if (cs.CompType == '2') {
        InterpAxisComp(cc.comp, 1, x);
        InterpAxisComp(cc.comp, 2, y);
        InterpAxisComp(cc.comp, 3, z);
    } else if (cs.CompType == '3') {
        InterpGridComp(cc.comp, x, y, z);
    } else if (cs.CompType == '4') {
        counters::ApplyGridCorr(cc, x, y);
    }
    if (inch) x /= 25.4f, y /= 25.4f, z /= 25.4f;
    if (cs.Xoffset != 0) x /= std::fabs(cs.Xoffset);
    if (cs.Yoffset != 0) y /= std::fabs(cs.Yoffset);
    if (cs.Zoffset != 0) z /= std::fabs(cs.Zoffset);
    Direction(cs, x, y, z);
}

void InterpAxisComp(const counters::CompTables& t, int axis, float& v) {
    if (axis < 1 || axis > 3) return;
    // Each axis has a pair of columns, position and replacement value: 1 and 2 for X, 3 and 4 for
    // Y, 5 and 6 for Z.
    const size_t s = static_cast<size_t>(2 * axis - 1), d = s + 1;
    float lo = t.CompTable[1][s], hi = t.CompTable[2][s];
    size_t i = 2;
    // Walks neighbouring rows until they enclose v; a value that no pair up to row 100 encloses
    // stays uncompensated.
    while (i < 100 && !(lo <= v && v <= hi)) {
        lo = hi;
        ++i;
        hi = t.CompTable[i][s];
    }
    if (!(lo <= v && v <= hi)) return;
    const float e1 = t.CompTable[i - 1][d], e2 = t.CompTable[i][d];
    // The ends are tested first, so two rows with the same position never reach the division.
    // Between them, 0 to 0 and 100 to 100.02 turn 50 into 50.01.
    if (v == lo)
        v = e1;
    else if (v == hi)
        v = e2;
    else if ((v - lo) * (hi - lo) > 0)
        v = e1 + (v - lo) * (e2 - e1) / (hi - lo);
}

void InterpGridComp(const counters::CompTables& t, float& x, float& y, float& z) {
    // Both halves need the uncompensated point, since each coordinate also picks the column for
    // the other. Z is left as it is.
    const float x0 = x, y0 = y;
    const float nx = GridHalf(t.CompGridX, t.CompSetCols, x0, y0);
    const float ny = GridHalf(t.CompGridY, t.CompSetCols, y0, x0);
    if (!std::isfinite(nx) || !std::isfinite(ny)) return;
    x = nx, y = ny;
    (void)z;
}

} // namespace motion
