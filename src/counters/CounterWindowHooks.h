#pragma once
// What the counter windows touch of other windows and subsystems: the
// system-settings dialog's options, the keypad, the output-item panel, the
// coordinate-system switch, the 3-D and DXF views and the measuring window's
// command panels. The application implements it; each default does nothing.
#include <cstdint>
#include <optional>
#include <string>

namespace counters {

class CounterWindowHooks {
public:
    virtual ~CounterWindowHooks() = default;
    // frmVESYSST: Option1 metric / Option2 inch; Option7 D.M.S. / Option6
    // degrees; Option12/3/4/5 for 2..5 decimals.
    virtual void SelectSystemUnitOption(bool inch) {}
    virtual void SelectSystemAngleOption(bool dms) {}
    virtual void SelectSystemDecimalsOption(int decimals) {}
    virtual int16_t Decimals() const { return 4; }
    // ProbeDia (probe compensation); null when not there.
    virtual float* ProbeDia() { return nullptr; }
    // The reference sphere's diameter (the measuring window's
    // OrgProbeDimeter) in the unit of the stored lengths; none without the
    // window. A unit switch converts it into the new unit.
    virtual std::optional<float> OrgProbeDimeter() const { return std::nullopt; }
    virtual void ConvertOrgProbeDimeter(bool inch) {}
    // Form4.Text1, the keypad's entry.
    virtual void SetKeypadText(const std::string& text) {}
    // frmVEMEASU's TxtN, TxtP, TxtV, TxtNN, TxtPA, TxtVT: each numeric text
    // times `factor`, formatted "0.0000".
    virtual void ScaleMeasuItemTexts(double factor) {}
    // SwitchMcsWcs (colours and the "517" step), after Sts_MCS changed.
    virtual void SwitchMcsWcs() {}
    // DXF view: simulating, and its switch to machine / work coordinates.
    virtual bool DxfSimulate() const { return false; }
    virtual void DxfShowWcs(bool wcs) {}
    // 3-D view: vertices to work coordinates, zoom to all.
    virtual void View3DToWcs() {}
    virtual void View3DZoomAll() {}
    // pnlPointCount := 0 and Panel3D12 := "" of the measuring window.
    virtual void ClearCommandPanels() {}
};

} // namespace counters
