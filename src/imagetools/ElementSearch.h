#pragma once
// The element search around a click on the camera image: a small ring of
// pixels round the click shows where an edge crosses it; the edge is traced
// from there in both directions and classed as a line, a closed circle or an
// arc, and the matching measuring tool is put up around it (the box, circle
// or arc tool) with its measuring command and the pending calculation type.
// Search type 15 only snaps the click onto the nearest edge point.
//
// Widget-free: the gray values, the edge finder and the tools are the image
// window's; the measuring commands and the automatic tools' pending type are
// reached through the host.
#include "imagetools/ContourTrace.h"
#include "imagetools/DrawSurface.h"
#include "imagetools/EdgeFinder.h"
#include "imagetools/GraySource.h"
#include "imagetools/SearchGeometry.h"
#include "imagetools/ToolSet.h"

#include <array>
#include <cstdint>
#include <string>

namespace imagetools {

// The search's settings ([IMAGE] of the settings file) and the gray
// polarities of the line, circle and arc tools (1 dark to bright, 2 bright to
// dark, other: from the click's side).
struct SearchSettings {
    float Text_minDis_max = 5; // search radius R = 2 x this
    float Text_strength_rel = 0.5f;
    float Text_scan_rel = 0.5f;
    float Text_test_length = 10;
    float Text_angle_denom = 4.5f;
    float Text_line_lenMin = 60;
    int16_t RT_Gray = 0, CI_Gray = 0, AR_Gray = 0;
};

// What the search reaches outside the image tools.
class ElementSearchHost {
public:
    virtual ~ElementSearchHost() = default;
    // The measuring commands, started without their output-item panel; the
    // arc's flag 10 is its variant under the circle command's name.
    virtual void StartLineMeasu() = 0;
    virtual void StartCircleMeasu() = 0;
    virtual void StartArcMeasu(int16_t flag) = 0;
    virtual std::string CurMeasuCode() = 0;
    // Whether the armed command takes an arc as a circle (the circle command,
    // or the arc armed as its circle variant).
    virtual bool CommandTakesArcAsCircle() = 0;
    // Quick-panel button `index` made available.
    virtual void EnableQuickButton(int index) = 0;
    // The automatic tools' pending calculation type.
    virtual int16_t AutoToolCalType() = 0;
    virtual void SetAutoToolCalType(int16_t type) = 0;
};

// What the last search put up.
enum class SearchFound : uint8_t { Nothing, Point, Line, Circle, Arc };

// Why the last search put up nothing: the click too near the picture's
// border, no edge crossing the ring round the click, or an edge that could
// not be followed into the element looked for.
enum class SearchWhy : uint8_t { None, NearBorder, NoEdge, NotFollowed };

class ElementSearch {
public:
    static constexpr int kRingPoints = 1001;
    static constexpr int kCrossings = 5;
    static constexpr int kRunPoints = 101;

    ElementSearch(EdgeFinder& finder, GraySource& gray, ToolSet& tools, DrawSurface& surface,
                  ElementSearchHost& host)
        : f_(finder), gray_(gray), t_(tools), s_(surface), host_(host) {}

    // The window's size in pixels.
    int16_t W = 640, H = 480;
    // Hover mode: a found element is only offered in SearchCalType.
    bool Hover = false;

    // The image window's variables the search sets.
    int16_t MeasyType = 0;
    int16_t SearchCalType = 0;

    // Searches around (Shx, Shy) with `Search_Type` 0 any element, 1 line,
    // 2 circle, 3 arc, 15 one edge point. Shows no message.
    void Search(float Shx, float Shy, int16_t Search_Type, const SearchSettings& set);

    // --- Results
    int16_t SearchState = 0; // 15 after a found point of type 15, else 0
    float PerpFootX = 0, PerpFootY = 0;
    SearchFound Found = SearchFound::Nothing;
    SearchWhy Why = SearchWhy::None;

    // A pixel of the ring round the click.
    struct Pix {
        int16_t x = 0, y = 0;
    };

private:
    // The tests read the working data of the last search.
    friend struct ElementSearchReach;
    enum class End : uint8_t { Quiet, Failed, Done, Point, Zero };
    End Run(float Shx, float Shy, int16_t type, const SearchSettings& set);
    // One search round the click with ring and scan radius R; with
    // `shorterSteps` a trace that follows nothing beyond the seeds runs again
    // with shorter steps.
    enum class Traced : uint8_t { Quiet, Point, Something, Nothing, Zero };
    Traced Attempt(float Shx, float Shy, int16_t type, int16_t gray, const SearchSettings& set,
                   float R, bool shorterSteps);
    bool MakeRing(int16_t sx, int16_t sy, float R);
    bool Crossings(float strengthRel);
    End SnapPoint(float Shx, float Shy, float R);
    void ReferenceSide(int16_t sx, int16_t sy, float R, int16_t gray);
    End PutLine(float R, TraceEnd end);
    // Whether the reference side of the traced contour lies inside its
    // circle about (cx, cy) of radius r.
    bool ReferenceInside(float cx, float cy, float r) const;
    End PutCircle(float R, float cx, float cy, float r, bool closed);
    End PutArc(float R);
    void SetCalType(int16_t type);
    // The tool put up on the element found: drawn as the current tool of
    // its kind, with its calculation type.
    void ShowFoundTool(int16_t toolKind, int16_t calType);
    // The search's end on the element found, with its measuring type.
    End Done(int16_t measyType, SearchFound found);
    void CommonEnd();

    EdgeFinder& f_;
    GraySource& gray_;
    ToolSet& t_;
    DrawSurface& s_;
    ElementSearchHost& host_;

    std::array<Pix, kRingPoints + 1> ring_{};
    std::array<float, kRingPoints + 1> grad_{};
    int n_ = 0;
    std::array<PtF, kCrossings + 1> cross_{};
    int nc_ = 0;
    PtF p1_, p2_;
    PtF seedRef_; // the seeds' reference point
    float T_ = 0;
    TraceTable table_;
    TraceFit fit_;
    TraceOutcome outcome_;
    int steps_ = 0;
};

} // namespace imagetools
