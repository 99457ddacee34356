// Lines from the outside edge-sensor program: any bytes, cut into lines, go
// through the link's line reader and on to the reticle as the window's
// labels would take them. Only items asked for carry values, and the edge
// lines the values place stay finite and within reach of the picture.
#include "FuzzCheck.h"
#include "image/EdgeProbe.h"
#include "image/EdgeSensorLink.h"
#include "image/Reticle.h"

#include <cmath>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    static const std::set<std::string> asked{"lblEdgeSenser", "lblYposi", "lblXposi", "lblYedge",
                                             "lblXedge"};
    image::ReticleControls r;
    std::string xEdge = "X edge", yEdge = "Y edge";
    for (std::string_view line : fuzz::Split(fuzz::Bytes(data, size), '\n', 1000)) {
        const auto v = image::EdgeSensorLink::ValueOfLine(std::string(line), asked);
        if (!v) continue;
        FUZZ_CHECK(asked.count(v->first) == 1);
        if (v->first == "lblEdgeSenser") image::EdgeFlagChanged(r, v->second, "ON");
        if (v->first == "lblXedge") xEdge = v->second;
        if (v->first == "lblYedge") yEdge = v->second;
        image::EdgePlaceChanged(r, xEdge, yEdge);
        for (float p : {r.Line5.X1, r.Line5.X2, r.Line6.Y1, r.Line6.Y2})
            FUZZ_CHECK(std::isfinite(p) && std::fabs(p) < 2e5);
    }
    return 0;
}
