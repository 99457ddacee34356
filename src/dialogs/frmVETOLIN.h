#pragma once
// The tolerance dialog of one judged output item: the item name and its
// measured value shown, nominal, upper and lower deviation typed (by keyboard
// or keypad). OK judges the values (JudgeTolerance) and, while a part program
// is taught, adds the item's tolerance line; Ignore hands back the measured
// value without a judgement. The boxes live in the kernel's TolDialogState,
// so a replay or a test answers without the window.
#include "dialogs/DialogParts.h"
#include "kernel/Tolerance.h"

namespace dialogs {

// What the dialog needs of the program around it.
struct TolDialogHooks : DialogHooks {
    // The taught program is being recorded.
    std::function<bool()> teaching;
    // Appends a line to the taught program.
    std::function<void(const std::string&)> appendTaught;
    // "I ", "J " or "K " while a direction component is judged, "ID", "JD"
    // or "KD" while a working-plane difference is (its caption names the
    // axis); the taught line takes it as its tag and empties it.
    std::string* tolCompTag = nullptr;
};

// The item has only an upper limit (typed as the nominal): its caption starts
// with "F" or is the caption of P, V, N, PA, VT or NN.
bool IsOneSidedItem(const std::string& caption, const MessageText& msg);

// The item tags the report hands over instead of the caption's.
bool IsComponentTag(const std::string& tag);

// Tag of the item named by `caption` in a taught tolerance line: the tag of
// the report's item name, else the caption's first two characters.
std::string TolItemTag(const std::string& caption, const MessageText& msg);

// What the dialog shows each time it opens: the typed boxes and the result
// emptied, the measured value made absolute under SetABS, a one-sided item's
// tolerance boxes holding the one-sided marker. Returns whether the item is
// one-sided.
bool TolDialogActivate(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings,
                       const MessageText& msg);

// A typed text that would change the taught tolerance line (its field
// separators ";" and "*", or a line break).
bool BreaksTolLine(const std::string& text);
// True when a typed nominal or limit reads as a length within the stage's
// reach (an empty box reads 0), or is the one-sided marker.
bool ToleranceValueReads(const std::string& text, char decimalMark);

enum class TolOk : uint8_t {
    Judged,   // all three boxes held a value: judged (and taught while teaching)
    Unjudged, // a box was empty: the line holds the measured value only
    Refused,  // a box holds a separator of the taught line, or a number beyond
              // any length: nothing done
};

// OK on the dialog's state: judges, and while teaching appends the tolerance
// line "*" tag "  " nominal ";" upper ";" lower "*". A box holding ";", "*"
// or a line break is refused before anything is judged.
TolOk TolDialogOk(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings,
                  const TolDialogHooks& hooks);

// Ignore: the typed boxes emptied, the measured value with five empty fields
// and no judgement; nothing taught.
void TolDialogIgnore(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings);

class frmVETOLIN : public QDialog {
    Q_OBJECT
public:
    // Opening the dialog runs its activation on `state`.
    frmVETOLIN(kernel::TolDialogState& state, kernel::ToleranceSettings settings,
               TolDialogHooks hooks, QWidget* parent = nullptr);

    QLabel* pnl3dMeasuName = nullptr;
    QLabel* txtMeasuValue = nullptr;
    QLineEdit* txtNominal = nullptr;
    QLineEdit* UpperTol = nullptr;
    QLineEdit* LowerTol = nullptr;
    QLabel* Panel3D3 = nullptr;               // nominal caption
    QLabel* Panel3D4 = nullptr;               // prompt
    QLabel* Panel3D5 = nullptr;               // upper caption
    QLabel* Panel3D7 = nullptr;               // lower caption
    QPushButton* Command1 = nullptr;          // OK
    QPushButton* Command2 = nullptr;          // Ignore
    std::array<QPushButton*, 14> Command3D{}; // keypad keys 1..13
    // The box the keypad types into: 1 nominal, 2 upper, 3 lower.
    int KeypadTarget = 1;

    void Command1_Click();
    void Command2_Click();

protected:
    // The frame's close box and Escape act as Ignore.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Key(int key);
    QLineEdit* Target() const;
    void Store();
    kernel::TolDialogState& state_;
    kernel::ToleranceSettings settings_;
    TolDialogHooks hooks_;
};

} // namespace dialogs
