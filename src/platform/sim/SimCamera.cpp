#include "platform/sim/SimCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace platform::sim {
namespace {

double RectDistance(double x, double y, double x0, double y0, double x1, double y1) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double qx = std::abs(x - cx) - (x1 - x0) / 2;
    const double qy = std::abs(y - cy) - (y1 - y0) / 2;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0);
}

double CircleDistance(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) - r;
}

// Near the outline only; far away the sign is what counts.
double EllipseDistance(double x, double y, const EllipticBoss& e) {
    // The simulated part's own geometry, in full precision.
    const double a = e.angleDeg * M_PI / 180;
    const double dx = x - e.cx, dy = y - e.cy;
    const double u = dx * std::cos(a) + dy * std::sin(a);
    const double v = -dx * std::sin(a) + dy * std::cos(a);
    const double r = std::hypot(u / e.semiMajor, v / e.semiMinor);
    return (r - 1) * e.semiMinor;
}

// Separable Gaussian passes, the picture's border repeated outward. Plain
// pointer loops: a focus sweep blurs a whole frame for every picture.
void BlurRows(std::vector<float>& img, int w, int h, const std::vector<float>& k) {
    const int r = static_cast<int>(k.size() / 2);
    const float* kp = k.data();
    std::vector<float> row(static_cast<size_t>(w));
    float* out = row.data();
    for (int y = 0; y < h; ++y) {
        float* p = img.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            float s = 0;
            if (x >= r && x + r < w) {
                const float* q = p + x - r;
                for (int i = 0; i <= 2 * r; ++i)
                    s += kp[i] * q[i];
            } else {
                for (int i = -r; i <= r; ++i) {
                    const int xi = x + i < 0 ? 0 : x + i >= w ? w - 1 : x + i;
                    s += kp[i + r] * p[xi];
                }
            }
            out[x] = s;
        }
        std::copy(row.begin(), row.end(), p);
    }
}

void BlurColumns(std::vector<float>& img, int w, int h, const std::vector<float>& k) {
    const int r = static_cast<int>(k.size() / 2);
    const float* kp = k.data();
    std::vector<float> out(img.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        float* o = out.data() + static_cast<size_t>(y) * w;
        for (int i = -r; i <= r; ++i) {
            const int yi = y + i < 0 ? 0 : y + i >= h ? h - 1 : y + i;
            const float* src = img.data() + static_cast<size_t>(yi) * w;
            const float f = kp[i + r];
            for (int x = 0; x < w; ++x)
                o[x] += f * src[x];
        }
    }
    img.swap(out);
}

// The share of a pixel (the unit square about its centre) on the material
// side of a straight edge that passes `d` pixels from the centre (d > 0: the
// centre lies off the material); (nu, nv) is the edge's unit normal in
// pixels, pointing off the material. Along the normal the square's points
// spread as the sum of two even spreads |nu| and |nv| wide, so the share
// rises as a parabola, a straight stretch and a parabola again over
// |nu| + |nv| pixels.
double PixelSquareCover(double d, double nu, double nv) {
    double a = std::abs(nu), b = std::abs(nv);
    if (a < b) std::swap(a, b);
    const double s = (a + b) / 2 - d; // from the square's first corner on the material
    if (s <= 0) return 0;
    if (s >= a + b) return 1;
    if (b < 1e-9) return s / a;
    if (s < b) return s * s / (2 * a * b);
    if (s <= a) return (s - b / 2) / a;
    const double t = a + b - s;
    return 1 - t * t / (2 * a * b);
}
} // namespace

SimCamera::SimCamera(SimMachine& machine, unsigned seed) : m_(machine) {
    Reseed(seed);
    // Three zoom steps; the true values lie a little off the nominal ones a
    // calibration would start from (8, 20 and 50 pixels per mm).
    steps_.push_back({8.013, -7.994, 0.0015, 0.6, -0.4});
    steps_.push_back({20.04, -19.97, 0.0012, -0.8, 0.5});
    steps_.push_back({50.09, -49.95, -0.0010, 1.1, 0.7});
}

