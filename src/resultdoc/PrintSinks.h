#pragma once
// Page sinks that paint: a PDF file (written whole when the job ends, so a
// failed job leaves an earlier file of that name as it was) and the system
// printer.
#include <filesystem>
#include <memory>
#include <string>

#include "resultdoc/ResultPrint.h"

namespace resultdoc {

// A job into the PDF file `file` on a letter page at 600 pixels per inch.
std::unique_ptr<PageSink> OpenPdfJob(const std::filesystem::path& file, std::string& error);

// A job on the system's default printer; nullptr with `error` when it cannot start.
std::unique_ptr<PageSink> OpenPrinterJob(const std::string& title, std::string& error);

} // namespace resultdoc
