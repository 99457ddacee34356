#pragma once
// The editor of stored elements in the program: opened by a double click on
// the 3-D view for the element last picked, writing an edit back to element
// memory, the element's 3-D record and the element stack, teaching it as a
// re-edit step, and replaying such steps.
#include <QPointer>
#include <functional>
#include <string>

#include "app/seams/ProgramSeam.h"
#include "app/seams/RecallEditSeam.h"
#include "app/seams/View3DSeam.h"
#include "keyin/RecallEdit.h"

namespace keyin {
class frmVERECALLedit;
}

namespace app {

struct AppParts;

class RecallEditLink : public keyin::ElementEditHost, public RecallEditSeam {
public:
    RecallEditLink(AppParts& parts, std::function<kernel::ElementMemory*()> memory,
                   ProgramSeam& program, View3DSeam& view3d);

    // The canvas's double click: the editor shown, modeless, on the element
    // last picked; a second double click shows the newly picked one.
    void OpenEditor();
    // A taught re-edit step: `line` the value line after its header.
    keyin::ReEditResult ReplayStep(const std::string& line, std::string& why) override;

    // --- keyin::ElementEditHost
    kernel::ElementMemory* Memory() override;
    void UpdateGraph(int16_t no, const std::string& type, const std::array<float, 12>& d,
                     bool inPlace) override;
    void ReDrawDx7() override;
    int16_t TakeRingSlot() override;
    void RecordStep(const std::string& header, const std::vector<std::string>& lines) override;

private:
    AppParts& p_;
    ProgramSeam& program_;
    View3DSeam& view3d_;
    std::function<kernel::ElementMemory*()> memory_;
    QPointer<keyin::frmVERECALLedit> editor_;
};

} // namespace app
