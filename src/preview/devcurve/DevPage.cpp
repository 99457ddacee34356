/*
 * Composes one printout page of a deviation curve on the surface that dc.PictORprinter points to.
 * PageValues turns the element's numbers into table texts without drawing anything; preORprn then
 * draws the frames, title block and table, leaves the element itself to the curve's own drawing
 * methods, and ends with the scale bar and ratio. The curve object is shared state throughout: its
 * DevScale must be set before those methods run, and the page coordinates are set again after
 * them.
 */
#include "preview/devcurve/DevPage.h"

#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace b = platform::basic;

namespace preview {

// The kind code decides which entries of DevD fill which cells; an unknown kind leaves all six
// empty. For CI with D[7] = 20 and D[8] = 3, cell 1 shows 20, cell 2 shows 20 / 2 = 10 and cell 0
// shows 3.
DevPageValues PageValues(const DevCurve& dc) {
    DevPageValues v;
    const std::string& k = dc.DevElemKind;
    auto text = [&](double value) { return b::Format(value, dc.DecimalFmt, dc.DecimalMark); };
    const auto& D = dc.DevD;
    auto& c = v.cells;
    if (k == "PT") {
        const std::string f = b::Trim(dc.DecimalFmt);
        c[0] = "(" + b::Format(D[1], f, dc.DecimalMark) + "," + b::Format(D[2], f, dc.DecimalMark) +
               "," + b::Format(D[3], f, dc.DecimalMark) + ")";
    } else if (k == "LI") {
        c[0] = text(D[8]), c[3] = text(D[7]);
    } else if (k == "CI") {
        c[0] = text(D[8]), c[1] = text(D[7]), c[2] = text(D[7] / 2.0);
    } else if (k == "AR") {
        c[0] = text(D[11]), c[1] = text(D[10]), c[2] = text(D[10] / 2.0);
    } else if (k == "EL") {
        c[0] = text(D[12]), c[3] = text(D[10]), c[4] = text(D[11]);
    } else if (k == "PL") {
        c[3] = text(D[10]), c[4] = text(D[11]);
    } else if (k == "CY") {
        c[1] = text(D[7]), c[5] = text(D[8]);
    } else if (k == "SP") {
        c[1] = text(D[4]), c[2] = text(D[4] / 2.0);
    } else if (k == "CO") {
        c[0] = text(D[10]);
    }
    const bool known = dc.Is2D() || dc.Is3D();
    v.pointCount = known ? dc.DevPts.Count() : 0;
    return v;
}

void preORprn(DevCurve& dc, const DevTitleBlock& title, const DevPageTexts& texts) {
    // The caller must have pointed PictORprinter at a live surface, as ComposeOn does.
    DevSurface& s = *dc.PictORprinter;
    const bool printer = s.Kind() == SurfaceKind::Printer;
    const bool preview = s.Kind() == SurfaceKind::Preview;
    dc.DevScale = static_cast<float>(dc.DevBaseScale * 0.6);
    const DevPageValues values = PageValues(dc);
    if (printer) dc.DevPrnCheck = 1, s.FontSize = 14;
    if (preview) dc.DevPrnCheck = 1, s.FontSize = 6;
    auto page = [&] { s.Scale(-500, 707.5, 500, -707.5); };
    page();
    s.ForeColor = kDevBlack;
    s.Box(-420, 590, 470, 360);
    s.Box(-420, 330, 470, -330);
    s.Box(-420, -360, 470, -555);

    const std::string logo = title.TitleIconFile.empty() ? texts.defaultLogo : title.TitleIconFile;
    // The printer gets the logo at its own size, the preview fits it into 80 by 80 units. The
    // height is negative because y grows upwards and the picture hangs down from 580 to 500.
    if (printer)
        s.PaintPicture(logo, -410, 580);
    else
        s.PaintPicture(logo, -410, 580, 80, -80);

    auto at = [&](double x, double y, const std::string& text) {
        s.CurrentX = x, s.CurrentY = y;
        s.Print(text);
    };
    auto line = [&](double x1, double y1, double x2, double y2) { s.Line(x1, y1, x2, y2); };
    const auto& msg = texts.msg;
    at(-270, 540, title.TitleName);
    line(-140, 590, -140, 410);
    line(180, 590, 180, 410);
    line(-420, 510, 180, 510);
    at(-130, 560, msg(1105) + title.TitleCompany);
    at(200, 540, msg(1106) + texts.date);
    line(-420, 460, 180, 460);
    at(200, 490, msg(1107) + texts.time);
    at(-410, 500, msg(1108) + title.TitleOperation);
    at(-130, 500, msg(1109) + title.TitleTelephone);
    at(-410, 450, msg(1110) + dc.DevElemKind);
    at(-130, 450, msg(1111) + title.TitleOrderNo);
    line(-420, 410, 470, 410);
    at(-410, 400, msg(1112) + title.TitleComment);

    // The unit word follows the unit the element was loaded in, as the
    // scale bar and the ratio do.
    const bool inch = dc.DevUnitFactor == 2.54f;
    // The comparison above is exact, so any factor other than the float 2.54 is labelled mm.
    const std::string unitWord = inch ? "inch" : "mm";
    const auto& c = values.cells;
    at(-320, -380, msg(1113));
    line(-420, -425, 470, -425);
    line(-130, -360, -130, -460);
    at(-290, -430, b::Str(values.pointCount));
    line(-420, -460, 470, -460);
    at(-20, -380, msg(1114));
    line(190, -360, 190, -555);
    line(20, -460, 20, -555);
    at(300, -380, msg(1115));
    line(340, -460, 340, -555);
    at(300, -430, c[0]);
    at(-397, -475, msg(1116));
    line(-275, -460, -275, -555);
    line(-420, -520, 470, -520);
    at(-390, -525, c[1]);
    at(-240, -475, msg(1117));
    line(-130, -460, -130, -555);
    at(-95, -475, msg(1118));
    at(77, -475, msg(1119));
    at(243, -475, msg(1120));
    at(355, -475, msg(1121));
    at(-250, -525, c[2]);
    at(-105, -525, c[3]);
    at(60, -525, c[4]);
    at(240, -525, c[5]);
    at(370, -525, inch ? "inch" : "  mm");

    dc.PrintScale = 1;
    dc.DevScale = dc.DevScale * dc.PrintScale;
    const std::string& k = dc.DevElemKind;
    if (k == "PT") {
        dc.PtPaint();
        dc.PTandLIInitiate();
    } else if (k == "LI") {
        dc.LiConnect();
        dc.PTandLIInitiate();
        dc.PtPaint();
    } else if (k == "CI" || k == "AR") {
        dc.CiConnect();
        dc.CIandELInitiateCorR();
        dc.PtPaint();
    } else if (k == "EL") {
        dc.ElConnect();
        dc.CIandELInitiate();
        dc.PtPaint();
    } else if (k == "CY" || k == "CO") {
        // Same height of 1415 units, but the origin moves from 707.5 to 800 units below the top
        // edge, so these kinds are drawn 92.5 units lower. The later page() call puts the axes
        // back for the scale bar.
        s.Scale(-500, 800, 500, -615);
        dc.RotateDEV();
    } else {
        dc.RotateDEV();
    }

    if (printer) dc.DevPrnCheck = 1, s.FontSize = 12;
    if (preview) dc.DevPrnCheck = 1, s.FontSize = 6;
    s.DrawStyle = 0, s.DrawWidth = 1;
    page();
    const double ps = dc.PrintScale;
    // Both bars use 5 page units per mm at ratio 1: 50 units for 10 mm, or 127 units for one inch
    // of 25.4 mm.
    if (!inch) {
        s.Line(300, -290, 300 + 50 * ps, -290, kDevRed);
        s.Line(300, -283.5, 300, -296.5, kDevRed);
        s.Line(300 + 50 * ps, -283.5, 300 + 50 * ps, -296.5, kDevRed);
    } else {
        // With ps = 1 the step is 127, so ticks fall at 290 and 417, the two ends of the bar; the
        // next one, 544, is past the limit of 427.
        const double step = b::RoundHalfEven(50 * 2.54 * ps);
        for (double x = 290; x <= 427; x += step)
            s.Line(x, -283.5, x, -296.5, kDevRed);
        s.Line(290, -290, 290 + 50 * 2.54 * ps, -290, kDevRed);
    }
    s.ForeColor = kDevRed;
    dc.RatioFactor = b::Str(dc.DevRatioValue);
    at(300, -240, "Scale:" + b::Format(double(dc.DevRatioValue), "0", dc.DecimalMark) + ": 1");

    const double saved = s.FontSize;
    s.FontSize = printer ? 10 : 6;
    // The length beside the bar is a quotient, so a zero or non-finite ratio ends the page here,
    // after most of it is drawn. A ratio of 4 gives 10 / 4 = 2.5 mm, or 0.25 inch.
    const double r = b::ValOr(dc.RatioFactor, 0);
    if (r == 0 || !std::isfinite(r)) throw DevCalcError("Division by zero");
    const std::string f = b::Trim(dc.DecimalFmt);
    const std::string length = b::Format((inch ? 1 : 10) / r, f, dc.DecimalMark) + " " + unitWord;
    if (!inch) {
        at(printer ? 295 : 300, -300, "0");
        at(printer ? 310 + 10 * ps : 300 + 30 * ps, -300, length);
    } else {
        at(printer ? 285 : 290, -300, "0");
        at(printer ? 300 + 30 * 2.54 * ps : 270 + 30 * 2.54 * ps, -300, length);
    }
    s.FontSize = saved;
    dc.DevPrnCheck = 1;
    // Takes back the multiplication made before the drawing, so it has to come before PrintScale
    // is reset.
    dc.DevScale = static_cast<float>(dc.DevScale / dc.PrintScale);
    dc.PrintScale = 1;
}

} // namespace preview
