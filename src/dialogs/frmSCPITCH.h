#pragma once
// The scale pitch dialog: a start and an end reading (count, axis, value)
// and a pitch value with its axis, for the scale pitch calculation. The axis
// lists offer the names of the selected axis set; the calculation matches
// the chosen texts against the names of the first set. OK runs the
// calculation handed in (greyed while there is none) and hides; the second
// button only hides.
#include <optional>
#include <vector>

#include "dialogs/DialogParts.h"

class QComboBox;

namespace dialogs {

// The names offered by axis set 1, 2 or 3 (none for another set).
std::vector<std::string> PitchAxisNames(int16_t pitchAxisSet);
// Axis number 1..4 of a name of set 1; 0 for any other text.
int PitchAxisNumber(const std::string& name);

struct ScalePitchInputs {
    int16_t StartCount = 0, EndCount = 0;
    int StartAxis = 0, EndAxis = 0, PitchAxis = 0; // 1..4, 0 for an unknown name
    double StartValue = 0, EndValue = 0, PitchValue = 0;
};

struct ScalePitchTexts {
    std::string txtStTimeCouunt, txtEdTimeCouunt, txtStValue, txtEdValue, txtPitchValue;
    std::string cboStartAxis, cboEndAxis, cboPitchAxis;
};

// Each text trimmed and read for its number (the counts as 16-bit whole
// numbers); nothing when a count does not fit 16 bits or a number is beyond
// range.
std::optional<ScalePitchInputs> ReadScalePitchInputs(const ScalePitchTexts& texts);

class frmSCPITCH : public QDialog {
    Q_OBJECT
public:
    using Evaluate = std::function<void(const ScalePitchInputs&)>;
    frmSCPITCH(MessageText msg, Evaluate evaluate, QWidget* parent = nullptr);

    int16_t PitchAxisSet = 0;
    int16_t PitchAxisMode = 0;
    QLineEdit *txtStTimeCouunt = nullptr, *txtEdTimeCouunt = nullptr;
    QLineEdit *txtStValue = nullptr, *txtEdValue = nullptr, *txtPitchValue = nullptr;
    QComboBox *cboStartAxis = nullptr, *cboEndAxis = nullptr, *cboPitchAxis = nullptr;
    QLabel* pnl3dAxisPitch = nullptr;
    QPushButton* Command3D1 = nullptr; // OK
    QPushButton* Command3D2 = nullptr; // cancel

    ScalePitchTexts Texts() const;
    // Runs at each showing: the pitch-axis row by PitchAxisMode, the three
    // lists rebuilt from PitchAxisSet.
    void Form_Activate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MessageText msg_;
    Evaluate evaluate_;
};

} // namespace dialogs
