/*
 * Converts the stored lengths in place when the working unit changes, then brings the settings
 * options, keypad text and number format into line. The factor is applied to whatever is stored,
 * with no look at the present unit, so a caller must ask only for a real change: a second call for
 * inches would divide again.
 */
#include "counters/DisplayUnit.h"

#include "counters/CounterContext.h"
#include "counters/CounterWindowHooks.h"
#include "kernel/NumberText.h"
#include "platform/basic/Basic.h"

namespace counters {
namespace b = platform::basic;

void RescaleStoredLengths(CounterContext& ctx, CounterWindowHooks& hooks, bool inch) {
    CounterState& cs = ctx.cs;
    kernel::KernelState& ks = ctx.ks;
    // The motorised stage keeps its stored lengths in millimetres.
    const bool stage = cs.LinearCard == "O";
    auto conv = [&](float& v) { v = static_cast<float>(inch ? v / 25.4 : v * 25.4); };
    if (!stage) {
        conv(cs.Xoffset), conv(cs.Yoffset), conv(cs.Zoffset);
        if (float* p = hooks.ProbeDia()) conv(*p);
        hooks.ConvertOrgProbeDimeter(inch);
        conv(ks.WcsOrgX), conv(ks.WcsOrgY), conv(ks.WcsOrgZ);
        conv(cs.PosiOffsetX), conv(cs.PosiOffsetY), conv(cs.PosiOffsetZ);
    }
    hooks.SelectSystemUnitOption(inch);
    // The diameter is read after its conversion above, so it is already in the new unit. On the
    // stage it stayed in millimetres and only the text is divided: 20 becomes "0.7874".
    if (const std::optional<float> org = hooks.OrgProbeDimeter()) {
        if (!inch)
            hooks.SetKeypadText(b::Format(*org, "0.000"));
        else if (stage)
            hooks.SetKeypadText(b::Format(static_cast<float>(*org / 25.4), "0.0000"));
        else
            hooks.SetKeypadText(b::Format(*org, "0.0000"));
    }
    if (!stage) kernel::ScaleElemStack(ks, inch ? static_cast<float>(1 / 25.4) : 25.4f);
}

void SetDisplayUnit(CounterContext& ctx, CounterWindowHooks& hooks, bool inch) {
    CounterState& cs = ctx.cs;
    kernel::KernelState& ks = ctx.ks;
    ks.Unit = inch ? "INCH" : "mm";
    RescaleStoredLengths(ctx, hooks, inch);
    hooks.ScaleMeasuItemTexts(inch ? 1 / 25.4 : 25.4);
    int16_t d = hooks.Decimals();
    // A count outside 2 to 5 selects the option for 4, while DecimalFmt is built from the count as
    // it came.
    hooks.SelectSystemDecimalsOption(d >= 2 && d <= 5 ? d : 4);
    cs.DecimalFmt = kernel::DecimalFmtFor(d);
}

} // namespace counters
