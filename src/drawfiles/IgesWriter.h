#pragma once
// The IGES file of a drawing (fixed 80-column ASCII: Start, Global,
// Directory, Parameter and Terminate sections). Points, lines, planes,
// circles (a transformation matrix and a circular arc), spheres, cylinders
// and cones become IGES entities in work coordinates and millimetres;
// ellipses, curves and arcs are not written. Lines end with CR LF.
#include <string>

#include "drawfiles/Drawing.h"

namespace drawfiles {

// The parameter records of the entities (type number, parameters, ";").
std::string IgesPointParams(const WorkSystem& w, const DrawElem& e);
std::string IgesLineParams(const WorkSystem& w, const DrawElem& e);
std::string IgesPlaneParams(const WorkSystem& w, const DrawElem& e);
std::string IgesSphereParams(const WorkSystem& w, const DrawElem& e);
std::string IgesCylinderParams(const WorkSystem& w, const DrawElem& e);
std::string IgesConeParams(const WorkSystem& w, const DrawElem& e);
std::string IgesCircleMatrix(const WorkSystem& w, const DrawElem& e);
std::string IgesCircleArcParams(const WorkSystem& w, const DrawElem& e);

// A record cut into parameter lines of at most 64 characters, each cut just
// after the last comma within the 64.
std::vector<std::string> IgesParamPieces(const std::string& record);

// The whole file. `fileTitle` is the file's name without its folder (written
// upper-cased), `stamp` the time of the export as "yymmdd.hhmmss".
std::string WriteIges(const Drawing& drawing, const std::string& fileTitle,
                      const std::string& stamp);

} // namespace drawfiles
