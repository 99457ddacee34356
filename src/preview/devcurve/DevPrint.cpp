/*
 * Runs one print job, calling the same composing callback once per copy, either into a PDF file or
 * on a named printer. PrintDevPages checks the choice and obtains a device with an active painter;
 * Pages then puts a PainterSurface over them and steps through the copies. A standard exception
 * from the callback becomes a false result carrying its text.
 */
#include "preview/devcurve/DevPrint.h"

#include <QPrinter>

#include "platform/forms/CatalogueFont.h"
#include "platform/forms/PdfFile.h"
#include "preview/devcurve/PainterSurface.h"

namespace preview {

namespace {

// The pages on a device whose painter is active; false with `error` when a
// page failed (the painter is ended either way).
bool Pages(QPagedPaintDevice& device, QPainter& painter, int copies, const QString& family,
           const std::function<void(DevSurface&)>& compose, std::string& error) {
    PainterSurface surface(SurfaceKind::Printer, &painter, device.width(), device.height());
    platform::forms::SetCatalogueFamily(surface.BaseFont, family);
    try {
        for (int copy = 1; copy <= copies; ++copy) {
            // The device starts on its first page, so three copies need only two page breaks.
            if (copy > 1) device.newPage();
            compose(surface);
        }
    } catch (const std::exception& e) {
        painter.end();
        error = e.what();
        return false;
    }
    if (!painter.end()) {
        error = "the page could not be finished";
        return false;
    }
    return true;
}

} // namespace

bool PrintDevPages(const DevPrintChoice& choice, const QString& fontFamily,
                   const std::function<void(DevSurface&)>& compose, std::string& error) {
    if (choice.copies < 1) {
        error = "no copies";
        return false;
    }
    // An empty printer name selects the PDF file, which then needs a name of its own.
    if (choice.printer.empty()) {
        if (choice.pdfFile.empty()) {
            error = "no file name";
            return false;
        }
        return platform::forms::WritePdfFile(
            choice.pdfFile, QPageSize::A4, 300,
            [&](QPagedPaintDevice& pdf, QPainter& painter, std::string& why) {
                return Pages(pdf, painter, choice.copies, fontFamily, compose, why);
            },
            error);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(choice.printer));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Puts the origin at the corner of the paper rather than of the printable area, so page units
    // span the whole sheet.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "the printer could not start the document";
        return false;
    }
    return Pages(printer, painter, choice.copies, fontFamily, compose, error);
}

} // namespace preview
