#pragma once
// The silhouette count's binarised image (1 bright) as the tests read it,
// and its objects as the tests count them themselves: the 8-connected pieces
// of the count's polarity inside the region's frame.
#include "imagetools/Silhouette.h"

#include <cstdint>
#include <utility>
#include <vector>

struct SilhouetteReach {
    static int16_t Binary(const imagetools::Silhouette& s, int x, int y) {
        return s.binary_[imagetools::Silhouette::Idx(x, y)];
    }

    // The pixel counts of the objects of the last binarisation, in the order
    // of their first pixel row by row.
    static std::vector<int> ObjectSizes(const imagetools::Silhouette& s) {
        const int x1 = s.frame_x1, x2 = s.frame_x2, y1 = s.frame_y1, y2 = s.frame_y2;
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        std::vector<int> sizes;
        if (w <= 0 || h <= 0) return sizes;
        std::vector<char> seen(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (IsObject(s, x, y) && !seen[Local(s, x, y)])
                    sizes.push_back(Flood(s, x, y, seen));
        return sizes;
    }
    // Objects of 10 pixels or more: those the count chooses from.
    static int Objects(const imagetools::Silhouette& s) {
        int n = 0;
        for (const int size : ObjectSizes(s))
            n += size >= 10;
        return n;
    }
    // The pixel count of the object that holds pixel (x, y); 0 for none.
    static int ObjectPixelsAt(const imagetools::Silhouette& s, int x, int y) {
        if (x < s.frame_x1 || x > s.frame_x2 || y < s.frame_y1 || y > s.frame_y2 ||
            !IsObject(s, x, y))
            return 0;
        const int w = s.frame_x2 - s.frame_x1 + 1, h = s.frame_y2 - s.frame_y1 + 1;
        std::vector<char> seen(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        return Flood(s, x, y, seen);
    }

private:
    static bool IsObject(const imagetools::Silhouette& s, int x, int y) {
        return Binary(s, x, y) == s.SilhouetteObjectValue;
    }
    static size_t Local(const imagetools::Silhouette& s, int x, int y) {
        const int w = s.frame_x2 - s.frame_x1 + 1;
        return static_cast<size_t>(y - s.frame_y1) * static_cast<size_t>(w) +
               static_cast<size_t>(x - s.frame_x1);
    }
    static int Flood(const imagetools::Silhouette& s, int x0, int y0, std::vector<char>& seen) {
        int n = 0;
        std::vector<std::pair<int, int>> todo{{x0, y0}};
        seen[Local(s, x0, y0)] = 1;
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            ++n;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u < s.frame_x1 || u > s.frame_x2 || v < s.frame_y1 || v > s.frame_y2)
                        continue;
                    if (!IsObject(s, u, v) || seen[Local(s, u, v)]) continue;
                    seen[Local(s, u, v)] = 1;
                    todo.emplace_back(u, v);
                }
        }
        return n;
    }
};
