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

    // Everything the composition placed, in the order it placed it.
    static const std::vector<preview::report::Placed>&
    Log(const preview::report::PreviewComposer& c) {
        return c.log_;
    }
};
