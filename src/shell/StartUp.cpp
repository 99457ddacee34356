/*
 * Prepares the target folder from the shipped files and offers the index search to the operator.
 * SetAsideUnreadableSettings renames damaged files, and CopyShippedFiles fills in whatever is
 * absent. Run in that order, a file moved aside counts as missing and the shipped one takes its
 * place; the other way round the gap would remain.
 */
#include "shell/StartUp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"

namespace shell {

std::vector<std::filesystem::path> SetAsideUnreadableSettings(const QString& sourceFolder,
                                                              const std::filesystem::path& target) {
    namespace pp = platform::profile;
    std::vector<std::filesystem::path> setAside;
    // Only names found directly in the shipped folder are checked; subfolders and other files in
    // the target are left alone.
    for (const QString& name : QDir(sourceFolder).entryList(QDir::Files)) {
        const std::filesystem::path file = platform::files::FindNoCase(target, name.toStdString());
        const auto problem = pp::SettingsFileProblemOf(file);
        if (!problem) continue;
        const std::filesystem::path aside =
            platform::files::FreeFileName(file.string() + ".unreadable");
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        // The problem is noted even when the rename fails. The empty name then tells the report
        // that the file stayed where it was, and it is missing from the returned list.
        pp::NoteUnreadableSettingsFile(file, *problem, ec ? std::string() : aside.string());
        if (!ec) setAside.push_back(aside);
    }
    return setAside;
}

std::vector<std::string> CopyShippedFiles(const QString& sourceFolder,
                                          const std::filesystem::path& target,
                                          std::vector<std::string>* errors) {
    std::vector<std::string> copied;
    const QDir source(sourceFolder);
    QDirIterator it(sourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const std::string relative = source.relativeFilePath(from).toStdString();
        // The relative path keeps subfolders, so "sub/a.txt" lands in the folder "sub" of the
        // target.
        const std::filesystem::path to = target / relative;
        std::error_code ec;
        // Files already present are never overwritten, which keeps the operator's changed
        // settings.
        if (std::filesystem::exists(to, ec)) continue;
        // A file of the same name in another case counts as present.
        if (relative.find('/') == std::string::npos &&
            std::filesystem::exists(platform::files::FindNoCase(target, relative), ec))
            continue;
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly)) {
            // A failure costs only this file and the loop goes on; callers that want no reasons
            // pass a null list.
            if (errors) errors->push_back("cannot read " + from.toStdString());
            continue;
        }
        const QByteArray bytes = in.readAll();
        // The error code is not looked at here, since a folder that could not be made shows up as
        // a failed write in the next step.
        std::filesystem::create_directories(to.parent_path(), ec);
        std::string why;
        if (!platform::files::ReplaceFile(
                to, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &why)) {
            if (errors) errors->push_back("cannot write " + to.string() + ": " + why);
            continue;
        }
        copied.push_back(relative);
    }
    return copied;
}

bool IndexSearchOffered(const std::string& linearCard, int16_t initialGoHome, int16_t galilDMC) {
    // All three settings must match, otherwise the operator is not asked at all.
    return linearCard == "O" && initialGoHome == 1 && galilDMC == 1;
}

bool OfferIndexSearch(const std::string& linearCard, int16_t initialGoHome, int16_t galilDMC,
                      IndexSearchSteps& steps, platform::UserPrompt& ui, const MessageText& msg,
                      const std::string& appTitle) {
    if (!IndexSearchOffered(linearCard, initialGoHome, galilDMC)) return false;
    // False covers both a search not offered and one declined.
    if (ui.MsgBox(msg(1456), platform::vbYesNo, appTitle) != platform::vbYes) return false;
    steps.RunHomeSearch();
    steps.EnableMeasuringTimers();
    steps.WaitForHome();
    // True means that the steps were run, not that home was found, because no result of theirs is
    // read.
    return true;
}

} // namespace shell
