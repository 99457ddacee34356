#pragma once
// The small choice windows of the coordinate commands: the origin's axes
// (Form7), the aligned axis (frmVE542), the working plane (frmVEPLNASG), the
// rotation (frmVECDRT: axis and angle), the probe diameter keypad (Form4)
// and the tip number (frmVEPBNO). Each is a row of option buttons and/or an
// entry box with OK and Cancel; the buttons carry their control names.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace coordsys {

class CoordChoiceDialog : public QDialog {
public:
    struct Option {
        const char* name;
        std::string caption;
    };
    struct Layout {
        const char* formName;
        std::string title;
        std::vector<Option> options;
        bool entry = false; // the box Text1 (with its label)
        std::string label;  // caption of the entry's label
        const char* okName = "Command1";
        std::string ok, cancel; // captions
    };
    CoordChoiceDialog(const Layout& layout, QWidget* parent = nullptr);

    std::vector<QRadioButton*> Options;
    QLineEdit* Text1 = nullptr;
    QLabel* Label = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    // Runs at OK; false keeps the window open (the entry was refused).
    std::function<bool()> onOk;
    // Runs after OK closed the window (not modal windows act here).
    std::function<void()> afterOk;
};

} // namespace coordsys
