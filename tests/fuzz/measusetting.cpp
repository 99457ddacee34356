// Output-item texts ([SETMEASU] values and the items of a step line) and the
// command entry's line check. Input: the text; the first byte picks mm or
// inches. The ticks a text gives are written back as a text that reads back
// with the same ticks.
#include "kernel/MeasuSetting.h"
#include "FuzzCheck.h"
#include "kernel/KernelState.h"
#include "measuring/Periphery.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(fuzz::Bytes(data + 1, size - 1));
    (void)measuring::CheckRepeatLine(text);

    static auto ks = std::make_unique<kernel::KernelState>();
    ks->Unit = (data[0] & 1) ? "INCH" : "mm";
    ks->MeasuPtCount = 3;
    kernel::MeasuPanelState panel;
    kernel::ParseMeasuSetting(*ks, panel, text);
    FUZZ_CHECK(ks->MeasuPtCount >= 3 && ks->MeasuPtCount <= kernel::kPointBufLast);

    const std::string written = kernel::BuildMeasuSetting(*ks, panel);
    kernel::MeasuPanelState back;
    kernel::ParseMeasuSetting(*ks, back, written);
    FUZZ_CHECK(back.Check == panel.Check);
    FUZZ_CHECK(kernel::BuildMeasuSetting(*ks, back) == written);
    return 0;
}
