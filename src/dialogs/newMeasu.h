#pragma once
// The position-tolerance dialog of output item H: the measured centre's two
// working-plane coordinates, the nominal position (proposed by the report)
// and the position tolerance, the diameter of the circular zone around the
// nominal. The position is judged and drawn as a marker in a small picture
// of the tolerance circle each time the dialog opens and whenever the
// nominal or the tolerance is edited. The boxes live in the report's
// NominalPosDialog, which keeps them from one element to the next.
#include "dialogs/DialogParts.h"
#include "report/ReportTypes.h"

namespace dialogs {

// Where the picture's parts stand: the height of the tolerance circle (the
// scale of the picture) and half the lengths of its two axis lines (the
// room the marker has).
struct PositionPicture {
    float TolCircleSize = 60;
    float HalfLine1 = 50; // horizontal
    float HalfLine2 = 50; // vertical
};

struct PositionJudgement {
    bool Readable = true;     // every box reads as a length within the stage's reach
    std::string Result;       // "OK", "NG", or empty while no tolerance is typed or
                              // a box does not read
    bool Inside = false;      // drawn blue (OK) or red (NG)
    bool MarkerShown = false; // else "?" stands in for it
    float MarkOffsetX = 0;    // marker from the centre mark, right positive
    float MarkOffsetY = 0;    // up positive
};

// Judges the boxes: deviation D = twice the distance of measured from
// nominal; OK when |tolerance| > D (a position on the limit is NG). A box
// whose number is beyond the stage's reach judges nothing.
PositionJudgement JudgePosition(const report::NominalPosDialog& dlg, const PositionPicture& pic);

class newMeasu : public QDialog {
    Q_OBJECT
public:
    // OK with a box that does not read is refused through `prompt`
    // ("Please enter a number.") and the dialog stays.
    newMeasu(report::NominalPosDialog& state, MessageText msg, QWidget* parent = nullptr,
             platform::UserPrompt* prompt = nullptr);

    QLineEdit* txtMeasuValuei = nullptr;
    QLineEdit* txtMeasuValuej = nullptr;
    QLineEdit* txtNominali = nullptr;
    QLineEdit* txtNominalj = nullptr;
    QLineEdit* UpperTol = nullptr;
    QLineEdit* txtResult = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel
    QLabel* Label2 = nullptr;        // "?" in place of the marker
    QWidget* Picture = nullptr;      // the tolerance circle with the marker

protected:
    void reject() override; // the close box and Escape act as Cancel

private:
    void Judge();
    void Store();
    report::NominalPosDialog& state_;
    PositionPicture pic_;
    PositionJudgement judged_;
};

} // namespace dialogs
