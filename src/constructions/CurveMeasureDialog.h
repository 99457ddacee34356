#pragma once
// The curve point dialog of command 118: a start, end and pitch angle and a
// probe radius; OK takes one curve point at each angle of the series, Cancel
// takes none. The points are taken through `TakePoint`, which runs the
// measuring window's completion for one angle.
#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

namespace constructions {

class frmCurveMeasu : public QDialog {
public:
    struct Hooks {
        // The catalogue's text of a message.
        std::function<std::string(int16_t)> msg;
        // A refusal box.
        std::function<void(const std::string&)> refuse;
        // The probe radius for the series (millimetres).
        std::function<void(float)> setProbeR;
        // One point at the angle; true when the step completed.
        std::function<bool(float)> takePoint;
        char decimalMark = '.';
    };
    explicit frmCurveMeasu(Hooks hooks, QWidget* parent = nullptr);

    QLineEdit* txtStAnble = nullptr;
    QLineEdit* txtEdAngle = nullptr;
    QLineEdit* txtPitchAngle = nullptr;
    QLineEdit* txtProbeR = nullptr;
    QLineEdit* Text1 = nullptr;      // the angle being taken
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Command1_Click();
    // The box's number, its "." read as the decimal mark; refused (with the
    // field's caption in the box) when it is not a finite number.
    bool Read(QLineEdit* box, const char* caption, double& v);
    Hooks hooks_;
};

} // namespace constructions
