#include "app/Application.h"
#include "app/HoleListLink.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "constructions/Constructions.h"
#include "constructions/CurveByAngle.h"
#include "coordsys/CoordCommands.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"
#include "shell/SettingsReport.h"

namespace app {

namespace {
// A database file set aside (then its name, what it is, why, and message
// kMsgSetAsideAs with where it went).
constexpr int16_t kMsgDatabaseSetAside = 1973, kMsgSetAsideAs = 1966;

// The simulator strip in a frame narrower than its controls scrolls
// sideways instead of widening the main window past the screen; it grows by
// the scroll bar's height only while the bar shows.
class StripScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        QWidget* strip = widget();
        if (!strip) return;
        const bool bar = width() < strip->minimumSizeHint().width();
        const int height =
            strip->sizeHint().height() + (bar ? horizontalScrollBar()->sizeHint().height() : 0);
        if (minimumHeight() != height) setMinimumHeight(height);
    }
};
} // namespace

Application::Application(platform::UserPrompt& ui) : p_(ui) {
    // Files set aside before this program's start are no business of it.
    platform::db::TakeSetAsideFiles();
    // The seams handed late, now that every link stands.
    programLink_.Bind({mainLink_, measuringLink_, motionLink_, opticsLink_, autoToolsLink_,
                       coordLink_, view3dLink_, reportLink_, keyinLink_, recallEditLink_,
                       lightsLink_, cncLink_, probeHeadLink_, dxfLink_});
    dxfLink_.Bind(autoToolsLink_);
    coordLink_.Bind(probeHeadLink_);
    imageLink_.Bind(searchLink_, autoToolsLink_, opticsLink_);
    opticsLink_.Bind(autoToolsLink_);
    mainLink_.Bind(readerLink_, measuringLink_, quickLink_, autoToolsLink_);
    autoToolsLink_.Bind(teachLink_);
    motionLink_.Bind(rs232TestLink_);
    measuringLink_.Bind(curveCaptureLink_, curvePointLink_);
    cncLink_.stepDone = [this] { programLink_.Run().RepeatAutoStep = -1; };
    dxfLink_.ShowLensList = [this] { mainLink_.ShowLensListReadOnly(); };
    view3dLink_.OpenEditor = [this] { recallEditLink_.OpenEditor(); };
    // The simulated zoom: the camera's magnification follows the W axis to
    // the zoom positions of the machine's settings.
    motionLink_.Controller().wStopped = [this](double w) {
        for (int n = 1; n <= 5; ++n) {
            const std::string at = platform::profile::GetPrivateProfileString(
                "ZOOM", "Zoom" + std::to_string(n), "", 256, p_.state.IniFileName);
            // A position that is no count of the axis matches no place.
            const auto place = platform::basic::ValChecked(at);
            if (!at.empty() && place && std::fabs(*place - w) < 0.5 && w != 0) {
                imageLink_.Camera().SetStep(n - 1);
                return;
            }
        }
    };
    p_.counters.Context().neighbours = &readerLink_;
    p_.cycle = std::make_unique<measuring::CommandCycle>(p_.counters.Context(), p_.state,
                                                         p_.statusBar, measuringLink_);
    p_.cycle->SetEdgeHost(&edgeGroupLink_);
    p_.cycle->SetSurfaceHost(&surfaceGroupLink_);
    coordsys::RegisterCoordFinishes(p_.finishTable, p_.coord);
    constructions::RegisterConstructionFinishes(p_.finishTable);
    constructions::RegisterCurvePointFinish(p_.finishTable, curvePointLink_,
                                            curvePointLink_.CurvePoints());
    opticsLink_.Connect();
    p_.cycle->SetFinishTable(&p_.finishTable);
    autoToolsLink_.Create();
    coordsys::RegisterProbeFinishes(p_.finishTable, coordLink_.ProbeContext());
    reportLink_.Teaching = [this] { return shell::IsTeaching(p_.statusBar); };
    reportLink_.AppendTaught = [this](const std::string& line) { teachLink_.AppendTaught(line); };
    imageLink_.AppendHeld = [this](const std::string& line) { teachLink_.AppendHeld(line); };
    imageLink_.MoveStage = [this](float x, float y, int16_t motorType) {
        return motionLink_.MoveStageTo(x, y, motorType);
    };
    reportLink_.StepDone = [this] { programLink_.Run().StepDone = -1; };
    reportLink_.PlotNext = [this] { view3dLink_.PlotNextMeasuElem(); };
    // A command the table and its finish disagree on would measure without
    // teaching, or run under another family's rules: no start.
    if (const auto faults = p_.finishTable.WiringFaults(); !faults.empty()) {
        std::string all;
        for (const std::string& f : faults)
            all += (all.empty() ? "" : "; ") + f;
        throw std::logic_error(all);
    }
}

