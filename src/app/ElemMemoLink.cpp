#include "app/ElemMemoLink.h"
#include "programlines/CommandCodes.h"

#include <QLineEdit>
#include <QListWidget>

#include "app/AppParts.h"

namespace codes = partprogram::codes;

namespace app {

std::string ElemMemoLink::MNoText() {
    return p_.w.vemm ? p_.w.vemm->MeasureNumberText() : std::string();
}

void ElemMemoLink::SetMNoText(const std::string& text) {
    if (p_.w.vemm) p_.w.vemm->ShowMeasureNumber(text);
}

bool ElemMemoLink::Teaching() {
    return p_.statusBar.GetRunMode() == shell::RunMode::Teaching;
}

void ElemMemoLink::AddTeachStep(const std::string& line) {
    program_.Program().Append(line);
}

void ElemMemoLink::DrawElemByKind(const std::string& type, int16_t no,
                                  const std::array<float, 12>& d,
                                  const std::optional<std::array<float, 12>>& face) {
    // The distance and the angle of two elements push no element: record 1
    // is one of the two elements again, already drawn under its own number.
    // Drawn once more it would be a second copy in the view and in every
    // drawing file written from it.
    const std::string& code = p_.cycle->State().CurMeasuCode;
    if (code == codes::kElemDistance || code == codes::kElemAngle) return;
    view3d_.DrawElemByKind(type, no, d, face);
}

void ElemMemoLink::AfterCoordSaved(bool refreshViews) {
    // The drawing standing in for the machine shows the new work system.
    if (refreshViews && dxf_.DxfSimulate()) dxf_.DxfShowWcs(true);
    if (!refreshViews) return;
    view3d_.WorkSystemChanged();
    view3d_.ReDraw();
}

} // namespace app
