#pragma once
// What the other links ask of the coordinate-system and probe commands.
#include <cstdint>
#include <optional>
#include <string>

#include "coordsys/ProbeCal.h"
#include "programlines/ProgramFile.h"

namespace app {

class CoordSeam {
public:
    virtual ~CoordSeam() = default;
    // A coordinate-system menu item: whether it may run, and running it.
    virtual bool CanRun(const std::string& name) = 0;
    virtual void Run(const std::string& name) = 0;
    // A command on elements chosen by their numbers.
    virtual void StartElementCommand(const std::string& code, int16_t flag) = 0;
    virtual void SelWorkPlane(int16_t flag) = 0;
    virtual void SwitchMcsWcs() = 0;
    virtual void SetProbeDia() = 0;
    virtual void SelProbeTip(int16_t flag) = 0;
    // A probe calibration step; false when it did not start.
    virtual bool StartProbeStep(const std::string& code) = 0;
    // The coordinate store (true) or recall dialog.
    virtual void StartAddress(bool store) = 0;
    // A taught store (or recall) of the work system under `address`, replayed
    // without its dialog; false when refused, what the refusal says in
    // `refused` (shown by the run with its file and line).
    virtual bool AddressStep(bool store, const std::string& address, std::string& refused) = 0;
    // Whether a system is stored under `address`, or why the table cannot
    // be opened.
    virtual partprogram::AddressAnswer AddressStored(int address) = 0;
    // The work system in use is the machine system.
    virtual bool WorkSystemIsMachine() = 0;
    // The address the work system in use was last stored under or recalled
    // from, when that row still holds it; empty otherwise.
    virtual std::string StoredAddressOfWorkSystem() = 0;
    // What the probe calibration finishes need.
    virtual coordsys::ProbeCalContext ProbeContext() = 0;
    // Loads a tip by its text; false when it cannot be.
    virtual bool LoadTip(const std::string& tipText) = 0;
    // Why the tip of `tipText` cannot be loaded from the tip table; none
    // when it can (coordsys::TipUnread).
    virtual std::optional<std::string> TipUnread(const std::string& tipText) = 0;
    virtual void ResetCoordSys() = 0;
    // The work plane and the rotation of a replayed step.
    virtual void SetWorkPlane() = 0;
    virtual void ApplyRotation() = 0;
};

} // namespace app
