#pragma once
// What the result window and its layout keep to themselves, for the tests
// that look at them.
#include "resultdoc/ResultLayout.h"
#include "resultdoc/frmEdit.h"

struct ResultDocReach {
    // The page last laid out, laid out first when lines were added since.
    static const resultdoc::LayoutPage& LastPage(resultdoc::frmEdit& w) {
        w.LayOutPending();
        return w.page_;
    }
    // The surface the page was last painted on, laid out first when lines
    // were added since.
    static const QImage& Surface(resultdoc::frmEdit& w) {
        w.LayOutPending();
        return w.surface_;
    }
    // The detail section's columns, as the last block sized them.
    static const resultdoc::ColumnGeometry& Geometry(const resultdoc::ResultLayout& l) {
        return l.geom_;
    }
};
