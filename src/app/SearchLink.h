#pragma once
// The element search's seam: the measuring commands a found line, circle or
// arc starts, the command-name panel, the quick panel's run button and the
// automatic tools' pending calculation type.
#include "app/seams/AutoToolsSeam.h"
#include "imagetools/ElementSearch.h"

namespace app {

struct AppParts;

class SearchLink final : public imagetools::ElementSearchHost {
public:
    SearchLink(AppParts& parts, AutoToolsSeam& autoTools) : p_(parts), autoTools_(autoTools) {}

    void StartLineMeasu() override;
    void StartCircleMeasu() override;
    void StartArcMeasu(int16_t flag) override;
    std::string CurMeasuCode() override;
    bool CommandTakesArcAsCircle() override;
    void EnableQuickButton(int index) override;
    int16_t AutoToolCalType() override;
    void SetAutoToolCalType(int16_t type) override;

private:
    AppParts& p_;
    AutoToolsSeam& autoTools_;
};

} // namespace app
