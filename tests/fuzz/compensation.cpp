// Compensation tables: any bytes as COMP.SET, COMP2.SET, COMP3.SET or
// KORR.ERR (the first byte picks), loaded. A load that succeeds holds only
// finite numbers, corrects by no more than a scale's error and keeps the
// counter rising with the stage; one that fails is reported and leaves the
// table as it was.
#include "counters/Compensation.h"
#include "FuzzCheck.h"
#include "ManualClock.h"
#include "RecordingPrompt.h"
#include "ScratchHome.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/files/Files.h"
#include "platform/sim/SimMachine.h"

#include <array>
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
        // A table taken corrects as a scale's error can: by at most 1 mm
        // at every reading over the stage's reach, and the counter rises
        // with the stage.
        auto bounded = [](double in, float out) {
            return std::isfinite(out) && std::abs(static_cast<double>(out) - in) <= 1.0 + 1e-4;
        };
        float lastX = -1e9f, lastY = -1e9f;
        std::array<float, 4> lastAxis{-1e9f, -1e9f, -1e9f, -1e9f};
        for (double r = -counters::kStageReach; r <= counters::kStageReach; r += 2.5) {
            const float v = static_cast<float>(r);
            // Along X at Y 40, along Y at X 12.5.
            float x = v, y = 40.0f, z = -3.0f;
            counters::ApplyCoordComp(t, x, y, z);
            FUZZ_CHECK(bounded(r, x) && bounded(40.0, y));
            float x2 = 12.5f;
            y = v;
            counters::ApplyCoordComp(t, x2, y, z);
            FUZZ_CHECK(bounded(12.5, x2) && bounded(r, y));
            FUZZ_CHECK(x >= lastX - 1e-4f && y >= lastY - 1e-4f);
            lastX = x, lastY = y;
            for (int16_t axis = 1; axis <= 3; ++axis) {
                float a = v;
                counters::ApplyAxisComp(t, axis, a);
                FUZZ_CHECK(bounded(r, a) && a >= lastAxis[axis] - 1e-4f);
                lastAxis[axis] = a;
            }
        }
        float gx = 15.0f, gy = 25.0f;
        counters::ApplyGridCorr(parts->ctx, gx, gy);
        FUZZ_CHECK(bounded(15.0, gx) && bounded(25.0, gy));
    } else {
        FUZZ_CHECK(!parts->prompt.shown.empty());
        FUZZ_CHECK(t.CompTable == before.CompTable);
    }
    return 0;
}
