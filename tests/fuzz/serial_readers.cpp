// The serial boxes' readers and tick branches: a letter with its settings,
// then pieces of received bytes (cut at 0x1F), each followed by a reading,
// a verified reading or a polling tick with points wanted. Nothing escapes,
// every position and point is finite, and no receive buffer grows without
// bound.
#include "FuzzCheck.h"
#include "RecordingPrompt.h"
#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "kernel/KernelState.h"

#include <cmath>

namespace {

constexpr const char kLetters[] = "CDFGHIJKLMOQSTUV";

struct Window : counters::MeasuringWindowLink {
    double remaining = 0;
    double RemainingPoints() const override { return remaining; }
    void SetRemainingPoints(int32_t n) override { remaining = n; }
    bool WaitingForPoints() const override { return remaining > 0; }
    void SetPointCountLabel(int32_t) override {}
};

bool Finite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    counters::CounterState cs;
    kernel::KernelState ks;
    counters::CompTables comp;
    platform::RecordingPrompt prompt;
    counters::CounterContext ctx{cs, ks, comp, {}, prompt};
    double now = 0;
    ctx.monotonic = [&now] { return now += 0.01; };
    ctx.timeOfDay = [] { return 1000.0; }; // no box falls silent: no line is reopened
    ctx.msgText = [](int16_t n) { return "M" + std::to_string(n); };

    cs.LinearCard = std::string(1, kLetters[data[0] % (sizeof kLetters - 1)]);
    const uint8_t f = data[1];
    cs.NumAxis = (f & 1) ? 2 : 3;
    cs.TCard = (f & 2) ? 1 : 0;
    cs.CounterType = static_cast<int16_t>(1 + (f >> 2) % 3);
    cs.CardCtype = (f & 16) ? "1" : "2";
    cs.CBoxAxis = (f & 32) ? 2 : 1;
    cs.AddCheckSum = (f & 64) ? 1 : 0;
    cs.ComInStriLeng = static_cast<int16_t>(data[2] % 80);
    cs.XStPosi = 2, cs.YStPosi = 14, cs.ZStPosi = 26;
    cs.XLeng = cs.YLeng = cs.ZLeng = 10;
    cs.FBoxMode = 2, cs.GalilDMC = 0, cs.TestReadTimes = 2;
    cs.RecordWaitMs = 20;
    cs.CounterRequestTime = 1000;
    cs.Comm1.PortOpen = true; // a port without a line: bytes only in Received
    Window window;
    window.remaining = data[3] % 4;
    ks.MeasuPtCount = static_cast<int16_t>(window.remaining);

    const auto parts = fuzz::Split(fuzz::Bytes(data + 4, size - 4), '\x1f', 64);
    for (size_t i = 0; i < parts.size(); ++i) {
        cs.Comm1.Received.append(parts[i]);
        float x = 0, y = 0, z = 0;
        switch (i % 3) {
        case 0:
            counters::GetScalePosi(ctx, x, y, z, 0, 0);
            FUZZ_CHECK(Finite(x, y, z));
            break;
        case 1:
            counters::RunPollingTick(ctx, window, nullptr);
            FUZZ_CHECK(Finite(cs.CurPosiX, cs.CurPosiY, cs.CurPosiZ));
            break;
        default:
            counters::GetScalePosi(ctx, x, y, z, 1, 0);
            FUZZ_CHECK(Finite(x, y, z));
        }
        FUZZ_CHECK(Finite(cs.LastScaleX, cs.LastScaleY, cs.LastScaleZ));
        // A few records at most wait (a record is at most 80 bytes).
        FUZZ_CHECK(cs.SerialInBuf.size() <= 4 * 82);
        FUZZ_CHECK(cs.RecordInBuf.size() <= 4 * 82);
        FUZZ_CHECK(cs.BoxFrameText.size() <= 256);
    }
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        const auto& p = ks.PointBuf[static_cast<size_t>(i)];
        FUZZ_CHECK(Finite(p.V1, p.V2, p.V3));
    }
    return 0;
}