void SimCamera::Reseed(unsigned seed) {
    seed_ = seed;
    std::mt19937 rng(seed);
    std::normal_distribution<float> n(0.0f, 1.0f);
    noise_.resize(1 << 14);
    for (float& v : noise_)
        v = n(rng);
    haveFrame_ = false;
}

void SimCamera::SetStep(int index) {
    step_ = std::clamp(index, 0, static_cast<int>(steps_.size()) - 1);
    Changed();
}

namespace {

// One solid seen from above: its outline and the height of its top.
struct TopFeature {
    enum Kind { Rect, Circle, Ellipse, Other } kind;
    double a = 0, b = 0, c = 0, d = 0; // rect x0 y0 x1 y1; circle cx cy r
    const EllipticBoss* e = nullptr;
    double top = 0;
    // A gray of its own (marks, back-lit panes); below 0 the gray of its top.
    double gray = -1;
    std::function<double(double, double)> outline{}; // kind Other
    double Distance(double x, double y) const {
        switch (kind) {
        case Rect:
            return RectDistance(x, y, a, b, c, d);
        case Circle:
            return CircleDistance(x, y, a, b, c);
        case Ellipse:
            return EllipseDistance(x, y, *e);
        default:
            return outline(x, y);
        }
    }
};

// What lies flat on the tops, painted over every solid in a gray of its own:
// the marks dark, then each back-lit pane with its blobs.
void AddFlatFeatures(const Part& part, double bright, double dark, std::vector<TopFeature>& f) {
    for (const Mark& m : part.marks) {
        TopFeature t{TopFeature::Other};
        t.gray = dark;
        t.outline = [&m](double x, double y) { return m.TopDistance(x, y); };
        f.push_back(std::move(t));
    }
    for (const BackLitPane& p : part.panes) {
        TopFeature ground{TopFeature::Rect, p.x0, p.y0, p.x1, p.y1};
        ground.gray = p.whiteGround ? bright : dark;
        f.push_back(std::move(ground));
        for (const Blob& b : p.blobs) {
            TopFeature t{TopFeature::Other};
            t.gray = p.whiteGround ? dark : bright;
            t.outline = [&b](double x, double y) { return b.TopDistance(x, y); };
            f.push_back(std::move(t));
        }
    }
}

std::vector<TopFeature> TopFeatures(const Part& part) {
    std::vector<TopFeature> f;
    for (const Block& b : part.blocks)
        f.push_back({TopFeature::Rect, b.min.x, b.min.y, b.max.x, b.max.y, nullptr, b.max.z});
    for (const VCylinder& c : part.bosses)
        f.push_back({TopFeature::Circle, c.cx, c.cy, c.diameter / 2, 0, nullptr, c.zTop});
    for (const Sphere& s : part.spheres)
        f.push_back({TopFeature::Circle, s.centre.x, s.centre.y, s.diameter / 2, 0, nullptr,
                     s.centre.z + s.diameter / 2});
    for (const EllipticBoss& e : part.ellipticBosses)
        f.push_back({TopFeature::Ellipse, 0, 0, 0, 0, &e, e.zTop});
    for (const ConeBoss& c : part.cones)
        f.push_back({TopFeature::Circle, c.cx, c.cy, c.bottomDiameter / 2, 0, nullptr, c.zTop});
    // A tilted top seen from above: its outline in the gray of its middle height.
    for (const Ramp& r : part.ramps)
        f.push_back({TopFeature::Rect, r.min.x, r.min.y, r.maxX, r.maxY, nullptr,
                     r.TopZ((r.min.x + r.maxX) / 2)});
    // Painted from the lowest top up: a higher top covers a lower one.
    std::stable_sort(f.begin(), f.end(),
                     [](const TopFeature& p, const TopFeature& q) { return p.top < q.top; });
    return f;
}

} // namespace

