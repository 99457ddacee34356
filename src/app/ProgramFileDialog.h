#pragma once
// The links' file dialogs: Qt's own dialog (not the platform's), opened in
// the program folder, one file chosen. The object name is the one the
// window's dialog control had, by which the dialog is found.
#include <QString>
#include <string>

class QWidget;

namespace app {

enum class FileChoice {
    Open, // an existing file
    Save, // any name
};

// The chosen file's path; empty when cancelled. `suffix` (without its dot):
// the ending a name typed without one takes.
std::string ChooseProgramFile(QWidget* parent, FileChoice mode, const char* objectName,
                              const QString& title, const QString& filter,
                              const char* suffix = nullptr);

} // namespace app
