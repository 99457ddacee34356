#pragma once
// What the element store needs of the windows around it: the measuring
// window's element number, the run mode and the taught steps.
#include "app/seams/DxfSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/View3DSeam.h"
#include "kernel/ElementMemory.h"

namespace app {

struct AppParts;

class ElemMemoLink : public kernel::ElemMemoHost {
public:
    ElemMemoLink(AppParts& parts, ProgramSeam& program, View3DSeam& view3d, DxfSeam& dxf)
        : p_(parts), program_(program), view3d_(view3d), dxf_(dxf) {}
    std::string MNoText() override;
    void SetMNoText(const std::string& text) override;
    bool Teaching() override;
    void AddTeachStep(const std::string& line) override;
    void DrawElemByKind(const std::string& type, int16_t no, const std::array<float, 12>& d,
                        const std::optional<std::array<float, 12>>& face) override;
    void AfterCoordSaved(bool refreshViews) override;

private:
    AppParts& p_;
    ProgramSeam& program_;
    View3DSeam& view3d_;
    DxfSeam& dxf_;
};

} // namespace app
