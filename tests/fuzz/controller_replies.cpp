// Replies of the motion controller to the position query: any bytes as the
// reply. A position is read or the reply is
// dropped; no position becomes infinite or lies beyond the stage's reach.
#include "FuzzCheck.h"
#include "RecordingPrompt.h"
#include "counters/CounterRuntime.h"
#include "counters/PositionReader.h"

#include <cmath>
#include <string>

namespace {
bool WithinReach(double v) {
    return std::isfinite(v) && std::abs(v) <= 999999;
}

struct Controller : counters::ReaderNeighbours {
    std::string reply;
    bool GalilCommand(const std::string&, std::string& r) override {
        r = reply;
        return true;
    }
    std::array<float, 3> GalilZero() const override { return {100, -50, 0}; }
    int16_t MGLTSTAT() const override { return 1; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kernel::KernelState kernel;
    static platform::RecordingPrompt prompt;
    static counters::CounterRuntime runtime(kernel, prompt, "Tav25D.INI", "Tav25D");
    counters::CounterContext& ctx = runtime.Context();
    Controller nb;
    nb.reply = std::string(fuzz::Bytes(data, size));
    ctx.neighbours = &nb;
    ctx.cs.LinearCard = "O";
    ctx.cs.GalilDMC = 1;
    ctx.cs.RecvPosiX = ctx.cs.RecvPosiY = ctx.cs.RecvPosiZ = 0;
    for (int16_t mode : {int16_t(0), int16_t(1)}) {
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(ctx, x, y, z, mode);
        FUZZ_CHECK(WithinReach(x) && WithinReach(y) && WithinReach(z));
    }
    ctx.neighbours = nullptr;
    return 0;
}
