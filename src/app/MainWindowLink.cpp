#include "app/MainWindowLink.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "app/AppParts.h"
#include "counters/PollingTick.h"
#include "keyin/KeyinTable.h"
#include "measuring/StartupTexts.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "platform/spreadsheet/SheetWindow.h"
#include "preview/report/frmPrintPreview.h"
#include "shell/MDIFormType.h"
#include "shell/NumberText.h"
#include "shell/ShellSettings.h"
#include "view3d/Dx7Canvas.h"

namespace app {

namespace {
// Shrinks the window's text, half a point at a time down to 7 points, until
// its captions fit the width it was given.
void FitFontToWidth(QWidget* w, int width) {
    QFont f = w->font();
    while (w->sizeHint().width() > width && f.pointSizeF() > 7.0) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        w->setFont(f);
    }
}
// A child window that no command brings back once closed: no close box and
// no system menu with its Close item; it can still be minimised and restored.
void KeepOpen(QWidget* w) {
    auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    if (!sub) return;
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowMinMaxButtonsHint);
    sub->show();
}
} // namespace

namespace {

// The configuration and system-settings dialogs live from the measuring
// window's load to the program's end; OK and Cancel only hide them.
void MakeConfigDialogs(AppParts& p, config::ConfigHost& link) {
    if (!p.w.config) {
        p.w.config = new config::frmVECONFIG(link, p.w.main);
        p.w.config->SetCounterErrorChoice(p.counters.State().DispLinearErr);
    }
    if (!p.w.sysSettings) {
        p.w.sysSettings = new config::frmVESYSST(link, p.w.main);
        // The stored directions give the factors their signs.
        p.w.sysSettings->LoadStored();
        p.w.sysSettings->ShowUnit(p.kernel.IsInchDisplay());
    }
}

} // namespace

MainWindowLink::MainWindowLink(AppParts& parts, counters::CounterWindowHooks& counterHooks,
                               ImageSeam& image, config::ConfigHost& config, OpticsSeam& optics,
                               ProgramSeam& program, View3DSeam& view3d, CoordSeam& coord,
                               ReportSeam& report, LightsSeam& lights, ProbeHeadSeam& probeHead)
    : p_(parts), counterHooks_(counterHooks), image_(image), config_(config), optics_(optics),
      program_(program), view3d_(view3d), coord_(coord), report_(report), lights_(lights),
      probeHead_(probeHead) {}

// --- load step ---------------------------------------------------------------

void MainWindowLink::CreateImageWindow() {
    image_.Create();
}

void MainWindowLink::ShowImageWindow() {
    if (!p_.w.image) return;
    p_.w.ShowChild(p_.w.image, QRect(0, 0, 660, 520));
    KeepOpen(p_.w.image);
    image_.Load();
}

void MainWindowLink::ShowQuickPanel() {
    p_.w.quick = new quickpanel::frmVEQUICK;
    image_.AttachQuickPanel(*p_.w.quick);
    optics_.AttachQuickPanel(*p_.w.quick);
    quickLink_->Attach(*p_.w.quick);
    p_.w.ShowChild(p_.w.quick, QRect(660, 0, 380, 110));
    KeepOpen(p_.w.quick);
    // Tall enough for every row of its controls: squeezed, the last row
    // (Jog, X, Y, Z, Move) would be cut off.
    if (QWidget* sub = p_.w.quick->parentWidget())
        sub->resize(sub->width(), std::max(sub->height(), sub->minimumSizeHint().height()));
}

