#pragma once
// How the print preview window shows its stored pages, apart from the
// widgets: the five zoom steps, the page's place at each zoom, the scroll
// ranges, the centimetre rulers, the page label, the page-number box's
// editing rules and the page buttons. Lengths of the window are in twips
// (15 to the screen pixel), as its layout is given.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace preview::report {

inline constexpr double kScrollStep = 400; // twips of page movement per scroll step
inline constexpr double kPageTop = 720;    // the page's top at scroll position 1

struct ZoomStep {
    const char* item; // as the zoom list shows it
    double factor;
    int labelPoints; // page label font size
    double labelDx;  // the label's place from the page's right edge, twips
    double labelDy;  // and from its bottom
};
// "200%", "150%", "100%", "75%", "50%" at list indexes 0..4.
const std::array<ZoomStep, 5>& ZoomSteps();
// The step of a list index; none chosen (-1) or any other index is "100%".
const ZoomStep& ZoomOf(int index);
// The factor of a zoom text, none for a text that is no zoom step.
std::optional<double> ZoomFactorOfText(const std::string& text);

// Left edge of the page in the viewport, twips, at scroll position 1: 1000 at
// "200%" and "150%", else centred in a window `windowTwips` wide.
int PageLeft(int zoomIndex, double windowTwips, double canvasTwips);
// Maximum of a scroll bar whose page reaches `overhang` twips past the view:
// the whole steps in it plus 1, at least 1.
int ScrollMax(double overhang);
int VScrollMax(double pageHeight, double viewportHeight);
int HScrollMax(double pageLeft, double pageWidth, double windowWidth);

// One mark of a centimetre ruler: at `at` twips from zero across the strip,
// reaching from `from` to `to` twips from the strip's outer edge; a whole
// centimetre carries its number.
struct RulerMark {
    double at = 0;
    double from = 0, to = 0;
    std::string label;
};
double CentimetreTwips(double scale);
// Centimetres 0 .. count - 1 with nine millimetre marks after each, the
// fifth longer. The horizontal ruler's numbers carry one leading blank.
std::vector<RulerMark> RulerMarks(double scale, int count, bool horizontal);

// "Page: 3/7".
std::string PageLabel(int current, int count);
// A number as the status panels show it: one leading blank.
std::string PanelNumber(int n);

// The page-number box. A key released: digits make the text its whole
// number without leading zeros; erasing keys leave it; any other key puts
// back `saved`, the text from before the key went down.
enum class PageKey { Digit, Erase, Other };
std::string PageBoxKeyUp(const std::string& text, const std::string& saved, PageKey key);
// A changed text: empty becomes "1"; above `max` becomes `max`.
std::string PageBoxChanged(const std::string& text, int max);

// The page buttons' state: the page shown and the pages there are.
struct PageNav {
    int current = 1;
    int count = 1;
    void Next();
    void Previous();
    // Go to the page in the box: false (nothing to do) when it is the page
    // shown; a number outside 1..count goes to the nearest page.
    bool Go(const std::string& boxText);
    bool NextEnabled() const { return current < count; }
    bool PreviousEnabled() const { return current > 1; }
};

} // namespace preview::report
