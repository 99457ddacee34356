#pragma once
// The two windows that choose a program file: the save window shown when
// teaching ends from the measuring window (Save, Don't save, Exit) and the
// open window that starts a run (OK, Cancel). Both start in the folder they
// are given and offer a drive list (Drive1), a folder list (Dir1: the folder's
// path from its drive down, then its sub-folders; a double click walks into
// one) and the chosen folder's ".REP" files (any letter case); a click on a
// file puts its name into Text1; the name needs at least 5 characters.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "partprogram/FolderLists.h"
#include "partprogram/frmVEREPSV.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace partprogram {

class ProgramFileWindow : public QDialog {
    Q_OBJECT
public:
    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QLabel* DirPath = nullptr;
    QListWidget* File1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;

    // The folder the lists show (and a file is opened from or saved into).
    const std::filesystem::path& Folder() const { return folder_; }
    // Moves the lists to `folder`. A folder that cannot be read is reported
    // (the lists keep the folder they showed) and false is returned.
    bool ChangeFolder(const std::filesystem::path& folder);

    // The full path a Dir1 entry stands for.
    static std::filesystem::path EntryPath(const QListWidgetItem* item);

protected:
    // `report` tells the operator why a drive or folder cannot be read.
    ProgramFileWindow(std::filesystem::path folder, std::function<std::string(int16_t)> msg,
                      std::function<void(const std::string&)> report, QWidget* parent);
    QString Text(int16_t n) const;
    std::filesystem::path folder_;
    std::function<std::string(int16_t)> msg_;

private:
    void ShowFolder(const FolderListing& listing);
    std::function<void(const std::string&)> report_;
    std::vector<std::filesystem::path> drives_;
};

// frmVEREPSV's window.
class RepeatSaveWindow : public ProgramFileWindow {
    Q_OBJECT
public:
    // `lines` gives the program at the moment Save is pressed; `error` shows
    // a failed save (the window stays open).
    RepeatSaveWindow(std::filesystem::path folder, std::function<std::string(int16_t)> msg,
                     std::function<std::vector<std::string>()> lines,
                     std::function<void(const std::string&)> error,
                     std::function<void(const std::string&)> report, QWidget* parent = nullptr);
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
                     std::function<void(const std::string&)> report, QWidget* parent = nullptr);
    QPushButton* Command2 = nullptr; // cancel
    // The file chosen by OK or a double click; empty when cancelled.
    const std::filesystem::path& Chosen() const { return chosen_; }

private:
    std::filesystem::path chosen_;
};

} // namespace partprogram
