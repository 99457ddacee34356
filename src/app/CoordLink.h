#pragma once
// The coordinate-system and probe commands in the program: their starts from
// the menus, the toolbar keys, the measuring window's buttons and panels, the
// status bar and the counter window; the choice windows they show; the
// probe-tip table; and what the commands ask of the result document, the
// printer, the counter window and teaching.
#include <QPointer>
#include <memory>
#include <string>

#include "app/LateSeam.h"
#include "app/seams/CoordSeam.h"
#include "app/seams/ProbeHeadSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/ReportSeam.h"
#include "app/seams/View3DSeam.h"
#include "coordsys/CoordSystem.h"
#include "coordsys/ProbeCal.h"

namespace coordsys {
class TipTable;
class CoordTable;
class CoordChoiceDialog;
class CoordAddressDialog;
} // namespace coordsys
namespace dialogs {
class frmVECDRT;
}

namespace app {

struct AppParts;

class CoordLink : public coordsys::CoordHost, public CoordSeam {
public:
    CoordLink(AppParts& parts, ProgramSeam& program, View3DSeam& view3d, ReportSeam& report);
    // The probe head, which calls these commands too.
    void Bind(ProbeHeadSeam& probeHead) { probeHead_.Bind(probeHead); }
    ~CoordLink() override;

    // Menu items and toolbar keys of these commands, by name.
    bool CanRun(const std::string& name) override;
    void Run(const std::string& name) override;

    // The element commands 521 to 544 with their start flag.
    void StartElementCommand(const std::string& code, int16_t flag) override;
    void StartCoordRotate();
    void SelWorkPlane(int16_t flag) override;
    void ResetCoordSys() override;
    void SwitchMcsWcs() override;
    void SetProbeDia() override;
    void SelProbeTip(int16_t flag) override;
    // Loads a tip (the tip dialog's OK, a replayed tip step).
    bool LoadTip(const std::string& tipText) override;
    std::optional<std::string> TipUnread(const std::string& tipText) override;
    // The work plane and the rotation of a replayed step.
    void SetWorkPlane() override;
    void ApplyRotation() override;
    // A replayed probe step: the calibrations 415 and 431 and the cross-line
    // alignment 416, armed for their touches. False for other codes.
    bool StartProbeStep(const std::string& code) override;
    // Commands 561 and 562: the store or recall dialog, not modal.
    void StartAddress(bool store) override;
    bool AddressStep(bool store, const std::string& address, std::string& refused) override;
    partprogram::AddressAnswer AddressStored(int address) override;
    bool WorkSystemIsMachine() override;
    std::string StoredAddressOfWorkSystem() override;

    // The probe-tip table, opened on first use; null when it cannot be.
    coordsys::TipTable* Tips();
    // What the probe finishes need of the program.
    coordsys::ProbeCalContext ProbeContext() override;

    // --- coordsys::CoordHost
    void AddResultText(const std::string& text) override;
    void PrintResultLine(const std::string& text) override;
    void ShowMachineCoordinates() override;
    bool Teaching() override;
    int PendingLineCount() override;
    void ClearPendingLines() override;

private:
    std::string Msg(int16_t n) const;
    // The reference sphere's diameter: edited on the keypad, kept in mm.
    float SphereDiameter() const;
    void EditSphereDiameter();
    // 417: armed, then the two circles asked and recalled from element memory.
    void StartImageOrgSet();
    bool RecallMemoryElement(const std::string& text);
    // [Probe] ProbeType: 1 with a motorised probe head.
    int16_t ProbeType() const;
    // The tip-number window, filled with the current tip.
    void ShowTipNumber(bool modal);

    AppParts& p_;
    ProgramSeam& program_;
    // The coordinate-system table opened on first use; false when it cannot
    // be (shown, or what would be shown put into `refused`).
    bool OpenCoordTable(std::string* refused = nullptr);
    // The store or recall of the typed address done, logged and reported.
    bool AddressDone(bool store, const std::string& text, std::string* refused = nullptr);
    View3DSeam& view3d_;
    LateSeam<ProbeHeadSeam> probeHead_;
    ReportSeam& report_;
    std::unique_ptr<coordsys::TipTable> tips_;
    std::unique_ptr<coordsys::CoordTable> coordTable_;
    QPointer<coordsys::CoordAddressDialog> coordStore_, coordRecall_;
    QPointer<dialogs::frmVECDRT> rotate_;
};

} // namespace app
