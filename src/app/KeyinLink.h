#pragma once
// Elements typed by their values in the program: the eight key-in commands
// from the menus and the measuring window's key-in button, through the modal
// key-in dialog to a typed element that is logged, taught, stored and
// reported like a measured one; and the replay of taught key-in steps.
#include <optional>
#include <string>

#include "app/seams/KeyinSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/ReportSeam.h"
#include "app/seams/View3DSeam.h"
#include "keyin/Keyin.h"

namespace app {

struct AppParts;

class KeyinLink : public KeyinSeam {
public:
    KeyinLink(AppParts& parts, ProgramSeam& program, ReportSeam& report, View3DSeam& view3d)
        : p_(parts), program_(program), report_(report), view3d_(view3d) {}

    keyin::KeyinState& State() override { return state_; }
    // The key-in command of `code` ("119" .. "189"), dialog included; false
    // for a code that is no key-in.
    bool Start(const std::string& code) override;
    // A taught key-in step: `code` from its header, `parameterLine` the line
    // after it. Anything but Done changed nothing.
    keyin::ReplayResult ReplayStep(const std::string& code,
                                   const std::string& parameterLine) override;

private:
    AppParts& p_;
    ProgramSeam& program_;
    ReportSeam& report_;
    View3DSeam& view3d_;
    keyin::KeyinState state_;
};

} // namespace app
