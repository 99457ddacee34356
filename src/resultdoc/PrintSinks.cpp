/*
 * Turns the page drawing calls of a print job into painting on a PDF writer or a printer.
 * PainterSink does the drawing and measuring for both; PdfSink and PrinterSink own the device,
 * start the painter in their constructors and finish the job in End(). The two Open functions
 * return a job only when its painter has started. A job destroyed without End() is abandoned.
 */
#include "resultdoc/PrintSinks.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "platform/files/Files.h"
#include "platform/forms/CatalogueFont.h"

namespace resultdoc {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Paints on a paged device; the owner of the device ends the job.
class PainterSink : public PageSink {
public:
    // Called by the derived constructors, because the device is a member of the derived class and
    // does not exist yet while this base is built. The device must outlive the painting.
    void Start(QPagedPaintDevice& device) {
        device_ = &device;
        ok_ = painter_.begin(&device);
        // Width 0 is a cosmetic pen: one device pixel at every resolution.
        if (ok_) painter_.setPen(QPen(Qt::black, 0));
    }
    bool Started() const { return ok_; }
    // A job given up before its end leaves its device unpainted.
    void Abandon() {
        if (painter_.isActive()) painter_.end();
    }

    int32_t PageWidth() const override { return device_->width(); }
    int32_t PageHeight() const override { return device_->height(); }
    int32_t Dpi() const override { return device_->logicalDpiY(); }
    void SetFont(const PrintFont& font) override {
        QFont f;
        platform::forms::SetCatalogueFamily(f, Q(font.name));
        // Qt refuses a point size of 0 or less, so such a font gets 10 points.
        f.setPointSizeF(font.size > 0 ? font.size : 10);
        f.setBold(font.bold);
        f.setItalic(font.italic);
        painter_.setFont(f);
    }
    int32_t LineHeight() const override {
        // Measured against the device, so that heights and widths come in its pixels and not in
        // those of the screen.
        const QFontMetrics fm(painter_.font(), device_);
        return fm.height() + std::max(0, fm.leading());
    }
    int32_t TextWidth(const std::string& text) const override {
        return QFontMetrics(painter_.font(), device_).horizontalAdvance(Q(text));
    }
    void Text(int32_t x, int32_t y, const std::string& text) override {
        const QFontMetrics fm(painter_.font(), device_);
        // Callers give the top of the line, while drawText() wants the baseline; the ascent lies
        // between the two.
        painter_.drawText(x, y + fm.ascent(), Q(text));
    }
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        painter_.drawLine(x1, y1, x2, y2);
    }
    void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        painter_.drawRect(x1, y1, x2 - x1, y2 - y1);
    }
    std::optional<std::pair<int32_t, int32_t>>
    PictureSize(const std::filesystem::path& file) const override {
        const QImage image(Q(file.string()));
        if (image.isNull()) return std::nullopt;
        // The picture's natural size: its pixels at the screen's 96 per inch.
        const double scale = Dpi() / 96.0;
        // At 600 pixels per inch a picture 96 pixels wide becomes 600 wide, one inch on paper.
        return std::make_pair(static_cast<int32_t>(image.width() * scale),
                              static_cast<int32_t>(image.height() * scale));
    }
    void Picture(int32_t x, int32_t y, const std::filesystem::path& file) override {
        const QImage image(Q(file.string()));
        if (const auto size = PictureSize(file))
            painter_.drawImage(QRect(x, y, size->first, size->second), image);
    }
    void NewPage() override { device_->newPage(); }
    bool Finish(std::string& error) {
        if (!ok_ || !painter_.end()) {
            error = "the page could not be drawn";
            return false;
        }
        return true;
    }

private:
    QPagedPaintDevice* device_ = nullptr;
    mutable QPainter painter_;
    bool ok_ = false;
};

class PdfSink : public PainterSink {
public:
    explicit PdfSink(std::filesystem::path file) : file_(std::move(file)), buffer_(&bytes_) {
        buffer_.open(QIODevice::WriteOnly);
        pdf_ = std::make_unique<QPdfWriter>(&buffer_);
        pdf_->setPageSize(QPageSize(QPageSize::Letter));
        // With no margins the drawing area is the full letter page, 5100 by 6600 pixels at 600 per
        // inch. The layout is set before Start(), where painting begins.
        pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf_->setResolution(600);
        Start(*pdf_);
    }
    // Members of this class go before those of the base, so the painter must end here, while the
    // writer and its buffer still exist.
    ~PdfSink() override { Abandon(); }
    bool End(std::string& error) override {
        if (!Finish(error)) return false;
        // The writer goes before its bytes are read, so nothing can be added to them afterwards.
        // Only then is the target file replaced; until this point the job has lived in memory.
        pdf_.reset();
        return platform::files::ReplaceFile(
            file_, std::string_view(bytes_.constData(), static_cast<size_t>(bytes_.size())),
            &error);
    }

private:
    std::filesystem::path file_;
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> pdf_;
};

class PrinterSink : public PainterSink {
public:
    explicit PrinterSink(const std::string& title) : printer_(QPrinter::HighResolution) {
        printer_.setDocName(Q(title));
        Start(printer_);
    }
    ~PrinterSink() override { Abandon(); }
    bool End(std::string& error) override {
        if (!Finish(error)) return false;
        // A painter that ended well does not prove that the printer took the job, so its state is
        // asked as well.
        if (printer_.printerState() == QPrinter::Error) {
            error = "the printer reported an error";
            return false;
        }
        return true;
    }

private:
    QPrinter printer_;
};

} // namespace

std::unique_ptr<PageSink> OpenPdfJob(const std::filesystem::path& file, std::string& error) {
    auto sink = std::make_unique<PdfSink>(file);
    if (!sink->Started()) {
        error = "the PDF file could not be started";
        return nullptr;
    }
    return sink;
}

std::unique_ptr<PageSink> OpenPrinterJob(const std::string& title, std::string& error) {
    auto sink = std::make_unique<PrinterSink>(title);
    if (!sink->Started()) {
        error = "the printer could not start the document";
        return nullptr;
    }
    return sink;
}

} // namespace resultdoc
