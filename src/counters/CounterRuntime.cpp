#include "counters/CounterRuntime.h"

#include "counters/Compensation.h"
#include "counters/PositionReader.h"
#include "counters/Setup.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"

namespace counters {
namespace b = platform::basic;

void ReadCounterSettings(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    auto key = [&](const char* k, const char* def, int len) {
        return platform::profile::GetPrivateProfileString("SYSTEM", k, def, len, ctx.iniFile);
    };
    auto number = [&](const char* k, const char* def, int len, auto& target) {
        try {
            std::string t =
                b::Replace(b::Trim(key(k, def, len)), ".", std::string(1, ctx.decimalMark));
            target = static_cast<std::remove_reference_t<decltype(target)>>(
                b::ToNumber(t, ctx.decimalMark));
        } catch (const b::RuntimeError&) {
            // A value that is no number keeps the default.
        }
    };
    auto hex = [&](const char* k, const char* def, int len, int16_t& target) {
        try {
            target = b::CInt(b::Val("&H" + b::Trim(key(k, def, len))));
        } catch (const b::RuntimeError&) {
        }
    };
    number("Xoffset", "1", 256, cs.Xoffset);
    number("Yoffset", "1", 256, cs.Yoffset);
    number("Zoffset", "1", 256, cs.Zoffset);
    number("LatchWaitTime", "1", 5, cs.LatchWaitTime);
    std::string comp = key("CompType", "1", 256);
    cs.CompType = comp.empty() ? '1' : comp[0];
    int16_t axes = 3;
    number("NumAxis", "3", 10, axes);
    cs.NumAxis = axes == 2 ? 2 : 3;
    number("GalilDMC", "0", 10, cs.GalilDMC);
    hex("XAxisAddress", "287", 4, cs.XAxisAddress);
    hex("YAxisAddress", "297", 4, cs.YAxisAddress);
    hex("ZAxisAddress", "2A7", 4, cs.ZAxisAddress);
    hex("B_Type_ADDRESS", "287", 256, cs.B_Type_ADDRESS);
    hex("N_Type_ADDRESS", "300", 256, cs.N_Type_ADDRESS);
    cs.DispLinearErr = key("DispLinearErr", "False", 6) == "True";
}

void LoadCounterInterface(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    cs.LinearCard =
        platform::profile::GetPrivateProfileString("SYSTEM", "LinearCard", "B", 256, ctx.iniFile);
    std::string letter = cs.LinearCard;
    SetLinearCard(ctx, letter);
    cs.LinearCard = letter;
    ctx.ks.LinearCard = letter;
    LoadCompSet(ctx);
    LoadCompTable(ctx, 2);
    LoadCompTable(ctx, 3);
    LoadCompTable(ctx, 4);
    const std::string& L = cs.LinearCard;
    if (!(L == "M" || L == "I" || (L == "O" && cs.GalilDMC == 1)))
        for (int16_t axis = 1; axis <= 3; ++axis) {
            try {
                ZeroCounter(ctx, axis);
            } catch (const std::exception&) {
                // A card that cannot be cleared shows its failure at the first reading.
            }
        }
}

CounterRuntime::CounterRuntime(kernel::KernelState& ks, platform::UserPrompt& prompt,
                               std::string iniFile, std::string appTitle, char decimalMark)
    : machine_(clock_), libs_(machine_), ctx_{cs_, ks, comp_, libs_.Libs(), prompt} {
    ctx_.iniFile = std::move(iniFile);
    ctx_.appTitle = std::move(appTitle);
    ctx_.decimalMark = decimalMark;
}

void CounterRuntime::Load() {
    ReadCounterSettings(ctx_);
    libs_.cardio.xPort = cs_.XAxisAddress;
    libs_.cardio.yPort = cs_.YAxisAddress;
    libs_.cardio.zPort = cs_.ZAxisAddress;
    libs_.cardio.wordVariant = cs_.WordCardVariant;
    libs_.bus.nBase = cs_.N_Type_ADDRESS;
    // The simulated cards answer at the addresses the settings give them.
    libs_.cardio.wordBase = cs_.B_Type_ADDRESS;
    LoadCounterInterface(ctx_);
}

} // namespace counters
