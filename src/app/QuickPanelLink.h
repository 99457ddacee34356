#pragma once
// The quick panel in the running program: its load, the program buttons
// (run, edit), the tab names, and the move page's steps and jogs.
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/MotionSeam.h"
#include "app/seams/OpticsSeam.h"
#include "app/seams/ProbeHeadSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/QuickPanelSeam.h"
#include "optics/VideoFreeze.h"
#include <cstdint>
#include <string>

namespace quickpanel {
class frmVEQUICK;
}

namespace app {

struct AppParts;

class QuickPanelLink : public QuickPanelSeam {
public:
    QuickPanelLink(AppParts& parts, ProgramSeam& program, MotionSeam& motion, OpticsSeam& optics,
                   AutoToolsSeam& autoTools, ProbeHeadSeam& probeHead,
                   const optics::VideoFreeze& freeze);
    void Attach(quickpanel::frmVEQUICK& quick) override;
    // The panel's load again (after the machine settings' OK).
    void Reload();

    // The start of every click on the button array: false ends the click.
    bool ClickAllowed(int index);
    // A program button: its part program loaded and run.
    void ProgramButton_Click(int index);
    // The right button released over a program button: its set-up window.
    void EditProgramButton(int index);
    // The right button on the tab strip: the current tab renamed.
    void RenameTab(int tab);
    void cmdMove_Click(int index);
    void cmdMove_Press(int index, bool down);
    // The test loop started or ended: the tools' calculation on the panel's
    // timer in place of the measuring window's polling.
    void StartTest(bool start);
    // One pass of the test loop: the armed tool calculated.
    void TestTick();
    // A zoom button, HOME (100) or the slider (50).
    void cmdZoom_Click(int index);

private:
    std::string Msg(int16_t n) const;
    AppParts& p_;
    ProgramSeam& program_;
    MotionSeam& motion_;
    OpticsSeam& optics_;
    AutoToolsSeam& autoTools_;
    ProbeHeadSeam& probeHead_;
    // Whether the picture is frozen: a frozen picture takes no click.
    const optics::VideoFreeze& freeze_;
    bool testRunning_ = false;
};

} // namespace app
