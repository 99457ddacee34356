/*
 * Runs pdftotext as a child process and returns its standard output.
 */
#include "PdfText.h"

#include <QProcess>
#include <QStringList>

std::string PdfText(const std::filesystem::path& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    // A pdftotext that cannot start also fails the wait, giving empty text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput().toStdString();
}
