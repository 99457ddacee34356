#include "app/ElemMemoLink.h"

#include <QLineEdit>
#include <QListWidget>

#include "app/AppParts.h"
#include "app/ProgramLink.h"

namespace app {

std::string ElemMemoLink::MNoText() {
    return p_.w.vemm ? p_.w.vemm->txtMNo->text().toStdString() : std::string();
}

void ElemMemoLink::SetMNoText(const std::string& text) {
    if (p_.w.vemm) p_.w.vemm->txtMNo->setText(QString::fromStdString(text));
}

bool ElemMemoLink::Teaching() {
    return p_.statusBar.GetRunMode() == shell::RunMode::Teaching;
}

void ElemMemoLink::AddTeachStep(const std::string& line) {
    if (p_.program) p_.program->Program().Append(line);
}

void ElemMemoLink::AppendResultLog(const std::string& text) {
    p_.cycle->Model().Text1 += text;
    if (p_.w.vemm) p_.w.vemm->Text1_Change();
}

} // namespace app
