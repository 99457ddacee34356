/*
 * Lets the user choose the serial port, baud rate and on state of the light controller, and
 * applies the choice to the host's port objects and the ini file. Form_Load must run before each
 * fresh showing, since the constructor leaves the lists empty. Default only changes the fields,
 * while OK reconfigures the port and stores the settings. The host's control type decides whether
 * OK sets up Comm3 alone or one of the two boxes on Comm3 and Comm4. A serial error turns light
 * control off in the host and keeps the dialog open.
 */
#include "lights/LEDSerial.h"

#include "lights/LightHost.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "platform/serial/SerialPort.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lights {

namespace b = platform::basic;
namespace p = platform::profile;

namespace {
// The order matters: Command1_Click picks its default rate by position, and index 3 is 9600.
constexpr const char* kBauds[] = {"1200",  "2400",  "4800",  "9600",  "14400",
                                  "19200", "38400", "56000", "57600", "115200"};
}

LEDSerial::LEDSerial(LightHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("LEDSerial");
    setWindowTitle("Serial Port Settings");
    auto* frame = platform::forms::Named<QGroupBox>("Frame1", "Basic Settings", this);
    auto* grid = new QGridLayout(frame);
    auto* label1 = platform::forms::Named<QLabel>("Label1", "Serial Port", frame);
    Combo1 = platform::forms::Named<QComboBox>("Combo1", frame);
    auto* label2 = platform::forms::Named<QLabel>("Label2", "Baud Rate", frame);
    Combo2 = platform::forms::Named<QComboBox>("Combo2", frame);
    // Editable, so a rate outside the list can be typed. Readers must take the text, not the
    // index.
    Combo2->setEditable(true);
    // Both radio buttons share the frame as parent, so Qt keeps them exclusive and OK needs to
    // test Option1 only.
    Option1 = platform::forms::Named<QRadioButton>("Option1", "Enable", frame);
    Option2 = platform::forms::Named<QRadioButton>("Option2", "Disable", frame);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(Combo2, 1, 1);
    grid->addWidget(Option1, 2, 0);
    grid->addWidget(Option2, 2, 1);
    Command1 = platform::forms::Named<QPushButton>("Command1", "Default", this);
    Command2 = platform::forms::Named<QPushButton>("Command2", "OK", this);
    Command3 = platform::forms::Named<QPushButton>("Command3", "Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    top->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// Fills the fields from the state of Comm3 and from the ini file. The lists are cleared first
// because a later load would otherwise add their entries twice.
void LEDSerial::Form_Load() {
    unloaded = false;
    platform::serial::SerialPort& comm3 = host_.Comm3();
    Combo1->clear();
    for (int i = 1; i <= 16; ++i)
        Combo1->addItem(QString("COM%1").arg(i));
    // A port number outside the list leaves no entry chosen.
    Combo1->setCurrentIndex(comm3.CommPort() >= 1 && comm3.CommPort() <= 16 ? comm3.CommPort() - 1
                                                                            : -1);
    Combo2->clear();
    for (const char* baud : kBauds)
        Combo2->addItem(baud);
    const std::string& settings = comm3.Settings();
    // The rate is the part before the first comma: "9600,N,8,1" shows "9600". Without a comma the
    // whole string is shown.
    Combo2->setEditText(QString::fromStdString(settings.substr(0, settings.find(','))));
    // With any stored value but 1 the load ends here, before the port is touched.
    if (p::GetCheckedInt16("LIGHT", "PortOpen", "0", 3, host_.IniFile(), {0, 32767}) != 1) {
        Option2->setChecked(true);
        return;
    }
    Option1->setChecked(true);
    if (!comm3.PortOpen()) {
        try {
            comm3.SetPortOpen(true);
        } catch (const b::RuntimeError& e) {
            // A failed open switches light control off in the host only. The ini file keeps its
            // value and Option1 stays checked.
            host_.SetUseLightControl(0);
            ShowError(e.Number(), e.what());
        }
    }
}

void LEDSerial::Command1_Click() {
    Combo1->setCurrentIndex(1);
    Combo2->setCurrentIndex(3);
    // Command2_Click reads the edit text, so the text is set along with the index.
    Combo2->setEditText(Combo2->itemText(3));
    Option2->setChecked(true);
    if (host_.ControlType() == 1 && SetStatus) SetStatus(false, "COM2", "9600");
}

void LEDSerial::ShowError(int number, const std::string& description) {
    host_.Prompt().MsgBox(std::to_string(number) + "=" + description, platform::vbInformation,
                          "Error");
}

// Applies the fields in a fixed order: close the port, set number and settings, store them, then
// open it if enabled. For type 2 with light control not at 1, and for types outside 1, 2, 3 and 5,
// nothing is applied and the dialog just hides.
void LEDSerial::Command2_Click() {
    const int16_t type = host_.ControlType();
    const std::string ini = host_.IniFile();
    const std::string baud = Combo2->currentText().toStdString();
    const bool enable = Option1->isChecked();
    // A setting that could not be written was told; the dialog stays open
    // so that the choice is not taken for stored.
    bool stored = true;
    auto write = [&](const char* section, const char* key, const std::string& value) {
        // The write stands before the && so that it still runs after an earlier one has failed.
        // With the operands swapped, the first failure would skip the remaining keys.
        stored = p::WritePrivateProfileString(section, key, value, ini) && stored;
    };
    try {
        // A port number the serial layer refuses: no entry chosen.
        auto portNumber = [&] {
            if (Combo1->currentIndex() < 0) throw b::RuntimeError(8002, "Invalid port number");
            // List positions count from 0 and ports from 1: index 1 gives COM2.
            return static_cast<int16_t>(Combo1->currentIndex() + 1);
        };
        if (type == 1 || type == 3 || type == 5) {
            platform::serial::SerialPort& comm3 = host_.Comm3();
            if (comm3.PortOpen()) comm3.SetPortOpen(false);
            comm3.SetCommPort(portNumber());
            // The typed rate is joined with fixed parity, data and stop bits: "9600" becomes
            // "9600,N,8,1".
            comm3.SetSettings(baud + ",N,8,1");
            write("LIGHT", "PortNo", std::to_string(comm3.CommPort()));
            write("LIGHT", "BaudRate", baud);
            if (enable) {
                // Set before the open. If the open throws, the handler below puts it back to 0,
                // and neither PortOpen nor UseLightControl is written, though port number and rate
                // already are.
                host_.SetUseLightControl(1);
                comm3.SetPortOpen(true);
                write("LIGHT", "PortOpen", "1");
            } else {
                host_.SetUseLightControl(0);
                write("LIGHT", "PortOpen", "0");
            }
            write("SYSTEM", "UseLightControl", std::to_string(host_.UseLightControl()));
            if (SetStatus) SetStatus(enable, Combo1->currentText(), Combo2->currentText());
        } else if (type == 2 && host_.UseLightControl() == 1) {
            // Anything but "2", or no SetNo callback at all, means the first box on Comm3.
            const bool second = SetNo && SetNo() == "2";
            platform::serial::SerialPort& port = second ? host_.Comm4() : host_.Comm3();
            if (port.PortOpen()) port.SetPortOpen(false);
            // The counter interface's port that this box must not take.
            const int16_t other = p::GetCheckedInt16("SYSTEM", second ? "PortNo" : "PortNo2",
                                                     second ? "1" : "2", 3, ini, {0, 99});
            const int16_t chosen = portNumber();
            // The second box is checked against PortNo of [SYSTEM], the first against PortNo2.
            // With PortNo at 3, choosing COM3 for the second box gives the message and the dialog
            // stays open.
            if (chosen == other) {
                host_.Prompt().MsgBox("The " + Combo1->currentText().toStdString() +
                                          host_.Msg(1493),
                                      platform::vbCritical, host_.AppTitle());
                return;
            }
            port.SetCommPort(chosen);
            port.SetSettings(baud + ",N,8,1");
            write("LIGHT", second ? "PortNo2" : "PortNo", std::to_string(chosen));
            write("LIGHT", second ? "BaudRate2" : "BaudRate", baud);
            // For this type the host's light control flag and the PortOpen key are left alone;
            // Enable only decides whether the port is opened now.
            if (enable) port.SetPortOpen(true);
        }
    } catch (const b::RuntimeError& e) {
        host_.SetUseLightControl(0);
        ShowError(e.Number(), e.what());
        return;
    }
    if (!stored) return;
    hide();
    // done() is needed only for a modal showing, where it ends exec() with the result.
    if (isModal()) done(QDialog::Accepted);
}

void LEDSerial::Command3_Click() {
    unloaded = true;
    hide();
    if (isModal()) done(QDialog::Rejected);
}

} // namespace lights
