#pragma once
// Printing the result document on a page sink (a printer, a PDF file, or a
// recording in the tests), in printer pixels with y growing downwards: per
// copy one job with a framed header (date, time, user name, notes), the
// graph picture, then every block of the chosen range with its title line
// and its body as the current view type shows it. Black text and rules;
// a new page whenever a line ends less than 60 pixels above the bottom.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "resultdoc/ResultDocument.h"

namespace resultdoc {

struct PrintFont {
    std::string name;
    float size = 10; // points
    bool bold = false;
    bool italic = false;
};

// One print job.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual int32_t PageWidth() const = 0;  // printable width, pixels
    virtual int32_t PageHeight() const = 0; // printable height, pixels
    virtual int32_t Dpi() const = 0;        // pixels per inch
    virtual void SetFont(const PrintFont& font) = 0;
    // Character height plus external leading of the current font.
    virtual int32_t LineHeight() const = 0;
    virtual int32_t TextWidth(const std::string& text) const = 0;
    virtual void Text(int32_t x, int32_t y, const std::string& text) = 0; // y = top of the text
    virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // Size of a picture file in printer pixels; nullopt when it cannot be read.
    virtual std::optional<std::pair<int32_t, int32_t>>
    PictureSize(const std::filesystem::path& file) const = 0;
    virtual void Picture(int32_t x, int32_t y, const std::filesystem::path& file) = 0;
    virtual void NewPage() = 0;
    // Ends the job; false with `error` when it could not be finished.
    virtual bool End(std::string& error) = 0;
};

// Grey of a Windows RGB colour (red in the low byte): y = (9798 r + 19235 g +
// 3735 b) / 32768, as (y, y, y).
uint32_t GrayOfColor(uint32_t color);

// Writes a grey copy of the picture `source` to `target` (whole, through a
// temporary file); when the grey copy cannot be made the picture is copied
// unchanged. False with `error` when neither could be written.
bool MakeMonoLogo(const std::filesystem::path& source, const std::filesystem::path& target,
                  std::string& error);

// Breaks the notes into printed lines no wider than `room`: at each line
// break, else after about 50 characters (51 for the first cut), as many as
// fit. Empty notes give one empty line; notes ending with a line break give
// an empty last line.
std::vector<std::string> BreakNotes(const std::string& notes, int32_t room,
                                    const std::function<int32_t(const std::string&)>& width);

// The blocks of element numbers from..to in document order. Measurement
// blocks carry their element number through their ring slot (the newest
// element is measuNo - 1, the oldest kept 500 before it; a number past the
// newest ends at the newest); blocks read from a file are numbered by their
// place; text-only blocks print with a range that starts at the first
// element kept.
std::vector<int16_t> RecordsToPrint(const ResultDocState& doc, int32_t from, int32_t to,
                                    int32_t measuNo);

struct PrintRequest {
    double TopMarginCm = 0;
    double LeftMarginCm = 0;
    int32_t FromNo = 1;
    int32_t ToNo = 999;
    int16_t Copies = 1;
    int16_t PrintMode = 0; // 0 graph and data, 1 graph only, 2 data only
    int16_t ColorMode = 1; // non-zero: the graph in colour
    std::string UserName;
    std::string Notes;
};

// Texts of the header, from the catalogue and the clock.
struct PrintHeader {
    std::string dateCaption, timeCaption, nameCaption, notesCaption;
    std::string date, time;
};

struct PrintSetupFonts {
    std::array<PrintFont, 4> fonts; // 1 title lines, 2 text lines, 3 grids and tables
    std::string headerFace;         // the window's font
};

// What printing needs from outside.
struct PrintServices {
    // Opens the job of copy `copy` (1-based); nullptr with `error` when the
    // printer or the file cannot start it.
    std::function<std::unique_ptr<PageSink>(int copy, std::string& error)> OpenJob;
    std::filesystem::path logoFile;     // the graph picture in colour
    std::filesystem::path monoLogoFile; // where its grey copy goes
    // A warning that does not stop the printout (shown once per print).
    std::function<void(const std::string&)> Warn;
    std::string missingPictureText;
};

// Prints the request; false with `error` when a job could not be started or
// finished (the remaining copies are not printed).
bool PrintResultDocument(const ResultDocState& doc, const PrintRequest& request,
                         const PrintSetupFonts& fonts, const PrintHeader& header, int32_t measuNo,
                         const PrintServices& services, std::string& error);

// Lays out one block on a sink (the layouts of the three view types).
class BlockPrinter {
public:
    BlockPrinter(PageSink& sink, const ResultDocState& doc, const PrintSetupFonts& fonts,
                 int16_t view, int32_t leftMargin, int32_t pageTop);

    void PrintTitleLine(int16_t rec, int32_t& y);
    // Body of view 1: text lines, the grid at the marker.
    void PrintRecordLines(int16_t rec, int32_t& y);
    // Body of view 2: the grids only.
    void PrintDetailGrid(int16_t rec, int32_t& y);
    // Body of view 3: text lines, the tolerance table (or grid) at the marker.
    void PrintBlockTolON(int16_t rec, int32_t& y);

    void PrintItemLine(int32_t x, int32_t y, const std::string& text);
    void PrintTolRow(int32_t y, const std::string& text);

    int32_t Left() const { return left_ + indent_; } // left edge of grids and tables
    const std::array<int32_t, 3>& TolColWidth() const { return tolCol_; }
    int32_t TolTableWidth() const { return tolTable_; }

private:
    void UseFont(int16_t which);
    void PageBreak(int32_t& y);
    void Grid(const ResultRecord& record, const DetailSplit& split, int32_t rowStep, int32_t& y);
    void TolTable(const DetailSplit& split, int32_t& y);
    // A text line of a block and `gap` pixels under it.
    void TextLine(const std::string& line, int32_t gap, int32_t& y);
    // One grid of a detail and the gap under it; an empty detail prints nothing.
    void DetailGrid(const ResultRecord& record, const DetailSplit& split, int32_t& y);

    PageSink& sink_;
    const ResultDocState& doc_;
    const PrintSetupFonts& fonts_;
    int16_t view_;
    int32_t left_;
    int32_t indent_ = 40;
    int32_t pageTop_;
    int32_t labelWidth_ = 0;
    std::array<int32_t, 3> tolCol_{};
    int32_t tolTable_ = 0;
};

} // namespace resultdoc
