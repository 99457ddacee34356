/*
 * Asks the operator for one file in a modal dialog set up for opening or saving, and returns its
 * path as UTF-8 text.
 */
#include "app/ProgramFileDialog.h"

#include <QFileDialog>

#include "platform/files/Files.h"

namespace app {

std::string ChooseProgramFile(QWidget* parent, FileChoice mode, const char* objectName,
                              const QString& title, const QString& filter, const char* suffix) {
    QFileDialog dialog(parent, title,
                       QString::fromStdString(platform::files::ProgramFolder().string()), filter);
    dialog.setObjectName(objectName);
    const bool save = mode == FileChoice::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; ExistingFile would refuse it.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // With "REP", a typed "part1" comes back as "part1.REP".
    if (suffix) dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace app
