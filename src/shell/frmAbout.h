#pragma once
// The about box: the program's name and version, the licence lines of the
// catalogue, and the button that would start the desktop's system
// information program. This platform has no registry naming such a program,
// so the button says that system information is unavailable.
#include <QDialog>
#include <string>

#include "shell/ShellServices.h"

class QLabel;
class QPushButton;

namespace platform {
class UserPrompt;
}

namespace shell {

// Reads a value of the system's registry. There is none here: always false,
// with the value emptied, so no outside program is ever started from it.
bool GetKeyValue(int32_t rootKey, const std::string& keyName, const std::string& valueName,
                 std::string& value);

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const std::string& versionText, MessageText msg, platform::UserPrompt& ui,
             QWidget* parent = nullptr);

    void Form_Load();
    void cmdOK_Click() { accept(); }
    void cmdSysInfo_Click() { StartSysInfo(); }
    // Starts the system information program when the registry names one;
    // otherwise says that it is unavailable.
    void StartSysInfo();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

private:
    std::string version_;
    MessageText msg_;
    platform::UserPrompt& ui_;
};

} // namespace shell
