#pragma once
// Drawing files of the 3-D view: the text drawing (".vgr", written and
// read) and the binary drawing with its companion element file (".vgp" and
// ".vdb", read only). Every file is read and checked whole before anything
// of the drawing changes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "view3d/GraphStore.h"

namespace view3d {

// The work coordinate system a drawing carries: origin in millimetres,
// unit vectors of the work Z and X axes.
struct DrawingFrame {
    std::array<float, 3> Org{}, Z{0, 0, 1}, X{1, 0, 0};
};

struct DrawingElem {
    std::string Name;   // companion file only
    std::string Symbol; // kind code
    std::array<float, 12> D{};
    int16_t AddressNo = 0;            // companion file only
    std::vector<GraphCurvePt> Points; // text file's curve points
};

struct Drawing {
    DrawingFrame Frame;
    std::vector<DrawingElem> Elems;
};

// Number text of a drawing file: at most seven significant digits, "." as
// the decimal point, no leading blank, exponent form where needed.
std::string DrawingNumber(float v);

// The text drawing of the graphed elements in ascending element number; a
// curve's point lines come from the points its record holds, and its D7 is
// written as their count.
std::string WriteVgr(const GraphStore& store, const DrawingFrame& frame);

// Reads a text drawing. nullopt with `error` set when a record lacks
// fields, a number is not a number or not finite, the count is not a whole
// number 0..2000, a curve's point count not a whole number 0..32767, or a
// point record is missing.
std::optional<Drawing> ParseVgr(const std::string& bytes, std::string& error);

// Reads a binary drawing and its companion element file. nullopt when the
// count is outside 0..500, either file holds fewer records than announced,
// a name is longer than its slot allows, or a value is not finite.
std::optional<Drawing> ParseVgp(const std::string& vgp, const std::string& vdb, std::string& error);

// The companion file of a binary drawing, in the drawing's folder: the path
// up to the first "." of the file name followed by ".vdb".
std::string CompanionPath(const std::string& vgpPath);

// True for a name whose last three characters are exactly "vgp" or "VGP".
bool IsBinaryDrawingName(const std::string& path);

// Reads the drawing file `path` by its name's kind.
std::optional<Drawing> ReadDrawingFile(const std::string& path, std::string& error);

} // namespace view3d

namespace view3d {

class GraphScene;

// What opening a drawing needs of the program around the view.
class GraphOpenHost {
public:
    virtual ~GraphOpenHost() = default;
    virtual int MeasuNo() = 0;
    virtual void SetMeasuNo(int no) = 0;
    virtual void SetMeasuRingNo(int no) = 0;
    // Result document ring bounds := 0.
    virtual void ResetResultRing() = 0;
    // The work coordinate system := the drawing's (origin in millimetres).
    virtual void SetWorkFrame(const DrawingFrame& frame) = 0;
    // Element memory: row `no` (1..1000) gets the kind code and values.
    virtual void WriteElemRow(int no, const DrawingElem& e) = 0;
    // Curve table: the points stored under `key` replace the ones there.
    virtual void WriteCurvePoints(int key, const std::vector<GraphCurvePt>& pts) = 0;
    // The measuring window's element counter panel, raised by one.
    virtual void BumpElementCounter() = 0;
};

// Puts a drawing read by ReadDrawingFile into the view: replacing the
// current drawing (and the work coordinate system) unless `add` and a
// drawing file is open. Refuses, changing nothing, a drawing whose element
// numbers would pass 2000. `binary` follows the binary file's rules (no
// curve meshes, the add mode keeps its first number).
bool OpenDrawing(GraphScene& scene, GraphOpenHost& host, const Drawing& d, bool add, bool binary,
                 const std::string& fileName, std::string& error);

} // namespace view3d
