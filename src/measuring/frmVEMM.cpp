#include "measuring/frmVEMM.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QTimer>

#include "shell/ShellSettings.h"
#include "shell/StatusStore.h"

namespace measuring {

frmVEMM::frmVEMM(shell::StatusBarModel& statusBar, std::string iniFile, QWidget* parent)
    : QWidget(parent), bar_(statusBar), iniFile_(std::move(iniFile)) {
    setObjectName("frmVEMM");
    setWindowTitle(tr("Measuring"));
    auto* form = new QFormLayout(this);
    auto make = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    };
    Panel3D12 = make("Panel3D12", QString());
    pnlPointCount = make("pnlPointCount", "0");
    lblPointCount = make("lblPointCount", "0");
    Unit = make("Unit", "mm");
    Panel3D29 = make("Panel3D29", QString());
    Panel3D37 = make("Panel3D37", QString());
    form->addRow(tr("Command"), Panel3D12);
    form->addRow(tr("Points left"), pnlPointCount);
    form->addRow(tr("Points"), lblPointCount);
    form->addRow(tr("Unit"), Unit);
    form->addRow(tr("Folder"), Panel3D29);
    form->addRow(QString(), Panel3D37);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
}

void frmVEMM::Form_Load() {
    initialGoHome_ = shell::ReadSystemInt("InitialGoHome", "0", 10, iniFile_);
    startDir_ = QDir::currentPath().toStdString();
}

void frmVEMM::Form_Unload() {
    Timer1->stop();
    Timer2->stop();
}

void frmVEMM::Set_TOL(int16_t value) {
    tol_ = value;
    bar_.Set_StatusBar("TOL_V", value != 0 ? "ON" : "OFF");
}

} // namespace measuring
