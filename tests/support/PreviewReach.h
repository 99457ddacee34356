#pragma once
// What the print preview keeps to itself, for the tests that look at it:
// the composition behind the pages shown and the places the window lays
// the page and its rulers out at.
#include <vector>

#include "preview/report/PreviewPages.h"
#include "preview/report/frmPrintPreview.h"

struct PreviewReach {
    static const preview::report::PreviewComposer*
    Composer(const preview::report::frmPrintPreview& w) {
        return w.composer_.get();
    }
    // Places in twips, as the window lays them out.
    static double PageLeftTwips(const preview::report::frmPrintPreview& w) { return w.pageLeft_; }
    static double PageXTwips(const preview::report::frmPrintPreview& w) { return w.pageX_; }
    static double PageYTwips(const preview::report::frmPrintPreview& w) { return w.pageY_; }
    static double PageWidthTwips(const preview::report::frmPrintPreview& w) { return w.pageW_; }
    static double PageHeightTwips(const preview::report::frmPrintPreview& w) { return w.pageH_; }
    static double RulerHLeftTwips(const preview::report::frmPrintPreview& w) {
        return w.rulerHLeft_;
    }
    static double RulerVTopTwips(const preview::report::frmPrintPreview& w) { return w.rulerVTop_; }
    // The pages the window steps through.
    static int PageCount(const preview::report::frmPrintPreview& w) { return w.nav_.count; }
    // The page the view shows.
    static const QImage& Page(const preview::report::PageView& v) { return v.page_; }

    // The canvas the composition draws its current page on.
    static const QImage& Canvas(const preview::report::PreviewComposer& c) { return c.canvas_; }
    // The composition stopped at the most pages it stores.
    static bool Stopped(const preview::report::PreviewComposer& c) { return c.stopped_; }
    // Everything the composition placed, in the order it placed it.
    static const std::vector<preview::report::Placed>&
    Log(const preview::report::PreviewComposer& c) {
        return c.log_;
    }
};
