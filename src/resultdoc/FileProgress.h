#pragma once
// A long read or write of the result window keeps the program answering:
// each step turns the event loop once (the operator's keys and clicks wait
// until the work is done, so nothing changes the document under way), and
// once the work takes longer than a moment a progress window names the file.
#include <QPointer>
#include <filesystem>

class QProgressDialog;
class QWidget;

namespace resultdoc {

class FileProgress {
public:
    FileProgress(QWidget* parent, const std::filesystem::path& file);
    ~FileProgress();
    FileProgress(const FileProgress&) = delete;
    FileProgress& operator=(const FileProgress&) = delete;

    // `done` (0..1) of the work is through.
    void Step(double done);

private:
    QPointer<QProgressDialog> dialog_;
};

} // namespace resultdoc