Application::~Application() {
    shell::StopTellingReplacedSettings();
    platform::db::SetSetAsideReporter({});
    // The frame owns the child windows; take it down before the state it refers to.
    main_.reset();
    p_.w.main = nullptr;
}

void Application::ShowSimulatorWindow() {
    simulatorDeferred_ = false;
    if (!main_) return;
    if (!simulator_) {
        // Docked below the frame, so it hides none of the program's windows;
        // its title bar floats or closes it.
        auto* dock = new QDockWidget("Simulated machine", main_.get());
        dock->setObjectName("SimulatorDock");
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetMovable);
        auto* scroll = new StripScroll(dock);
        scroll->setObjectName("SimulatorScroll");
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        simulator_ =
            new counters::frmSimulator(p_.counters.Machine(), scroll, &motionLink_.SimStick());
        simulator_->SetLensChanger(opticsLink_.LensChangerSim());
        simulator_->SetCncBox([this] { return p_.counters.CncBox(); });
        simulator_->SetCamera(&imageLink_.Camera());
        scroll->setWidget(simulator_);
        // With its scroll bar from the start where the frame is too narrow,
        // so that the child windows fit the frame's final height.
        const bool bar = main_->width() < simulator_->minimumSizeHint().width();
        scroll->setMinimumHeight(simulator_->sizeHint().height() +
                                 (bar ? scroll->horizontalScrollBar()->sizeHint().height() : 0));
        dock->setWidget(scroll);
        main_->addDockWidget(Qt::BottomDockWidgetArea, dock);
        // Closed, it comes back from the window menu.
        if (QAction* window = main_->MenuItem("mnuWindowShow"))
            if (QMenu* menu = window->menu()) menu->addAction(dock->toggleViewAction());
        // Once the frame has made room for it.
        QTimer::singleShot(0, main_.get(), [this] { p_.w.FitChildren(); });
    }
    if (auto* dock = main_->findChild<QDockWidget*>("SimulatorDock")) dock->show();
}

