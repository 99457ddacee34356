#pragma once
// A search on an image made of a function, with a host that records what the
// search asked of the measuring commands and the automatic tools.
#include "imagetools/ElementSearch.h"

#include "TempHome.h"

#include <QImage>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace searchtest {

using namespace imagetools;

struct FnSource final : GraySource {
    std::function<double(double, double)> f;
    double colorY(int16_t x, int16_t y) override { return f ? f(x, y) : 0; }
};

// Gray across an edge at signed distance d (negative on the dark side), blurred
// like a lens of sigma 1 pixel.
inline double Blurred(double d, double dark = 40, double bright = 200) {
    return dark + (bright - dark) * 0.5 * (1 + std::erf(d / std::sqrt(2.0)));
}

struct RecordingHost final : ElementSearchHost {
    std::vector<std::string> calls;
    std::string code = "999";
    bool circleName = false;
    int16_t calType = 0;
    void StartLineMeasu() override { calls.push_back("line"); }
    void StartCircleMeasu() override { calls.push_back("circle"); }
    void StartArcMeasu(int16_t flag) override { calls.push_back("arc " + std::to_string(flag)); }
    std::string CurMeasuCode() override { return code; }
    bool CommandTakesArcAsCircle() override { return circleName; }
    void EnableQuickButton(int index) override {
        calls.push_back("button " + std::to_string(index));
    }
    int16_t AutoToolCalType() override { return calType; }
    void SetAutoToolCalType(int16_t type) override { calType = type; }
};

struct SearchRig {
    TempHome home;
    FnSource src;
    EdgeSettings settings{"Tav25D.INI"};
    EdgeFinder f{src, settings};
    ToolSet tools;
    QImage layer{640, 480, QImage::Format_RGB32};
    DrawSurface surface{&layer};
    RecordingHost host;
    SearchSettings set;
    ElementSearch search{f, src, tools, surface, host};

    explicit SearchRig(std::function<double(double, double)> image, int32_t kind = 16) {
        EdgeSettings::Invalidate();
        src.f = std::move(image);
        f.Text_para_mod_ave = 0.7f;
        f.LI_para_mod_ave = 0.7;
        tools.AutoToolKind = kind;
        layer.fill(Qt::white);
    }
    // The search type the image window passes for the armed kind.
    static int16_t TypeOf(int32_t kind) {
        return kind == 16 ? 0 : kind <= 18 ? 1 : kind == 19 ? 2 : kind <= 21 ? 3 : 15;
    }
    void Click(float x, float y, int16_t type = -1) {
        search.Search(x, y, type < 0 ? TypeOf(tools.AutoToolKind) : type, set);
    }
};

// A dark disc of radius r about (cx, cy) on a bright ground.
inline std::function<double(double, double)> Disc(double cx, double cy, double r) {
    return [=](double x, double y) { return Blurred(std::hypot(x - cx, y - cy) - r); };
}

// Bright right of the line through (x0, y0) at `angle` (radians from +x, y down).
inline std::function<double(double, double)> Edge(double x0, double y0, double angle) {
    const double nx = std::sin(angle), ny = -std::cos(angle);
    return [=](double x, double y) { return Blurred(-((x - x0) * nx + (y - y0) * ny)); };
}

} // namespace searchtest
