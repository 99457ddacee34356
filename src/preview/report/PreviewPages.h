#pragma once
// The pages of the result document's print preview: every page is composed
// once, with a painter on an off-screen canvas in pixels, and kept in the
// page store; paging, zooming and scrolling afterwards only show stored
// pages. Page 1 starts with the header box (date, time, user name, notes)
// and the graph picture; then come the records of the element range, each
// as its title line and the body of the current view type (text lines,
// detail grids, tolerance tables), breaking to new pages by themselves.
// No widgets: the preview window shows what this composes.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "resultdoc/ResultDocument.h"
#include "resultdoc/ResultPrint.h"

struct PreviewReach;
namespace preview::report {

inline constexpr int kMaxPages = 500;
inline constexpr int kTableIndent = 40;        // header box, grids and tables from the left margin
inline constexpr int kBottomRoom = 60;         // a line position below height - 60 fills the page
inline constexpr double kCanvasTwipsW = 11895; // an A4 sheet at full size
inline constexpr double kCanvasTwipsH = 16800;
inline constexpr double kTwipsPerPx = 10000.0 / 667.0;

// A picture file, or a null image when it is missing, cut short or no
// picture (a BMP whose header promises more bytes than the file holds is
// taken as cut short).
QImage ReadPicture(const std::filesystem::path& file);

// Centimetres of the print dialog's margin boxes in canvas pixels.
double CmToPx(double cm);
// The canvas in pixels: the design size of the sheet at the screen's 15 twips
// to the pixel.
QSize CanvasSize();

// Colours are Windows colour values: red in the low byte, then green, blue.
QColor ColorOf(uint32_t value);
// The black-and-white printout's look: unchanged in colour mode, else white
// stays white and every other colour becomes black.
uint32_t PrvColorFilter(uint32_t color, bool colorMode);

struct PreviewFont {
    QString name;
    float size = 10; // points
    bool bold = false;
    bool italic = false;
};

// The preview's colours (1..6) and fonts (1..3) from the settings file,
// [VEMOEditor/Color] "prvhColor(i)" and [VEMOEditor/Font/Print]
// "prvftSize(i)", "prvftBold(i)", "prvftItalic(i)"; a key that is missing,
// empty or no number takes its default. Every font is named `face`.
struct PreviewStyle {
    std::array<uint32_t, 7> PrvColor{};
    std::array<PreviewFont, 4> PrvFont{};
};
PreviewStyle ReadPreviewStyle(const std::string& ini, const QString& face);

// What the preview window hands to the composition.
struct PreviewSetup {
    PreviewStyle style;
    float TopMarginPx = 0, LeftMarginPx = 0, BottomMarginPx = 0;
    int32_t RangeFirst = 1, RangeLast = 999; // element numbers, as the printout takes them
    int32_t MeasuNo = 1;                     // the next measure number; the newest is one less
    int16_t PrintMode = 0;                   // 0 graph and data, 1 graph only, 2 data only
    bool ColorMode = true;
    std::string UserName, Notes; // notes with CR LF line breaks
    resultdoc::PrintHeader header;
    QString canvasFace;             // the result window's font: line height and notes widths
    QString headerFace;             // the catalogue's font for the header texts
    std::filesystem::path LogoFile; // the graph picture
    QSize canvas = CanvasSize();
};

// Finished pages, kept compressed: a page in the store costs a few tens of
// kilobytes instead of megabytes, so 500 of them fit.
class PageStore {
public:
    void Add(const QImage& page);
    int Count() const { return static_cast<int>(pages_.size()); }
    // Page n (1-based); a null image outside 1..Count.
    QImage Page(int n) const;
    void Clear() { pages_.clear(); }

private:
    struct Stored {
        QSize size;
        QByteArray bits;
    };
    std::vector<Stored> pages_;
};

// What was put on a page, for the window's tests and the program's checks.
struct Placed {
    enum class Kind { Text, Line, Rect, Picture };
    Kind kind = Kind::Text;
    int page = 1;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // text: its top-left corner
    uint32_t color = 0;
    std::string text;
    int16_t record = 0; // the record a title line belongs to, else 0
};

class PreviewComposer {
    // The tests look inside through tests/support/PreviewReach.h.
    friend struct ::PreviewReach;

public:
    // `msg` gives catalogue texts; `warn` shows a warning box.
    PreviewComposer(const resultdoc::ResultDocState& doc, PreviewSetup setup,
                    std::function<std::string(int16_t)> msg,
                    std::function<void(const std::string&)> warn);

    // Composes every page into the store. Stops at 500 pages (message 1510,
    // shown once); a graph picture that cannot be read is left out with one
    // warning.
    void Preview();

    const PageStore& Pages() const { return store_; }
    int PageCount() const { return store_.Count(); }

    // The geometry the composition sets and the window's rulers follow.
    int32_t ContentLeft() const;
    int32_t ContentWidth() const;
    int32_t CellWidth = 0;
    int32_t TableWidth = 0;
    std::array<int32_t, 3> TolColWidth{};
    int32_t PageTopPx = 0;
    int32_t LineHeight = 0; // the canvas font of the header, fixed for the composition

    // The drawing procedures, each at the line position `y`, which they move
    // down; each makes its own page breaks.
    void DrawRecordTitle(int16_t rec, int32_t& y);
    void DrawResultLinesTolOff(int16_t rec, int32_t& y);
    void DrawResultLinesTolOn(int16_t rec, int32_t& y);
    void DrawDetailGrid(int16_t rec, int32_t& y);
    void DrawNameValue(int32_t x, int32_t y, const std::string& text);
    void DrawTolRow(int32_t y, const std::string& text);

    // Full when the line position lies below height - 60; equality is not full.
    bool PageFull(int32_t y) const;
    // Stores the canvas as the next page and starts a new one at the page top;
    // false when 500 pages are full (composition stops).
    bool PageBreak(int32_t& y);

private:
    void Begin();
    void SelectFont(int16_t which);
    void UseFont(const QString& face, float size);
    int32_t FontLine() const; // height plus external leading of the painter's font
    int32_t Width(const std::string& text) const;
    void SetColor(uint32_t color);
    uint32_t Filtered(int i) const;
    void Print(int32_t x, int32_t y, const std::string& text, int16_t record = 0);
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
    void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
    bool BreakIfFull(int32_t& y); // false when the composition stopped
    // A result line in font 2 and its colour, then `gap` pixels more than the
    // font's line; false when the composition stopped.
    bool TextLine(const std::string& line, int32_t gap, int32_t& y);
    void Header(int32_t& y);
    void GraphPicture(int32_t& y);
    void Grid(const resultdoc::ResultRecord& record, const resultdoc::DetailSplit& split,
              bool layout3, int32_t& y);
    void TolTable(const resultdoc::DetailSplit& split, int32_t& y);

    const resultdoc::ResultDocState& doc_;
    PreviewSetup s_;
    std::function<std::string(int16_t)> msg_;
    std::function<void(const std::string&)> warn_;
    QImage canvas_;
    QPainter painter_;
    PageStore store_;
    std::vector<Placed> log_;
    uint32_t pen_ = 0; // the canvas's foreground colour
    bool stopped_ = false;
};

} // namespace preview::report