shell::MDIFormType& Application::CreateFrame(int versionMajor, int versionMinor) {
    main_ = std::make_unique<shell::MDIFormType>(p_.state, p_.statusBar, mainLink_, p_.ui, p_.msg);
    p_.w.main = main_.get();
    main_->SetCommandStarts(&commandLink_);
    main_->SetTeachCommands(&teachLink_);
    // The workbook of the spreadsheet link: each report's values go to it.
    if (!p_.book)
        p_.book = std::make_unique<report::SpreadsheetBook>(
            (platform::files::ProgramFolder() / "Results.xlsx").string());
    main_->SetSpreadsheet(p_.book.get());
    // The sheet repeats the results: it opens over the result document,
    // leaving free the windows whose controls the next step needs.
    p_.book->PlaceWindow = [this](QWidget& sheet) {
        QWidget* edit = p_.w.edit;
        if (!edit || !edit->isVisible()) {
            p_.w.PlaceBeside(sheet);
            return;
        }
        QRect over(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        // Its frame may reach under the measuring window's edge.
        if (QWidget* vemm = p_.w.vemm ? p_.w.vemm->parentWidget() : nullptr)
            if (const QRect m(vemm->mapToGlobal(QPoint(0, 0)), vemm->size()); m.intersects(over))
                over.setRight(std::max(over.left() + 120, m.left() - 1));
        const QSize frame = sheet.frameGeometry().size() - sheet.size();
        sheet.resize((over.size() - frame).expandedTo(sheet.minimumSizeHint()));
        sheet.move(over.topLeft());
    };
    reportLink_.ExcelOutput = [this](const report::ReportValues& values) {
        report::SpreadsheetSettings set;
        set.ExcelMode = p_.state.ExcelMode;
        set.ExcelByRow = p_.state.ExcelByRow;
        set.DecimalFmt = p_.counters.State().DecimalFmt;
        set.DecimalSeparator = p_.counters.Context().decimalMark;
        p_.book->Output(values, reportLink_.OutputTicks(), set, p_.state.ExcelLinkOn,
                        [this](const std::string& why) {
                            p_.ui.MsgBox("Spreadsheet output stopped: " + why,
                                         platform::vbExclamation, p_.state.AppTitle);
                        });
    };
    main_->resize(1280, 900);
    main_->LoadFrame(versionMajor, versionMinor);
    return *main_;
}

void Application::LoadChildWindows() {
    if (!main_) return;
    // The menus' items, left out of the frame's first look: before the
    // child windows, which show and wire them.
    if (!main_->MenusLoaded()) {
        main_->LoadMenus();
        view3dLink_.WireMenus(*main_);
    }
    // In a frame already on the screen the child windows come up in a
    // hidden area, as in a frame not shown yet: each is placed and sized the
    // same either way, and the frame is painted once with all of them
    // rather than once per window.
    QWidget* area = main_->MdiArea();
    const bool hide = main_->isVisible() && !area->isHidden();
    if (hide) area->hide();
    main_->LoadChildWindows();
    if (hide) area->show();
    motionLink_.WireMenus();
    ocardSetLink_.WireMenus();
    rs232TestLink_.WireMenus();
    cncLink_.WireMenu();
    autoToolsLink_.WireMenus(*main_);
    opticsLink_.WireMenus(*main_);
    imageLink_.WireMenus(*main_);
    WireHoleListConversion(*main_, p_);
    devCurveLink_.WireMenus(*main_);
    // The recall key: the armed command's remaining points from the newest
    // elements.
    main_->WireKey("RA", [this] { programLink_.RecallElement(3); });
    dxfLink_.WireMenus(*main_);
    lightsLink_.Connect();
    probeHeadLink_.Connect();
}

void Application::TellReplacedSettings() {
    shell::TellReplacedSettings(p_.ui, p_.msg, p_.state.AppTitle);
    // A database file set aside during the start is told now, a later one
    // as it happens; each once, as it is set aside once.
    platform::db::SetSetAsideReporter([this](const platform::db::SetAsideFile& f) {
        // Then what went with it, as its owner says.
        // A file that was not there was set aside nowhere.
        const std::string aside =
            f.aside.empty() ? "" : "; " + p_.msg(kMsgSetAsideAs) + " " + f.aside.string();
        p_.ui.MsgBox(p_.msg(kMsgDatabaseSetAside) + "\n" + f.file.string() + " (" + f.what +
                         "): " + f.reason + aside + (f.lost.empty() ? "" : "\n" + f.lost),
                     platform::vbExclamation, p_.state.AppTitle);
    });
}

void Application::OfferIndexSearch() {
    if (!p_.w.vemm) return;
    const counters::CounterState& cs = p_.counters.State();
    shell::OfferIndexSearch(cs.LinearCard, p_.w.vemm->InitialGoHome(), cs.GalilDMC, indexLink_,
                            p_.ui, p_.msg, p_.state.AppTitle);
}

} // namespace app