double SimCamera::TopGray(double top) const {
    // Tops above the part's reference face (Z 0) send less light back into
    // the lens, so a boss stands out against the plate it stands on: at
    // 10 mm by half the light, an edge well above the edge finder's least
    // gradient (15 gray levels a pixel) under the noise.
    return Dark() + (Bright() - Dark()) / (1 + 0.1 * std::abs(top));
}

void SimCamera::RenderPicture(const Vec3& stage, std::vector<float>& img) const {
    // The outlines seen from above do not depend on the stage's Z, the focus
    // or the blur: a focus sweep only blurs them anew.
    PictureKey key = KeyOf(stage);
    key.at.z = 0, key.focusZ = 0, key.blur = 0, key.defocusPerMm = 0;
    key.specks = 0, key.speckSeed = 0;
    if (!haveOutlines_ || !(key == outlinesKey_)) {
        RenderOutlines(stage, outlines_);
        if (texture > 0 && texturePitch > 0) AddTexture(stage, outlines_);
        outlinesKey_ = key;
        haveOutlines_ = true;
    }
    img = outlines_;
    const double sigma = blur + defocusPerMm * std::abs(stage.z - focusZ);
    if (sigma > 0.01) {
        const int r = static_cast<int>(std::ceil(3 * sigma));
        std::vector<float> k(2 * r + 1);
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += k[i + r] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
        for (float& w : k)
            w = static_cast<float>(w / sum);
        BlurRows(img, kWidth, kHeight, k);
        BlurColumns(img, kWidth, kHeight, k);
    }
    if (specks > 0) AddSpecks(img);
}

