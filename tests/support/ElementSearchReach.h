#pragma once
// The working data of the element search's last run, as the tests read it:
// the ring round the click, the edge crossings on it, the two seeds of the
// trace, the trace's level, its table and how it ended.
#include "imagetools/ElementSearch.h"

#include <cstddef>

namespace imagetools {

struct ElementSearchReach {
    using Search = imagetools::ElementSearch;
    static int RingCount(const Search& s) { return s.n_; }
    // 1 .. RingCount
    static const Search::Pix& Ring(const Search& s, int i) {
        return s.ring_[static_cast<size_t>(i)];
    }
    static int CrossingCount(const Search& s) { return s.nc_; }
    // 1 .. CrossingCount
    static imagetools::PtF Crossing(const Search& s, int i) {
        return s.cross_[static_cast<size_t>(i)];
    }
    static imagetools::PtF SeedP1(const Search& s) { return s.p1_; }
    static imagetools::PtF SeedP2(const Search& s) { return s.p2_; }
    static float Threshold(const Search& s) { return s.T_; }
    static const imagetools::TraceTable& Trace(const Search& s) { return s.table_; }
    static const imagetools::TraceOutcome& Outcome(const Search& s) { return s.outcome_; }
};

} // namespace imagetools

using imagetools::ElementSearchReach;
