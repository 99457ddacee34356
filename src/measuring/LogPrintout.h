#pragma once
// The result log printout: pages on a letter sheet (8.5 x 11 in), each
// headed by the date and the page number and an empty line, every line one
// inch from the left edge; a new page as soon as less than four text
// heights remain. The text after the last line break is printed as well.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class UserPrompt;
}

namespace measuring {

struct PrintedPage {
    std::string Head; // "MM-DD-YYYY ///  Page: n"
    std::vector<std::string> Lines;
};

// `lineHeight` is the text height in inches; `date` the "MM-DD-YYYY" text.
std::vector<PrintedPage> PaginateLog(const std::string& text, double lineHeight,
                                     const std::string& date);

// True when the system has a default printer.
bool HasSystemPrinter();

// Prints `text` into the PDF file `pdfFile` when it is given, else on the
// system's default printer ("ResultLog.pdf" in the current folder when there
// is none). The PDF is written under a temporary name and renamed, so a
// failed write leaves an earlier file of that name as it was. A printer that
// cannot start or a file that cannot be written is reported (beep, the
// error, message 370 as a Yes/No question titled 371): No tries again, Yes
// gives the printout up. True when printed.
bool PrintResultLog(const std::string& text, const std::string& pdfFile, platform::UserPrompt& ui,
                    const std::function<std::string(int16_t)>& msg);

} // namespace measuring
