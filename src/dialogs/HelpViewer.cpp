/*
 * Finds the help file, loads it as HTML into a text browser and brings the window to the front.
 * ShowHelp drives this: the lookup runs first, then an owner's existing viewer is reused or a new
 * one made, and the window is shown only after a successful load. A failed lookup or load ends in
 * a message box and a null result.
 */
#include "dialogs/HelpViewer.h"

#include <QFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

namespace dialogs {

namespace fs = std::filesystem;

std::filesystem::path FindHelpFile(const fs::path& folder, const std::string& name) {
    const std::string trimmed = platform::basic::Trim(name);
    if (trimmed.empty()) return {};
    const fs::path named(trimmed);
    std::error_code ec;
    auto present = [&](const fs::path& p) { return fs::is_regular_file(p, ec); };
    // An absolute name keeps its own directory and ignores `folder`; a relative one may carry a
    // subdirectory.
    const fs::path base = named.is_absolute() ? named.parent_path() : folder / named.parent_path();
    const std::string leaf = named.filename().string();
    const std::string ext = platform::basic::LCase(named.extension().string());
    if (ext != ".chm") {
        const fs::path p = platform::files::FindNoCase(base, leaf);
        if (present(p)) return p;
    }
    // The program's help is HTML: the file of the same stem.
    const std::string stem = named.stem().string();
    // "Manual.chm" is looked up as "Manual.htm" first, then as "Manual.html".
    for (const char* e : {".htm", ".html"}) {
        const fs::path p = platform::files::FindNoCase(base, stem + e);
        if (present(p)) return p;
    }
    return {};
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    // ShowHelp finds an owner's viewer by this name; if the two differed, each call would make
    // another window.
    setObjectName("HelpViewer");
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = platform::forms::Named<QTextBrowser>("HelpText", this);
    // Links stay inside the viewer; nothing goes to another program.
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    layout->addWidget(browser_);
}

bool HelpViewer::Open(const fs::path& file, const std::string& keyword) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QString html = QString::fromUtf8(in.readAll());
    // Set before the HTML, so that relative image and style paths can resolve beside the file.
    browser_->setSearchPaths({QString::fromStdString(file.parent_path().string())});
    browser_->setHtml(html);
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    // Anchors are the index keywords; an unknown keyword shows the contents.
    const QString anchor = QString::fromStdString(keyword);
    // A plain text match: the keyword Probe needs name="Probe" in the file, with the same letter
    // case and double quotes.
    if (!anchor.isEmpty() && html.contains(QStringLiteral("name=\"%1\"").arg(anchor))) {
        browser_->scrollToAnchor(anchor);
    } else {
        browser_->moveCursor(QTextCursor::Start);
    }
    return true;
}

HelpViewer* ShowHelp(QWidget* owner, const std::string& name, const std::string& keyword,
                     platform::UserPrompt& prompt, const std::string& title) {
    const fs::path file = FindHelpFile(platform::files::ProgramFolder(), name);
    HelpViewer* viewer = owner ? owner->findChild<HelpViewer*>("HelpViewer") : nullptr;
    const bool made = !viewer;
    if (made) {
        viewer = new HelpViewer(owner);
        // With no owner to find it through or to delete it, the window deletes itself on close; an
        // owned one is only hidden and can be reused.
        if (!owner) viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (file.empty() || !viewer->Open(file, keyword)) {
        prompt.MsgBox("The help file \"" + name + "\" cannot be opened.", platform::vbExclamation,
                      title);
        // A viewer from an earlier call is kept, since its owner may still be showing it.
        if (made) delete viewer;
        return nullptr;
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

} // namespace dialogs
