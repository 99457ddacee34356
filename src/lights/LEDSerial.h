#pragma once
// "Serial Port Settings": the light controller's port, baud rate and on
// switch. Its load step opens the light port when [LIGHT] PortOpen is "1";
// "OK" applies and writes the choice and hides the dialog, "Cancel" leaves
// everything as it was.
#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace lights {

class LightHost;

class LEDSerial : public QDialog {
    Q_OBJECT
public:
    LEDSerial(LightHost& host, QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click(); // Default
    void Command2_Click(); // OK
    void Command3_Click(); // Cancel

    // Which type-2 box "OK" sets up ("1": Comm3, "2": Comm4).
    std::function<std::string()> SetNo;
    // The light window's status bar: on state, port name, baud rate.
    std::function<void(bool enable, const QString& port, const QString& baud)> SetStatus;
    // Set by "Cancel": the next showing loads the dialog again.
    bool unloaded = false;

    QComboBox* Combo1;
    QComboBox* Combo2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;

private:
    void ShowError(int number, const std::string& description);
    LightHost& host_;
};

} // namespace lights
