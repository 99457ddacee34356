// The preview window's measures apart from its widgets: zoom steps, the
// page's place, scroll ranges, rulers, the page box and the page buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "preview/report/PreviewView.h"

using namespace preview::report;

TEST(PreviewView, PagePlaceAndScrollRanges) {
    struct Case {
        int zoom;
        double window;
        int left;
    } cases[] = {
        {0, 13000, 1000}, {1, 20000, 1000}, {2, 13000, 682}, {4, 13000, 3656}, {-1, 13000, 682}};
    // Zooms 0 and 1 expect a fixed 1000, even where a 20000 window has room for the 17842.5 wide
    // page at 150%. At 100% the 13000 window leaves 1105 spare, and the expected place is half of
    // that plus about 130, so 682. With no zoom chosen, -1 must give the same as 2.
    for (const Case& c : cases)
        EXPECT_EQ(PageLeft(c.zoom, c.window, 11895), c.left) << c.zoom;
    EXPECT_EQ(VScrollMax(16800, 7575), 27);
    EXPECT_EQ(VScrollMax(1000, 7575), 1); // a page shorter than the view
    EXPECT_EQ(HScrollMax(1000, 23790, 13000), 32);
    // The range starts at 1 and gains a step with a full 400 twips, so 399 still gives 1 and 400
    // gives 2.
    EXPECT_EQ(ScrollMax(399), 1);
    EXPECT_EQ(ScrollMax(400), 2);
}

TEST(PreviewView, RulersMarkCentimetresAndHalves) {
    for (auto [scale, at19] : {std::pair{1.0, 10766.0}, std::pair{0.5, 5383.0}}) {
        const auto marks = RulerMarks(scale, 20, true);
        ASSERT_EQ(marks.size(), 200u);
        // Ten marks to a centimetre put the number 19 at index 190. The label has a leading blank
        // when the last argument is true and none when it is false.
        EXPECT_EQ(marks[190].label, " 19");
        EXPECT_NEAR(marks[190].at, at19, 1.0) << scale;
    }
    const auto v = RulerMarks(1, 30, false);
    ASSERT_EQ(v.size(), 300u);
    EXPECT_EQ(v[290].label, "29");
    // After each number: nine marks, the fifth from 200, the others from 280.
    EXPECT_EQ(v[0].from, 20);
    EXPECT_EQ(v[5].from, 200);
    EXPECT_EQ(v[4].from, 280);
    EXPECT_EQ(v[5].to, 350);
    EXPECT_NEAR(v[5].at, CentimetreTwips(1) / 2, 1e-9);
}

TEST(PreviewView, PageBoxKeysAndChanges) {
    struct Key {
        const char* text;
        const char* saved;
        PageKey key;
        const char* out;
    } keys[] = {{"12a", "12", PageKey::Other, "12"},
                {"012", "01", PageKey::Digit, "12"},
                {"0", "", PageKey::Digit, "0"},
                {"1", "12", PageKey::Erase, "1"},
                {"99999999", "9999999", PageKey::Digit, "32767"}};
    // A key of kind Other puts the saved text back, a leading zero goes unless it stands alone,
    // and a larger number stops at 32767, the top of a signed 16-bit integer.
    for (const Key& k : keys)
        EXPECT_EQ(PageBoxKeyUp(k.text, k.saved, k.key), k.out) << k.text;
    EXPECT_EQ(PageBoxChanged("", 5), "1");
    EXPECT_EQ(PageBoxChanged("9", 5), "5");
    EXPECT_EQ(PageBoxChanged("4", 5), "4");
    EXPECT_EQ(PageLabel(3, 7), "Page: 3/7");
    EXPECT_EQ("CurrentPage : " + PanelNumber(1), "CurrentPage :  1");
    EXPECT_EQ(ZoomOf(-1).labelPoints, 11); // none chosen: the 100% row
    EXPECT_EQ(ZoomOf(0).labelDx, 3000);
    EXPECT_EQ(ZoomFactorOfText("75%"), 0.75);
    EXPECT_FALSE(ZoomFactorOfText("80%"));
}

TEST(PreviewView, PageButtons) {
    PageNav nav{4, 5};
    nav.Next();
    EXPECT_EQ(nav.current, 5);
    EXPECT_FALSE(nav.NextEnabled());
    EXPECT_TRUE(nav.PreviousEnabled());
    nav = PageNav{2, 5};
    nav.Previous();
    EXPECT_EQ(nav.current, 1);
    EXPECT_FALSE(nav.PreviousEnabled());
    EXPECT_FALSE(nav.Go("1")); // the page shown: nothing to do
    // Go returns whether the page changed, so the order counts: this moves from 1 to 3, which
    // makes the "0" below a real move back to 1.
    EXPECT_TRUE(nav.Go("3"));
    EXPECT_TRUE(nav.NextEnabled() && nav.PreviousEnabled());
    EXPECT_TRUE(nav.Go("0")); // outside the pages: the nearest
    EXPECT_EQ(nav.current, 1);
    EXPECT_TRUE(nav.Go("80"));
    EXPECT_EQ(nav.current, 5);
}
