#pragma once
// Form error of an ellipse measured with a touch probe. The probe touches
// along the surface normal, so its tip centres lie on the curve parallel to
// the surface at the tip radius; that curve is not itself an ellipse, and a
// deviation taken along the radius from the compensated ellipse reports a
// perfect part as out of form by a good part of the tip radius.
#include <utility>
#include <vector>

namespace commands {

// An ellipse in the working plane: centre, semi-axes and the unit direction
// of the first semi-axis.
struct PlaneEllipse {
    double uc = 0, vc = 0, a = 0, b = 0, su = 1, sv = 0;
};

// Distance of (u, v) from the ellipse along its normal: positive outside,
// negative inside. Semi-axes must be above 0.
double EllipseNormalDistance(const PlaneEllipse& e, double u, double v);

// Form error of probed tip centres: the spread of each centre's distance
// from the surface ellipse along its normal, less the tip radius (the
// centres lie outside the surface when `tipsOutside`, inside otherwise).
// The surface ellipse starts as `compensated` (the measured ellipse after
// the tip radius was taken off) and is settled by least squares so that the
// tip radius's parallel curve of it runs through the centres as closely as
// they allow; the compensated ellipse is kept when that does not converge.
// At least one centre; the semi-axes of `compensated` above 0.
double ProbedEllipseForm(const PlaneEllipse& compensated,
                         const std::vector<std::pair<double, double>>& tips, double tipRadius,
                         bool tipsOutside);

} // namespace commands
