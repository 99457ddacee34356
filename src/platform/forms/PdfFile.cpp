/*
 * Renders a PDF into a byte array and hands the finished bytes to ReplaceFile, so a return before
 * that leaves the disk untouched.
 */
#include "platform/forms/PdfFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <string_view>

#include "platform/files/Files.h"

namespace platform::forms {

bool WritePdfFile(const std::string& file, QPageSize::PageSizeId size, int dpi,
                  const std::function<bool(QPagedPaintDevice&, QPainter&, std::string&)>& draw,
                  std::string& error) {
    QByteArray bytes;
    {
        // The inner scope destroys painter, writer and buffer, in that order, before bytes is read
        // below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(size));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(dpi);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            error = "the document could not be started";
            return false;
        }
        if (!draw(pdf, painter, error)) return false;
        // An inactive painter means that draw has already ended it; ending it again would fail.
        if (painter.isActive() && !painter.end()) {
            error = "the document could not be finished";
            return false;
        }
    }
    return files::ReplaceFile(
        file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error);
}

} // namespace platform::forms
