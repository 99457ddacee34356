#pragma once
// The text of a PDF file as poppler's pdftotext reads it (layout kept), so a
// test sees what a reader of the printout would see. Empty when the file
// cannot be read.
#include <filesystem>
#include <string>

std::string PdfText(const std::filesystem::path& pdf);
