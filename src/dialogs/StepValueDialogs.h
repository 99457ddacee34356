#pragma once
// The step-value dialogs of the step line (frmVEOFLN: h1 and h2) and the step
// plane (frmVEPLNOFS: h1, h2 and h3): value boxes typed by keyboard or by a
// bank of keys, a clear panel per box, OK and Cancel. The texts of the boxes
// are the result; they go to the surface commands' StepValueTexts when the
// dialog closes. The step line's OK negates both values (the finish, the
// teach step and the replay rely on that sign); its Cancel ends the command's
// point taking.
#include <vector>

#include "commands/SurfaceGroup.h"
#include "dialogs/DialogParts.h"

namespace dialogs {

class StepValueDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { StepLine, StepPlane };
    // A value no height can be is refused through the prompt (" Value out
    // of range.").
    struct Hooks : DialogHooks {
        // Step line Cancel: the measuring window takes no points and its
        // command caption is emptied.
        std::function<void()> endPointTaking;
    };
    StepValueDialog(Kind kind, commands::StepValueTexts& values, Hooks hooks,
                    QWidget* parent = nullptr);

    // Box n (1-based): txth1Value, txth2Value or Text1..Text3.
    QLineEdit* Box(int n) const { return boxes_.at(static_cast<size_t>(n - 1)); }
    int BoxCount() const { return static_cast<int>(boxes_.size()); }
    std::array<QPushButton*, 15> Command3D{}; // keys 1..14
    QPushButton* Command1 = nullptr;          // OK
    QPushButton* Command2 = nullptr;          // Cancel
    QLabel* Panel3D7 = nullptr;               // prompt
    // The box the character keys type into, and the box that last had the
    // focus (0 until one had it).
    int SelBox = 1;
    int FocusBox = 0;

    void Command1_Click();
    void Command2_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // the close box and Escape act as Cancel
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Key(int key);
    void Store();
    // True when every box holds a height within the stage's reach; else the
    // refusal is shown and the first bad box selected.
    bool BoxesHoldHeights();
    Kind kind_;
    commands::StepValueTexts& values_;
    Hooks hooks_;
    std::vector<QLineEdit*> boxes_;
};

// The step line's two parameter lines while teaching: the negated box values
// (the values as typed), each with a leading blank when not negative.
std::vector<std::string> StepLineParameterLines(const commands::StepValueTexts& values);
// A replayed step line: the boxes get the negated values of its first two
// parameter lines (missing lines count 0).
void ReplayStepLine(commands::StepValueTexts& values, const std::vector<std::string>& lines);

} // namespace dialogs
