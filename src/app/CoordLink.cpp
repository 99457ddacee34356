#include "app/CoordLink.h"

#include "programlines/CommandCodes.h"
#include <cmath>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "app/AppParts.h"
#include "coordsys/CoordAddressDialog.h"
#include "coordsys/CoordChoiceDialog.h"
#include "coordsys/CoordCommands.h"
#include "coordsys/CoordTable.h"
#include "coordsys/ProbeCal.h"
#include "coordsys/TipTable.h"
#include "counters/frmCounter.h"
#include "dialogs/CoordDialogs.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "keyin/dialogs/frmRecallCircle.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "measuring/MeasuringSettings.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "report/ResultReport.h"
#include "resultdoc/ResultDocument.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"

namespace codes = partprogram::codes;

namespace app {
namespace {

namespace b = platform::basic;
using coordsys::CoordChoiceDialog;

// A reference sphere's diameter out of range, its bounds at %1 and %2.
constexpr int16_t kMsgSphereDiameterRange = 1882;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// What a menu item or key starts.
struct Item {
    const char* name;
    std::string_view code; // the command, or the item's own action
    int16_t flag;          // the start's flag
    bool newestOfStack;    // the key takes the newest stack element at once
    bool showWork;         // the counters to work coordinates afterwards
    bool redraws = false;  // walks the element table: an open drawing is redrawn after
};
constexpr Item kItems[] = {
    {"mnuSTRFPL", codes::kPlaneAlign, 0, false, false, true},
    {"mnuPRG523", codes::kPlaneAlign2, 0, false, false},
    {"mnuSEOBRFPL", codes::kInclPlaneAlign, 0, false, false},
    {"mnuPRG531", codes::kOrgSet, 0, false, false},
    {"mnuSTORG", codes::kArbitraryOrgSet, 1, false, false, true},
    {"mnuSTAXIS", codes::kAxisAlign, 0, false, false},
    {"mnuPRG542", codes::kArbitraryAxisAlign, 0, false, false},
    {"mnuPRG543", codes::kAxisAlign2, 0, false, false},
    {"mnuPRG544", codes::kArbitraryAxisAlign2, 0, false, false},
    {"mnuROTATEAXIS", codes::kRotateAbout, 0, false, true},
    {"mnuCSSAVE", codes::kCoordSysSave, 0, false, false, true},
    {"mnuCSRECALL", codes::kCoordSysRecall, 0, false, true, true},
    {"mnuPRG514", codes::kMachineCoordSys, 0, false, false, true},
    {"PROBE_D", codes::kProbeDiameter, 0, false, false},
    {"mnuPrg421", codes::kProbeTip, 0, false, false},
    {"org", codes::kOrgSet, 1, false, false},
    {"PBSET", codes::kOrgBallCal, 0, false, false},
    {"mnuPrg415", codes::kProbeCal, 0, false, false},
    {"Probe", codes::kProbeCal, 0, false, false},
    {"mnuImageOrgSet", codes::kImageOrgSet, 0, false, false},
    {"OrgDimeter", "sphere", 0, false, false},
    {"mnuClearOffset", "camera", 0, false, false},
    {"Axis", codes::kAxisAlign, 0, true, false},
    {"PlanALN", codes::kPlaneAlign, 0, true, false},
};

const Item* ItemNamed(const std::string& name) {
    for (const Item& i : kItems)
        if (name == i.name) return &i;
    return nullptr;
}

} // namespace

CoordLink::CoordLink(AppParts& parts, ProgramSeam& program, View3DSeam& view3d, ReportSeam& report)
    : p_(parts), program_(program), view3d_(view3d), report_(report) {}
CoordLink::~CoordLink() = default;

std::string CoordLink::Msg(int16_t n) const {
    return p_.msg(n);
}

bool CoordLink::CanRun(const std::string& name) {
    return ItemNamed(name) != nullptr;
}

void CoordLink::Run(const std::string& name) {
    const Item* item = ItemNamed(name);
    if (!item || !p_.cycle) return;
    const std::string code(item->code);
    if (coordsys::HasCoordStart(code)) {
        StartElementCommand(code, item->flag);
        if (item->newestOfStack) {
            coordsys::RecallFromStack(*p_.cycle, 3);
        } else if (std::string_view(item->name).starts_with("mnu") &&
                   p_.cycle->State().CurMeasuCode == code) {
            // From the menu the element may also be one already measured:
            // the recall window offers memory and stack while the command waits.
            program_.ShowRecallDialog(true);
        }
    } else if (code == codes::kRotateAbout) {
        StartCoordRotate();
    } else if (code == codes::kCoordSysSave || code == codes::kCoordSysRecall) {
        StartAddress(code == codes::kCoordSysSave);
    } else if (code == codes::kMachineCoordSys) {
        ResetCoordSys();
    } else if (code == codes::kProbeDiameter) {
        SetProbeDia();
    } else if (code == codes::kProbeTip) {
        ShowTipNumber(false);
    } else if (code == codes::kProbeCal) {
        p_.coord.ProbeType = ProbeType();
        coordsys::StartProbeCal(*p_.cycle);
    } else if (code == codes::kOrgBallCal) {
        coordsys::StartOrgBallCal(*p_.cycle);
    } else if (code == codes::kImageOrgSet) {
        StartImageOrgSet();
    } else if (code == "sphere") {
        EditSphereDiameter();
    } else if (code == "camera") {
        if (coordsys::TipTable* tips = Tips())
            if (!tips->Put(coordsys::kOpticalTipNo, {}))
                p_.ui.MsgBox(Msg(603), platform::vbInformation, p_.state.AppTitle);
    }
    if (item->showWork && p_.w.counter) p_.w.counter->OptWCS->setChecked(true);
    if (item->redraws) view3d_.RedrawAfterCoordCommand();
}

bool CoordLink::StartProbeStep(const std::string& code) {
    if (!p_.cycle) return false;
    if (code == codes::kProbeCal) {
        p_.coord.ProbeType = ProbeType();
        coordsys::StartProbeCal(*p_.cycle);
    } else if (code == codes::kCrossLineAlign) {
        coordsys::StartCrossLineAlign(*p_.cycle);
    } else if (code == codes::kOrgBallCal) {
        coordsys::StartOrgBallCal(*p_.cycle);
    } else {
        return false;
    }
    return true;
}

float CoordLink::SphereDiameter() const {
    return p_.w.vemm ? p_.w.vemm->OrgProbeDimeter() : 25.0f;
}

void CoordLink::EditSphereDiameter() {
    if (!p_.w.vemm) return;
    // Shown and typed in the unit the operator chose, which the label
    // names; the window holds it in the unit of the stored lengths, the
    // settings in millimetres.
    const bool inch = p_.kernel.Unit == "INCH";
    const bool heldInInch = p_.kernel.WorkUnitIsInch();
    const double heldMm = p_.w.vemm->OrgProbeDimeter() * (heldInInch ? 25.4 : 1.0);
    CoordChoiceDialog::Layout l{
        "Form4",    Msg(397), {},     true, Msg(398) + (inch ? " (inch)" : " (mm)"),
        "Command1", Msg(10),  Msg(11)};
    CoordChoiceDialog d(l, p_.w.main);
    d.Text1->setText(Q(b::CStr(inch ? heldMm / 25.4 : heldMm)));
    // The typed diameter in millimetres, when it is a sphere's; the one the
    // keypad shows is.
    auto typedMm = [&d, inch]() -> std::optional<double> {
        const auto v = b::NumberChecked(b::Trim(d.Text1->text().toStdString()), '.');
        if (!v) return std::nullopt;
        return measuring::TypedBallDiameterMm(*v, inch, measuring::kSphereDiameterRangeMm);
    };
    // Any other entry is refused with the range in the unit shown and the
    // window stays.
    d.onOk = [this, typedMm, inch] {
        if (typedMm()) return true;
        p_.ui.MsgBox(measuring::WithBallRange(Msg(kMsgSphereDiameterRange),
                                              measuring::kSphereDiameterRangeMm, inch),
                     platform::vbExclamation, p_.state.AppTitle);
        return false;
    };
    // Cancel keeps the diameter.
    if (d.exec() != QDialog::Accepted) return;
    const std::optional<double> mm = typedMm();
    if (!mm) return;
    // A diameter the settings file did not take is not used: the one
    // stored stays in force (the failure was told).
    if (platform::profile::WritePrivateProfileString("SYSTEM", "OrgProbeDimeter", b::CStr(*mm),
                                                     p_.state.IniFileName))
        p_.w.vemm->SetOrgProbeDimeter(*mm, heldInInch);
}

void CoordLink::StartImageOrgSet() {
    if (!coordsys::StartImageOrgSet(*p_.cycle, Tips())) return;
    keyin::frmRecallCircle::Hooks hooks;
    hooks.msg = p_.msg;
    hooks.prompt = &p_.ui;
    hooks.appTitle = p_.state.AppTitle;
    hooks.Lookup = [](int16_t no) -> std::optional<kernel::ElemMemoRecord> {
        try {
            kernel::ElementMemory memo;
            return memo.Read(no);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    hooks.Format = [this] {
        return keyin::RecallFormat{p_.counters.State().DecimalFmt,
                                   p_.counters.Context().decimalMark};
    };
    keyin::frmRecallCircle d(p_.kernel, std::move(hooks), p_.w.main);
    d.exec();
    // Cancel leaves the command armed for two elements.
    if (!d.OkCancel) return;
    const std::string numbers[2] = {d.txtNo[0]->text().toStdString(),
                                    d.txtNo[1]->text().toStdString()};
    for (const std::string& text : numbers)
        if (!RecallMemoryElement(text)) return;
}

bool CoordLink::RecallMemoryElement(const std::string& text) {
    const std::string t = b::Trim(text);
    const double n = b::NumberChecked(t).value_or(0);
    std::optional<kernel::ElemMemoRecord> row;
    if (n >= 1 && n <= 1000 && n == static_cast<int>(n)) {
        try {
            kernel::ElementMemory memo;
            row = memo.Read(static_cast<int16_t>(n));
        } catch (const std::exception&) {
        }
    }
    if (!row) {
        p_.ui.MsgBox(Msg(382) + text + Msg(603), platform::vbExclamation, Msg(362));
        return false;
    }
    // Lengths of the row are millimetres; the recall takes the held unit.
    const double k = p_.kernel.WorkUnitIsInch() ? 1 / 25.4 : 1.0;
    std::array<std::string, 12> values;
    for (size_t i = 0; i < 12; ++i) {
        const bool length = i < 3 || i == 6 || i == 7;
        values[i] = b::CStr(length ? row->D[i] * k : double(row->D[i]));
    }
    return coordsys::RecallFromMemory(*p_.cycle, static_cast<int>(n), row->Symbol, values);
}

void CoordLink::StartElementCommand(const std::string& code, int16_t flag) {
    auto& s = p_.coord;
    std::function<void()> dialog;
    auto msg = [this](int16_t n) { return Msg(n); };
    if (code == codes::kArbitraryOrgSet) {
        dialog = [this, &s, msg] {
            dialogs::Form7 d(s, msg, p_.w.main);
            d.exec();
        };
    } else if (code == codes::kArbitraryAxisAlign || code == codes::kArbitraryAxisAlign2) {
        dialog = [this, &s, msg] {
            dialogs::frmVE542 d(s, msg, p_.w.main);
            d.exec();
        };
    }
    coordsys::StartCoordCommand(*p_.cycle, code, flag, dialog);
}

void CoordLink::StartCoordRotate() {
    coordsys::StartCoordRotate(*p_.cycle);
    if (!rotate_) {
        rotate_ = new dialogs::frmVECDRT(
            p_.coord, [this](int16_t n) { return Msg(n); }, p_.w.main);
        rotate_->applied = [this] {
            // The dialog stays open while the operator works on: a display
            // switch in between must not make the taught step a 517.
            p_.cycle->State().CurMeasuCode = codes::kRotateAbout;
            coordsys::ApplyCoordRotate(*p_.cycle, p_.coord, *this, 1);
            p_.cycle->Host().ReDrawDx7();
            p_.cycle->Host().ZoomAll();
        };
    }
    // An alignment may have chosen the axis since the last use.
    rotate_->TakeState();
    rotate_->show();
    rotate_->raise();
    rotate_->activateWindow();
}

void CoordLink::SelWorkPlane(int16_t flag) {
    auto& s = p_.coord;
    coordsys::SelWorkPlane(*p_.cycle, s, *this, flag, [this, &s] {
        dialogs::frmVEPLNASG d(
            s, p_.kernel.WorkPlane, [this](int16_t n) { return Msg(n); }, p_.w.main);
        return d.exec() == QDialog::Accepted;
    });
}

void CoordLink::ResetCoordSys() {
    coordsys::ResetCoordSys(*p_.cycle, p_.coord, *this);
}

void CoordLink::SwitchMcsWcs() {
    if (!p_.cycle) return;
    if (p_.w.counter) {
        // Cyan while machine coordinates are shown, else green.
        const QColor colour = p_.counters.State().Sts_MCS ? QColor(0, 255, 255) : QColor(0, 255, 0);
        for (QLabel* d :
             {p_.w.counter->DispX_Axis, p_.w.counter->DispY_Axis, p_.w.counter->DispZ_Axis}) {
            QPalette pal = d->palette();
            pal.setColor(QPalette::WindowText, colour);
            d->setPalette(pal);
        }
    }
    coordsys::SwitchMcsWcs(*p_.cycle, p_.coord);
}

coordsys::ProbeCalContext CoordLink::ProbeContext() {
    return {&p_.coord, this, [this] { return Tips(); }, [this] { return SphereDiameter(); },
            [this] { probeHead_->StoreCalibration(); }};
}

coordsys::TipTable* CoordLink::Tips() {
    if (tips_) return tips_.get();
    try {
        // A new table's tips start with the diameter of the settings, which
        // reads as the shipped one when the key is missing or refused.
        tips_ = std::make_unique<coordsys::TipTable>(
            platform::files::ProgramFolder() / "TIPDATA.db",
            measuring::ReadProbeDimeter(p_.state.IniFileName), measuring::kTipsToCalibrateText);
    } catch (const std::exception& e) {
        p_.ui.MsgBox(std::string("Probe-tip table cannot be opened: ") + e.what(),
                     platform::vbExclamation, p_.state.AppTitle);
    }
    return tips_.get();
}

void CoordLink::SetProbeDia() {
    coordsys::TipTable* tips = Tips();
    if (!tips) return;
    coordsys::SetProbeDia(*p_.cycle, p_.coord, *tips, *this, [this](const std::string& shown) {
        // Typed in the unit the operator chose.
        return dialogs::AskValue([this](int16_t n) { return Msg(n); }, p_.ui, 452, 453, shown,
                                 p_.w.main, p_.kernel.Unit == "INCH" ? "inch" : "mm");
    });
}

int16_t CoordLink::ProbeType() const {
    const auto v = b::ValChecked(platform::profile::GetPrivateProfileString(
        "Probe", "ProbeType", "0", 10, p_.state.IniFileName));
    return v ? b::CheckedInt16(b::Fix(*v)).value_or(0) : 0;
}

bool CoordLink::LoadTip(const std::string& tipText) {
    coordsys::TipTable* tips = Tips();
    if (!tips) return false;
    p_.coord.ProbeType = ProbeType();
    if (!coordsys::LoadProbeTipData(*p_.cycle, p_.coord, *tips, tipText)) return false;
    if (p_.w.vemm) p_.w.vemm->ShowProbeTip(tipText);
    p_.statusBar.Set_StatusBar("Tip_V", tipText);
    return true;
}

std::optional<std::string> CoordLink::TipUnread(const std::string& tipText) {
    coordsys::TipTable* tips = Tips();
    if (!tips) return "the tip table cannot be opened";
    return coordsys::TipUnread(*tips, ProbeType(), tipText);
}

void CoordLink::SetWorkPlane() {
    coordsys::SetWorkPlane(*p_.cycle, p_.coord, *this);
}

void CoordLink::ApplyRotation() {
    coordsys::ApplyCoordRotate(*p_.cycle, p_.coord, *this, 1);
}

void CoordLink::ShowTipNumber(bool modal) {
    keyin::frmVEPBNO::Hooks hooks;
    hooks.msg = p_.msg;
    hooks.prompt = &p_.ui;
    hooks.appTitle = p_.state.AppTitle;
    hooks.ProbeType = [this] { return ProbeType(); };
    // The tip chosen here changes how every later step measures: while
    // teaching, the program gets its tip step. The tip command's own window
    // (modal) writes its step once it has closed, chosen or not.
    hooks.LoadTip = [this, modal](const std::string& text) {
        if (!LoadTip(text)) return false;
        if (!modal) program_.RecordLearnStepAs(std::string(codes::kTipSelect));
        return true;
    };
    auto* d = new keyin::frmVEPBNO(std::move(hooks), p_.w.main);
    d->setAttribute(Qt::WA_DeleteOnClose);
    // Hidden by OK or Cancel: the window goes with it.
    QObject::connect(d, &QDialog::finished, d, &QWidget::close);
    if (modal)
        d->exec();
    else
        d->show();
}

void CoordLink::SelProbeTip(int16_t flag) {
    auto& st = p_.cycle->State();
    const std::string saved = st.CurMeasuCode;
    st.CurMeasuCode = codes::kTipSelect;
    if (flag != 1) ShowTipNumber(true);
    p_.cycle->Host().RecordLearnStep();
    st.CurMeasuCode = saved;
}

bool CoordLink::OpenCoordTable(std::string* refused) {
    try {
        if (!coordTable_)
            coordTable_ = std::make_unique<coordsys::CoordTable>(platform::files::ProgramFolder() /
                                                                 "Coord.db");
    } catch (const std::exception& e) {
        const std::string said =
            std::string("Coordinate-system table cannot be opened: ") + e.what();
        if (refused)
            *refused = said;
        else
            p_.ui.MsgBox(said, platform::vbExclamation, p_.state.AppTitle);
        return false;
    }
    return true;
}

bool CoordLink::AddressDone(bool store, const std::string& text, std::string* refused) {
    const bool done = store ? coordsys::StoreWorkSystem(*p_.cycle, *coordTable_, text, refused)
                            : coordsys::RecallWorkSystem(*p_.cycle, *coordTable_, text, refused);
    if (!done) return false;
    p_.coord.AddressText = text;
    // The address after a blank, in a text-only block of its own (record
    // 0 opens one): a stored or recalled system belongs to no measurement,
    // so it stays out of the block of the measurement before it.
    const int16_t quiet = 0;
    resultdoc::TextDecaler::AddResultText(report_.Document(), p_.w.edit, 0,
                                          Msg(store ? 19 : 67) + " " + text, quiet);
    return true;
}

bool CoordLink::AddressStep(bool store, const std::string& address, std::string& refused) {
    if (!OpenCoordTable(&refused)) return false;
    return AddressDone(store, address, &refused);
}

partprogram::AddressAnswer CoordLink::AddressStored(int address) {
    partprogram::AddressAnswer answer;
    if (!OpenCoordTable(&answer.unreadable)) return answer;
    answer.stored = coordTable_->Stored(address);
    return answer;
}

bool CoordLink::WorkSystemIsMachine() {
    const coordsys::Frame f = coordsys::WorkFrame(p_.kernel);
    return f.OrgX == 0 && f.OrgY == 0 && f.OrgZ == 0 && f.ZL == 0 && f.ZM == 0 && f.ZN == 1 &&
           f.XL == 1 && f.XM == 0 && f.XN == 0;
}

std::string CoordLink::StoredAddressOfWorkSystem() {
    const std::string& address = p_.coord.AddressText;
    if (address.empty() || !OpenCoordTable()) return {};
    const auto n = platform::basic::ValChecked(address);
    if (!n) return {};
    auto row = coordTable_->Stored(*n) ? coordTable_->Row(*n) : std::nullopt;
    if (!row) return {};
    // The row in the unit the system is held in; a system changed since
    // (a later alignment or origin) is no longer the row's.
    if (p_.kernel.WorkUnitIsInch()) row->OrgX /= 25.4f, row->OrgY /= 25.4f, row->OrgZ /= 25.4f;
    const coordsys::Frame f = coordsys::WorkFrame(p_.kernel);
    const float a[9] = {f.OrgX, f.OrgY, f.OrgZ, f.ZL, f.ZM, f.ZN, f.XL, f.XM, f.XN};
    const float b[9] = {row->OrgX, row->OrgY, row->OrgZ, row->ZL, row->ZM,
                        row->ZN,   row->XL,   row->XM,   row->XN};
    for (int i = 0; i < 9; ++i)
        if (std::fabs(a[i] - b[i]) > (i < 3 ? 1e-4f : 1e-6f)) return {};
    return address;
}

void CoordLink::StartAddress(bool store) {
    if (!OpenCoordTable()) return;
    auto& c = *p_.cycle;
    c.State().CurMeasuCode = codes::kIdle;
    c.Model().pnlPointCount = 0;
    c.Model().Panel3D12 = {};
    // Storing and recalling take no points: the points of the command this
    // one replaces are not there to be given back.
    p_.kernel.MeasuPtCount = 0;
    c.Model().Command3D4Enabled = false;
    c.Changed();
    QPointer<coordsys::CoordAddressDialog>& dialog = store ? coordStore_ : coordRecall_;
    if (!dialog) {
        auto msg = [this](int16_t n) { return Msg(n); };
        auto ok = [this, store](const std::string& text) {
            if (!AddressDone(store, text)) return false;
            // The step is taught with its address, so that the replay
            // stores or recalls the same system.
            program_.RecordAddressStep(
                std::string(store ? codes::kCoordSysSave : codes::kCoordSysRecall), text);
            return true;
        };
        // Both boxes show the origin in the unit the system is held in,
        // which the dialog names; the table holds millimetres.
        auto shown = [this, store](const std::string& typed) -> std::optional<coordsys::Frame> {
            const bool inch = p_.kernel.WorkUnitIsInch();
            if (store) return coordsys::WorkFrame(p_.kernel);
            const double n = platform::basic::ValChecked(typed).value_or(0);
            // A row no store has written shows nothing: it holds no system.
            auto row = coordTable_->Stored(n) ? coordTable_->Row(n) : std::nullopt;
            if (row && inch) row->OrgX /= 25.4f, row->OrgY /= 25.4f, row->OrgZ /= 25.4f;
            return row;
        };
        dialog =
            new coordsys::CoordAddressDialog(store ? coordsys::CoordAddressDialog::Mode::Store
                                                   : coordsys::CoordAddressDialog::Mode::Recall,
                                             msg, ok, shown, p_.w.main);
    }
    dialog->SetLengthUnit(p_.kernel.WorkUnitIsInch() ? "inch" : "mm");
    dialog->show();
    dialog->raise();
    c.State().CurMeasuCode = store ? codes::kCoordSysSave : codes::kCoordSysRecall;
}

// --- coordsys::CoordHost

void CoordLink::AddResultText(const std::string& text) {
    report_.AddResultText(text);
}

void CoordLink::PrintResultLine(const std::string& text) {
    report_.PrintResultLine(text);
}

void CoordLink::ShowMachineCoordinates() {
    if (p_.w.counter) p_.w.counter->OptMCS->setChecked(true);
}

bool CoordLink::Teaching() {
    return p_.statusBar.Get_StatusBar("RUN_V") == Msg(384);
}

int CoordLink::PendingLineCount() {
    return static_cast<int>(program_.Program().Pending().size());
}

void CoordLink::ClearPendingLines() {
    program_.Program().ClearPending(false);
}

} // namespace app