void SimCamera::RenderOutlines(const Vec3& stage, std::vector<float>& img) const {
    const ZoomStep& z = steps_[step_];
    const double maxScale = std::max(std::abs(z.scaleX), std::abs(z.scaleY));
    const double nearMm = (1.5 + std::abs(edgeShift)) / maxScale;
    // Pixel to stage: x = x0 + xu u + xv v, likewise y.
    const double c = std::cos(z.rotation), s = std::sin(z.rotation);
    const double u0 = -kWidth / 2.0 - z.shiftX, v0 = -kHeight / 2.0 - z.shiftY;
    const double xu = c / z.scaleX, xv = s / z.scaleX, yu = -s / z.scaleY, yv = c / z.scaleY;
    const double x0 = stage.x + xu * u0 + xv * v0, y0 = stage.y + yu * u0 + yv * v0;
    img.assign(static_cast<size_t>(kWidth) * kHeight, 0.0f);
    const double dark = Dark();
    constexpr double hp = 1e-2; // pixels, step of an outline's gradient
    std::vector<TopFeature> features = TopFeatures(m_.Workpiece());
    AddFlatFeatures(m_.Workpiece(), Bright(), dark, features);
    // The bores and slots cut through everything: one more outline, painted
    // dark last.
    const auto& bores = m_.Workpiece().bores;
    const auto& cutSlots = m_.Workpiece().cutSlots;
    auto boreDistance = [&](double x, double y) {
        double d = 1e9;
        for (const VCylinder& b : bores)
            d = std::min(d, CircleDistance(x, y, b.cx, b.cy, b.diameter / 2));
        for (const Slot& s : cutSlots)
            d = std::min(d, s.TopDistance(x, y));
        return d;
    };
    std::vector<double> gray(features.size());
    for (size_t i = 0; i < features.size(); ++i)
        gray[i] = features[i].gray >= 0 ? features[i].gray : TopGray(features[i].top);
    auto radialPlace = [&](double u, double v, double& x, double& y) {
        const double wu = u + u0, wv = v + v0;
        const double f = 1 / (1 + z.radial * (wu * wu + wv * wv));
        x = stage.x + xu * (wu * f) + xv * (wv * f);
        y = stage.y + yu * (wu * f) + yv * (wv * f);
    };
    // The place on the part of a point of the picture.
    auto place = [&](double u, double v, double& x, double& y) {
        if (z.radial != 0) return radialPlace(u, v, x, y);
        x = x0 + xu * u + xv * v, y = y0 + yu * u + yv * v;
    };
    // Area coverage of one outline at the pixel (u, v) on the part's (x, y),
    // whose distance from the outline is d: the outline taken as its tangent
    // across the pixel, with the distance's gradient taken in pixels so that
    // unequal axis scales, the turn and the radial error all count.
    auto cover = [&](const auto& dist, double u, double v, double d, double grow) {
        if (d > nearMm) return 0.0;
        if (d < -nearMm) return 1.0;
        double xa = 0, ya = 0, xb = 0, yb = 0;
        place(u + hp, v, xa, ya), place(u - hp, v, xb, yb);
        const double gu = (dist(xa, ya) - dist(xb, yb)) / (2 * hp);
        place(u, v + hp, xa, ya), place(u, v - hp, xb, yb);
        const double gv = (dist(xa, ya) - dist(xb, yb)) / (2 * hp);
        const double len = std::hypot(gu, gv); // mm per pixel across the outline
        if (!(len > 0)) return d < 0 ? 1.0 : 0.0;
        return PixelSquareCover(d / len - grow, gu / len, gv / len);
    };
    // Tiles that lie wholly inside or outside an outline take its coverage
    // at once: a distance changes no faster than the place.
    constexpr int kTile = 16;
    // With a radial error the place of a pixel on the part follows the
    // undistorted offset; a pixel's footprint then changes by at most the
    // largest factor over the field.
    const double farthest2 = std::pow(kWidth / 2.0 + std::abs(z.shiftX), 2) +
                             std::pow(kHeight / 2.0 + std::abs(z.shiftY), 2);
    const double radialGrowth = 1 + 3 * std::abs(z.radial) * farthest2;
    const double tileReach =
        kTile * std::sqrt(0.5) * std::max(std::hypot(xu, yu), std::hypot(xv, yv)) * radialGrowth +
        nearMm * radialGrowth;
    std::vector<double> tileCover(features.size() + 1);
    std::vector<bool> tileEdge(features.size() + 1);
    std::vector<size_t> active;
    active.reserve(features.size());
    for (int tv = 0; tv < kHeight; tv += kTile) {
        for (int tu = 0; tu < kWidth; tu += kTile) {
            const double cu = tu + (kTile - 1) / 2.0, cv = tv + (kTile - 1) / 2.0;
            double cx = x0 + xu * cu + xv * cv, cy = y0 + yu * cu + yv * cv;
            if (z.radial != 0) radialPlace(cu, cv, cx, cy);
            for (size_t i = 0; i <= features.size(); ++i) {
                const double d =
                    i < features.size() ? features[i].Distance(cx, cy) : boreDistance(cx, cy);
                tileEdge[i] = std::abs(d) <= tileReach;
                tileCover[i] = d < 0 ? 1 : 0;
            }
            // Only the outlines that reach into the tile change its pixels.
            active.clear();
            for (size_t i = 0; i < features.size(); ++i)
                if (tileEdge[i] || tileCover[i] > 0) active.push_back(i);
            for (int v = tv; v < std::min(tv + kTile, kHeight); ++v) {
                float* row = &img[static_cast<size_t>(v) * kWidth];
                for (int u = tu; u < std::min(tu + kTile, kWidth); ++u) {
                    double x = x0 + xu * u + xv * v, y = y0 + yu * u + yv * v;
                    if (z.radial != 0) radialPlace(u, v, x, y);
                    double value = dark;
                    for (size_t i : active) {
                        double k = tileCover[i];
                        if (tileEdge[i]) {
                            const TopFeature& f = features[i];
                            auto dist = [&f](double px, double py) { return f.Distance(px, py); };
                            k = cover(dist, u, v, f.Distance(x, y), edgeShift);
                        }
                        if (k > 0) value += (gray[i] - value) * k;
                    }
                    double kb = tileCover.back();
                    if (tileEdge.back())
                        kb = cover(boreDistance, u, v, boreDistance(x, y), -edgeShift);
                    if (kb > 0) value += (dark - value) * kb;
                    row[u] = static_cast<float>(value);
                }
            }
        }
    }
}

