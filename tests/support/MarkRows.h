#pragma once
// The rows of the image marks' database, as its own readers give them.
#include <cstdint>
#include <vector>

#include "marks/MarkDatabase.h"

// The rows of all four tables; -1 when one of them cannot be read.
inline int64_t MarkRowCount(marks::MarkDatabase& db) {
    std::vector<marks::WordRow> words;
    if (!db.Words(words)) return -1;
    int64_t n = static_cast<int64_t>(words.size());
    for (marks::MarkTable t :
         {marks::MarkTable::Line, marks::MarkTable::Rect, marks::MarkTable::Dist}) {
        std::vector<marks::ShapeRow> rows;
        if (!db.Shapes(t, rows)) return -1;
        n += static_cast<int64_t>(rows.size());
    }
    return n;
}
