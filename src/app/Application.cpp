#include "app/Application.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/files/Files.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"

namespace app {

Application::Application(platform::UserPrompt& ui) : p_(ui) {
    mainLink_.SetMeasuring(measuringLink_);
    p_.counters.Context().neighbours = &readerLink_;
    p_.cycle = std::make_unique<measuring::CommandCycle>(p_.counters.Context(), p_.state,
                                                         p_.statusBar, measuringLink_);
    p_.cycle->SetFinishTable(&p_.finishTable);
    p_.report = std::make_unique<ReportLink>(*p_.cycle, ui, p_.msg, p_.state.AppTitle);
}

Application::~Application() {
    // The frame owns the child windows; take it down before the state it refers to.
    main_.reset();
    p_.w.main = nullptr;
    simulator_.reset();
}

void Application::ShowSimulatorWindow() {
    if (!simulator_) {
        simulator_ = std::make_unique<counters::frmSimulator>(p_.counters.Machine());
        // Out of the way of the menus and the position display: lower left.
        simulator_->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            simulator_->move(area.left(), area.bottom() - simulator_->height() - 40);
        }
    }
    simulator_->show();
    simulator_->raise();
}

shell::MDIFormType& Application::CreateMainWindow(int versionMajor, int versionMinor) {
    main_ = std::make_unique<shell::MDIFormType>(p_.state, p_.statusBar, mainLink_, p_.ui, p_.msg);
    p_.w.main = main_.get();
    main_->SetCommandStarts(&commandLink_);
    main_->SetTeachCommands(&teachLink_);
    // The workbook of the spreadsheet link: each report's values go to it.
    if (!p_.book)
        p_.book = std::make_unique<report::SpreadsheetBook>(
            (platform::files::ProgramFolder() / "Results.xlsx").string());
    main_->SetSpreadsheet(p_.book.get());
    p_.report->ExcelOutput = [this](const report::ReportValues& values) {
        report::SpreadsheetSettings set;
        set.ExcelMode = p_.state.ExcelMode;
        set.ExcelByRow = p_.state.ExcelByRow;
        set.DecimalFmt = p_.counters.State().DecimalFmt;
        set.DecimalSeparator = p_.counters.Context().decimalMark;
        p_.book->Output(values, p_.report->OutputTicks(), set, p_.state.ExcelLinkOn,
                        [this](const std::string& why) {
                            p_.ui.MsgBox("Spreadsheet output stopped: " + why,
                                         platform::vbExclamation, p_.state.AppTitle);
                        });
    };
    main_->resize(1280, 900);
    main_->MDIForm_Load(versionMajor, versionMinor);
    return *main_;
}

void Application::OfferIndexSearch() {
    if (!p_.w.vemm) return;
    const counters::CounterState& cs = p_.counters.State();
    shell::OfferIndexSearch(cs.LinearCard, p_.w.vemm->InitialGoHome(), cs.GalilDMC, indexLink_,
                            p_.ui, p_.msg, p_.state.AppTitle);
}

} // namespace app