void SimCamera::AddNoise(const std::vector<float>& img, uint64_t noiseKey,
                         std::vector<uint8_t>& out) const {
    out.resize(img.size());
    // Noise: a fixed table of normal deviates from the seed, walked by a
    // generator keyed by the frame.
    uint64_t state = (static_cast<uint64_t>(seed_) << 32) ^ (noiseKey * 0x9E3779B97F4A7C15ull) ^ 1;
    const bool levelled = levels_.brightness != 128 || levels_.contrast != 63;
    const float gain = static_cast<float>(levels_.contrast) / 63.0f;
    const float offset = static_cast<float>(levels_.brightness);
    for (size_t i = 0; i < img.size(); ++i) {
        float g = img[i];
        if (noiseSigma > 0) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            g += static_cast<float>(noiseSigma) * noise_[state & (noise_.size() - 1)];
        }
        if (levelled) g = (g - 128.0f) * gain + offset;
        out[i] = static_cast<uint8_t>(std::clamp(std::lround(g), 0L, 255L));
    }
}

void SimCamera::AddSpecks(std::vector<float>& img) const {
    // Dirt on the bright side of an edge, a few pixels from it: a dark spot
    // of 3 x 3 pixels that a scan line meets before the true edge.
    uint64_t state = (static_cast<uint64_t>(seed_) << 32) ^ speckSeed ^ 0x5DEECE66Dull;
    auto next = [&state] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    const float step = static_cast<float>(0.3 * (Bright() - Dark()));
    for (int k = 0; k < specks; ++k) {
        for (int tries = 0; tries < 20000; ++tries) {
            const int u = 4 + static_cast<int>(next() % (kWidth - 8));
            const int v = 4 + static_cast<int>(next() % (kHeight - 8));
            const size_t i = static_cast<size_t>(v) * kWidth + u;
            const float gx = img[i + 1] - img[i - 1], gy = img[i + kWidth] - img[i - kWidth];
            const float g = std::hypot(gx, gy);
            if (g < step) continue;
            const int cu = u + static_cast<int>(std::lround(3 * gx / g));
            const int cv = v + static_cast<int>(std::lround(3 * gy / g));
            for (int dv = -1; dv <= 1; ++dv)
                for (int du = -1; du <= 1; ++du) {
                    const int pu = cu + du, pv = cv + dv;
                    if (pu >= 0 && pu < kWidth && pv >= 0 && pv < kHeight)
                        img[static_cast<size_t>(pv) * kWidth + pu] = static_cast<float>(Dark());
                }
            break;
        }
    }
}

