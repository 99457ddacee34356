#pragma once
// The program's shared state objects and its windows, owned by the
// application object and reached by the link objects that connect the
// subsystems to each other.
#include <QPointer>
#include <QRect>
#include <memory>

#include "commands/FinishTable.h"
#include "config/frmVECONFIG.h"
#include "config/frmVESYSST.h"
#include "coordsys/CoordSystem.h"
#include "counters/CounterRuntime.h"
#include "counters/frmCounter.h"
#include "dialogs/frmExcelSet.h"
#include "dialogs/frmVEMEASU.h"
#include "image/frmIMAGE.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/frmVEMM.h"
#include "optics/OpticsState.h"
#include "optics/frmPixels.h"
#include "optics/frmSet.h"
#include "partprogram/frmVELNDATA.h"
#include "quickpanel/frmVEQUICK.h"
#include "report/SpreadsheetBook.h"
#include "resultdoc/frmEdit.h"
#include "shell/ShellServices.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"
#include "view3d/Dx7Canvas.h"

class QWidget;

namespace platform {
class UserPrompt;
}
namespace shell {
class MDIFormType;
}
namespace commands {
struct AutoRecogState;
}

namespace app {

// The child windows; QPointer because closing a frame deletes its window.
struct AppWindows {
    shell::MDIFormType* main = nullptr;
    QPointer<image::frmIMAGE> image;
    QPointer<quickpanel::frmVEQUICK> quick;
    QPointer<measuring::frmVEMM> vemm;
    QPointer<dialogs::frmVEMEASU> measu;
    QPointer<counters::frmCounter> counter;
    QPointer<resultdoc::frmRESULT> result;
    QPointer<resultdoc::frmEdit> edit;
    QPointer<view3d::Dx7Canvas> canvas;
    QPointer<partprogram::frmVELNDATA> steps;
    QPointer<optics::frmSet> edgeSet;
    QPointer<optics::frmPixels> pixels;
    QPointer<config::frmVECONFIG> config;
    QPointer<config::frmVESYSST> sysSettings;
    QPointer<dialogs::frmExcelSet> excelSet;

    // Left edge of the column right of the measuring window (frame pixels).
    int rightColumn = 1040;
    // Puts `w` into the main window's frame at `geometry` and shows it.
    void ShowChild(QWidget* w, const QRect& geometry);
    // Closes and deletes `w` (and its frame) at once.
    static void UnloadChild(QWidget* w);
    // Where the child windows stand, in screen coordinates (empty when none
    // is shown).
    QRect ChildrenArea() const;
    // Child windows that reach below the frame's bottom move up and, where
    // that is not enough, lose height, so each stays whole in view.
    void FitChildren() const;
    // The frame of child window `w` wholly within the main window's frame,
    // which the docked strip below it leaves free: where it stands when it
    // fits there, else moved up and left by what it lacks, and smaller only
    // where the frame is smaller than the window.
    void KeepInFrame(QWidget* w) const;
    // A free-standing window beside the child windows: at their right when it
    // fits on the screen, else below them, else in the screen's lower right
    // corner; never over the menus.
    void PlaceBeside(QWidget& window) const;
    // A free-standing panel over the main window's frame, below its menus
    // and toolbar, centred.
    void PlaceOverFrame(QWidget& window) const;
    // The same, moved to a corner of the frame where it would cover child
    // window `keep` (with its frame) centred.
    void PlaceOverFrameClearOf(QWidget& window, const QWidget* keep) const;
};

struct AppParts {
    explicit AppParts(platform::UserPrompt& prompt);
    ~AppParts();

    platform::UserPrompt& ui;
    shell::MessageText msg;
    shell::ShellState state;
    shell::StatusBarModel statusBar;
    kernel::KernelState kernel;
    counters::CounterRuntime counters;
    // The coordinate-system dialogs' choices and the probe state.
    coordsys::CoordState coord;
    // Lens calibration, lens table and field rescaling table.
    optics::OpticsState optics;
    // The command cycle: the measuring window's model and dispatcher.
    commands::CommandFinishTable finishTable;
    std::unique_ptr<measuring::CommandCycle> cycle;
    // The workbook behind the "Excel" button.
    std::unique_ptr<report::SpreadsheetBook> book;
    AppWindows w;
    // The 3-D view's scene (store, meshes, view).
    view3d::GraphScene graph;
    // Line number of the part-program replay.
    int16_t repeatLineNo = 0;
    // Set when EndProgram ran.
    bool ended = false;
};

} // namespace app
