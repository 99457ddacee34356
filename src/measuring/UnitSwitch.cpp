/*
 * Switches the display unit and carries the probe caption, the stored lengths and the number
 * format along with it. Unit_Click fixes the direction from the current unit first, and every
 * later step relies on that one decision.
 */
#include "measuring/UnitSwitch.h"

#include "counters/CounterContext.h"
#include "counters/CounterWindowHooks.h"
#include "counters/DisplayUnit.h"
#include "kernel/ElemRecord.h"
#include "kernel/NumberText.h"
#include "platform/basic/Basic.h"
#include <charconv>

namespace measuring {

namespace b = platform::basic;

namespace {
// A caption as a number: digits with an optional sign and one decimal point.
bool CaptionNumber(const std::string& text, double& v) {
    const std::string t = b::Trim(text);
    if (t.empty() || t.find_first_not_of("+-.0123456789") != std::string::npos) return false;
    // std::from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
    // The whole text must be used up: "1.2.3" stops at the second point and is refused.
    return ec == std::errc() && p == t.data() + t.size();
}
} // namespace

UnitFormat FormatForUnit(bool inch, int16_t decimals) {
    // In inches one decimal more; 5 decimals in mm become 4 in inches (as any
    // value outside the table).
    int16_t d = inch ? static_cast<int16_t>(decimals + 1) : decimals;
    // With 3 decimals, mm gives 3 and inches 4; 1 decimal in mm falls below the range and gives 4.
    if (d < 2 || d > 5 || (inch && decimals == 5)) d = 4;
    return {d, kernel::DecimalFmtFor(d)};
}

void Unit_Click(counters::CounterContext& ctx, counters::CounterWindowHooks& hooks,
                UnitSwitchHost& host, std::string& probeCaption, int16_t decimals) {
    counters::CounterState& cs = ctx.cs;
    kernel::KernelState& ks = ctx.ks;
    // Read before ks.Unit is overwritten below.
    const bool toInch = ks.Unit == "mm";
    double probe = 0;
    const bool probeIsNumber = CaptionNumber(probeCaption, probe);

    if (!toInch) {
        ks.Unit = "mm";
        host.SetStatusUnit("mm");
        if (probeIsNumber) probeCaption = b::Format(probe * 25.4, "0.000");
    } else {
        // A caption of 25.4 becomes "1.0000".
        if (probeIsNumber) probeCaption = b::Format(probe / 25.4, "0.0000");
        ks.Unit = "INCH";
        host.SetStatusUnit("INCH");
    }
    counters::RescaleStoredLengths(ctx, hooks, toInch);
    const UnitFormat f = FormatForUnit(toInch, decimals);
    hooks.SelectSystemDecimalsOption(f.Option);
    cs.DecimalFmt = f.DecimalFmt;
    // Comes last so that the redraw follows the rescaled lengths and the new format.
    if (host.DrawingOpen()) host.ResetPlotAndRedraw();
}

} // namespace measuring
