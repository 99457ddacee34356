// Compensation tables: any bytes as COMP.SET, COMP2.SET, COMP3.SET or
// KORR.ERR (the first byte picks), loaded. A load that succeeds holds only
// finite numbers and corrects by no more than a scale's error; one that
// fails is reported and leaves the table as it was.
#include "counters/Compensation.h"
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/files/Files.h"
#include "platform/prompt/UserPrompt.h"
#include "platform/sim/SimMachine.h"

#include <cmath>
#include <memory>

namespace {

struct Parts {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine{clock};
    platform::devices::SimCounterLibs sim{machine};
    counters::CounterState cs;
    kernel::KernelState ks;
    counters::CompTables comp;
    platform::RecordingPrompt prompt;
    counters::CounterContext ctx{cs, ks, comp, sim.Libs(), prompt};
};

template <typename Table> bool AllFinite(const Table& t) {
    for (const auto& row : t)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto& home = fuzz::ScratchHome();
    static const char* const kFiles[] = {"COMP.SET", "COMP2.SET", "COMP3.SET", "KORR.ERR"};
    const int kind = data[0] % 4;
    if (!platform::files::ReplaceFile(home / kFiles[kind], fuzz::Bytes(data + 1, size - 1)))
        std::abort();
    // The machine and the kernel stay; the tables and the prompt start empty.
    static const auto parts = std::make_unique<Parts>();
    parts->comp = counters::CompTables{};
    parts->prompt.shown.clear();
    parts->ctx.iniFile = (home / "none.ini").string();
    const counters::CompTables before = parts->comp;
    const bool loaded = kind == 0
                            ? counters::LoadCompSet(parts->ctx)
                            : counters::LoadCompTable(parts->ctx, static_cast<int16_t>(kind + 1));
    const counters::CompTables& t = parts->comp;
    if (loaded) {
        FUZZ_CHECK(AllFinite(t.CompTable));
        FUZZ_CHECK(AllFinite(t.CompGridX) && AllFinite(t.CompGridY));
        for (const auto& n : t.KorrErrGrid)
            FUZZ_CHECK(std::isfinite(n.DX) && std::isfinite(n.DY));
        // A table taken corrects as a scale's error can: by at most 1 mm, or
        // 1 % of the value where one calibration row scales the axis.
        auto bounded = [](float in, float out) {
            return std::abs(static_cast<double>(out) - in) <= 1.0 + 0.01 * std::abs(in) + 1e-4;
        };
        float x = 12.5f, y = 40.0f, z = -3.0f;
        counters::ApplyCoordComp(t, x, y, z);
        FUZZ_CHECK(bounded(12.5f, x) && bounded(40.0f, y));
        for (int16_t axis = 1; axis <= 3; ++axis) {
            float v = 10.0f * axis;
            counters::ApplyAxisComp(t, axis, v);
            FUZZ_CHECK(bounded(10.0f * axis, v));
        }
        float gx = 15.0f, gy = 25.0f;
        counters::ApplyGridCorr(parts->ctx, gx, gy);
        FUZZ_CHECK(bounded(15.0f, gx) && bounded(25.0f, gy));
    } else {
        FUZZ_CHECK(!parts->prompt.shown.empty());
        FUZZ_CHECK(t.CompTable == before.CompTable);
    }
    return 0;
}
