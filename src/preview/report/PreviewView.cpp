/*
 * Works out, without widgets, the numbers and texts the preview window needs: where the page lies
 * at a zoom, how far it scrolls, where the ruler marks go and what the page box may hold. A zoom
 * list index picks a ZoomStep, whose factor scales the page. PageNav alone carries state that
 * changes, the page shown and the page count, and it needs a count of at least 1.
 */
#include "preview/report/PreviewView.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace preview::report {

namespace {

double Whole(double v) {
    return platform::basic::RoundHalfEven(v);
}

} // namespace

const std::array<ZoomStep, 5>& ZoomSteps() {
    static const std::array<ZoomStep, 5> steps{{{"200%", 2, 18, 3000, 1800},
                                                {"150%", 1.5, 14, 2500, 1500},
                                                {"100%", 1, 11, 1500, 600},
                                                {"75%", 0.75, 7, 1200, 450},
                                                {"50%", 0.5, 5, 1100, 400}}};
    return steps;
}

const ZoomStep& ZoomOf(int index) {
    if (index < 0 || index > 4) return ZoomSteps()[2];
    return ZoomSteps()[static_cast<size_t>(index)];
}

std::optional<double> ZoomFactorOfText(const std::string& text) {
    for (const ZoomStep& z : ZoomSteps())
        if (text == z.item) return z.factor;
    return std::nullopt;
}

// At 100% a window of 12855 twips leaves 12855 - 11895 = 960, so the page starts at 480 + 130 =
// 610. A page wider than the window can give a negative left edge.
int PageLeft(int zoomIndex, double windowTwips, double canvasTwips) {
    if (zoomIndex == 0 || zoomIndex == 1) return 1000;
    const double z = ZoomOf(zoomIndex).factor;
    // Whole twips first, then halved toward zero.
    return static_cast<int>(Whole(windowTwips - z * canvasTwips)) / 2 + 130;
}

// An overhang of 8750 holds 21 whole steps and gives 22, because position 1 means no movement. A
// negative overhang still gives 1, which leaves the bar nowhere to go.
int ScrollMax(double overhang) {
    const int steps = static_cast<int>(Whole(overhang)) / static_cast<int>(kScrollStep);
    return std::max(1, steps + 1);
}

int VScrollMax(double pageHeight, double viewportHeight) {
    return ScrollMax(pageHeight + 1500 - viewportHeight);
}

int HScrollMax(double pageLeft, double pageWidth, double windowWidth) {
    return ScrollMax(pageLeft + pageWidth + 800 - windowWidth);
}

double CentimetreTwips(double scale) {
    return 10000.0 / 17.64773 * scale;
}

std::vector<RulerMark> RulerMarks(double scale, int count, bool horizontal) {
    const double step = CentimetreTwips(scale);
    std::vector<RulerMark> marks;
    for (int c = 0; c < count; ++c) {
        // Multiplying from zero for each centimetre keeps rounding errors from adding up along the
        // ruler.
        const double x = c * step;
        marks.push_back({x, 20, 350, (horizontal ? " " : "") + std::to_string(c)});
        for (int j = 1; j <= 9; ++j)
            marks.push_back({x + j * step / 10, j == 5 ? 200.0 : 280.0, 350, {}});
    }
    return marks;
}

std::string PageLabel(int current, int count) {
    return "Page: " + std::to_string(current) + "/" + std::to_string(count);
}

std::string PanelNumber(int n) {
    return (n >= 0 ? " " : "") + std::to_string(n);
}

std::string PageBoxKeyUp(const std::string& text, const std::string& saved, PageKey key) {
    switch (key) {
    case PageKey::Digit: {
        // The box holds a page number: more digits than a page count can
        // have (even beyond a double) are taken as the largest.
        const auto typed = platform::basic::ValChecked(platform::basic::Trim(text));
        const double v = typed ? platform::basic::Int(*typed) : 32767.0;
        // The clamp comes before the cast, which is undefined for a double outside the integer
        // range.
        return std::to_string(static_cast<long long>(std::clamp(v, -32768.0, 32767.0)));
    }
    case PageKey::Erase:
        return text;
    case PageKey::Other:
        return saved;
    }
    return text;
}

std::string PageBoxChanged(const std::string& text, int max) {
    const std::string t = platform::basic::Trim(text);
    if (t.empty()) return "1";
    const auto v = platform::basic::ValChecked(t);
    if (!v || *v > max) return std::to_string(max);
    // Zero and negative numbers pass here; PageNav::Go takes them to page 1.
    return text;
}

void PageNav::Next() {
    current = std::min(count, current + 1);
}

void PageNav::Previous() {
    current = std::max(1, current - 1);
}

bool PageNav::Go(const std::string& boxText) {
    const auto typed = platform::basic::ValChecked(platform::basic::Trim(boxText));
    if (!typed) return false; // beyond a double: no page
    const double n = *typed;
    // With 7 pages, 12 goes to page 7 and 2.5 to page 2, as halves round to even.
    const int page = static_cast<int>(std::clamp(Whole(n), 1.0, static_cast<double>(count)));
    if (n == current || page == current) return false;
    current = page;
    return true;
}

} // namespace preview::report
