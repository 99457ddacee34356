/*
 * Shows how far a file read or write has come in a progress window without a cancel button, and
 * keeps the event loop turning meanwhile. The constructor prepares the window, the work calls
 * Step() with the share done, and the destructor takes the window away.
 */
#include "resultdoc/FileProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace resultdoc {

namespace {

constexpr int kSteps = 1000;
constexpr int kMomentMs = 400; // shorter work shows no window

} // namespace

FileProgress::FileProgress(QWidget* parent, const std::filesystem::path& file)
    : dialog_(new QProgressDialog(parent)) {
    dialog_->setObjectName("ResultFileProgress");
    dialog_->setWindowTitle("Result and Edit");
    dialog_->setLabelText(QString::fromStdString(file.string()));
    dialog_->setCancelButton(nullptr); // a half-read file is nothing to keep
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, kSteps);
    dialog_->setMinimumDuration(kMomentMs);
    dialog_->setValue(0);
}

FileProgress::~FileProgress() {
    // The pointer is null when the parent has already deleted the dialog; deleting null does
    // nothing.
    delete dialog_.data();
}

void FileProgress::Step(double done) {
    if (dialog_) dialog_->setValue(static_cast<int>(std::clamp(done, 0.0, 1.0) * kSteps));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace resultdoc