void MainWindowLink::ShowMeasuringWindow() {
    auto* vemm = new measuring::frmVEMM(p_.statusBar, p_.state.IniFileName);
    p_.w.vemm = vemm;
    measuring_->Attach(*vemm);
    lights_.Attach(*vemm);
    vemm->Form_Load();
    probeHead_.AtMeasuringLoad();
    // Its load also captions the main window's menus and hides what this
    // machine does not offer.
    if (shell::MDIFormType* main = p_.w.main) {
        for (const auto& m : measuring::MenuCaptions(p_.msg))
            main->SetItemCaption(m.item, m.caption);
        for (const char* item : measuring::HiddenMenuItems())
            main->SetItemVisible(item, false);
        // Panels 13 and 14 (counted from 1): the probe tip's label and value.
        for (int index : {12, 13})
            main->HideStatusPanel(index);
    }
    // Moves are taught relative until the set-up of the serial motion box
    // says otherwise.
    if (p_.w.image) p_.w.image->SetRepeatAuto(0);
    // The measuring window's load opens the counter interface; its first
    // timer is the polling loop.
    p_.counters.Context().decimalMark = p_.state.DecimalMark;
    p_.counters.Load();
    optics_.OpenLensChanger();
    MakeConfigDialogs(p_, config_);
    vemm->OnPollingTick([this] { PollOnce(); });
    vemm->SetPollingInterval(p_.counters.State().Timer1Interval);
    vemm->SetPolling(true);
    // Wide enough for its captions; the quick panel above takes its width
    // and the column at its right moves along.
    // The column at the right keeps room for the counter window on the
    // screen.
    int room = 1600;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        room = std::max(room, screen->availableGeometry().width());
    const int width = std::clamp(vemm->sizeHint().width(), 380, std::max(380, room - 660 - 440));
    p_.w.rightColumn = 660 + width;
    FitFontToWidth(vemm, width);
    // Below the quick panel, its bottom where it stands with a panel of 110.
    int top = 110;
    if (QWidget* quick = p_.w.quick ? p_.w.quick->parentWidget() : nullptr)
        top = std::max(top, quick->geometry().bottom() + 1);
    p_.w.ShowChild(vemm, QRect(660, top, width, 730 - top));
    KeepOpen(vemm);
    if (QWidget* sub = vemm->parentWidget())
        sub->resize(sub->width(), std::max(sub->height(), sub->minimumSizeHint().height()));
    if (p_.w.quick)
        if (QWidget* sub = p_.w.quick->parentWidget()) sub->resize(width, sub->height());
}

void MainWindowLink::PollOnce() {
    optics_.BeforeTrigger();
    counters::RunPollingTick(p_.counters.Context(), *p_.cycle, p_.w.counter.data());
}

void MainWindowLink::ShowCounterWindow() {
    auto* counter = new counters::frmCounter(p_.counters.Context(), counterHooks_);
    p_.w.counter = counter;
    counter->setObjectName("frmCounter");
    counter->Form_Load();
    const QSize size = counter->sizeHint().expandedTo(QSize(420, 260));
    // Whole on the screen: the measuring window and the quick panel give
    // up what the counter window lacks, down to their least width.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const int lack = p_.w.rightColumn + size.width() + 20 - screen->availableGeometry().width();
        if (lack > 0 && p_.w.vemm) {
            const int width = std::max(380, p_.w.rightColumn - 660 - lack);
            p_.w.rightColumn = 660 + width;
            for (QWidget* w : {static_cast<QWidget*>(p_.w.vemm), static_cast<QWidget*>(p_.w.quick)})
                if (QWidget* sub = w ? w->parentWidget() : nullptr)
                    sub->resize(width, sub->height());
            FitFontToWidth(p_.w.vemm, width);
        }
    }
    p_.w.ShowChild(counter, QRect(QPoint(p_.w.rightColumn, 370), size));
    KeepOpen(counter);
    // Its frame's title bar and border come on top of that size.
    if (QWidget* sub = counter->parentWidget())
        sub->resize(sub->size().expandedTo(sub->sizeHint()));
}

void MainWindowLink::HideResultWindow() {
    auto* result = new resultdoc::frmRESULT(p_.w.main);
    p_.w.result = result;
    result->setWindowFlags(Qt::Window);
    // Its text is the measuring window's result log.
    result->TextChanged = [this](const std::string& text) {
        p_.cycle->Model().Text1 = text;
        if (p_.w.vemm) p_.w.vemm->Text1_Change();
    };
    result->Message = p_.msg;
    result->Prompt = &p_.ui;
    result->Form_Load(p_.msg(777));
    // A double click ends a part program that runs and opens the output items.
    result->EndReplay = [this] { program_.EndRepeatRun(); };
    result->ShowOutputItems = [this] { measuring_->ShowMeasuPanelAs(Qt::ApplicationModal); };
    result->SetLogBackColor = [this](const QColor& c) {
        if (p_.w.vemm) p_.w.vemm->SetLogBackColor(c);
    };
    if (!result->PlacedFromSettings) result->resize(420, 300);
    result->hide();
}

void MainWindowLink::ShowResultWindow() {
    if (!p_.w.result) HideResultWindow();
    // Clear of the measuring window's keys; it takes the keyboard only when
    // the operator clicks into it, so that keys typed for another window
    // stay there.
    if (!p_.w.result->PlacedFromSettings)
        p_.w.PlaceOverFrameClearOf(*p_.w.result, p_.w.vemm.data());
    QWidget* active = QApplication::activeWindow();
    p_.w.result->setAttribute(Qt::WA_ShowWithoutActivating);
    p_.w.result->show();
    p_.w.result->raise();
    if (active && active != p_.w.result) active->activateWindow();
}

