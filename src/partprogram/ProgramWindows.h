#pragma once
// The two windows that choose a program file in the program's folder: the
// save window shown when teaching ends from the measuring window (Save,
// Don't save, Exit) and the open window that starts a run (OK, Cancel). Both
// list the folder's ".REP" files (any letter case); a click puts the name
// into Text1; the name needs at least 5 characters.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "partprogram/frmVEREPSV.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace partprogram {

class ProgramFileWindow : public QDialog {
    Q_OBJECT
public:
    QLabel* DirPath = nullptr;
    QListWidget* File1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    ProgramFileWindow(std::filesystem::path folder, std::function<std::string(int16_t)> msg,
                      QWidget* parent);
    void Fill(const std::vector<std::string>& names);
    std::filesystem::path folder_;
    std::function<std::string(int16_t)> msg_;
};

// frmVEREPSV's window.
class RepeatSaveWindow : public ProgramFileWindow {
    Q_OBJECT
public:
    // `lines` gives the program at the moment Save is pressed; `error` shows
    // a failed save (the window stays open).
    RepeatSaveWindow(std::filesystem::path folder, std::function<std::string(int16_t)> msg,
                     std::function<std::vector<std::string>()> lines,
                     std::function<void(const std::string&)> error, QWidget* parent = nullptr);
    QPushButton* Command2 = nullptr;   // don't save
    QPushButton* Command3D1 = nullptr; // exit
    frmVEREPSV& State() { return state_; }

private:
    frmVEREPSV state_;
};

// frmVEREPEAT's window: OK hands the chosen path on.
class RepeatOpenWindow : public ProgramFileWindow {
    Q_OBJECT
public:
    RepeatOpenWindow(std::filesystem::path folder, std::function<std::string(int16_t)> msg,
                     QWidget* parent = nullptr);
    QPushButton* Command2 = nullptr; // cancel
    // The file chosen by OK or a double click; empty when cancelled.
    const std::filesystem::path& Chosen() const { return chosen_; }

private:
    std::filesystem::path chosen_;
};

} // namespace partprogram