void SimCamera::AddTexture(const Vec3& stage, std::vector<float>& img) const {
    // Value noise on a grid of texturePitch mm in the part's plane: a seeded
    // level in -1..1 at each grid corner, bilinear between them, laid on the
    // material in proportion to how bright it is against the background.
    const ZoomStep& z = steps_[step_];
    const double c = std::cos(z.rotation), s = std::sin(z.rotation);
    const double u0 = -kWidth / 2.0 - z.shiftX, v0 = -kHeight / 2.0 - z.shiftY;
    const double xu = c / z.scaleX, xv = s / z.scaleX, yu = -s / z.scaleY, yv = c / z.scaleY;
    const double dark = Dark(), span = Bright() - dark;
    if (span <= 0) return;
    auto level = [this](int64_t i, int64_t j) {
        uint64_t h = (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^
                     (static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full) ^ seed_;
        h ^= h >> 31, h *= 0xBF58476D1CE4E5B9ull, h ^= h >> 29;
        return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
    };
    for (int v = 0; v < kHeight; ++v) {
        float* row = &img[static_cast<size_t>(v) * kWidth];
        for (int u = 0; u < kWidth; ++u) {
            const double on = std::clamp((row[u] - dark) / span, 0.0, 1.0);
            if (on <= 0) continue;
            const double gx = (stage.x + xu * (u + u0) + xv * (v + v0)) / texturePitch;
            const double gy = (stage.y + yu * (u + u0) + yv * (v + v0)) / texturePitch;
            const double fx = std::floor(gx), fy = std::floor(gy);
            const double ax = gx - fx, ay = gy - fy;
            const auto i = static_cast<int64_t>(fx), j = static_cast<int64_t>(fy);
            const double t = (level(i, j) * (1 - ax) + level(i + 1, j) * ax) * (1 - ay) +
                             (level(i, j + 1) * (1 - ax) + level(i + 1, j + 1) * ax) * ay;
            row[u] += static_cast<float>(texture * on * t);
        }
    }
}

namespace {

// A fingerprint of the part's solids: a change of any of them gives another
// value (with overwhelming likelihood).
struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    void Add(double v) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        h = (h ^ bits) * 1099511628211ull;
        h ^= h >> 29;
    }
    void Add(const Vec3& v) { Add(v.x), Add(v.y), Add(v.z); }
};

uint64_t PartFingerprint(const Part& part) {
    Fingerprint f;
    f.Add(static_cast<double>(part.blocks.size()));
    for (const Block& b : part.blocks)
        f.Add(b.min), f.Add(b.max);
    for (const auto* list : {&part.bosses, &part.bores}) {
        f.Add(static_cast<double>(list->size()));
        for (const VCylinder& c : *list)
            f.Add(c.cx), f.Add(c.cy), f.Add(c.diameter), f.Add(c.zBottom), f.Add(c.zTop);
    }
    f.Add(static_cast<double>(part.spheres.size()));
    for (const Sphere& s : part.spheres)
        f.Add(s.centre), f.Add(s.diameter);
    f.Add(static_cast<double>(part.ellipticBosses.size()));
    for (const EllipticBoss& e : part.ellipticBosses)
        f.Add(e.cx), f.Add(e.cy), f.Add(e.semiMajor), f.Add(e.semiMinor), f.Add(e.angleDeg),
            f.Add(e.zBottom), f.Add(e.zTop);
    f.Add(static_cast<double>(part.cones.size()));
    for (const ConeBoss& c : part.cones)
        f.Add(c.cx), f.Add(c.cy), f.Add(c.bottomDiameter), f.Add(c.apexAngleDeg), f.Add(c.zBottom),
            f.Add(c.zTop);
    f.Add(static_cast<double>(part.ramps.size()));
    for (const Ramp& r : part.ramps)
        f.Add(r.min), f.Add(r.maxX), f.Add(r.maxY), f.Add(r.zLow), f.Add(r.tiltDeg);
    f.Add(static_cast<double>(part.cutSlots.size()));
    for (const Slot& s : part.cutSlots)
        f.Add(s.cx), f.Add(s.cy), f.Add(s.length), f.Add(s.width), f.Add(s.angleDeg);
    f.Add(static_cast<double>(part.marks.size()));
    for (const Mark& m : part.marks)
        f.Add(m.disc ? 1.0 : 0.0), f.Add(m.cx), f.Add(m.cy), f.Add(m.diameter), f.Add(m.x0),
            f.Add(m.y0), f.Add(m.x1), f.Add(m.y1);
    f.Add(static_cast<double>(part.panes.size()));
    for (const BackLitPane& p : part.panes) {
        f.Add(p.x0), f.Add(p.y0), f.Add(p.x1), f.Add(p.y1), f.Add(p.whiteGround ? 1.0 : 0.0);
        f.Add(static_cast<double>(p.blobs.size()));
        for (const Blob& b : p.blobs)
            f.Add(static_cast<double>(b.shape)), f.Add(b.x0), f.Add(b.y0), f.Add(b.x1), f.Add(b.y1),
                f.Add(b.size);
    }
    return f.h;
}

