// Drawing files of the 3-D view and its sphere meshes: any bytes as a text
// drawing, a binary drawing with its element file, or the two sphere mesh
// files (the first byte chooses; a 0xFF byte parts the two files). A file
// is refused with a reason, or every value it gives is finite and the
// drawing opens into a view, each of its vertices finite.
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "platform/files/Files.h"
#include "view3d/GraphFiles.h"
#include "view3d/GraphScene.h"
#include "view3d/Meshes.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Host : view3d::GraphOpenHost {
    int measuNo = 1;
    int MeasuNo() override { return measuNo; }
    void SetMeasuNo(int no) override { measuNo = no; }
    void SetMeasuRingNo(int) override {}
    void ResetResultRing() override {}
    void SetWorkFrame(const view3d::DrawingFrame& f) override {
        for (const auto& a : {f.Org, f.Z, f.X})
            for (float v : a)
                FUZZ_CHECK(std::isfinite(v));
    }
    void WriteElemRow(int no, const view3d::DrawingElem& e) override {
        FUZZ_CHECK(no >= 1 && no <= 2000);
        for (float v : e.D)
            FUZZ_CHECK(std::isfinite(v));
    }
    void WriteCurvePoints(int, const std::vector<view3d::GraphCurvePt>& pts) override {
        for (const auto& p : pts)
            FUZZ_CHECK(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
    }
    void BumpElementCounter() override {}
};

void OpenIntoView(const view3d::Drawing& d, bool binary) {
    for (const auto& e : d.Elems)
        for (float v : e.D)
            FUZZ_CHECK(std::isfinite(v));
    view3d::GraphScene scene;
    scene.builder.CurveType = 2;
    Host host;
    std::string error;
    if (!view3d::OpenDrawing(scene, host, d, false, binary, "fuzz", error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    // What the view holds is what it will project and pick: a vertex of
    // infinity or NaN would turn the whole view's zoom into nonsense.
    for (const auto& v : scene.store.VertsMC)
        FUZZ_CHECK(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 200000) return 0;
    const std::string_view in = fuzz::Bytes(data + 1, size - 1);
    std::string error;
    switch (data[0] % 3) {
    case 0:
        if (const auto d = view3d::ParseVgr(std::string(in), error))
            OpenIntoView(*d, false);
        else
            FUZZ_CHECK(!error.empty());
        break;
    case 1: {
        const auto parts = fuzz::Split(in, '\xff', 2);
        const std::string vdb = parts.size() > 1 ? std::string(parts[1]) : std::string();
        if (const auto d = view3d::ParseVgp(std::string(parts[0]), vdb, error))
            OpenIntoView(*d, true);
        else
            FUZZ_CHECK(!error.empty());
        break;
    }
    default: {
        const auto parts = fuzz::Split(in, '\xff', 2);
        const auto home = fuzz::ScratchHome();
        const auto ring = home / "SPL7.dat", surface = home / "SP1.dat";
        if (!platform::files::ReplaceFile(ring, parts[0]) ||
            !platform::files::ReplaceFile(surface, parts.size() > 1 ? parts[1] : ""))
            std::abort();
        view3d::SphereMeshData mesh;
        if (view3d::LoadSphereMeshes(ring.string(), surface.string(), mesh, error)) {
            for (size_t i = 1; i < mesh.Ring.size(); ++i)
                for (float v : mesh.Ring[i])
                    FUZZ_CHECK(std::isfinite(v));
            for (size_t i = 1; i < mesh.Surface.size(); ++i)
                for (float v : mesh.Surface[i])
                    FUZZ_CHECK(std::isfinite(v));
            for (size_t i = 1; i < mesh.Tris.size(); ++i)
                for (int32_t k : mesh.Tris[i])
                    FUZZ_CHECK(k >= 1 && k <= 99);
        } else {
            FUZZ_CHECK(!error.empty());
        }
        break;
    }
    }
    return 0;
}
