#pragma once
// What the element store needs of the windows around it: the measuring
// window's element number and result log, the run mode and the taught steps.
#include "kernel/ElementMemory.h"

namespace app {

struct AppParts;

class ElemMemoLink : public kernel::ElemMemoHost {
public:
    explicit ElemMemoLink(AppParts& parts) : p_(parts) {}
    std::string MNoText() override;
    void SetMNoText(const std::string& text) override;
    bool Teaching() override;
    void AddTeachStep(const std::string& line) override;
    void DrawElemByKind(const std::string& type, int16_t no,
                        const std::array<float, 12>& d) override;
    void AppendResultLog(const std::string& text) override;
    void AfterCoordSaved(bool refreshViews) override;

private:
    AppParts& p_;
};

} // namespace app
