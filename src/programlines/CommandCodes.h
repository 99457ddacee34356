#pragma once
// The three-character command codes: the current command of the measuring
// window, the key of a taught step line ("#141"), of the command's [SETMEASU]
// setting and of its menu item. Compare codes with these names; the texts
// themselves are what stored programs and settings hold and never change.
#include <string_view>

namespace partprogram::codes {

// Program flow lines of the interpreter.
inline constexpr std::string_view kRestart = "008";     // back to the first line
inline constexpr std::string_view kAskRunAgain = "009"; // ask, then back or end
inline constexpr std::string_view kNewDrawing = "666";

// Points.
inline constexpr std::string_view kPoint = "111";
inline constexpr std::string_view kEdgePoint = "112";
inline constexpr std::string_view kCircleEndPoint = "113";
inline constexpr std::string_view kBallEndPoint = "114";
inline constexpr std::string_view kProjectedEndPoint = "115";
inline constexpr std::string_view kEdgeOffsetCal = "116";
inline constexpr std::string_view kScaleCheck = "117";
inline constexpr std::string_view kCurvePoint = "118";
inline constexpr std::string_view kPointKeyin = "119";

// Lines, planes, curves and the image tools' elements.
inline constexpr std::string_view kLine = "121";
inline constexpr std::string_view kSpaceLine = "122";
inline constexpr std::string_view kStepLine = "123";
inline constexpr std::string_view kCurveCapture = "124";
inline constexpr std::string_view kImageLineTool = "126";
inline constexpr std::string_view kImageArcTool = "127";
inline constexpr std::string_view kImagePointTool = "128";
inline constexpr std::string_view kLineKeyin = "129";
inline constexpr std::string_view kPlane = "131";
inline constexpr std::string_view kStepPlane = "132";
inline constexpr std::string_view kPlaneKeyin = "139";

// Circles, arcs, ellipses, spheres, cylinders and cones.
inline constexpr std::string_view kCircle = "141";
inline constexpr std::string_view kSpaceCircle = "142";
inline constexpr std::string_view kArc = "145";
inline constexpr std::string_view kArcAsCircle = "146"; // the arc's circle variant
inline constexpr std::string_view kCircleKeyin = "149";
inline constexpr std::string_view kEllipse = "151";
inline constexpr std::string_view kEllipseKeyin = "159";
inline constexpr std::string_view kSphere = "161";
inline constexpr std::string_view kSphereKeyin = "169";
inline constexpr std::string_view kCylinder = "171";
inline constexpr std::string_view kStepCylinder = "172";
inline constexpr std::string_view kCylinderKeyin = "179";
inline constexpr std::string_view kCone = "181";
inline constexpr std::string_view kConeKeyin = "189";
inline constexpr std::string_view kReEdit = "199"; // a stored element's values changed

// Constructions and relations.
inline constexpr std::string_view kTwoElemComb = "210";
inline constexpr std::string_view kIntersection = "211";
inline constexpr std::string_view kSpaceIntersection = "212";
inline constexpr std::string_view kIntersectionLine = "213";
inline constexpr std::string_view kIntersectionCircle = "214";
inline constexpr std::string_view kElemDistance = "215";
inline constexpr std::string_view kElemAngle = "216";
inline constexpr std::string_view kMidPoint = "221";
inline constexpr std::string_view kMidLine = "222";
inline constexpr std::string_view kMidPlane = "223";
inline constexpr std::string_view kSimpleCombination = "291";

// Probe.
inline constexpr std::string_view kProbeDiameter = "411";
inline constexpr std::string_view kProbeCal = "415";
inline constexpr std::string_view kCrossLineAlign = "416";
inline constexpr std::string_view kImageOrgSet = "417";
inline constexpr std::string_view kProbeTip = "421";
inline constexpr std::string_view kOrgBallCal = "431";

// Coordinate systems.
inline constexpr std::string_view kWorkPlane = "511";
inline constexpr std::string_view kTipSelect = "512";
inline constexpr std::string_view kMachineCoordSys = "514";
inline constexpr std::string_view kDisplaySwitch = "517";
inline constexpr std::string_view kPlaneAlign = "521";
inline constexpr std::string_view kInclPlaneAlign = "522";
inline constexpr std::string_view kPlaneAlign2 = "523";
inline constexpr std::string_view kOrgSet = "531";
inline constexpr std::string_view kArbitraryOrgSet = "532";
inline constexpr std::string_view kAxisAlign = "541";
inline constexpr std::string_view kArbitraryAxisAlign = "542";
inline constexpr std::string_view kAxisAlign2 = "543";
inline constexpr std::string_view kArbitraryAxisAlign2 = "544";
inline constexpr std::string_view kRotate = "551";
inline constexpr std::string_view kRotateAbout = "552";
inline constexpr std::string_view kCoordSysSave = "561";
inline constexpr std::string_view kCoordSysRecall = "562";

// Codes of taught lines this program has no command for: their replay arms
// nothing and passes over (CommandTable.h).
inline constexpr std::string_view kNoCommand592 = "592";
inline constexpr std::string_view kNoCommand621 = "621";
inline constexpr std::string_view kNoCommand622 = "622";
inline constexpr std::string_view kNoCommand661 = "661";

// No command armed, and the automatic element recognition.
inline constexpr std::string_view kAutoRecognition = "998";
inline constexpr std::string_view kIdle = "999";

} // namespace partprogram::codes
