/*
 * Turns the texts of a tolerance dialog into one tab-separated result row of six columns, ending
 * in OK or NG. Box texts first get "." as decimal mark, because the number reader accepts no
 * other; the judgement then compares scaled whole units, while the row prints the unscaled values.
 */
#include "kernel/Tolerance.h"

#include <cmath>

#include "platform/basic/Basic.h"

namespace kernel {

namespace pb = platform::basic;

namespace {

// A box text as typed with the settings' decimal mark, with "." instead.
std::string Dotted(const std::string& text, char mark) {
    return pb::Replace(text, std::string(1, mark), ".");
}

// Judgement scale: whole units of 0.0001, cut toward zero.
double Scaled(double v) {
    // Digits past the fourth decimal never decide: 1.00009 gives 10000, the same as 1.
    return std::trunc(v * 10000);
}

} // namespace

bool JudgeTolerance(TolDialogState& dlg, const ToleranceSettings& s) {
    const std::string& fmt = s.Numbers.DecimalFmt;
    const char sep = s.Numbers.DecimalSeparator;

    // Overwrites the box itself, so this must run before mText is read.
    if (s.SetABS)
        dlg.txtMeasuValue = pb::CStr(std::fabs(pb::Val(Dotted(dlg.txtMeasuValue, s.DecimalMark))));

    const std::string mText = Dotted(dlg.txtMeasuValue, s.DecimalMark);
    // Without all three limits only the value is printed; five blank columns keep the row's width.
    if (dlg.txtNominal.empty() || dlg.UpperTol.empty() || dlg.LowerTol.empty()) {
        std::string line = PadNumText2(mText, fmt, sep);
        for (int i = 0; i < 5; ++i)
            line += "\t ";
        dlg.txtTolJudgeResult = line + "\r\n";
        return false;
    }

    const std::string nText = Dotted(dlg.txtNominal, s.DecimalMark);
    const std::string uText = Dotted(dlg.UpperTol, s.DecimalMark);
    const std::string lText = Dotted(dlg.LowerTol, s.DecimalMark);
    const double m = pb::Val(mText);
    const double n = pb::Val(nText);
    const std::string dev = pb::CStr(m - n);

    std::string line;
    // One-sided: the nominal is the upper limit, and the lower text is printed but not judged.
    if (dlg.UpperTol == kOneSidedMarker) {
        const bool ng = Scaled(m) > Scaled(n);
        line = PadNumText2(mText, fmt, sep) + "\t" + PadNumText2(nText, fmt, sep) + "\t" + uText +
               "\t" + lText + "\t" + PadNumText2(dev, fmt, sep) + "\t" + (ng ? "NG" : "OK");
    } else {
        const double u = pb::Val(uText);
        // The lower tolerance is added with its sign: nominal 10 and -0.5 give 95000, so 9.25
        // (92500) is NG.
        const double l = pb::Val(lText);
        // Each product is cut on its own before the sum.
        const bool ng = Scaled(m) > Scaled(n) + Scaled(u) || Scaled(m) < Scaled(n) + Scaled(l);
        line = PadNumText2(mText, fmt, sep) + "\t" + PadNumText2(nText, fmt, sep) + "\t" +
               PadNumText2(uText, fmt, sep) + "\t" + PadNumText2(lText, fmt, sep) + "\t" +
               (ng ? PadNumText2(dev, fmt, sep) : PadNumText2(dev, "  0.000  ", sep)) + "\t" +
               (ng ? "NG" : "OK");
    }
    dlg.txtTolJudgeResult = line + "\r\n";
    // True means a judgement was made, even when it is NG.
    return true;
}

} // namespace kernel
