#pragma once
// The DXF view in the program: the image menu's Open DXF File, the view in
// place of the camera image window, the drawing standing in for the machine
// (the stage position is the view centre and no motion leaves the program
// while the view is open), entities taken as measured points, and the close
// that gives the machine back.
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "app/LateSeam.h"
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/DxfSeam.h"
#include "app/seams/ProgramSeam.h"
#include "drawfiles/view/glDxfDisplay.h"

namespace shell {
class MDIFormType;
}

struct AppReach;
namespace app {

struct AppParts;

class DxfLink : public DxfSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    DxfLink(AppParts& parts, ProgramSeam& program) : p_(parts), program_(program) {}
    // The tools, which call this view too.
    void Bind(AutoToolsSeam& autoTools) { autoTools_.Bind(autoTools); }
    void WireMenus(shell::MDIFormType& main);

    // The image menu's command: a file asked for, read and shown.
    void mnuOpenDXFOn_Click();
    // Opens `path` in the view in mode "Simulate"; false (with the reason
    // shown) when the file is refused. The camera window stays then.
    bool OpenDrawing(const std::string& path);

    // True while the view is open: the drawing stands in for the machine.
    bool DxfSimulate() const override { return simulate_; }
    void DxfCentre(float& x, float& y, float& z) const override;
    // The counter window's machine / work coordinates switch.
    void DxfShowWcs(bool wcs) override;
    // A replayed move line: the simulated stage goes to the target at once.
    void MoveCentreTo(float x, float y, float z);
    // A replayed motion line while the view is open: a move ("G01", "G13",
    // "G09") sets the view centre to its target, a touch ("G03") is skipped
    // with a message. False for any other line.
    bool ReplayMoveLine(const std::string& line, const std::string& code) override;
    // Teaching switched while the view is open: the drawing is read again,
    // in camera pixels while teaching.
    void TeachingSwitched(bool teaching) override;

    // The lens list dialog, modal, to choose a lens from.
    std::function<void()> ShowLensList;
    // The toolbar's "Exit".
    void ExitDxfView();

private:
    bool ReadDrawing(drawfiles::DxfReadMode mode);
    // "ZoomAll" while teaching: the lens chosen, the drawing read again at it.
    void mnuLensChoice();
    void TakeDxfEntityAsPoint(int entity);
    // A double-click on the picked line, circle or arc: its measuring
    // command finished with the entity, taught with the image tool that
    // measures it on the camera picture.
    void DoubleClicked();
    void Closed();
    std::string Msg(int16_t n) const;
    std::string RefusalText(const drawfiles::DxfReadResult& read, const std::string& path) const;
    std::string OpeningNotes(const drawfiles::DxfReadResult& read) const;

    AppParts& p_;
    LateSeam<AutoToolsSeam> autoTools_;
    ProgramSeam& program_;
    QPointer<drawfiles::glDxfDisplay> view_;
    bool simulate_ = false;
    std::string path_;
    // The work system in force when the view opened (the view measures the
    // drawing in machine coordinates), and whether the counter showed work
    // coordinates: both in force again when the view closes.
    struct HeldSystem {
        float org[3], z[3], x[3];
        bool showWork;
    };
    std::optional<HeldSystem> held_;
};

} // namespace app
