/*
 * Breaks the log text into pages measured in inches, then draws them through one routine on either
 * a PDF or the default printer. PrintResultLog picks the device and repeats a failed start or
 * write until it succeeds or GiveUp returns true. DrawPages scales by the resolution it is handed,
 * so that must be the device's own.
 */
#include "measuring/LogPrintout.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/forms/PdfFile.h"
#include "platform/prompt/UserPrompt.h"

namespace measuring {

namespace {
constexpr double kPageHeight = 11.0; // inches
constexpr double kLeft = 1.0;        // left margin, inches
constexpr int kPdfDpi = 1200;        // dots per inch of a printout to a file
} // namespace

// Walks the text once, opening a page only when a further character arrives: text that ends just
// as a page fills gets no empty page after it, and empty text gives no pages.
std::vector<PrintedPage> PaginateLog(const std::string& text, double lineHeight,
                                     const std::string& date) {
    std::vector<PrintedPage> pages;
    double y = 0;
    bool atTop = true;
    std::string line;
    auto putLine = [&](const std::string& l) {
        pages.back().Lines.push_back(l);
        y += lineHeight;
        // Tested after the line is placed, so a page holds at least one line. With a height of
        // 0.25, y starts at 0.5 and 38 lines bring it to 10.0, where exactly four heights remain;
        // the 39th leaves 0.75 and closes the page.
        if (kPageHeight - y < 4 * lineHeight) {
            atTop = true;
            y = 0;
        }
    };
    for (char ch : text) {
        if (atTop) {
            pages.push_back({date + " ///  Page: " + std::to_string(pages.size() + 1), {}});
            y = 2 * lineHeight; // the head and the empty line under it
            atTop = false;
        }
        if (ch == '\n') {
            putLine(line);
            line.clear();
        } else if (ch != '\r') {
            // Carriage returns are dropped, so "\r\n" counts as one break.
            line.push_back(ch);
        }
    }
    // A page is open here, since the first character of this line opened one if needed.
    if (!line.empty()) putLine(line); // the last line without a line break
    return pages;
}

bool HasSystemPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

namespace {

// Draws the pages on a device that is already painting.
void DrawPages(QPagedPaintDevice& device, QPainter& painter, double dpi, const std::string& text) {
    const QFontMetricsF fm(painter.font(), &device);
    // 300 dots at 1200 dpi give 0.25 inch.
    const double h = fm.height() / dpi; // text height in inches
    const auto pages =
        PaginateLog(text, h, QDate::currentDate().toString("MM-dd-yyyy").toStdString());
    for (size_t p = 0; p < pages.size(); ++p) {
        // A device that is painting already has its first page.
        if (p > 0) device.newPage();
        double y = 0;
        auto put = [&](const std::string& s) {
            // drawText places the baseline, so the ascent is added to put the top of the text at
            // y.
            painter.drawText(QPointF(kLeft * dpi, y * dpi + fm.ascent()),
                             QString::fromStdString(s));
            y += h;
        };
        put(pages[p].Head);
        // With the head this makes the two heights PaginateLog reserves; change both together.
        y += h;
        for (const std::string& l : pages[p].Lines)
            put(l);
    }
}

// Beep, the reason, then message 370 as a Yes/No question titled 371: true
// when the operator gives the printout up (Yes).
bool GiveUp(platform::UserPrompt& ui, const std::function<std::string(int16_t)>& msg,
            const std::string& reason) {
    ui.Beep();
    ui.MsgBox(reason);
    return ui.MsgBox(msg(370), platform::vbYesNo, msg(371)) == platform::vbYes;
}

} // namespace

bool PrintResultLog(const std::string& text, const std::string& pdfFile, platform::UserPrompt& ui,
                    const std::function<std::string(int16_t)>& msg) {
    // A named file wins even when a printer exists.
    if (!pdfFile.empty() || !HasSystemPrinter()) {
        const std::string file = pdfFile.empty() ? "ResultLog.pdf" : pdfFile;
        // Called anew for each try, so a retry draws the whole text again.
        const auto draw = [&text](QPagedPaintDevice& pdf, QPainter& painter, std::string&) {
            DrawPages(pdf, painter, kPdfDpi, text);
            return true;
        };
        for (;;) {
            std::string error;
            if (platform::forms::WritePdfFile(file, QPageSize::Letter, kPdfDpi, draw, error))
                return true;
            if (GiveUp(ui, msg, "The printout could not be written to \"" + file + "\": " + error))
                return false;
        }
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // The left margin and the page height count from the sheet's edge, so the printer's own
    // margins must not shift the origin.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    while (!painter.begin(&printer))
        if (GiveUp(ui, msg, "The printer could not start the document")) return false;
    DrawPages(printer, painter, printer.resolution(), text);
    return painter.end();
}

} // namespace measuring