void MainWindowLink::ShowResultDocument() {
    // Opened again from the window menu: raised when it is still there.
    if (p_.w.edit) {
        p_.w.main->BringChildForward(p_.w.edit);
        return;
    }
    auto* edit = new resultdoc::frmEdit(report_.Document());
    p_.w.edit = edit;
    // A double click on a block hands its element to the armed command.
    edit->RecallElement = [this](int16_t ownerSlot) { view3d_.RecallGraphElem(ownerSlot); };
    edit->ArcAsCircle = [this] { return p_.cycle && p_.cycle->TakesArcAsCircle(); };
    // [SYSTEM] SynchroDel 1: a removed block takes its element out of the drawing.
    edit->DelGraphOfSlot = [this](int16_t ownerSlot) {
        if (p_.state.SynchroDel == 1) view3d_.DelGraphOfSlot(ownerSlot);
    };
    edit->Prompt = &p_.ui;
    for (const keyin::KeyinKind& kind : keyin::KeyinKinds())
        edit->KeyinHeads.push_back(p_.msg(kind.logMsg));
    edit->MeasuNo = [this] { return p_.cycle->Get_MeasuNo(); };
    edit->PopupNodeMenu = [this](const QPoint& at) { p_.w.main->PopupNodeMenu(at); };
    // The picture printed under the header: the 3-D view as it stands, framed.
    edit->SaveGraphPicture = [this](const std::filesystem::path& file, std::string& error) {
        if (!p_.w.canvas) return true;
        QImage picture =
            p_.w.canvas->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (picture.isNull()) return true;
        QPainter frame(&picture);
        frame.setPen(QPen(Qt::black, 2));
        frame.drawRect(picture.rect().adjusted(1, 1, -1, -1));
        frame.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "BMP")) {
            error = p_.msg(1605);
            return false;
        }
        return platform::files::ReplaceFile(
            file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error);
    };
    // The print dialog's Preview: the pages as they will print; the preview's
    // Print goes on with the dialog's OK.
    edit->OpenPrintPreview = [this, edit](resultdoc::frmPrint& dialog,
                                          const resultdoc::frmPrint::Values& v) {
        auto* preview = preview::report::OpenPrintPreview(
            edit->Document(), v, edit->Document().IniFileName, p_.cycle->Get_MeasuNo(),
            edit->font().family(), p_.ui, &dialog);
        QPointer<resultdoc::frmPrint> owner(&dialog);
        preview->PrintCommand = [owner] {
            if (owner) owner->cmdok_Click();
        };
    };
    report_.SetWindow(edit, p_.w.vemm);
    p_.w.ShowChild(edit, QRect(0, 520, 660, 260));
}

bool MainWindowLink::OfferResultSave() {
    resultdoc::frmEdit* edit = p_.w.edit;
    if (!edit || edit->Document().plModified != -1) return true;
    const int answer =
        p_.ui.MsgBox(p_.msg(1445) + "\r\n", platform::vbYesNoCancel + platform::vbInformation,
                     "Save the change to the file");
    if (answer == platform::vbCancel) return false;
    // A save that did not happen keeps the document and the drawing.
    return answer != platform::vbYes || edit->cmdSave_Click();
}

namespace {
// The result outline's node menu: the editor's command behind each item and
// the question (a catalogue number, 0 none) the operator confirms first.
struct NodeCommand {
    const char* item;
    int16_t confirm;
    void (*run)(resultdoc::frmEdit&);
};
constexpr NodeCommand kNodeCommands[] = {
    {"cmdNewNode", 1432, [](resultdoc::frmEdit& e) { e.cmdNew_Click(); }},
    {"cmdOpenNode", 0, [](resultdoc::frmEdit& e) { e.cmdOpen_Click(); }},
    {"cmdSaveNode", 0, [](resultdoc::frmEdit& e) { e.cmdSave_Click(); }},
    {"mnucpnd", 0, [](resultdoc::frmEdit& e) { e.mnucpnd_Click(); }},
    {"cmdRmvNodeNode", 1433, [](resultdoc::frmEdit& e) { e.cmdRmvNode_Click(); }},
    {"cmdUndoNode", 0, [](resultdoc::frmEdit& e) { e.cmdUndoNode_Click(); }},
    {"cmdRedoNode", 0, [](resultdoc::frmEdit& e) { e.cmdRedoNode_Click(); }},
    {"cmdPrintText", 0, [](resultdoc::frmEdit& e) { e.cmdPrint_Click(); }},
};
} // namespace

void MainWindowLink::ResultNodeCommand(const std::string& item) {
    resultdoc::frmEdit* edit = p_.w.edit;
    if (!edit) return;
    for (const NodeCommand& c : kNodeCommands) {
        if (item != c.item) continue;
        if (c.confirm && p_.ui.MsgBox(p_.msg(c.confirm), platform::vbOKCancel) != platform::vbOK)
            return;
        c.run(*edit);
        // A new document starts a new drawing with it.
        if (item == "cmdNewNode") StartNewDrawing();
        return;
    }
}

