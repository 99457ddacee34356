#pragma once
// The gray profile of a scan line and the Sarkar edge filter on it. The kernel
// has zero mean, so its response behaves like a smoothed second derivative of
// the profile and changes sign where the gray slope is steepest. The response
// at a sample is the exact integral of the kernel against the profile joined
// by straight segments (held at its end values beyond the first and last
// sample), computed from closed-form antiderivatives over each sample step.
#include <array>
#include <cstdint>

namespace imagetools {

// Entries 1 .. count hold the samples of the latest scan line; entry 0 is
// never used.
inline constexpr int kProfileSize = 1002;
using ProfileSamples = std::array<double, kProfileSize>;

// The profile's value at x: held at `first` / `last` outside them, otherwise
// linear between the neighbouring samples (x rounded halves to even).
double f_signal(const ProfileSamples& p, double x, int16_t first, int16_t last);

// Pieces of the filter kernel's integrals in closed form.
double convoAnaly_h_Sarkar_1P(double u, double alpha, double sigma);
double convoAnaly_h_Sarkar_1N(double u, double alpha, double sigma);
double convoAnaly_h_Sarkar_xP(double u, double alpha, double sigma);
double convoAnaly_h_Sarkar_xN(double u, double alpha, double sigma);
// Integrals of h (An) and of x h(x) (Bn) over [n, n + 1]; P for n >= 0, N for n < 0.
double AnP_Sm_h_Sarkar(int16_t n, double alpha, double sigma);
double AnN_Sm_h_Sarkar(int16_t n, double alpha, double sigma);
double BnP_Sm_h_Sarkar(int16_t n, double alpha, double sigma);
double BnN_Sm_h_Sarkar(int16_t n, double alpha, double sigma);

// Half width of the filter window in samples: floor(11 sigma + 0.75).
int SarkarWindow(double sigma);
// Filter response at sample n of a profile of `count` samples.
double S_Sarkar(const ProfileSamples& p, int16_t n, double alpha, double sigma, int16_t count);

// The larger / smaller; the first argument on a tie.
inline double Max(double a, double b) {
    return a >= b ? a : b;
}
inline double Min(double a, double b) {
    return a > b ? b : a;
}

struct PerpFoot {
    float PerpFootX = 0, PerpFootY = 0;
};
// Foot of the perpendicular from (px, py) on y = q + m x (orientation 1) or
// x = q + m y (orientation -1). Any other orientation leaves the foot as it
// was and returns false (the caller shows message 1528).
bool PerpFootOnSlopeLine(PerpFoot& foot, float px, float py, int16_t orientation, float m, float q);
// Foot of the perpendicular from (px, py) on the line through two points.
void PerpFootOnLine(PerpFoot& foot, float px, float py, float x1, float y1, float x2, float y2);

} // namespace imagetools
