// The DXF view's reader: any bytes as a DXF text, read as drawn (the first
// byte's low bit) or in camera pixels for teaching. A file is refused whole
// with a reason, or every entity it gives has finite values, at most 10000
// are held, and the layer names it gives are UTF-8.
#include "FuzzCheck.h"
#include "drawfiles/DxfCodePage.h"
#include "drawfiles/DxfReader.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 200000) return 0;
    const std::string_view in = fuzz::Bytes(data + 1, size - 1);
    drawfiles::DxfPixelFrame frame;
    // A camera of 100 pixels per millimetre, rows down from the cross line.
    frame.PosiToPixelMirY = [](float& x, float& y) { x = 320 + 100 * x, y = 240 - 100 * y; };
    frame.PixelMirYToPosi = [](float& x, float& y) { x = (x - 320) / 100, y = (240 - y) / 100; };
    frame.ScaleLength = 100;
    const bool learn = (data[0] & 1) != 0;
    const drawfiles::DxfReadResult r = drawfiles::ReadDxfText(
        in, learn ? drawfiles::DxfReadMode::SimLearn : drawfiles::DxfReadMode::Simulate, &frame);
    if (!r.Ok()) {
        FUZZ_CHECK(!r.Detail.empty());
        FUZZ_CHECK(r.Entities.empty());
        return 0;
    }
    FUZZ_CHECK(r.Entities.size() <= static_cast<size_t>(drawfiles::kMaxDxfEntities));
    for (const drawfiles::DxfEntityRecord& e : r.Entities) {
        FUZZ_CHECK(e.Type == "PT" || e.Type == "LI" || e.Type == "CI" || e.Type == "AR");
        for (float v : e.V)
            FUZZ_CHECK(std::isfinite(v));
    }
    for (const std::string& name : r.HiddenLayers)
        FUZZ_CHECK(drawfiles::ValidUtf8(name));
    for (const auto* counts : {&r.LeftOut, &r.PaperSpace, &r.Invisible, &r.Hidden})
        for (const auto& [kind, n] : *counts)
            FUZZ_CHECK(n >= 1);
    return 0;
}