bool SameVec(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

bool SimCamera::PictureKey::operator==(const PictureKey& o) const {
    return SameVec(at, o.at) && step == o.step && zoom.scaleX == o.zoom.scaleX &&
           zoom.scaleY == o.zoom.scaleY && zoom.rotation == o.zoom.rotation &&
           zoom.shiftX == o.zoom.shiftX && zoom.shiftY == o.zoom.shiftY &&
           zoom.radial == o.zoom.radial && focusZ == o.focusZ && blur == o.blur &&
           defocusPerMm == o.defocusPerMm && light == o.light && edgeShift == o.edgeShift &&
           specks == o.specks && speckSeed == o.speckSeed && revision == o.revision &&
           part == o.part;
}

SimCamera::PictureKey SimCamera::KeyOf(const Vec3& stage) const {
    PictureKey k;
    k.at = stage;
    k.step = step_;
    k.zoom = steps_[step_];
    k.focusZ = focusZ, k.blur = blur, k.defocusPerMm = defocusPerMm;
    k.light = light, k.edgeShift = edgeShift;
    k.specks = specks, k.speckSeed = speckSeed;
    k.revision = revision_;
    k.part = PartFingerprint(m_.Workpiece());
    return k;
}

void SimCamera::SetLevels(const VideoLevels& levels) {
    levels_ = levels;
    ++levelsRevision_;
}

uint64_t SimCamera::NoiseKeyOf(const PictureKey& k) const {
    // What the picture shows, never when it was taken: the same scene gives
    // the same frame however fast the computer runs.
    Fingerprint f;
    f.Add(k.at);
    f.Add(static_cast<double>(k.step));
    f.Add(k.focusZ), f.Add(k.blur), f.Add(k.defocusPerMm), f.Add(k.light), f.Add(k.edgeShift);
    f.Add(static_cast<double>(k.specks)), f.Add(static_cast<double>(k.speckSeed));
    f.Add(static_cast<double>(k.part));
    f.Add(texture), f.Add(texturePitch), f.Add(noiseSigma);
    return f.h;
}

uint64_t SimCamera::NoiseKeyAt(const Vec3& stage) const {
    if (m_.GetClock().Stepped())
        return static_cast<uint64_t>(std::max(0.0, std::floor(m_.GetClock().Now() / videoPeriod)));
    return NoiseKeyOf(KeyOf(stage));
}

const std::vector<uint8_t>& SimCamera::Frame() {
    if (frozen && haveFrame_) return frame_;
    const double t = m_.GetClock().Now();
    frameIndex_ =
        std::max(frameIndex_, static_cast<uint64_t>(std::max(0.0, std::floor(t / videoPeriod))));
    // The camera rides on the carriage: a probe head's turn moves the tip,
    // not the view.
    const Vec3 tip = m_.Position(), o = m_.Probe().tipOffset;
    const Vec3 at{tip.x - o.x, tip.y - o.y, tip.z - o.z};
    const PictureKey key = KeyOf(at);
    const bool newPicture = !havePicture_ || !(key == pictureKey_);
    if (newPicture) {
        RenderPicture(at, picture_);
        pictureKey_ = key;
        havePicture_ = true;
        ++pictureRenders_;
    }
    const uint64_t noiseKey = NoiseKeyAt(at);
    if (!haveFrame_ || newPicture || noiseKey != frameNoiseKey_ ||
        levelsRevision_ != renderedLevels_) {
        AddNoise(picture_, noiseKey, frame_);
        haveFrame_ = true;
        frameNoiseKey_ = noiseKey;
        renderedLevels_ = levelsRevision_;
        ++renders_;
    }
    return frame_;
}

} // namespace platform::sim
