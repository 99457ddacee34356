#pragma once
// The taught-steps window: the part program in memory, one line per row,
// with the number of the selected line, the line count, an edit box for the
// selected line, add, delete, edit, hide and stop. Hidden, never unloaded:
// the program lives in the ProgramList, not in the window.
#include <QWidget>
#include <functional>
#include <string>

class QLineEdit;
class QListView;
class QPushButton;
class QLabel;

namespace platform {
class UserPrompt;
}

namespace partprogram {

class ProgramList;

struct TaughtStepsHooks {
    std::function<std::string(int16_t)> msg;
    platform::UserPrompt* prompt = nullptr;
    std::string appTitle;
    // The stop button: ends a run or teaching (the window hides itself after).
    std::function<void()> Stop;
};

class frmVELNDATA : public QWidget {
    Q_OBJECT
public:
    frmVELNDATA(ProgramList& program, TaughtStepsHooks hooks, QWidget* parent = nullptr);

    ProgramList& Program() { return program_; }

    QListView* lstRepeatItem = nullptr;
    QLineEdit* Text1 = nullptr;        // number of the selected line (1-based)
    QLineEdit* Text2 = nullptr;        // number of lines
    QLineEdit* Text3 = nullptr;        // the selected line, edited in place
    QPushButton* Command3D1 = nullptr; // hide
    QPushButton* Command3D2 = nullptr; // add a line
    QPushButton* Command3D3 = nullptr; // delete the selected line
    QPushButton* Command3D4 = nullptr; // edit the selected line
    QPushButton* Command3D5 = nullptr; // stop
    QLabel* Panel3D3 = nullptr;
    QLabel* Panel3D4 = nullptr;

    // The selected line (0-based), -1 when none.
    int Selected() const;
    // Selects line `i` as a click does (the replay shows the line it ran).
    void SelectLine(int i);

    void Form_Activate();
    void lstRepeatItem_Click();
    void Text3_Change();
    void Command3D1_Click();
    void Command3D2_Click();
    void Command3D3_Click();
    void Command3D4_Click();
    void Command3D5_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ProgramList& program_;
    TaughtStepsHooks hooks_;
};

} // namespace partprogram