void MainWindowLink::ShowEdgeOffsetFrame(bool visible) {
    // Touching the frame loads the dialog without showing it.
    if (!p_.w.edgeSet) {
        p_.w.edgeSet = new optics::frmSet(p_.w.main);
        p_.w.edgeSet->SetHost(optics_.EdgeSetHost());
    }
    p_.w.edgeSet->fraOffset->setVisible(visible);
}

void MainWindowLink::ShowPixelsWindow() {
    if (p_.w.pixels) {
        p_.w.pixels->raise();
        return;
    }
    optics::PixelsSource source;
    QPointer<image::frmIMAGE> image = p_.w.image;
    source.LineToolPresent = [image] { return image && image->LineToolPresent(); };
    source.DelToolElem = [image](int16_t type) {
        if (image) image->DelToolElem(type, 0);
    };
    source.Get_Pixels = [image](std::vector<double>& values, int16_t& count, float& position) {
        if (image) image->Get_Pixels(values, count, position);
    };
    auto* w = new optics::frmPixels(std::move(source));
    p_.w.pixels = w;
    p_.w.ShowChild(w, QRect(p_.w.rightColumn, 370, 420, 260));
    w->Pass();
    w->Refresh->SetEnabled(true);
}

std::string MainWindowLink::StartDir() {
    return p_.w.vemm ? p_.w.vemm->StartDir() : QDir::currentPath().toStdString();
}

void MainWindowLink::SetFolderPanels(const std::string& appPath,
                                     const std::string& appPathNoDrive) {
    if (p_.w.vemm) p_.w.vemm->ShowProgramFolder(appPath, appPathNoDrive);
}

void MainWindowLink::StartNewDrawing() {
    view3d_.NewGraph();
}

void MainWindowLink::GreetProbeHead() {
    probeHead_.Greet();
}

int16_t MainWindowLink::UCardType() {
    return p_.counters.State().UCardType;
}

void MainWindowLink::SwitchOffPassedZeroClear() {
    if (platform::devices::Ca220Lib* card = p_.counters.Context().libs.capciisa) {
        card->CASetXPassedZeroClear(0, 0);
        card->CASetYPassedZeroClear(0, 0);
    }
    p_.counters.State().CA220ZeroPendingX = 0;
}

void MainWindowLink::ZeroSetAxis(int axis) {
    counters::CounterState& cs = p_.counters.State();
    auto& libs = p_.counters.Context().libs;
    // The Z item shows only with the lsi3113 card: it takes that card's steps.
    if (cs.BCardType == 1 || axis == 2) {
        if (p_.w.counter) p_.w.counter->SetAxisColor(axis, 255); // red
        if (platform::devices::Lsi3113Lib* card = libs.lsi3113) {
            card->lsi3113_clear_counter(cs.LsiHandle, static_cast<int16_t>(axis));
            card->lsi3113_set_hard_homing(cs.LsiHandle, static_cast<int16_t>(axis), 4);
        }
    } else if (cs.BCardType == 2) {
        if (platform::devices::Ca220Lib* card = libs.capciisa) {
            if (axis == 0) card->CASetXPassedZeroClear(0, 1);
            if (axis == 1) card->CASetYPassedZeroClear(0, 1);
        }
        (axis == 0 ? cs.CA220ZeroPendingX : cs.CA220ZeroPendingY) = -1;
    }
}

void MainWindowLink::ShowConfig() {
    MakeConfigDialogs(p_, config_);
    p_.w.config->show();
    p_.w.config->raise();
    p_.w.config->activateWindow();
}

void MainWindowLink::ShowSystemSettings() {
    MakeConfigDialogs(p_, config_);
    p_.w.sysSettings->show();
    p_.w.sysSettings->raise();
    p_.w.sysSettings->activateWindow();
}

void MainWindowLink::ShowExcelOrientation() {
    // Built afresh at every opening from the two flags; closing unloads it.
    if (p_.w.excelSet) p_.w.excelSet->close();
    p_.w.excelSet =
        new dialogs::frmExcelSet(p_.state.ExcelByRow, p_.state.ExcelByColumn, p_.w.main);
    p_.w.excelSet->setAttribute(Qt::WA_DeleteOnClose);
    p_.w.excelSet->show();
    // Its OK takes Return at once, as every dialog's default button.
    p_.w.excelSet->raise();
    p_.w.excelSet->activateWindow();
}

void MainWindowLink::SendFBoxReset() {
    reader_->SendFBoxReset();
}

} // namespace app
