#pragma once
// The surface commands in the program: the step dialogs that ask the step
// values before the points, and the result block's marks and extra values
// that the report keeps.
#include <vector>

#include "app/seams/ReportSeam.h"
#include "commands/SurfaceGroup.h"

namespace app {

struct AppParts;

class SurfaceGroupLink : public commands::SurfaceGroupHost {
public:
    SurfaceGroupLink(AppParts& parts, ReportSeam& report) : p_(parts), report_(report) {}

    // --- commands::SurfaceGroupHost
    void ShowStepLineDialog() override;
    void ShowPlaneOffsetDialog() override;
    void MarkResultProbed() override;
    void SetResultExtraValues(const std::vector<float>& values) override;

private:
    AppParts& p_;
    ReportSeam& report_;
};

} // namespace app
