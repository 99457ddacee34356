#pragma once
// The program's own help viewer: the help file (HTML, shipped beside the
// program) in a window of the program, opened at its contents or at an index
// keyword. Links inside the file are followed in the viewer; nothing is
// handed to another program.
#include <QWidget>
#include <filesystem>
#include <string>

class QTextBrowser;

namespace platform {
class UserPrompt;
}

namespace dialogs {

// The file the help-file setting names: the name in the program folder
// (whatever its letter case), or, for a compiled-help name (".chm") or a name
// that is not there, the HTML file of the same stem. Empty when none exists.
std::filesystem::path FindHelpFile(const std::filesystem::path& folder, const std::string& name);

class HelpViewer : public QWidget {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* parent = nullptr);
    // Loads `file` and shows it at the anchor `keyword` (the contents when
    // empty or when the file has no such anchor). False when the file cannot
    // be read.
    bool Open(const std::filesystem::path& file, const std::string& keyword);

private:
    QTextBrowser* browser_ = nullptr;
};

// Opens the help file `name` of the program folder in the one help window of
// `owner` (a window of its own, created on first use, then raised), at
// `keyword` or at the contents. A file that cannot be shown is reported in a
// box titled `title`; then null.
HelpViewer* ShowHelp(QWidget* owner, const std::string& name, const std::string& keyword,
                     platform::UserPrompt& prompt, const std::string& title);

} // namespace dialogs
