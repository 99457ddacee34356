#pragma once
// The title lines the print preview placed, read from what it logged.
#include <vector>

#include "PreviewReach.h"
#include "preview/report/PreviewPages.h"

// Title lines in the order they stand, with their pages: the texts that
// belong to a record.
inline std::vector<preview::report::Placed> Titles(const preview::report::PreviewComposer& c) {
    std::vector<preview::report::Placed> out;
    for (const preview::report::Placed& p : PreviewReach::Log(c))
        if (p.kind == preview::report::Placed::Kind::Text && p.record != 0) out.push_back(p);
    return out;
}
